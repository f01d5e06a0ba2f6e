#!/usr/bin/env bash
# Installs the Debian packages, then configures and builds into $1 (default: build).
# A build without tests, benchmarks and fuzz targets (-DZENTREL_TESTS=OFF) gets
# only what building and running need; any other build the test set as well.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
shift || true
deps=(--tests)
case " $* " in
  *" -DZENTREL_TESTS=OFF "*)
    case " $* " in
      *" -DZENTREL_BENCH=ON "* | *" -DZENTREL_FUZZ=ON "*) ;;
      *) deps=() ;;
    esac
    ;;
esac
bash scripts/install-deps.sh "${deps[@]}"
cmake -S . -B "$build_dir" -G Ninja "$@"
cmake --build "$build_dir" -j "$(nproc)"

#!/usr/bin/env bash
# Builds the benchmarks and runs every one of them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DZENTREL_TESTS=OFF -DZENTREL_BENCH=ON
for bench in build-bench/bench/*_bench; do
  echo "== $bench"
  "$bench" "$@"
done
echo "== scripts/bench-overlay.sh"
ZENTREL_BENCH_NO_BUILD=1 bash scripts/bench-overlay.sh build-bench/zentrel

#!/usr/bin/env bash
# Cross-builds Zentrel for 64-bit Windows with mingw-w64 into build-windows/
# (Release zentrel.exe with its DLLs and Qt plugins beside it).
#   scripts/build-windows.sh [--tests] [BUILD_DIR]
# --tests also builds the test programs (ctest runs them under Wine). The toolchain
# comes from scripts/windows-toolchain.sh (ZENTREL_WINDOWS_TOOLCHAIN).
set -euo pipefail
cd "$(dirname "$0")/.."
tests=OFF
build_dir=build-windows
for argument in "$@"; do
  case "$argument" in
    --tests) tests=ON ;;
    -*) echo "usage: $0 [--tests] [BUILD_DIR]" >&2; exit 2 ;;
    *) build_dir="$argument" ;;
  esac
done
bash scripts/install-deps.sh --windows
if ! source scripts/windows-toolchain.sh; then
  echo "$ZENTREL_WINDOWS_MISSING" >&2
  exit 1
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$ZENTREL_WINDOWS_PREFIX/share/cmake/mingw-w64-x86_64.cmake" \
  -DZENTREL_TESTS="$tests" -DZENTREL_BENCH=OFF -DZENTREL_FUZZ=OFF
cmake --build "$build_dir" -j "${ZENTREL_JOBS:-$(nproc)}"
# The DLLs and Qt plugins the program needs, beside it.
bash scripts/windows-deploy-dlls.sh "$ZENTREL_WINDOWS_PREFIX" "$build_dir/zentrel.exe"

#!/usr/bin/env bash
# Builds Zentrel with its tests and runs them all, then the Windows build's tests
# under Wine and its installer, then the fuzz targets briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build-tests -DZENTREL_TESTS=ON
if [ -f tests/browser/package.json ]; then
  (cd tests/browser && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
if [ -f companion/package.json ]; then
  (cd companion && npm ci --no-audit --no-fund)
fi
export QT_QPA_PLATFORM=offscreen
# The installer test runs below, once the Windows build it packages is made.
(cd build-tests && ctest --output-on-failure -j "$(nproc)" -E '^windows_installer$')
# The Windows build's tests under Wine, when a Windows toolchain is at hand
# (else it says they are skipped, and why).
bash scripts/test-windows.sh
# Its zip and installer, and the installer under Wine (77: skipped, the reason said).
if source scripts/windows-toolchain.sh; then
  status=0
  bash scripts/test-windows-installer.sh || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then exit "$status"; fi
else
  echo "Windows installer test skipped: $ZENTREL_WINDOWS_MISSING"
fi
# Each fuzz target for 30 s, built with clang in build-fuzz/.
bash scripts/fuzz.sh 30

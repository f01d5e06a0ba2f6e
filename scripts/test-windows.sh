#!/usr/bin/env bash
# Cross-builds Zentrel and its test programs for Windows (build-windows/) and runs
# the tests under Wine: a fresh Wine prefix in a temporary folder, Qt offscreen, in
# a network namespace of its own when that can be made (root, or unprivileged
# user namespaces). Without a toolchain (scripts/windows-toolchain.sh) it says that
# the Windows tests are skipped, and why, and succeeds.
#   scripts/test-windows.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
if ! source scripts/windows-toolchain.sh; then
  echo "Windows tests skipped: $ZENTREL_WINDOWS_MISSING"
  exit 0
fi
if [ -z "${ZENTREL_WINDOWS_IN_NAMESPACE:-}" ]; then
  bash scripts/build-windows.sh --tests
  if unshare -n true 2>/dev/null; then
    exec unshare -n env ZENTREL_WINDOWS_IN_NAMESPACE=1 bash "$0" "$@"
  elif unshare -rn true 2>/dev/null; then
    exec unshare -rn env ZENTREL_WINDOWS_IN_NAMESPACE=1 bash "$0" "$@"
  fi
  echo "No network namespace can be made here: the Windows tests share this machine's network."
else
  ip link set lo up
fi

wine_prefix="$(mktemp -d "${TMPDIR:-/tmp}/zentrel-wine.XXXXXX")"
export WINEPREFIX="$wine_prefix/prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko prompts
export WINEPATH="Z:${ZENTREL_WINDOWS_PREFIX//\//\\}\\bin"
# Wine passes the WINE-prefixed forms of Qt's variables on without the prefix.
export WINEQT_QPA_PLATFORM=offscreen
export WINEQT_QPA_FONTDIR='Z:\usr\share\fonts\truetype\dejavu'
export WINEQT_PLUGIN_PATH="Z:${ZENTREL_WINDOWS_PREFIX//\//\\}\\plugins"
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=wineserver
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$wine_prefix"
}
trap cleanup EXIT
wineboot -i >/dev/null 2>&1
"$wineserver" -w
# Without a display Wine makes no top-level window (the hidden one that takes
# WM_CLOSE and the session's end); its null driver makes them as Windows does.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
"$wineserver" -w
# One server for the whole run: without it the first test waited out its time-out.
"$wineserver" -p
# Wine's own services start with the first program and keep its output open: start
# them here, so no test's output stays open behind it.
wine cmd.exe /c exit >/dev/null 2>&1 </dev/null
# Under Wine a test that keeps to a time limit (a command answered within 2 s)
# can miss it on a loaded machine: a failed test gets one more run.
(cd build-windows && ctest --output-on-failure -j "${ZENTREL_TEST_JOBS:-$(nproc)}" --repeat until-pass:2 "$@")

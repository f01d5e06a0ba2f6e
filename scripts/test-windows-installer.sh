#!/usr/bin/env bash
# The Windows installer under Wine: installs it silently into a fresh Wine
# prefix, starts the installed zentrel.exe offscreen, records a win through the
# web controller, checks the label files in %APPDATA%\zentrel, uninstalls and
# checks that the data folder stayed. Runs in a network namespace of its own
# when it can (Wine's sockets live in its wineserver's namespace).
# Usage: scripts/test-windows-installer.sh [BUILD_DIR]   (default build-windows)
# The installer is BUILD_DIR/packages/zentrel-<version>-windows-x64-setup.exe,
# made again by scripts/package-windows.sh when it is older than zentrel.exe.
# Exits 77 (skipped) with the reason when there is no Windows build or no Wine.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=tests/packaging/started_program.sh
source "$repo/tests/packaging/started_program.sh"
build="$(realpath -m "${1:-$repo/build-windows}")"
skip() {
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -f "$build/zentrel.exe" ] || skip "no Windows build ($build/zentrel.exe; scripts/build-windows.sh makes it)"
for tool in wine wineserver winepath makensis zip curl python3; do
  command -v "$tool" >/dev/null || skip "$tool is missing (Debian: apt-get install wine64 nsis zip curl)"
done

if [ -z "${ZENTREL_INSTALLER_TEST_NETNS:-}" ] && [ "$(id -u)" = 0 ] && command -v unshare >/dev/null &&
  unshare -n true 2>/dev/null; then
  exec env ZENTREL_INSTALLER_TEST_NETNS=1 unshare -n bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi
[ -n "${ZENTREL_INSTALLER_TEST_NETNS:-}" ] || echo "-- not root: Wine shares this machine's network"

version="$(sed -n 's/.*PROGRAM_VERSION = "\([0-9.]*\)".*/\1/p' "$repo/base/version.h")"
setup="$build/packages/zentrel-$version-windows-x64-setup.exe"
if [ ! -f "$setup" ] || [ "$build/zentrel.exe" -nt "$setup" ]; then
  echo "-- packaging"
  "$repo/scripts/package-windows.sh" "$build"
fi

work="$(mktemp -d)"
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "-- a fresh Wine prefix"
wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; fail "wineboot failed"; }
wineserver -w
# A persistent server: without it the first program of a run can hang.
wineserver -p
drive_c="$WINEPREFIX/drive_c"
appdata="$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')")"
[ -d "$appdata" ] || fail "no %APPDATA% folder ($appdata)"
data="$appdata/zentrel"

echo "-- silent install"
wine "$setup" /S || fail "the installer failed"
installed="$drive_c/Program Files/Zentrel"
for file in bin/zentrel.exe bin/Qt5Core.dll bin/platforms/qwindows.dll bin/platforms/qoffscreen.dll \
  share/zentrel/static/form.ui share/zentrel/templates/web_controller.html \
  share/zentrel/overlays/default/overlay.css share/doc/zentrel/copyright.txt uninstall.exe; do
  [ -f "$installed/$file" ] || fail "the installation lacks $file"
done
[ -f "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zentrel.lnk" ] || fail "no Start-menu entry"
listed="$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zentrel' /v DisplayVersion 2>/dev/null |
  tr -d '\r')"
grep -q "REG_SZ *$version\$" <<<"$listed" || fail "Apps & features does not list Zentrel $version"
headers="$(x86_64-w64-mingw32-objdump -p "$installed/bin/zentrel.exe")"
grep -q 'Subsystem.*Windows GUI' <<<"$headers" || fail "zentrel.exe is not a GUI program (it would open a console window)"
python3 - "$installed/bin/zentrel.exe" "$version" <<'PY' || fail "zentrel.exe has no version resource of $version"
import sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if ("ProductVersion\0" + sys.argv[2] + "\0").encode("utf-16-le") in data else 1)
PY

echo "-- the installed program, offscreen, with a small tournament"
mkdir -p "$data"
cat >"$data/default-tournament.json" <<'JSON'
{"teams": [{"id": "t-alpha", "name": "Alpha Wolves", "tricode": "ALP", "logo_big": "", "logo_small": ""},
 {"id": "t-bravo", "name": "Bravo Ravens", "tricode": "BRV", "logo_big": "", "logo_small": ""}],
 "matches": [{"id": "m-final", "teams": ["t-alpha", "t-bravo"], "best_of": 3}],
 "schedule": ["m-final"], "default_best_of": 1, "pts_config": {"win": 3, "tie": 1, "loss": 0}}
JSON
find "$installed" | sort >"$work/installed-before"
port="$(free_port)"
# Wine passes QT_* on only under a WINE prefix; offscreen Qt on Windows needs a font folder.
WINEQT_QPA_PLATFORM=offscreen WINEQT_QPA_FONTDIR='Z:\usr\share\fonts\truetype\dejavu' \
  ZENTREL_WEB_HOST=127.0.0.1 ZENTREL_WEB_PORT="$port" \
  wine "C:\\Program Files\\Zentrel\\bin\\zentrel.exe" >"$work/program.log" 2>&1 &
program_pid=$!
web="http://127.0.0.1:$port"
wait_for_web_controller "$web" "$program_pid" "$work/program.log" || fail "the web controller did not answer on $web"

status="$(curl -s -o "$work/win.json" -w '%{http_code}' "$web/win/blue")"
[ "$status" = 200 ] || fail "/win/blue answered $status: $(cat "$work/win.json")"
labels="$data/streamlabels"
label() { tr -d '\r' <"$labels/$1" 2>/dev/null || true; }
[ "$(label current-match-blue-score.txt)" = 1 ] || fail "current-match-blue-score.txt reads '$(label current-match-blue-score.txt)'"
[ "$(label current-match-red-score.txt)" = 0 ] || fail "current-match-red-score.txt reads '$(label current-match-red-score.txt)'"
[ "$(label current-match-blue-name.txt)" = "Alpha Wolves" ] ||
  fail "current-match-blue-name.txt reads '$(label current-match-blue-name.txt)'"
[ -f "$data/config.cfg" ] || fail "no config.cfg in %APPDATA%\\zentrel"
[ -f "$data/logs/zentrel.log" ] || fail "no logs\\zentrel.log in %APPDATA%\\zentrel"
find "$installed" | sort | diff "$work/installed-before" - || fail "the program wrote into its installed folder"

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""

echo "-- silent uninstall"
# The uninstaller copies itself away and returns at once: wait for it to finish.
wine "C:\\Program Files\\Zentrel\\uninstall.exe" /S || fail "the uninstaller failed"
for _ in $(seq 1 300); do
  [ -e "$installed" ] || break
  sleep 0.2
done
[ ! -e "$installed" ] || fail "the uninstaller left $(cd "$installed" && find . | head -5)"
[ ! -e "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zentrel.lnk" ] || fail "the Start-menu entry stayed"
[ "$(label current-match-blue-score.txt)" = 1 ] || fail "the uninstaller did not keep %APPDATA%\\zentrel"
[ -f "$data/default-tournament.json" ] || fail "the uninstaller removed the tournament"
echo "Windows installer test passed"

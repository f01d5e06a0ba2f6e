#!/usr/bin/env bash
# Builds the Debian package from a built tree, unpacks it into a temporary root
# and runs the unpacked program as a user with a fresh home folder; then lintian.
# Usage: package_test.sh BUILD_DIR CPACK VERSION
set -euo pipefail
# shellcheck source=tests/packaging/started_program.sh
source "$(dirname "$0")/started_program.sh"
build_dir="$(realpath "${1:?build folder}")"
cpack="${2:?cpack command}"
version="${3:?version}"

work="$(mktemp -d)"
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

echo "-- the package"
if ! "$cpack" --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack failed"
fi
deb="$work/out/zentrel_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for library in libqt5widgets5 libqt5gui5 libqt5core5a libcpp-httplib; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library"
done
if grep -Eq -- '-dev\b|gtest|googletest|benchmark|cmake|ninja|chromium|imagemagick|lintian' <<<"$depends"; then
  fail "Depends names a build-only package"
fi

root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/zentrel usr/share/zentrel/static/form.ui usr/share/zentrel/static/tbd-team-icon.png \
  usr/share/zentrel/templates/web_controller.html usr/share/applications/zentrel.desktop \
  usr/share/zentrel/overlays/default/overlay.css usr/share/zentrel/overlays/default/scoreboard.html \
  usr/share/zentrel/static/overlay.js \
  usr/share/icons/hicolor/16x16/apps/zentrel.png usr/share/icons/hicolor/48x48/apps/zentrel.png \
  usr/share/man/man1/zentrel.1.gz usr/share/doc/zentrel/copyright; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done
grep -qx 'Exec=zentrel' "$root/usr/share/applications/zentrel.desktop" || fail "the menu entry does not start zentrel"
grep -qx 'Icon=zentrel' "$root/usr/share/applications/zentrel.desktop" || fail "the menu entry has not the icon"
zentrel="$root/usr/bin/zentrel"

echo "-- --version and --help without a display"
# A Qt platform that does not exist: a Qt application made before the answer would abort.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=no-such-platform)
answer="$("${no_display[@]}" "$zentrel" --version)" || fail "--version failed"
[ "$answer" = "zentrel $version" ] || fail "--version printed '$answer'"
help="$("${no_display[@]}" "$zentrel" --help)" || fail "--help failed"
for named in --version --help ZENTREL_WEB_PORT XDG_DATA_HOME; do
  grep -q -- "$named" <<<"$help" || fail "--help does not name $named"
done

echo "-- a first start as a user with a fresh home folder"
home="$work/home"
mkdir "$home"
port="$(free_port)"
find "$root" | sort >"$work/root-before"
# No display and no QT_QPA_PLATFORM: only the -platform argument, passed on to Qt, lets it start.
env -i PATH="$PATH" LANG=C.UTF-8 HOME="$home" ZENTREL_WEB_HOST=127.0.0.1 ZENTREL_WEB_PORT="$port" \
  "$zentrel" -platform offscreen >"$work/program.log" 2>&1 &
program_pid=$!
web="http://127.0.0.1:$port"
wait_for_web_controller "$web" "$program_pid" "$work/program.log" || fail "the web controller did not answer on $web"
# grep reads the whole page (no -q): quitting at the first match could leave
# curl writing into a closed pipe, which pipefail counts as a failure.
curl -sf "$web/" | grep -i '<html' >/dev/null || fail "the remote page (from the installed templates) is not served"
curl -sf -o /dev/null "$web/static/tbd-team-icon.png" || fail "the installed static folder is not served"
curl -sf "$web/overlay/scoreboard" | grep -F '/overlay/theme/default/overlay.css' >/dev/null || fail "the scoreboard overlay is not served"

data="$home/.local/share/zentrel"
[ -d "$data" ] || fail "no data folder $data"
grep -qF "\"openfile\": \"$data/default-tournament.json\"" "$data/config.cfg" || fail "config.cfg: $(cat "$data/config.cfg")"
[ "$(head -n 1 "$data/logs/zentrel.log")" = "zentrel_main - INFO - ====init====" ] || fail "the log does not begin with init"
[ -f "$data/default-tournament.json" ] || fail "no default-tournament.json in the data folder"
[ -d "$data/streamlabels" ] || fail "no streamlabels folder in the data folder"
cmp -s "$data/static/tbd-team-icon.png" "$root/usr/share/zentrel/static/tbd-team-icon.png" ||
  fail "static was not copied into the data folder"
cmp -s "$data/overlays/default/overlay.css" "$root/usr/share/zentrel/overlays/default/overlay.css" ||
  fail "the default overlay theme was not copied into the data folder"
curl -sf "$web/overlay/theme/default/overlay.css" | cmp -s - "$data/overlays/default/overlay.css" ||
  fail "the overlay stylesheet is not served from the data folder"
find "$root" | sort | diff "$work/root-before" - || fail "the program wrote into its installed folders"

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""

echo "-- lintian"
command -v lintian >/dev/null || fail "lintian is missing: run scripts/install-deps.sh"
# Errors fail the test; warnings are shown.
lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"
echo "package test passed"

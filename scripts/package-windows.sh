#!/usr/bin/env bash
# Makes the Windows packages from a Windows build (scripts/build-windows.sh):
#   <build>/packages/zentrel-<version>-windows-x64.zip        portable: unzip and run
#   <build>/packages/zentrel-<version>-windows-x64-setup.exe  the NSIS installer
# Usage: scripts/package-windows.sh [BUILD_DIR]   (default build-windows)
# The DLLs and Qt plugins come from the toolchain prefix: ZENTREL_WINDOWS_PREFIX
# when set, else the one scripts/windows-toolchain.sh finds. Needs Debian's nsis
# and zip (scripts/install-deps.sh --windows installs them).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$repo/build-windows}")"
exe="$build/zentrel.exe"
fail() {
  echo "package-windows: $*" >&2
  exit 1
}
[ -f "$exe" ] || fail "no $exe: build it first with scripts/build-windows.sh"
for tool in makensis zip x86_64-w64-mingw32-strip x86_64-w64-mingw32-objdump; do
  command -v "$tool" >/dev/null || fail "$tool is missing (Debian: apt-get install nsis zip binutils-mingw-w64-x86-64)"
done
if [ -z "${ZENTREL_WINDOWS_PREFIX:-}" ]; then
  [ -f "$repo/scripts/windows-toolchain.sh" ] || fail "set ZENTREL_WINDOWS_PREFIX to the toolchain prefix"
  # shellcheck source=/dev/null
  source "$repo/scripts/windows-toolchain.sh" || fail "${ZENTREL_WINDOWS_MISSING:-no Windows toolchain}"
fi
prefix="$ZENTREL_WINDOWS_PREFIX"

version="$(sed -n 's/.*PROGRAM_VERSION = "\([0-9.]*\)".*/\1/p' "$repo/base/version.h")"
[ -n "$version" ] || fail "no version in base/version.h"
version4="$version"
while [ "$(tr -cd . <<<"$version4" | wc -c)" -lt 3 ]; do version4="$version4.0"; done
name="zentrel-$version-windows-x64"
out="$build/packages"
work="$out/stage"
rm -rf "$work" "$out/$name.zip" "$out/$name-setup.exe"
mkdir -p "$work"

# Files carry the time of the last commit, not of the packaging (strip writes
# it into the PE headers too).
stamp="${SOURCE_DATE_EPOCH:-$(git -C "$repo" log -1 --format=%ct 2>/dev/null || date +%s)}"

# The program with what it loads: DLLs (Windows' own left out) and Qt's plugins,
# stripped (Debian's libstdc++-6.dll carries its debug information).
programs="$work/programs"
mkdir -p "$programs"
cp "$exe" "$programs/"
bash "$repo/scripts/windows-deploy-dlls.sh" "$prefix" "$programs/zentrel.exe"
find "$programs" -type f \( -iname '*.dll' -o -iname '*.exe' \) -exec env SOURCE_DATE_EPOCH="$stamp" x86_64-w64-mingw32-strip --strip-unneeded {} +

# Shipped files, as the Debian package ships them (packaging/packaging.cmake).
shipped="$work/shipped"
mkdir -p "$shipped"
cp -r "$repo/static" "$repo/templates" "$repo/overlays" "$shipped/"
cp "$repo/packaging/copyright" "$work/copyright.txt"

# Portable: everything in one folder, as in a build tree, so the data folder is
# the program's own folder (config.cfg, logs\, streamlabels\ beside zentrel.exe).
# The folder's name has no version, so a newer zip unzips over an older one.
portable="$work/zentrel"
mkdir -p "$portable"
cp -r "$programs/." "$shipped/." "$portable/"
cp "$work/copyright.txt" "$portable/"
find "$portable" -exec touch -h -d "@$stamp" {} +
(cd "$work" && find zentrel -print | LC_ALL=C sort | TZ=UTC zip -X -q -9 "$out/$name.zip" -@)

# Installed: bin\ and share\zentrel\, the layout by which the program takes
# itself as installed (its data then in %APPDATA%\zentrel).
installed="$work/installed"
mkdir -p "$installed/bin" "$installed/share/zentrel" "$installed/share/doc/zentrel"
cp -r "$programs/." "$installed/bin/"
cp -r "$shipped/." "$installed/share/zentrel/"
cp "$work/copyright.txt" "$installed/share/doc/zentrel/copyright.txt"

nsis_text() { printf '%s' "${1//\$/\$\$}"; }
windows_path() { printf '%s' "${1//\//\\}"; }
{
  (cd "$installed" && find . -mindepth 1 -type d | LC_ALL=C sort) | while read -r folder; do
    folder="${folder#./}"
    echo "SetOutPath \"\$INSTDIR\\$(nsis_text "$(windows_path "$folder")")\""
    (cd "$installed/$folder" && find . -maxdepth 1 -type f | LC_ALL=C sort) | while read -r file; do
      echo "File \"$(nsis_text "$installed/$folder/${file#./}")\""
    done
  done
  echo 'SetOutPath "$INSTDIR"'
} >"$work/installed-files.nsh"
{
  (cd "$installed" && find . -type f | LC_ALL=C sort) | while read -r file; do
    echo "Delete \"\$INSTDIR\\$(nsis_text "$(windows_path "${file#./}")")\""
  done
  # Deepest first; a folder that holds anything else stays.
  (cd "$installed" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r folder; do
    echo "RMDir \"\$INSTDIR\\$(nsis_text "$(windows_path "${folder#./}")")\""
  done
} >"$work/uninstalled-files.nsh"

makensis -V2 -NOCD -DVERSION="$version" -DVERSION4="$version4" -DSTAGE="$work" \
  -DOUTFILE="$out/$name-setup.exe" -DICON="$repo/packaging/windows/zentrel.ico" \
  "$repo/packaging/windows/zentrel.nsi" >"$work/makensis.log" 2>&1 || {
  cat "$work/makensis.log" >&2
  fail "makensis failed"
}
rm -rf "$work"
echo "Built $out/$name.zip ($(du -k "$out/$name.zip" | cut -f1) KiB)"
echo "Built $out/$name-setup.exe ($(du -k "$out/$name-setup.exe" | cut -f1) KiB)"

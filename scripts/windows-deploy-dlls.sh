#!/usr/bin/env bash
# Copies beside a Windows program every DLL it needs that the toolchain prefix
# holds (read from the import tables with objdump, recursively; the system's own
# DLLs are not in the prefix and stay out), and Qt's platform, style and image
# format plugins when it uses Qt GUI (of the platforms only the screen's and the
# offscreen one). Qt 5's windeployqt does not run on Linux.
#   scripts/windows-deploy-dlls.sh PREFIX PROGRAM.exe
set -euo pipefail
prefix="$1"
program="$2"
destination="$(dirname "$program")"
declare -A seen=()
queue=("$program")
while [ "${#queue[@]}" -gt 0 ]; do
  file="${queue[0]}"
  queue=("${queue[@]:1}")
  for dll in $(x86_64-w64-mingw32-objdump -p "$file" | awk '/DLL Name:/ {print $3}'); do
    key="${dll,,}"
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    source="$(find "$prefix/bin" -maxdepth 1 -iname "$dll" | head -1)"
    [ -n "$source" ] || continue
    cp -u "$source" "$destination/"
    queue+=("$source")
    if [ "$key" = qt5gui.dll ]; then
      for plugin in platforms/qwindows.dll platforms/qoffscreen.dll styles/*.dll imageformats/*.dll; do
        for file in "$prefix/plugins/"$plugin; do
          [ -f "$file" ] || continue
          mkdir -p "$destination/${plugin%/*}"
          cp -u "$file" "$destination/${plugin%/*}/"
          queue+=("$destination/${plugin%/*}/${file##*/}")
        done
      done
    fi
  done
done

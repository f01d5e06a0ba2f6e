#!/usr/bin/env bash
# Sourced by the Windows build scripts: finds the mingw-w64 Qt toolchain and
# exports its prefix as ZENTREL_WINDOWS_PREFIX (also printed when run directly).
# ZENTREL_WINDOWS_TOOLCHAIN names an unpacked prefix, a toolchain tarball or a
# folder holding qt5-mingw64-toolchain.tar.xz (default: ../shared/windows beside
# the repository). A tarball must have its .sha256 beside it; it is unpacked once
# into ~/.cache/zentrel-windows-toolchain/<sha256>.
# Returns 1 with the reason in ZENTREL_WINDOWS_MISSING when there is none.

zentrel_windows_toolchain() {
  local repo source tarball sum cache
  repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  source="${ZENTREL_WINDOWS_TOOLCHAIN:-$repo/../shared/windows}"
  ZENTREL_WINDOWS_MISSING=""
  if [ -f "$source/share/cmake/mingw-w64-x86_64.cmake" ]; then
    ZENTREL_WINDOWS_PREFIX="$(cd "$source" && pwd)"
    return 0
  fi
  if [ -f "$source/prefix/share/cmake/mingw-w64-x86_64.cmake" ]; then
    ZENTREL_WINDOWS_PREFIX="$(cd "$source/prefix" && pwd)"
    return 0
  fi
  if [ -d "$source" ]; then tarball="$source/qt5-mingw64-toolchain.tar.xz"; else tarball="$source"; fi
  if [ ! -f "$tarball" ]; then
    ZENTREL_WINDOWS_MISSING="no Windows toolchain at $source (set ZENTREL_WINDOWS_TOOLCHAIN)"
    return 1
  fi
  if [ ! -f "$tarball.sha256" ]; then
    ZENTREL_WINDOWS_MISSING="$tarball has no $tarball.sha256 beside it"
    return 1
  fi
  sum="$(cut -d' ' -f1 "$tarball.sha256")"
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/zentrel-windows-toolchain/$sum"
  if [ ! -f "$cache/prefix/share/cmake/mingw-w64-x86_64.cmake" ]; then
    if [ "$(sha256sum "$tarball" | cut -d' ' -f1)" != "$sum" ]; then
      ZENTREL_WINDOWS_MISSING="$tarball does not match its sha256"
      return 1
    fi
    rm -rf "$cache.part"
    mkdir -p "$cache.part"
    if ! tar -xJf "$tarball" -C "$cache.part"; then
      rm -rf "$cache.part"
      ZENTREL_WINDOWS_MISSING="$tarball did not unpack"
      return 1
    fi
    rm -rf "$cache"
    mv "$cache.part" "$cache"
  fi
  ZENTREL_WINDOWS_PREFIX="$cache/prefix"
  return 0
}

if zentrel_windows_toolchain; then
  export ZENTREL_WINDOWS_PREFIX
  if [ "${BASH_SOURCE[0]}" = "$0" ]; then echo "$ZENTREL_WINDOWS_PREFIX"; fi
else
  if [ "${BASH_SOURCE[0]}" = "$0" ]; then echo "$ZENTREL_WINDOWS_MISSING" >&2; exit 1; fi
  false
fi

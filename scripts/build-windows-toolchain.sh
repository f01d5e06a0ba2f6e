#!/usr/bin/env bash
# Builds the Windows toolchain that scripts/windows-toolchain.sh unpacks, from
# Debian's source packages, so no prebuilt copy is needed: Qt 5.15.8 for
# x86_64-w64-mingw32 (qtbase shared, Release; QtWebSockets; QtUiTools static),
# OpenSSL 3.0 (shared), libqrencode and GoogleTest (static), and the header-only
# libraries the build uses (nlohmann-json with its CMake files, kainjow mustache,
# cpp-httplib, Boost 1.74). Writes OUTPUT (a .tar.xz holding prefix/) and its
# .sha256. About 65 CPU-minutes; ZENTREL_JOBS sets the parallel jobs.
#   scripts/build-windows-toolchain.sh [OUTPUT]   (default build-windows-toolchain/qt5-mingw64-toolchain.tar.xz)
# Bookworm's mirror has no qttools and qtwebsockets 5.15.8 tarballs: trixie's
# 5.15.15 sources are built with their module version set to 5.15.8.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"
output="$(realpath -m "${1:-build-windows-toolchain/qt5-mingw64-toolchain.tar.xz}")"
jobs="${ZENTREL_JOBS:-$(nproc)}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
# The host's g++ and make build qmake and run every build; bzip2 unpacks qrencode.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev build-essential dpkg-dev cmake ninja-build pkg-config \
  perl python3 xz-utils bzip2 libboost-dev libkainjow-mustache-dev

work="$(mktemp -d "${TMPDIR:-/tmp}/zentrel-toolchain.XXXXXX")"
# Kept when a step fails, for a look at what went wrong.
trap 'if [ $? -eq 0 ]; then rm -rf "$work"; else echo "the work folder $work is kept" >&2; fi' EXIT
prefix="$work/prefix"
mkdir -p "$prefix" "$work/src" "$work/apt/lists/partial"
cat > "$work/apt/sources.list" <<LIST
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://security.debian.org/debian-security bookworm-security main
deb-src http://deb.debian.org/debian trixie main
LIST
apt_options=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
  -o "Dir::State::Lists=$work/apt/lists" -o "APT::Get::Only-Source=true")
apt-get "${apt_options[@]}" update
missing() {  # source package
  echo "the package mirror does not serve the source package $1: no toolchain can be built" >&2
  exit 1
}
fetch() {  # source package/release, unpacked into $work/src
  (cd "$work/src" && apt-get "${apt_options[@]}" source "$1") || missing "$1"
}
fetch_tarball() {  # where the Debian part cannot be fetched: the upstream tarball alone
  (cd "$work/src" && apt-get "${apt_options[@]}" source --download-only --tar-only "$1" &&
    for tarball in "${1%/*}"_*.orig.tar.*; do tar -xf "$tarball"; done) || missing "$1"
}
fetch openssl/bookworm-security
fetch qtbase-opensource-src/bookworm
fetch qtwebsockets-opensource-src/trixie
fetch qttools-opensource-src/trixie
fetch googletest/bookworm
fetch nlohmann-json3/bookworm
fetch cpp-httplib/bookworm
fetch_tarball qrencode/bookworm
cross=x86_64-w64-mingw32
toolchain_file="$prefix/share/cmake/mingw-w64-x86_64.cmake"
mkdir -p "$prefix/share/cmake"
cp "$repo/scripts/windows/mingw-w64-x86_64.cmake" "$toolchain_file"

# OpenSSL, shared (libssl-3-x64.dll, libcrypto-3-x64.dll). The folders compiled
# into it are where it reads openssl.cnf and loads engines from on Windows: a
# build folder's path there names a folder any user may create on the drive
# (C:\tmp\...), so they are OpenSSL's Windows defaults, which only an
# administrator can write.
windows_openssl_folders=(OPENSSLDIR="C:/Program Files/Common Files/SSL"
  ENGINESDIR="C:/Program Files/OpenSSL/lib/engines-3" MODULESDIR="C:/Program Files/OpenSSL/lib/ossl-modules")
(cd "$work"/src/openssl-3.* &&
  ./Configure mingw64 --cross-compile-prefix="$cross-" --prefix="$prefix" --libdir=lib shared no-tests &&
  make -j "$jobs" "${windows_openssl_folders[@]}" && make install_sw)

# qtbase, as the trial build configured it (the dfsg tarball has no wintab or sqlite).
(cd "$work"/src/qtbase-opensource-src-5.15.8* &&
  OPENSSL_LIBS="-lssl -lcrypto -lws2_32 -lcrypt32 -lgdi32 -luser32 -ladvapi32" ./configure -prefix "$prefix" \
    -opensource -confirm-license -release -shared -xplatform win32-g++ -device-option CROSS_COMPILE="$cross-" \
    -nomake examples -nomake tests -opengl desktop -no-dbus -no-icu -no-pkg-config -no-sql-sqlite -no-sql-odbc \
    -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-freetype -qt-harfbuzz -no-feature-tabletevent -openssl-linked \
    OPENSSL_INCDIR="$prefix/include" OPENSSL_LIBDIR="$prefix/lib" &&
  make -j "$jobs" && make install)
# The host's compiler runtime beside Qt's DLLs.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll; do
  cp "$("$cross-g++-posix" -print-file-name="$dll")" "$prefix/bin/"
done
cp "/usr/$cross/lib/libwinpthread-1.dll" "$prefix/bin/"
"$cross-strip" --strip-unneeded "$prefix/bin/libstdc++-6.dll"

# QtWebSockets and, of qttools, only what QtUiTools needs.
for module in qtwebsockets qttools; do
  folder="$(echo "$work"/src/"$module"-opensource-src-5.15.*)"
  sed -i 's/^MODULE_VERSION = .*/MODULE_VERSION = 5.15.8/' "$folder/.qmake.conf"
done
(cd "$work"/src/qtwebsockets-opensource-src-5.15.* && "$prefix/bin/qmake" && make -j "$jobs" && make install)
(cd "$work"/src/qttools-opensource-src-5.15.* && "$prefix/bin/qmake" && make sub-src-qmake_all &&
  (cd src/designer/src/uiplugin && make install) &&
  (cd src/designer/src/uitools && make -j "$jobs" && make install))

cmake_cross() {  # source folder, CMake options...
  local source="$1"
  shift
  cmake -S "$source" -B "$source/build-windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
  cmake --build "$source/build-windows" -j "$jobs"
  cmake --install "$source/build-windows"
}
cmake_cross "$(echo "$work"/src/qrencode-4.*)" -DWITH_TOOLS=OFF -DBUILD_SHARED_LIBS=OFF
cmake_cross "$(echo "$work"/src/googletest-1.*)" -DBUILD_SHARED_LIBS=OFF
cmake_cross "$(echo "$work"/src/nlohmann-json3-3.*)" -DJSON_BuildTests=OFF

# Header-only: cpp-httplib (with the OpenSSL client), kainjow mustache, Boost.
cp "$work"/src/cpp-httplib-0.*/httplib.h "$prefix/include/"
httplib_version="$(sed -n 's/^#define CPPHTTPLIB_VERSION "\(.*\)"/\1/p' "$prefix/include/httplib.h")"
mkdir -p "$prefix/lib/pkgconfig"
cat > "$prefix/lib/pkgconfig/cpp-httplib.pc" <<PC
prefix=\${pcfiledir}/../..
includedir=\${prefix}/include
Name: cpp-httplib
Description: A C++ header-only HTTP/HTTPS server and client library
Version: $httplib_version
Requires: libssl libcrypto
Cflags: -I\${includedir} -DCPPHTTPLIB_OPENSSL_SUPPORT
Libs: -lws2_32 -lcrypt32
PC
cp -r /usr/include/kainjow "$prefix/include/"
cp -r /usr/include/boost "$prefix/include/"

# Relocatable: every .pc file finds the prefix from its own place.
find "$prefix" -name '*.pc' -exec sed -i "s|$prefix|\${pcfiledir}/../..|g" {} +
mkdir -p "$(dirname "$output")"
tar -C "$work" -cJf "$output" prefix
(cd "$(dirname "$output")" && sha256sum "$(basename "$output")" > "$(basename "$output").sha256")
echo "$output"

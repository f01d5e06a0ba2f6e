#!/usr/bin/env bash
# Builds the Debian package zentrel_<version>_<arch>.deb into the repository's
# top folder. Install it with: sudo apt install ./zentrel_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's hardening flags, immediate binding included. CMake reads CXXFLAGS
# and LDFLAGS (on the first configure of build-package), not CPPFLAGS.
export DEB_BUILD_MAINT_OPTIONS=hardening=+bindnow
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
bash scripts/build.sh build-package -DZENTREL_TESTS=OFF
rm -rf build-package/packages
cpack --config build-package/CPackConfig.cmake -B "$PWD/build-package/packages"
package="$(find build-package/packages -maxdepth 1 -name 'zentrel_*.deb')"
cp "$package" .
echo "Built ./$(basename "$package")"

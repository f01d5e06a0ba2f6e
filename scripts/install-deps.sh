#!/usr/bin/env bash
# Installs the Debian packages Zentrel needs.
#   scripts/install-deps.sh           building and running Zentrel (run.sh, package.sh)
#   scripts/install-deps.sh --tests   that, and what the tests, benchmarks and fuzzing
#                                     need on top (test.sh, bench.sh, fuzz.sh, CI)
#   scripts/install-deps.sh --windows that, and the mingw-w64 cross compiler, Wine,
#                                     NSIS and zip (build-windows.sh, whose tests run
#                                     under Wine; package-windows.sh)
set -euo pipefail

with_tests=false
with_windows=false
for argument in "$@"; do
  case "$argument" in
    --tests) with_tests=true ;;
    --windows) with_windows=true ;;
    *) echo "usage: $0 [--tests] [--windows]" >&2; exit 2 ;;
  esac
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qttools5-dev libqt5websockets5-dev
  nlohmann-json3-dev libcpp-httplib-dev libssl-dev ca-certificates openssl
  libkainjow-mustache-dev
  libqrencode-dev  # the QR code of the pairing dialog
  libboost-dev  # Beast and Asio: the web controller's server (header-only)
  imagemagick  # the menu icons, made from the window icon at every build
  file  # the Debian package: cpack's shlibdeps needs it
)

TEST_PACKAGES=(
  libgtest-dev googletest libbenchmark-dev
  xvfb xauth chromium chromium-driver curl wrk python3
  lintian  # the package test
  clang libclang-rt-dev
)

WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  wine wine64  # the Windows test programs run under Wine
  iproute2  # their network namespace's loopback
  fonts-dejavu-core  # Qt's offscreen platform on Windows has no fonts of its own
  nsis zip  # the installer and the portable zip (package-windows.sh)
  curl python3  # the installer test drives the installed program
)

if $with_tests; then PACKAGES+=("${TEST_PACKAGES[@]}"); fi
if $with_windows; then PACKAGES+=("${WINDOWS_PACKAGES[@]}"); fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The browser tests drive Debian's chromium through playwright-core from npm.
# Machines that ship Node.js (with its own npm) keep it; others get Debian's,
# Node.js 18 on Debian 12: playwright-core stays at a release that runs on it.
if $with_tests && ! command -v npm >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends nodejs npm
fi

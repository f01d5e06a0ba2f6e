#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Zentrel need.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qttools5-dev
  nlohmann-json3-dev libcpp-httplib-dev libssl-dev ca-certificates openssl
  libkainjow-mustache-dev
  libgtest-dev googletest libbenchmark-dev
  libboost-dev  # Beast and Asio: the web controller's server (header-only)
  xvfb xauth chromium chromium-driver imagemagick curl wrk python3
  file lintian  # the Debian package: cpack's shlibdeps needs file; the package test runs lintian
  clang libclang-rt-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The browser tests drive Debian's chromium through playwright-core from npm.
# Machines that ship Node.js (with its own npm) keep it; others get Debian's.
if ! command -v npm >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends nodejs npm
fi

#!/usr/bin/env bash
# Builds Zentrel and runs it from the build tree (its data folder is build/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build -DZENTREL_TESTS=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running Zentrel on the offscreen platform (the web controller still works on port 8000)."
  export QT_QPA_PLATFORM=offscreen
fi
exec ./build/zentrel "$@"

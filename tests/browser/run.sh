#!/usr/bin/env bash
# Runs the browser tests against a zentrel executable (Debian's chromium, never a
# downloaded browser). Usage: run.sh path/to/zentrel [path/to/pairing_page_server]
# Without the second, the pairing test is skipped.
# ZENTREL_UPDATE_SCREENSHOT=1 also refreshes docs/remote.png.
set -euo pipefail
binary="$(realpath "${1:?usage: run.sh path/to/zentrel [path/to/pairing_page_server]}")"
pairing_server=""
if [ -n "${2:-}" ]; then pairing_server="$(realpath "$2")"; fi
cd "$(dirname "$0")"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund
fi
ZENTREL_BINARY="$binary" ZENTREL_PAIRING_SERVER="$pairing_server" \
  exec node --test remote_page.test.mjs overlay_pages.test.mjs picks_pages.test.mjs break_overlay.test.mjs \
    pairing_page.test.mjs

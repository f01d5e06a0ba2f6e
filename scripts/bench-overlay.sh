#!/usr/bin/env bash
# The scoreboard overlay: from a web win to its next painted frame showing it,
# in Debian's headless chromium against the real program, split at the page's
# scoreboard event (target: event to painted frame p95 <= 10 ms); then the
# break overlay: from a change of its message to the painted frame showing it
# (target p95 <= 50 ms), against bench/web_break_server.
# Usage: scripts/bench-overlay.sh [zentrel executable, default build-bench/zentrel] [wins and changes, default 40]
#        [web_break_server, default bench/web_break_server beside the zentrel executable]
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build-bench/zentrel}"
if [ -z "${ZENTREL_BENCH_NO_BUILD:-}" ] && [ "$binary" = "build-bench/zentrel" ]; then
  bash scripts/install-deps.sh --tests
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTREL_TESTS=OFF -DZENTREL_BENCH=ON >/dev/null
  cmake --build build-bench -j "$(nproc)" --target zentrel web_break_server
fi
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [ ! -d tests/browser/node_modules/playwright-core ]; then
  (cd tests/browser && npm ci --no-audit --no-fund)
fi
node bench/overlay_paint_bench.mjs "$binary" "${2:-40}"
node bench/break_paint_bench.mjs "${3:-$(dirname "$binary")/bench/web_break_server}" "${2:-40}"

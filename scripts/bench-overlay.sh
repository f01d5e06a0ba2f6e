#!/usr/bin/env bash
# The scoreboard overlay: from a web win to its next painted frame showing it,
# in Debian's headless chromium against the real program, split at the page's
# scoreboard event (target: event to painted frame p95 <= 10 ms).
# Usage: scripts/bench-overlay.sh [zentrel executable, default build-bench/zentrel] [wins, default 40]
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build-bench/zentrel}"
if [ -z "${ZENTREL_BENCH_NO_BUILD:-}" ] && [ "$binary" = "build-bench/zentrel" ]; then
  bash scripts/install-deps.sh --tests
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTREL_TESTS=OFF -DZENTREL_BENCH=ON >/dev/null
  cmake --build build-bench -j "$(nproc)" --target zentrel
fi
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [ ! -d tests/browser/node_modules/playwright-core ]; then
  (cd tests/browser && npm ci --no-audit --no-fund)
fi
node bench/overlay_paint_bench.mjs "$binary" "${2:-40}"

#!/usr/bin/env bash
# Runs the Companion module's tests against a zentrel executable.
# Usage: run.sh path/to/zentrel
set -euo pipefail
binary="$(realpath "${1:?usage: run.sh path/to/zentrel}")"
cd "$(dirname "$0")"
if [ ! -d node_modules/@companion-module/base ]; then
  npm ci --no-audit --no-fund
fi
ZENTREL_BINARY="$binary" exec node --test test/scoreboard.test.mjs test/module.test.mjs test/package.test.mjs

#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer,
# libFuzzer) in build-fuzz/ and runs each for a bounded time, starting from the
# seeds in fuzz/seeds/<target>/ and the inputs earlier runs kept.
# Usage: scripts/fuzz.sh [seconds per target, default 30] [target ...]
# Targets: tournament_file config challonge faceit startgg (default: all five).
# A finding fails the run; the input that caused it is kept in
# build-fuzz/findings/<target>/ (replay: build-fuzz/fuzz/<target>_fuzzer FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
shift || true
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then targets=(tournament_file config challonge faceit startgg); fi
build_dir="${ZENTREL_FUZZ_BUILD:-build-fuzz}"

if [ -z "${ZENTREL_FUZZ_NO_BUILD:-}" ]; then
  bash scripts/install-deps.sh --tests
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DZENTREL_TESTS=OFF -DZENTREL_FUZZ=ON >/dev/null
  cmake --build "$build_dir" -j "$(nproc)" --target fuzzers
fi

# The targets write their input to a scratch file on every run: keep it in memory.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

status=0
for target in "${targets[@]}"; do
  corpus="$build_dir/corpus/$target"
  findings="$build_dir/findings/$target"
  log="$build_dir/fuzz-$target.log"
  mkdir -p "$corpus" "$findings"
  if "$build_dir/fuzz/${target}_fuzzer" "$corpus" "fuzz/seeds/$target" -dict=fuzz/json.dict \
      -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz $target: clean, ${runs:-?} runs in ${seconds} s"
  else
    echo "fuzz $target: FINDING; log $log, input in $findings/" >&2
    tail -n 60 "$log" >&2
    status=1
  fi
done
exit "$status"

#!/usr/bin/env bash
# The web controller's benchmarks:
#  - throughput with wrk (-t2, 16 and 64 connections, 10 s, --latency) against
#    "/match/current" and "/tournament/status" on a 32-team, 64-match tournament,
#    and against a bare cpp-httplib server answering a body of the same size;
#  - CPU time (user + system) per "/tournament/status" request, against a bare
#    cpp-httplib serving a body of its size, in one run (target: not above it);
#  - from a win command to the read that shows it, label pass included, on
#    tmpfs (/dev/shm) and on the project's disk, and a burst of 40 wins at 256
#    matches (until applied, until on air);
#  - a win on air in process at 16, 64 and 256 matches, on the project's disk:
#    time to the new score in the label file, time the GUI thread is held, and a
#    bare writer of only the changed files for reference;
#  - back-to-back web wins against the real program at 16 and 256 matches: time
#    from each win to its score in current-match-blue-score.txt (target: 256
#    within 1.5x of 16);
#  - web wins against the real program offscreen and with its window on Xvfb,
#    in one run: time from each win to current-match-blue-score.txt renamed
#    (target with the window: p99 within 30 ms, max within 60 ms);
#  - a normal client while others misbehave: idle connections, clients that
#    send one header line a second, and 40 clients that pipeline requests and
#    read one byte a second (target: every probe answered, p99 within 50 ms);
#  - live events: from a web win to the match event at each of 100
#    subscribers, and the memory an idle connection and a subscriber take.
# Usage: scripts/bench-web.sh [build folder, default build-bench]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build-bench}"

if [ -z "${ZENTREL_BENCH_NO_BUILD:-}" ]; then
  bash scripts/install-deps.sh --tests
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTREL_TESTS=OFF -DZENTREL_BENCH=ON >/dev/null
  cmake --build "$build_dir" -j "$(nproc)" \
    --target zentrel web_route_server bare_http_server web_win_latency_bench web_slow_clients web_event_bench label_on_air_bench
fi
bench="$build_dir/bench"
duration="${ZENTREL_BENCH_SECONDS:-10}"

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

wait_for() {
  for _ in $(seq 1 100); do
    if curl -sf -o /dev/null "$1"; then return 0; fi
    sleep 0.1
  done
  echo "no answer from $1" >&2
  return 1
}

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

web_port="$(free_port)"
"$bench/web_route_server" "$web_port" >/dev/null 2>&1 &
pids+=($!)
web="http://127.0.0.1:$web_port"
wait_for "$web/match/current"
body_bytes="$(curl -s "$web/match/current" | wc -c)"
status_bytes="$(curl -s "$web/tournament/status" | wc -c)"

bare_port="$(free_port)"
"$bench/bare_http_server" "$bare_port" "$body_bytes" >/dev/null 2>&1 &
pids+=($!)
bare="http://127.0.0.1:$bare_port"
wait_for "$bare/match/current"

# One wrk run: prints "requests/s p50 p99 max errors".
measure() {
  local out rps p50 p99 max errors
  out="$(wrk -t2 -c"$1" -d"${duration}s" --latency "$2")"
  rps="$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")"
  p50="$(awk '$1 == "50%" {print $2}' <<<"$out")"
  p99="$(awk '$1 == "99%" {print $2}' <<<"$out")"
  max="$(awk '$1 == "Latency" && $2 != "Distribution" {print $4}' <<<"$out")"
  errors="$(awk '/Socket errors/ {gsub(",", ""); s = $4 + $6 + $8 + $10} /Non-2xx/ {n = $5} END {print s + n}' <<<"$out")"
  printf '%s %s %s %s %s\n' "$rps" "$p50" "$p99" "$max" "$errors"
}

echo "Body of /match/current: $body_bytes bytes; /tournament/status: $status_bytes bytes (32 teams, 64 matches)."
printf '%-4s %-28s %12s %9s %9s %9s %7s %7s\n' conn target "requests/s" p50 p99 max errors "vs bare"
for connections in 16 64; do
  read -r bare_rps bare_p50 bare_p99 bare_max bare_errors <<<"$(measure "$connections" "$bare/match/current")"
  printf '%-4s %-28s %12s %9s %9s %9s %7s %7s\n' "$connections" "bare cpp-httplib" "$bare_rps" "$bare_p50" \
    "$bare_p99" "$bare_max" "$bare_errors" "1.00"
  for path in /match/current /tournament/status; do
    read -r rps p50 p99 max errors <<<"$(measure "$connections" "$web$path")"
    ratio="$(awk -v a="$rps" -v b="$bare_rps" 'BEGIN {printf "%.2f", a / b}')"
    printf '%-4s %-28s %12s %9s %9s %9s %7s %7s\n' "$connections" "$path" "$rps" "$p50" "$p99" "$max" "$errors" "$ratio"
  done
done

# CPU time (user + system) the process `pid` spends per request while wrk
# (-t2, `connections`, the run's duration) asks for `url`: prints microseconds.
cpu_per_request() {
  local pid="$1" connections="$2" url="$3" before after out requests
  before="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
  out="$(wrk -t2 -c"$connections" -d"${duration}s" "$url")"
  after="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
  requests="$(awk '$2 == "requests" && $3 == "in" {print $1}' <<<"$out")"
  awk -v ticks="$((after - before))" -v hz="$(getconf CLK_TCK)" -v n="$requests" \
    'BEGIN {printf "%.1f", ticks / hz / n * 1e6}'
}

echo
echo "CPU per request, /tournament/status against a bare cpp-httplib serving $status_bytes bytes (16 connections):"
status_port="$(free_port)"
"$bench/bare_http_server" "$status_port" "$status_bytes" >/dev/null 2>&1 &
status_pid=$!
pids+=("$status_pid")
wait_for "http://127.0.0.1:$status_port/tournament/status"
web_pid="${pids[0]}"
printf '%-6s %14s %14s %7s\n' round "bare (us)" "status (us)" ratio
for round in 1 2 3; do
  bare_cpu="$(cpu_per_request "$status_pid" 16 "http://127.0.0.1:$status_port/tournament/status")"
  web_cpu="$(cpu_per_request "$web_pid" 16 "$web/tournament/status")"
  printf '%-6s %14s %14s %7s\n' "$round" "$bare_cpu" "$web_cpu" \
    "$(awk -v a="$web_cpu" -v b="$bare_cpu" 'BEGIN {printf "%.2f", a / b}')"
done
cleanup
pids=()

echo
echo "A fresh GET /match/current every 0.1 s while misbehaving clients hold connections:"
web_port="$(free_port)"
"$bench/web_route_server" "$web_port" >/dev/null 2>&1 &
pids+=($!)
wait_for "http://127.0.0.1:$web_port/match/current"
slow_status=0
for load in "200 50" "0 50" "400 300" "0 0 $duration 40"; do
  # shellcheck disable=SC2086
  if [ "$(wc -w <<<"$load")" -eq 2 ]; then load="$load $duration"; fi
  "$bench/web_slow_clients" "$web_port" $load || slow_status=1
done
cleanup
pids=()

echo
echo "Live events (in process): win to match event at 100 subscribers, memory per connection and subscriber:"
"$bench/web_event_bench" 2>/dev/null | grep -v '^127\.0\.0\.1 - -' || slow_status=1

echo
echo "Win command to the read that shows it (16 matches, label pass on the label worker), and a burst of 40 wins (256 matches):"
for place in /dev/shm "$build_dir"; do
  echo "-- labels under $place"
  # The server's access log shares standard output with the results.
  ZENTREL_BENCH_DIR="$place" "$bench/web_win_latency_bench" --benchmark_counters_tabular=true | grep -v '^127\.0\.0\.1 - -'
done

echo
echo "A win on air, in process, labels on the project's disk (inline:1 runs the pass on the calling thread, as the window used to):"
ZENTREL_BENCH_DIR="$build_dir" "$bench/label_on_air_bench" --benchmark_counters_tabular=true

echo
echo "Back-to-back web wins against the real program, labels on the project's disk:"
python3 bench/program_wins_on_air.py "$build_dir/zentrel"

echo
echo "Web wins against the real program, offscreen and with its window on Xvfb:"
python3 bench/window_label_latency.py "$build_dir/zentrel"

echo
echo "Web wins against the real program with results reported to a stand-in start.gg, and without:"
python3 bench/program_reports_on_air.py "$build_dir/zentrel"

echo
echo "CPU per web win of the whole program, window shown offscreen:"
python3 bench/program_cpu_per_win.py "$build_dir/zentrel"
if command -v valgrind >/dev/null; then python3 bench/program_cpu_per_win.py --callgrind --wins 6 "$build_dir/zentrel"; fi
exit "$slow_status"

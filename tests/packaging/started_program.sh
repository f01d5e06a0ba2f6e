# shellcheck shell=bash
# Sourced by the package tests: a free loopback port, and the wait until a
# program they started answers on its web controller.

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

# wait_for_web_controller URL PID LOG: returns once URL/match/current answers;
# shows LOG and returns 1 when the program PID ended or 60 s passed first.
wait_for_web_controller() {
  local web="$1" pid="$2" log="$3"
  for _ in $(seq 1 600); do
    curl -sf -o /dev/null "$web/match/current" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$log"
  return 1
}

#!/usr/bin/env python3
"""Web wins against the real program with "Report results to start.gg" on and
off, against a stand-in for start.gg's GraphQL endpoint on loopback.

Starts the zentrel executable offscreen from a data folder of its own (the
build tree's layout) holding a start.gg event of best-of-3 sets, with one
subscriber on /events, and sends /win/blue one after the other, each once the
one before has reached the label file and the event stream: every second win
finishes a set, which the program then reports. Prints, with reporting off and
on, the time from sending a win to its score in current-match-blue-score.txt
and to its `match` event (median, p95), and with reporting on the time from
the win that finished a set to that set's reportBracketSet arriving at the
stand-in (median, p95).

Usage: program_reports_on_air.py ZENTREL_EXECUTABLE [wins per run, default 40]
"""
import http.server
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from program_wins_on_air import free_port, lay_out_data_folder, wait_until_on_air, win_on_air

TOKEN = "bench-token"
EVENT = "tournament/bench-cup/event/main"


class StartggStandIn(http.server.ThreadingHTTPServer):
    """Answers every reportBracketSet as start.gg does when it takes it, noting when each set's report arrived."""

    def __init__(self):
        super().__init__(("127.0.0.1", 0), StartggHandler)
        self.arrivals = {}
        self.lock = threading.Lock()

    def url(self):
        return f"http://127.0.0.1:{self.server_address[1]}"


class StartggHandler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        arrived = time.perf_counter()
        body = json.loads(self.rfile.read(int(self.headers.get("Content-Length", "0"))) or b"{}")
        set_id = str(body.get("variables", {}).get("setId"))
        with self.server.lock:
            self.server.arrivals.setdefault(set_id, arrived)
        reply = json.dumps({"data": {"reportBracketSet": {"id": set_id, "state": 3}}}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


def write_event(folder, matches, report):
    teams = [{"id": str(100 + n), "name": f"Team {n}", "tricode": f"T{n:02d}", "logo_big": "", "logo_small": ""}
             for n in range(32)]
    match_list = [{"id": str(5000 + n), "teams": [str(100 + (2 * n) % 32), str(100 + (2 * n + 1) % 32)],
                   "best_of": 3} for n in range(matches)]
    source = {"provider": "startgg", "code": EVENT, "follow": False}
    if report:
        source["report"] = True
    tournament = {"teams": teams, "matches": match_list, "schedule": [m["id"] for m in match_list],
                  "default_best_of": 3, "pts_config": {"win": 3, "tie": 1, "loss": 0}, "bracket_source": source}
    with open(os.path.join(folder, "default-tournament.json"), "w") as file:
        json.dump(tournament, file)


class MatchEvents:
    """Counts the `match` events of one /events subscriber, with when each arrived."""

    def __init__(self, port):
        self.times = []
        self.lock = threading.Lock()
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.sock.sendall(b"GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n")
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        pending = b""
        while True:
            try:
                data = self.sock.recv(65536)
            except OSError:
                return
            if not data:
                return
            now = time.perf_counter()
            pending += data
            *lines, pending = pending.split(b"\n")
            with self.lock:
                self.times.extend(now for line in lines if line.strip() == b"event: match")

    def count(self):
        with self.lock:
            return len(self.times)

    def time_of(self, index):
        with self.lock:
            return self.times[index]


def measure(executable, wins, report):
    folder = tempfile.mkdtemp(prefix="zentrel-reports-")
    stand_in = StartggStandIn()
    threading.Thread(target=stand_in.serve_forever, daemon=True).start()
    program = None
    try:
        matches = wins // 2 + 2
        lay_out_data_folder(folder, executable, matches)
        write_event(folder, matches, report)
        port = free_port()
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZENTREL_WEB_HOST="127.0.0.1", ZENTREL_WEB_PORT=str(port),
                   ZENTREL_STARTGG_API=stand_in.url(), ZENTREL_STARTGG_FALLBACK_TOKEN=TOKEN)
        program = subprocess.Popen([os.path.join(folder, "zentrel")], cwd=folder, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        url = f"http://127.0.0.1:{port}"
        score_file = wait_until_on_air(url, folder, 30)
        events = MatchEvents(port)
        while events.count() == 0:  # the present match, first thing on the stream
            time.sleep(0.01)
        label, event, reported, finished = [], [], [], {}
        for win in range(1, wins + 1):
            seen = events.count()
            start, to_label = win_on_air(url, score_file, win)
            label.append(to_label)
            while events.count() == seen:
                if time.perf_counter() - start > 10:
                    raise RuntimeError(f"win {win} never reached the event stream")
                time.sleep(0.0005)
            event.append((events.time_of(seen) - start) * 1000)
            if win % 2 == 0:
                finished[str(5000 + win // 2 - 1)] = start
        if report:
            deadline = time.perf_counter() + 30
            while len(stand_in.arrivals) < len(finished) and time.perf_counter() < deadline:
                time.sleep(0.01)
            with stand_in.lock:
                reported = [(stand_in.arrivals[s] - t) * 1000 for s, t in finished.items() if s in stand_in.arrivals]
            if len(reported) != len(finished):
                raise RuntimeError(f"{len(finished) - len(reported)} results never reached the stand-in")
        elif stand_in.arrivals:
            raise RuntimeError("a report went out with reporting off")
        return label, event, reported
    finally:
        if program:
            program.terminate()
            program.wait(timeout=15)
        stand_in.shutdown()
        shutil.rmtree(folder, ignore_errors=True)


def summary(times):
    ordered = sorted(times)
    return f"median {statistics.median(ordered):.1f} ms, p95 {ordered[int(0.95 * (len(ordered) - 1))]:.1f} ms"


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    wins = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    for report in (False, True):
        label, event, reported = measure(sys.argv[1], wins, report)
        kind = "reporting on " if report else "reporting off"
        print(f"{kind}: win -> label file {summary(label)}; win -> match event {summary(event)}")
        if report:
            print(f"{kind}: win -> report at start.gg {summary(reported)} ({len(reported)} sets)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

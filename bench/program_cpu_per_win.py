#!/usr/bin/env python3
"""CPU per web win of the whole program, at 16 and 256 matches with a 50 KB icon
and hero picture per team, its window shown (offscreen).

Starts the zentrel executable from a data folder of its own (the back-to-back
wins benchmark's layout), with one subscriber on /events and one on
/overlay/events, and sends N wins one after the other; after each it waits until
current-match-blue-score.txt shows it and the program has gone quiet again (the
label pass, the recovery copy, the events and the window's redraw all done), so
each win's whole cost is counted and nothing else.

Two figures per size:
  - CPU ms per win: the process's user and system time over the wins (noisy on
    a loaded machine: several runs, the median), and the share of it spent in
    the kernel, which callgrind does not count;
  - instructions per win under callgrind (--callgrind): every thread's
    user-space instructions counted from the first win to the last, the stable
    figure. Needs valgrind.

Usage: program_cpu_per_win.py [--wins N, default 20] [--callgrind [--keep-profiles DIR]]
                              [--matches N ...] ZENTREL_EXECUTABLE [...]
--keep-profiles copies each run's callgrind output into DIR (named by size and
executable number), for callgrind_annotate --inclusive=yes.
Given more executables (a build before and after a change), they run
interleaved, size by size, and each later one is given as a ratio to the first.
"""
import argparse
import contextlib
import glob
import http.client
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error

from program_wins_on_air import free_port, get, lay_out_data_folder, read, wait_until_on_air


def process_cpu_ms(pid):
    """Every thread's CPU time, in ns from schedstat (the program's threads live as long as it does)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with contextlib.suppress(OSError):
            with open(f"/proc/{pid}/task/{task}/schedstat") as file:
                total += int(file.read().split()[0])
    return total / 1e6


def subscribe(port, path, stop):
    """Reads an event stream until stopped, as a browser would."""
    def run():
        with contextlib.suppress(OSError, http.client.HTTPException):
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=1)
            connection.request("GET", path)
            reply = connection.getresponse()
            while not stop.is_set():
                with contextlib.suppress(TimeoutError, OSError):
                    reply.read1(65536)
    thread = threading.Thread(target=run, daemon=True)
    thread.start()
    return thread


def user_and_system_ms(pid):
    """The process's user and system CPU time (whole clock ticks)."""
    with open(f"/proc/{pid}/stat") as file:
        fields = file.read().rsplit(")", 1)[1].split()
    tick_ms = 1000 / os.sysconf("SC_CLK_TCK")
    return int(fields[11]) * tick_ms, int(fields[12]) * tick_ms


def taken(url, slowed):
    """Whether the win was applied. Under callgrind a win may take longer than
    the route waits: it answers 503 "not done yet", and the label file shows
    when it is done."""
    try:
        return get(url) == 200
    except urllib.error.HTTPError as error:
        return slowed and error.code == 503 and b"not done yet" in error.read()


def wait_quiet(pid, still_ms, limit_s):
    """Waits until the process used no CPU for `still_ms`."""
    deadline = time.monotonic() + limit_s
    last = process_cpu_ms(pid)
    quiet_since = time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.01)
        now = process_cpu_ms(pid)
        if now != last:
            last = now
            quiet_since = time.monotonic()
        elif (time.monotonic() - quiet_since) * 1000 >= still_ms:
            return


def callgrind_total(out_file, limit_s=60):
    """The instructions of the dump callgrind_control asked for. Valgrind writes
    it at its next scheduling point, after callgrind_control has returned."""
    deadline = time.monotonic() + limit_s
    while True:
        total = 0
        for part in glob.glob(out_file + "*"):
            with open(part) as file:
                # The header's "summary:" of a dump on demand is 0: its
                # "totals:" line at the end holds the count.
                figures = [int(line.split()[1]) for line in file if line.startswith(("summary:", "totals:"))]
                total += max(figures, default=0)
        if total or time.monotonic() > deadline:
            return total
        time.sleep(0.2)


def measure(executable, matches, wins, callgrind, keep_as=None):
    folder = tempfile.mkdtemp(prefix="zentrel-cpu-")
    stop = threading.Event()
    program = None
    try:
        lay_out_data_folder(folder, executable, matches, logos=True)
        port = free_port()
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZENTREL_WEB_HOST="127.0.0.1",
                   ZENTREL_WEB_PORT=str(port))
        command = [os.path.join(folder, "zentrel")]
        out_file = os.path.join(folder, "callgrind.out")
        if callgrind:
            command = ["valgrind", "--tool=callgrind", "--instr-atstart=no",
                       f"--callgrind-out-file={out_file}"] + command
        program = subprocess.Popen(command, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        url = f"http://127.0.0.1:{port}"
        score_file = wait_until_on_air(url, folder, 600 if callgrind else 60)
        for path in ("/events", "/overlay/events"):
            subscribe(port, path, stop)
        wait_quiet(program.pid, 300 if callgrind else 100, 120)
        if callgrind:
            subprocess.run(["callgrind_control", "-i", "on", str(program.pid)], check=True,
                           stdout=subprocess.DEVNULL)
        cpu_before = process_cpu_ms(program.pid)
        user_before, system_before = user_and_system_ms(program.pid)
        for win in range(1, wins + 1):
            expected = "1\n" if win % 2 else "0\n"
            if not taken(url + "/win/blue", callgrind):
                raise RuntimeError("a win was refused")
            started = time.monotonic()
            while read(score_file) != expected:
                if time.monotonic() - started > 120:
                    raise RuntimeError(f"win {win} never reached the label file")
                time.sleep(0.001)
            wait_quiet(program.pid, 300 if callgrind else 60, 120)
        cpu = process_cpu_ms(program.pid) - cpu_before
        user, system = user_and_system_ms(program.pid)
        system_share = (system - system_before) / max(user - user_before + system - system_before, 1)
        instructions = 0
        if callgrind:
            subprocess.run(["callgrind_control", "-i", "off", str(program.pid)], check=True,
                           stdout=subprocess.DEVNULL)
            subprocess.run(["callgrind_control", "-d", str(program.pid)], check=True, stdout=subprocess.DEVNULL)
            instructions = callgrind_total(out_file)
            if keep_as:
                for number, part in enumerate(sorted(glob.glob(out_file + "*"))):
                    shutil.copy(part, f"{keep_as}.{number}")
        return cpu / wins, instructions / wins, system_share
    finally:
        stop.set()
        if program:
            program.terminate()
            program.wait(timeout=60)
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--wins", type=int, default=20)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--callgrind", action="store_true")
    parser.add_argument("--keep-profiles")
    parser.add_argument("--matches", type=int, nargs="+", default=[16, 256])
    parser.add_argument("executables", nargs="+")
    arguments = parser.parse_args()
    if arguments.callgrind and not shutil.which("valgrind"):
        print("valgrind is not installed: nothing measured")
        return 0
    runs = 1 if arguments.callgrind else arguments.runs
    if arguments.keep_profiles:
        os.makedirs(arguments.keep_profiles, exist_ok=True)
    for matches in arguments.matches:
        figures = {executable: [] for executable in arguments.executables}
        for _ in range(runs):
            for number, executable in enumerate(arguments.executables, 1):
                keep_as = None
                if arguments.keep_profiles:
                    keep_as = os.path.join(arguments.keep_profiles, f"callgrind.{matches}.{number}")
                figures[executable].append(measure(executable, matches, arguments.wins, arguments.callgrind, keep_as))
        first = None
        for number, executable in enumerate(arguments.executables, 1):
            cpu = sorted(ms for ms, _, _ in figures[executable])
            shares = sorted(share for _, _, share in figures[executable])
            instructions = figures[executable][0][1]
            line = f"{matches:4d} matches, logos, {number}: CPU per win median {cpu[len(cpu) // 2]:.2f} ms " \
                   f"(min {cpu[0]:.2f}, max {cpu[-1]:.2f}; system time {shares[len(shares) // 2]:.0%})"
            if arguments.callgrind:
                line += f", {instructions / 1e6:.2f} M instructions per win"
                if first:
                    line += f" ({instructions / first:.2f}x of 1)"
                first = first or instructions
            print(line)
    print(f"load average {os.getloadavg()[0]:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Web win -> current-match label file renamed, offscreen against a real window.

Starts the zentrel executable twice from data folders of its own: once offscreen
and once with its window on Xvfb (xvfb-run -a -s "-screen 0 1280x800x24",
QT_QPA_PLATFORM=xcb). The wins alternate between the two programs, so both are
measured under the same load in one run. Each win is sent to /win/blue and timed
until current-match-blue-score.txt is replaced (its inode changes: the writer
renames a new file into place); a pause of 0 to 40 ms follows, so some wins land
while the window still repaints the one before. Prints p50, p99 and max per
program, how many wins took longer than 30 ms, and the CPU time of the program's
GUI thread (which runs every command and the window) per win. Given more executables (a
build before and after a change), all of them run side by side the same way.

The data folders go to the system's temporary folder unless --folder names
another (a tmpfs such as /dev/shm keeps a busy disk out of the figures).
--load N adds N busy processes for the run (besides whatever else the machine
runs), so every program meets a loaded machine alike.

Usage: window_label_latency.py [--wins N, default 64] [--folder DIR] [--load N] ZENTREL_EXECUTABLE [...]
"""
import argparse
import contextlib
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

from program_wins_on_air import free_port, get, lay_out_data_folder, wait_until_on_air

SCREEN = "-screen 0 1280x800x24"
LATE_MS = 30


def inode(path):
    try:
        return os.stat(path).st_ino
    except OSError:
        return None


def program_pid(executable_path):
    for entry in os.listdir("/proc"):
        with contextlib.suppress(OSError):
            if entry.isdigit() and os.readlink(f"/proc/{entry}/exe") == executable_path:
                return int(entry)
    raise RuntimeError("the program's process is gone")


def gui_thread_cpu_ms(pid):
    # The main thread's id is the process's; schedstat starts with its CPU time in ns.
    with open(f"/proc/{pid}/task/{pid}/schedstat") as file:
        return int(file.read().split()[0]) / 1e6


@contextlib.contextmanager
def running_program(executable, matches, on_xvfb, place):
    folder = tempfile.mkdtemp(prefix="zentrel-window-labels-", dir=place)
    program = None
    try:
        lay_out_data_folder(folder, executable, matches)
        port = free_port()
        env = dict(os.environ, ZENTREL_WEB_HOST="127.0.0.1", ZENTREL_WEB_PORT=str(port),
                   QT_QPA_PLATFORM="xcb" if on_xvfb else "offscreen")
        command = [os.path.join(folder, "zentrel")]
        if on_xvfb:
            command = ["xvfb-run", "-a", "-s", SCREEN] + command
        # Its own process group: xvfb-run's Xvfb ends with the program.
        program = subprocess.Popen(command, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        url = f"http://127.0.0.1:{port}"
        score_file = wait_until_on_air(url, folder, 60)
        time.sleep(1.0)  # the window's first paint
        yield url, score_file, program_pid(os.path.join(folder, "zentrel"))
    finally:
        if program:
            os.killpg(program.pid, 15)
            program.wait(timeout=15)
        shutil.rmtree(folder, ignore_errors=True)


@contextlib.contextmanager
def busy_processes(count):
    spinners = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]
    try:
        yield
    finally:
        for spinner in spinners:
            spinner.kill()
            spinner.wait()


def one_win(url, score_file, _pid):
    before = inode(score_file)
    start = time.perf_counter()
    if get(url + "/win/blue") != 200:
        raise RuntimeError("a win was refused")
    while inode(score_file) in (before, None):
        if time.perf_counter() - start > 10:
            raise RuntimeError("a win never reached the label file")
    return (time.perf_counter() - start) * 1000


def summary(name, times, cpu_ms):
    times = sorted(times)
    p50 = times[len(times) // 2]
    p95 = times[min(len(times) - 1, int(0.95 * len(times)))]
    p99 = times[min(len(times) - 1, int(0.99 * len(times)))]
    late = sum(1 for t in times if t > LATE_MS)
    return (f"{name:12s} {len(times)} wins: min {times[0]:.1f} ms, p50 {p50:.1f} ms, p95 {p95:.1f} ms, p99 {p99:.1f} ms, max {times[-1]:.1f} ms, "
            f"{late} over {LATE_MS} ms, GUI thread {cpu_ms / len(times):.2f} ms CPU per win")


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--wins", type=int, default=64)
    parser.add_argument("--folder", default=None)
    parser.add_argument("--load", type=int, default=0)
    parser.add_argument("executables", nargs="+")
    arguments = parser.parse_args()
    if not shutil.which("xvfb-run"):
        print("xvfb-run is not installed: nothing measured")
        return 0
    matches = arguments.wins // 2 + 2  # best-of-3 matches won 2-0: the schedule never runs out
    pause = random.Random(7)
    with contextlib.ExitStack() as programs:
        running = {}
        for number, executable in enumerate(arguments.executables, 1):
            for name, on_xvfb in (("offscreen", False), ("xvfb", True)):
                running[f"{number} {name}"] = programs.enter_context(
                    running_program(executable, matches, on_xvfb, arguments.folder))
        times = {name: [] for name in running}
        programs.enter_context(busy_processes(arguments.load))
        cpu_before = {name: gui_thread_cpu_ms(program[2]) for name, program in running.items()}
        load_seen = []
        for _ in range(arguments.wins):
            load_seen.append(os.getloadavg()[0])
            for name, program in running.items():
                times[name].append(one_win(*program))
                time.sleep(pause.uniform(0, 0.040))
        time.sleep(0.5)  # the last repaint
        cpu = {name: gui_thread_cpu_ms(program[2]) - cpu_before[name] for name, program in running.items()}
    print(f"{matches} matches, {arguments.load} busy processes added, load average "
          f"{min(load_seen):.1f}-{max(load_seen):.1f} during the wins")
    for number, executable in enumerate(arguments.executables, 1):
        print(f"{number}: {executable}")
    for name, measured in times.items():
        print(summary(name, measured, cpu[name]))
    return 0


if __name__ == "__main__":
    sys.exit(main())

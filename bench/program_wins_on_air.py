#!/usr/bin/env python3
"""Back-to-back web wins against the real program, at 16 and 256 matches, with
no team pictures and with a 50 KB icon and hero picture for every team.

Starts the zentrel executable offscreen from a data folder of its own (the build
tree's layout), sends /win/blue, waits until current-match-blue-score.txt shows
that win, sends the next at once, and so on: each win lands while the label pass
of the one before may still be writing the rest of the folder. Prints the time
from sending a win to its score in the label file (median, p90, max) per size
and the ratio of the medians.

Usage: program_wins_on_air.py ZENTREL_EXECUTABLE [wins per size, default 40]
"""
import json
import os
import random
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def write_logo(path, seed):
    noise = random.Random(seed)
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + bytes(noise.getrandbits(8) for _ in range(50 * 1024 - 8)))
    return path


def write_tournament(folder, matches, logos):
    teams = []
    for n in range(32):
        team = {"id": f"t{n}", "name": f"Team {n}", "tricode": f"T{n:02d}", "logo_big": "", "logo_small": ""}
        if logos:
            os.makedirs(os.path.join(folder, "logos"), exist_ok=True)
            team["logo_small"] = write_logo(os.path.join(folder, "logos", f"t{n}-icon.png"), 2 * n)
            team["logo_big"] = write_logo(os.path.join(folder, "logos", f"t{n}-hero.png"), 2 * n + 1)
        teams.append(team)
    match_list = [{"id": f"m{n}", "teams": [f"t{(2 * n) % 32}", f"t{(2 * n + 1) % 32}"], "best_of": 3}
                  for n in range(matches)]
    tournament = {"teams": teams, "matches": match_list, "schedule": [m["id"] for m in match_list],
                  "default_best_of": 3, "pts_config": {"win": 3, "tie": 1, "loss": 0}}
    with open(os.path.join(folder, "default-tournament.json"), "w") as file:
        json.dump(tournament, file)


def get(url):
    with urllib.request.urlopen(url, timeout=10) as reply:
        return reply.status


def read(path):
    try:
        with open(path) as file:
            return file.read()
    except OSError:
        return None


def lay_out_data_folder(folder, executable, matches, logos=False):
    shutil.copy(executable, os.path.join(folder, "zentrel"))
    for shipped in ("static", "templates"):
        shutil.copytree(os.path.join(REPOSITORY, shipped), os.path.join(folder, shipped))
    write_tournament(folder, matches, logos)


def wait_until_on_air(url, folder, seconds):
    """Returns current-match-blue-score.txt once the program answers and its start-up pass wrote it."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            if get(url + "/match/current") == 200:
                break
        except OSError:
            pass
        if time.monotonic() > deadline:
            raise RuntimeError("zentrel did not answer")
        time.sleep(0.1)
    score_file = os.path.join(folder, "streamlabels", "current-match-blue-score.txt")
    while read(score_file) != "0\n":  # the start-up pass
        time.sleep(0.01)
    return score_file


def win_on_air(url, score_file, win):
    """Sends the `win`th blue win and waits for its score in the label file: when it was sent, and ms until then."""
    # Best-of-3 won 2-0 by blue: the score reads 1, then 0 for the next match.
    expected = "1\n" if win % 2 else "0\n"
    start = time.perf_counter()
    if get(url + "/win/blue") != 200:
        raise RuntimeError("a win was refused")
    while read(score_file) != expected:
        if time.perf_counter() - start > 10:
            raise RuntimeError(f"win {win} never reached the label file")
    return start, (time.perf_counter() - start) * 1000


def measure(executable, matches, wins, logos):
    folder = tempfile.mkdtemp(prefix="zentrel-wins-")
    try:
        lay_out_data_folder(folder, executable, matches, logos)
        port = free_port()
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZENTREL_WEB_HOST="127.0.0.1", ZENTREL_WEB_PORT=str(port))
        program = subprocess.Popen([os.path.join(folder, "zentrel")], cwd=folder, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            url = f"http://127.0.0.1:{port}"
            score_file = wait_until_on_air(url, folder, 30)
            return [win_on_air(url, score_file, win)[1] for win in range(1, wins + 1)]
        finally:
            program.terminate()
            program.wait(timeout=15)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    wins = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    for logos, target in ((False, 1.5), (True, 1.3)):
        medians = {}
        kind = "with logos" if logos else "no logos"
        for matches in (16, 256):
            times = sorted(measure(sys.argv[1], matches, min(wins, 2 * matches - 2), logos))
            medians[matches] = statistics.median(times)
            p90 = times[int(0.9 * (len(times) - 1))]
            print(f"{matches:4d} matches, {kind}: {len(times)} wins, median {medians[matches]:.1f} ms, "
                  f"p90 {p90:.1f} ms, max {times[-1]:.1f} ms")
        print(f"256 vs 16 matches, {kind}: {medians[256] / medians[16]:.2f}x (target <= {target}x)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

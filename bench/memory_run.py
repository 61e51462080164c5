#!/usr/bin/env python3
"""A long window race timed from outside: resident and anonymous memory sampled from /proc while
the car laps with the accelerator held (the guidance steers), then where the memory lies at the
end (the program's heap and other anonymous memory, Mesa's and LLVM's libraries, ...).

Run it under a display, e.g.
  xvfb-run -a -s "-screen 0 1280x720x24" env LIBGL_ALWAYS_SOFTWARE=1 \
    python3 bench/memory_run.py --binary build/release/tiltrace --track France --minutes 10
"""
import argparse
import collections
import os
import shutil
import subprocess
import sys
import tempfile
import time

RACE_PREFS = ["--set-int", "Game=3", "--set-int", "SetupLevel=3", "--set-int", "TotLap=99",
              "--set-text", "TimeLimit=600000000000"]


def status_mb(pid):
    """VmRSS and RssAnon of the process, in MB; None once it has gone."""
    figures = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in ("VmRSS", "RssAnon"):
                    figures[key] = int(value.split()[0]) / 1024.0
    except OSError:
        return None
    return figures if len(figures) == 2 else None


def resident_by_mapping(pid):
    """Resident MB per mapped file ([heap], [stack], anonymous ones as "anonymous")."""
    totals = collections.Counter()
    name = "anonymous"
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                fields = line.split()
                if "-" in fields[0] and len(fields) >= 5 and ":" in fields[3]:
                    name = os.path.basename(fields[5]) if len(fields) >= 6 else "anonymous"
                elif fields[0] == "Rss:":
                    totals[name] += int(fields[1]) / 1024.0
    except OSError:
        pass
    return totals


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/release/tiltrace")
    parser.add_argument("--track", default="France")
    parser.add_argument("--minutes", type=float, default=10.0)
    parser.add_argument("--every", type=float, default=30.0, help="seconds between samples")
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="tiltrace-memory-run-")
    try:
        input_file = os.path.join(folder, "input.txt")
        with open(input_file, "w") as f:
            f.write("1 key up down\n")  # the accelerator held all race long
        # The frame limiter holds 60 frames a second, as in play; a few frames spare for start-up.
        frames = int(args.minutes * 60 * 60) + 600
        game = subprocess.Popen(
            [args.binary, "--scene", args.track, "--frames", str(frames), "--input", input_file,
             "--prefs", os.path.join(folder, "prefs.sqlite")] + RACE_PREFS,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        start = time.monotonic()
        print("| seconds | resident MB | anonymous MB |")
        print("|---|---|---|")
        last = None
        mappings = collections.Counter()
        while game.poll() is None and time.monotonic() - start < args.minutes * 60:
            time.sleep(min(args.every, max(0.1, args.minutes * 60 - (time.monotonic() - start))))
            figures = status_mb(game.pid)
            if figures is None:
                break
            mappings = resident_by_mapping(game.pid) or mappings
            last = figures
            print(f"| {time.monotonic() - start:.0f} | {figures['VmRSS']:.1f} | "
                  f"{figures['RssAnon']:.1f} |", flush=True)
        game.terminate()
        game.wait(timeout=30)
        if last is not None:
            print("\nResident MB by mapping at the last sample:\n")
            print("| mapping | MB |")
            print("|---|---|")
            for name, mb in mappings.most_common(10):
                print(f"| {name} | {mb:.1f} |")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

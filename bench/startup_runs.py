#!/usr/bin/env python3
"""Process start to frame 1, timed from outside: the whole run of `tiltrace --frames 1` (start-up,
the first scene, one frame, and the way out), headless and in a window, on each track, and each
as a share of the same build's bare process start (`tiltrace --help`: its libraries loaded, then
out) timed beside it run by run.

  xvfb-run -a -s "-screen 0 1280x720x24" env LIBGL_ALWAYS_SOFTWARE=1 \
    python3 bench/startup_runs.py --binary build/release/tiltrace
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TRACKS = ["Italy", "Spain", "France", "Finland", "SpecialTrack"]


def timed_run(command):
    start = time.perf_counter()
    subprocess.run(command, capture_output=True, check=False)
    return (time.perf_counter() - start) * 1000.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/release/tiltrace",
                        help="comma list: several builds take turns run by run")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--tracks", default=",".join(TRACKS))
    parser.add_argument("--modes", default="headless,window")
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="tiltrace-startup-runs-")
    try:
        print("| track | build | mode | start → frame 1 and exit, ms: median (range) "
              "| ÷ bare start: median (range) |")
        print("|---|---|---|---|---|")
        builds = args.binary.split(",")
        modes = args.modes.split(",")
        for track in args.tracks.split(","):
            times = {(b, m): [] for b in builds for m in modes + ["bare"]}
            ratios = {(b, m): [] for b in builds for m in modes}
            for _ in range(args.runs):
                for binary in builds:
                    bare = timed_run([binary, "--help"])
                    times[(binary, "bare")].append(bare)
                    for mode in modes:
                        prefs = os.path.join(folder, "prefs.sqlite")
                        if os.path.exists(prefs):
                            os.remove(prefs)
                        command = [binary, "--scene", track, "--frames", "1", "--prefs", prefs]
                        if mode == "headless":
                            command.append("--headless")
                        ms = timed_run(command)
                        times[(binary, mode)].append(ms)
                        ratios[(binary, mode)].append(ms / bare)
            for (binary, mode), runs in times.items():
                share = ratios.get((binary, mode))
                share_cell = (f"{statistics.median(share):.2f} ({min(share):.2f}–{max(share):.2f})"
                              if share else "-")
                print(f"| {track} | {binary} | {mode} | {statistics.median(runs):.0f} "
                      f"({min(runs):.0f}–{max(runs):.0f}) | {share_cell} |", flush=True)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

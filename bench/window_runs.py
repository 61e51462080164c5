#!/usr/bin/env python3
"""Timed window races from outside: fps, frame times, draw calls, vertices, time to the first
frame and memory of `tiltrace --uncapped --stats` on each track, as medians and ranges.

Run it under a display, e.g.
  xvfb-run -a -s "-screen 0 1280x720x24" env LIBGL_ALWAYS_SOFTWARE=1 \
    python3 bench/window_runs.py --variants build/release/tiltrace
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

TRACKS = ["Italy", "Spain", "France", "Finland", "SpecialTrack"]
FIGURES = {
    "fps": r"stats: fps ([\d.]+)",
    "frame_ms_median": r"frame ms median ([\d.]+)",
    "frame_ms_p95": r"p95 ([\d.]+)",
    "draw_calls": r"draw calls (\d+)",
    "vertices": r"vertices (\d+)",
    "first_frame_ms": r"first frame shown ([\d.]+)",
    "resident_mb": r"stats: resident ([\d.]+)",
    "anonymous_mb": r"anonymous ([\d.]+)",
    "peak_resident_mb": r"peak resident ([\d.]+)",
}
RACE_PREFS = ["--set-int", "Game=3", "--set-int", "SetupLevel=3", "--set-int", "TotLap=3",
              "--set-text", "TimeLimit=600000000"]


def run_once(binary, track, frames, folder, env):
    input_file = os.path.join(folder, "input.txt")
    with open(input_file, "w") as f:
        f.write("1 key up down\n")  # the accelerator held all race long
    prefs = os.path.join(folder, "prefs.sqlite")
    if os.path.exists(prefs):
        os.remove(prefs)
    out = subprocess.run(
        [binary, "--scene", track, "--frames", str(frames), "--uncapped", "--stats",
         "--input", input_file, "--prefs", prefs] + RACE_PREFS,
        capture_output=True, text=True, env=env, check=False).stdout
    figures = {}
    for name, pattern in FIGURES.items():
        found = re.search(pattern, out)
        if found:
            figures[name] = float(found.group(1))
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--variants", default="build/release/tiltrace",
                        help="comma list of [LABEL=]BINARY[@glx|@egl]: builds (say one from "
                        "before a change) and X11 contexts, taking turns run by run")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--frames", type=int, default=900)
    parser.add_argument("--tracks", default=",".join(TRACKS))
    args = parser.parse_args()
    variants = []
    for entry in args.variants.split(","):
        label, _, rest = entry.rpartition("=")
        binary, _, context = rest.partition("@")
        variants.append((label or entry, binary, context))
    folder = tempfile.mkdtemp(prefix="tiltrace-window-runs-")
    try:
        print("| track | variant | " + " | ".join(FIGURES) + " |")
        print("|---|---|" + "---|" * len(FIGURES))
        for track in args.tracks.split(","):
            results = {variant: [] for variant in variants}
            # The variants take turns run by run, so all see the same load on a shared machine.
            for _ in range(args.runs):
                for (label, binary, context), runs in results.items():
                    env = dict(os.environ)
                    if context:
                        env["TILTRACE_X11_CONTEXT"] = context
                    runs.append(run_once(binary, track, args.frames, folder, env))
            for (label, binary, context), runs in results.items():
                cells = []
                for name in FIGURES:
                    values = [r[name] for r in runs if name in r]
                    if not values:
                        cells.append("-")
                        continue
                    cells.append(f"{statistics.median(values):g} ({min(values):g}–{max(values):g})")
                print(f"| {track} | {label} | " + " | ".join(cells) + " |", flush=True)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

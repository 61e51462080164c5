#!/usr/bin/env python3
"""Timed window races from outside: fps, frame times, draw calls, vertices, time to the first
frame, memory and CPU time (all of the renderer's threads) of `tiltrace --uncapped --stats` on
each track, as medians and ranges, and each race's frame rate and memory as a share of the limit
program (bench/fill_limit) run beside it.
Game time steps 1/60 s a frame (--dt), so every run and every build draws the same frames.

Each track's overdraw (the fragments a frame shades or turns away, in screens) is counted once
per build through Mesa's pipeline statistics; then, run by run, the builds' races and the limit
at that overdraw take turns, so each ratio compares runs that saw the same load:
  fps ÷ rejected: against the nearest layer shaded and the rest turned away by the depth test
  fps ÷ shaded: against every layer shaded
  fps ÷ clear: against a clear and a swap a frame
  anonymous ÷ bare: the race's anonymous memory against the bare window's (clear mode)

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


def limit_once(limit, mode, layers, frames, env):
    out = subprocess.run([limit, "--mode", mode, "--layers", f"{layers:.2f}", "--frames",
                          str(frames)], capture_output=True, text=True, env=env,
                         check=False).stdout
    fps = re.search(r"limit: fps ([\d.]+)", out)
    anonymous = re.search(r"anonymous ([\d.]+)", out)
    return (float(fps.group(1)) if fps else None,
            float(anonymous.group(1)) if anonymous else None)


def fragments_a_frame(command, folder, env):
    """Mean fragments a frame over a run, from the Gallium HUD's dump of its pipeline
    statistics (the HUD itself kept hidden); None where the driver has no HUD."""
    dump = os.path.join(folder, "hud")
    shutil.rmtree(dump, ignore_errors=True)
    os.makedirs(dump)
    env = dict(env, GALLIUM_HUD="ps-invocations", GALLIUM_HUD_VISIBLE="false",
               GALLIUM_HUD_DUMP_DIR=dump, GALLIUM_HUD_PERIOD="0.2")
    subprocess.run(command, capture_output=True, env=env, check=False)
    values = []
    for name in os.listdir(dump):
        with open(os.path.join(dump, name)) as f:
            values += [float(line.split()[-1]) for line in f if line.strip()]
    values = values[len(values) // 4:]  # past the start and the first frames
    return statistics.mean(values) if values else None


def game_command(binary, track, frames, folder, dt):
    input_file = os.path.join(folder, "input.txt")
    with open(input_file, "w") as f:
        f.write("1 key up down\n")  # the accelerator held all race long
    prefs = os.path.join(folder, "prefs.sqlite")
    if os.path.exists(prefs):
        os.remove(prefs)
    steps = ["--dt", dt] if dt else []
    return [binary, "--scene", track, "--frames", str(frames), "--uncapped", "--stats",
            "--input", input_file, "--prefs", prefs] + steps + RACE_PREFS


def run_once(binary, track, frames, folder, env, dt):
    """The run's figures from its --stats lines, and the CPU seconds of the whole process (every
    thread of the software renderer), steadier than fps on a shared machine."""
    with tempfile.TemporaryFile(mode="w+") as output:
        process = subprocess.Popen(game_command(binary, track, frames, folder, dt), stdout=output,
                                   stderr=subprocess.DEVNULL, env=env, text=True)
        _, _, usage = os.wait4(process.pid, 0)
        process.returncode = 0
        output.seek(0)
        out = output.read()
    figures = {"cpu_s": usage.ru_utime + usage.ru_stime}
    for name, pattern in FIGURES.items():
        found = re.search(pattern, out)
        if found:
            figures[name] = float(found.group(1))
    return figures


def cell(values, form):
    if not values:
        return "-"
    return (f"{statistics.median(values):{form}} "
            f"({min(values):{form}}–{max(values):{form}})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--variants", default="build/release/tiltrace",
                        help="comma list of [LABEL=]BINARY[@glx|@egl]: builds (say one from "
                        "before a change) and X11 contexts, taking turns run by run")
    parser.add_argument("--limit", default="build/release/bench/fill_limit",
                        help="the limit program; empty: races only")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--frames", type=int, default=900)
    parser.add_argument("--tracks", default=",".join(TRACKS))
    parser.add_argument("--dt", default="0.0166667",
                        help="game seconds a frame, so every run draws the same frames; empty: "
                        "the frames' own times")
    args = parser.parse_args()
    variants = []
    for entry in args.variants.split(","):
        label, _, rest = entry.rpartition("=")
        binary, _, context = rest.partition("@")
        variants.append((label or entry, binary, context))
    folder = tempfile.mkdtemp(prefix="tiltrace-window-runs-")

    def env_for(context):
        env = dict(os.environ)
        if context:
            env["TILTRACE_X11_CONTEXT"] = context
        return env

    try:
        screen = None
        if args.limit:
            screen = fragments_a_frame([args.limit, "--mode", "shaded", "--layers", "1",
                                        "--frames", "300"], folder, os.environ)
        ratios = ["layers", "fps ÷ rejected", "fps ÷ shaded", "fps ÷ clear", "anonymous ÷ bare"]
        names = list(FIGURES) + ["cpu_s"] + (ratios if args.limit else [])
        print("| track | variant | " + " | ".join(names) + " |")
        print("|---|---|" + "---|" * len(names))
        for track in args.tracks.split(","):
            results = {variant: [] for variant in variants}
            layers = {}
            for variant in variants:
                fragments = None
                if screen:
                    fragments = fragments_a_frame(
                        game_command(variant[1], track, args.frames, folder, args.dt), folder,
                        env_for(variant[2]))
                layers[variant] = max(1.0, fragments / screen) if fragments else 3.0
            # The variants and their limits take turns run by run, so all see the same load on a
            # shared machine.
            for _ in range(args.runs):
                for variant, runs in results.items():
                    label, binary, context = variant
                    env = env_for(context)
                    figures = run_once(binary, track, args.frames, folder, env, args.dt)
                    if args.limit and "fps" in figures:
                        figures["layers"] = layers[variant]
                        for mode, name in (("rejected", "fps ÷ rejected"),
                                           ("shaded", "fps ÷ shaded"), ("clear", "fps ÷ clear")):
                            fps, anonymous = limit_once(args.limit, mode, layers[variant],
                                                        args.frames, env)
                            if fps:
                                figures[name] = figures["fps"] / fps
                            if mode == "clear" and anonymous and "anonymous_mb" in figures:
                                figures["anonymous ÷ bare"] = figures["anonymous_mb"] / anonymous
                    runs.append(figures)
            for (label, binary, context), runs in results.items():
                cells = [cell([r[name] for r in runs if name in r], "g" if name in FIGURES else ".2f")
                         for name in names]
                print(f"| {track} | {label} | " + " | ".join(cells) + " |", flush=True)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

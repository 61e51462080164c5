#!/usr/bin/env bash
# Installs what is missing, builds the release game and starts it; extra arguments go to the game.
# With no argument the game opens on its first scene, the intro, which routes to "Welcome" or the
# main menu. --race-params first writes the parameters of the first career race into the store, so
# a track opened by --scene can be won; other arguments write nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

# What the menu writes for the first career race: setup level 3, one lap, 22 s (on Italy).
first_race=(--set-int SetupLevel=3 --set-int TotLap=1 --set-text TimeLimit=220000000)

game_args=()
race_params=false
for arg in "$@"; do
  if [ "$arg" = "--race-params" ]; then race_params=true; else game_args+=("$arg"); fi
done
# First, so that a --set-int or --set-text given on the command line wins over them.
$race_params && game_args=("${first_race[@]}" "${game_args[@]}")

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tiltrace tiltrace_content tiltrace_score_server

# The local reference score server, so the online mode works on a first run with no set-up: its
# scores live in the game's data folder, and it stops when the game ends. One already listening
# on the port (another run's) is used as it is. Its request log goes to score-server.log there.
case "${XDG_DATA_HOME:-}" in
  /*) data_dir="$XDG_DATA_HOME/tiltrace" ;;
  *) data_dir="$HOME/.local/share/tiltrace" ;;
esac
mkdir -p "$data_dir"
if ! (exec 3<>/dev/tcp/127.0.0.1/8765) 2>/dev/null; then
  ./build/release/tools/score_server/tiltrace_score_server --port 8765 \
    --db "$data_dir/scores.sqlite" >/dev/null 2>>"$data_dir/score-server.log" &
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
fi

./build/release/tiltrace "${game_args[@]}"

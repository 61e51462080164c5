#!/usr/bin/env bash
# Installs what playing needs, builds the release game and starts it; extra arguments go to the
# game. With no argument the game opens on its first scene, the intro, which routes to "Welcome"
# or the main menu. --race-params first writes the parameters of the first career race into the
# store, so a track opened by --scene can be won; other arguments write nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  cat <<'EOF'
usage: bash scripts/run.sh [--race-params] [GAME ARGUMENTS]...
Installs the "play" packages that are missing, builds the release game and opens it, with a
score server of its own (unless one of this game's answers on 127.0.0.1:8765, or --server or
TILTRACE_SERVER names one). --race-params first writes the first career race's parameters
into the store.
The game's own arguments: ./build/release/tiltrace --help
EOF
  exit 0
fi

# What the menu writes for the first career race: setup level 3, one lap, 22 s (on Italy).
first_race=(--set-int SetupLevel=3 --set-int TotLap=1 --set-text TimeLimit=220000000)

game_args=()
race_params=false
# A score server the player chose (--server, TILTRACE_SERVER) is used as it is.
server_given=false
[ -z "${TILTRACE_SERVER:-}" ] || server_given=true
for arg in "$@"; do
  case "$arg" in
    --race-params) race_params=true; continue ;;
    --server) server_given=true ;;
  esac
  game_args+=("$arg")
done
# First, so that a --set-int or --set-text given on the command line wins over them.
$race_params && game_args=("${first_race[@]}" "${game_args[@]}")

bash scripts/install-deps.sh play
cmake --preset release >/dev/null
cmake --build --preset release --target tiltrace tiltrace_content tiltrace_score_server

# True when this game's score server answers the version query on 127.0.0.1:$1 (the request the
# intro sends); anything else listening there is not used.
is_score_server() {
  local reply
  reply="$(timeout 2 bash -c 'exec 3<>/dev/tcp/127.0.0.1/'"$1"'
    printf "GET /?Stato=Versione HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n" >&3
    cat <&3' 2>/dev/null)" || return 1
  [[ "$reply" == *"VersioneAttuale="* ]]
}

# The online mode works on a first run with no set-up: a score server on the game's default port
# (one the player keeps running) is used as it is; otherwise this run starts its own on a free
# port, its scores in the game's data folder, and stops it when the game ends. A run never stops
# a server it did not start. The request log goes to score-server.log there.
case "${XDG_DATA_HOME:-}" in
  /*) data_dir="$XDG_DATA_HOME/tiltrace" ;;
  *) data_dir="$HOME/.local/share/tiltrace" ;;
esac
if ! $server_given && ! is_score_server 8765; then
  mkdir -p "$data_dir"
  port_file="$(mktemp)"
  ./build/release/tools/score_server/tiltrace_score_server --port 0 \
    --db "$data_dir/scores.sqlite" >"$port_file" 2>>"$data_dir/score-server.log" &
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; rm -f "$port_file"' EXIT
  port=""
  for _ in $(seq 100); do
    port="$(sed -n 's/^listening on \([0-9]*\)$/\1/p' "$port_file")"
    [ -n "$port" ] || ! kill -0 "$server_pid" 2>/dev/null && break
    sleep 0.05
  done
  if [ -n "$port" ]; then
    game_args=(--server "http://127.0.0.1:$port/" "${game_args[@]}")
  else
    echo "run.sh: the score server did not start (see $data_dir/score-server.log); playing offline" >&2
  fi
fi

./build/release/tiltrace "${game_args[@]}"

#!/usr/bin/env bash
# Draws the three pictures of the "NetWars" screen into /tmp: netwars-leaderboard.png (a board of
# 22 drivers on Italy), netwars-refused-name.png (the same board, a name too short typed in) and
# netwars-error.png (the server's port closed). A score server of its own on a free port with a
# scratch store; each picture on a fresh preferences store in a folder of its own, the name typed
# in by scripted input. Needs the release build.
set -euo pipefail
cd "$(dirname "$0")/../.."
work="$(mktemp -d)"
build/release/tools/score_server/tiltrace_score_server --port 0 --db "$work/scores.sqlite" \
  --address-writes 100 \
  >"$work/port.txt" 2>"$work/server.log" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
port=""
while [ -z "$port" ]; do
  kill -0 "$server" 2>/dev/null || { cat "$work/server.log" >&2; exit 1; }
  sleep 0.1
  port="$(sed -n 's/^listening on //p' "$work/port.txt")"
done

# One score write: a plain GET, with the spaces of the name escaped.
write_score() {
  local ticks="$1" name="${2// /%20}" device="$3" reply
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET /?Stato=Scrivi&OnTrack=TrackITA&Time=%s&User=%s&DeviceId=%s HTTP/1.0\r\n\r\n' \
    "$ticks" "$name" "$device" >&3
  reply="$(cat <&3)"
  exec 3<&-
  [[ "$reply" == *"Scrittura sul file terminata"* ]] || { echo "not stored: $2" >&2; exit 1; }
}
device=0
while read -r ticks name; do
  device=$((device + 1))
  write_score "$ticks" "$name" "device$device"
done <<'EOF_SCORES'
130630000 Marco Rossi
131440000 Giulia-B
132730000 TurboLuca 77
134490000 Anna Verdi
136730000 Kimi R1
139450000 Sofia Lane
142650000 Apex Hunter
146330000 Paolo Neri
150480000 Elena K1
155120000 Night Rider 2
160230000 Franz Huber
165820000 Lena Svensson
171890000 Drift King
178430000 Carla Moreno
185450000 Jean-Luc P
192950000 Mika H 1998
200930000 Laura Bianchi
209390000 Slow Poke
218330000 Tomasz W
227740000 Ines Garcia
237630000 RoadRunner
248000000 Hugo Martin
EOF_SCORES

# One picture: /tmp/PICTURE.png of the screen reading SERVER_URL on TRACK, TYPED entered as the name.
draw_screen() {
  local picture="$1" server_url="$2" track="$3" typed="$4"
  mkdir "$work/$picture"
  printf '5 type InputNome %s\n6 submit InputNome\n' "$typed" >"$work/$picture/name.input"
  xvfb-run -a -s "-screen 0 1280x720x24" env LIBGL_ALWAYS_SOFTWARE=1 build/release/tiltrace \
    --scene NetWars --prefs "$work/$picture/prefs.sqlite" --server "$server_url" \
    --set-text Track="$track" --input "$work/$picture/name.input" --frames 90 \
    --screenshot "/tmp/$picture.png"
}
draw_screen netwars-leaderboard "http://127.0.0.1:$port/" TrackITA "Racer One"
draw_screen netwars-refused-name "http://127.0.0.1:$port/" TrackITA "Al"

# With the server stopped its port is closed: nothing answers there.
kill "$server"
wait "$server" 2>/dev/null || true
draw_screen netwars-error "http://127.0.0.1:$port/" TrackSPA "Racer One"

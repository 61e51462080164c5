#!/usr/bin/env bash
# Tries deploy/nginx/tiltrace-score-server.conf here, on loopback ports only: a score server from
# the release build behind Debian's nginx with a self-made certificate, then the bounds the proxy
# holds (a read goes through, an oversize body and a burst of writes are refused in plain text,
# a slow header is cut). Needs nginx (apt-get install nginx) and openssl; prints one line a check
# and exits non-zero when one fails.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
server="${TILTRACE_SCORE_SERVER:-$root/build/release/tools/score_server/tiltrace_score_server}"
work="$(mktemp -d)"
server_port=18765
proxy_port=18443
server_pid=""
cleanup() {
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$work/server.key" -out "$work/server.pem" 2>/dev/null
"$server" --port "$server_port" --db "$work/scores.sqlite" --address-writes 0 \
  --connections-per-address 4096 --write-interval 0 >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
sed -e "s|listen 443 ssl;|listen 127.0.0.1:$proxy_port ssl;|" -e '/listen \[::\]:443/d' \
  -e "s|127.0.0.1:8765|127.0.0.1:$server_port|" -e "s|/etc/tiltrace-score-server/|$work/|" \
  "$here/tiltrace-score-server.conf" >"$work/site.conf"
cat >"$work/nginx.conf" <<CONF
pid $work/nginx.pid;
error_log $work/error.log;
worker_processes 1;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  include $work/site.conf;
}
CONF
nginx -t -q -c "$work/nginx.conf" -p "$work"
nginx -c "$work/nginx.conf" -p "$work"
sleep 0.5

base="https://127.0.0.1:$proxy_port/"
failed=0
check() {  # what, expected text, actual text
  if [[ "$3" == *"$2"* ]]; then echo "ok: $1"; else echo "FAILED: $1: got '$3'"; failed=1; fi
}
check "a board read goes through" "FineDatiTracciato" \
  "$(curl -s --cacert "$work/server.pem" "${base}?Stato=Leggi&Track=TrackITA")"
check "an oversize body is refused in plain text" "Error9990: request too large 413" \
  "$(head -c 100000 /dev/zero | curl -s --cacert "$work/server.pem" -w ' %{http_code}' \
    --data-binary @- "${base}?Stato=Versione")"
writes=""
for i in $(seq 1 8); do
  writes+="$(curl -s --cacert "$work/server.pem" -o /dev/null -w '%{http_code} ' \
    "${base}?Stato=Scrivi&OnTrack=TrackITA&Time=$((200000000 + i))&User=Proxy%20Racer&DeviceId=proxy-$i")"
done
check "a burst of writes from one address is cut after 1 + 5" "200 200 200 200 200 200 429 429" "$writes"
check "the write refusal is a plain code" "Error9999" \
  "$(curl -s --cacert "$work/server.pem" "${base}?Stato=Scrivi&OnTrack=TrackITA&Time=200000000&User=Proxy%20Racer&DeviceId=x")"
# nginx closes a head not in after client_header_timeout, with no reply; the client would go on
# for 8 s.
start=$(date +%s)
(printf 'GET /?Stato=Versione HTTP/1.1\r\n'; for i in 1 2 3 4 5 6 7 8; do sleep 1; printf 'X-Slow: 1\r\n'; done) |
  timeout 15 openssl s_client -quiet -connect "127.0.0.1:$proxy_port" >/dev/null 2>&1 || true
elapsed=$(( $(date +%s) - start ))
check "a slow header is cut at 5 s" "cut" "$([ "$elapsed" -le 6 ] && echo cut || echo "open for $elapsed s")"
exit "$failed"

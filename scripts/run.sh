#!/usr/bin/env bash
# Installs what is missing, builds the release game and starts it; extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tiltrace tiltrace_content
if [ $# -eq 0 ]; then
  # Until the main menu exists: the first career race (setup level 3, one lap, 22 s on Italy).
  set -- --scene Italy --set-int SetupLevel=3 --set-int TotLap=1 --set-text TimeLimit=220000000
fi
exec ./build/release/tiltrace "$@"

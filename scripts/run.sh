#!/usr/bin/env bash
# Installs what is missing, builds the release game and starts it; extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tiltrace tiltrace_content
if [ $# -eq 0 ]; then
  # Until the intro scene exists: a new player (no store yet) starts the career on "Welcome",
  # everyone else on the main menu.
  prefs="${XDG_DATA_HOME:-$HOME/.local/share}/tiltrace/prefs.sqlite"
  if [ -e "$prefs" ]; then set -- --scene MainMenu; else set -- --scene Welcome; fi
fi
exec ./build/release/tiltrace "$@"

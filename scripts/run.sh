#!/usr/bin/env bash
# Installs what is missing, builds the release game and starts it; extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tiltrace tiltrace_content
# With no arguments the game opens on its first scene, the intro.
exec ./build/release/tiltrace "$@"

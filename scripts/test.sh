#!/usr/bin/env bash
# Installs what is missing, builds everything twice (release, and address+undefined sanitizers)
# and runs every test of both builds; then builds the web build (on the release build's content
# and score server) and runs the browser test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
for preset in release asan; do
  echo "=== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== test: $preset"
  ctest --preset "$preset" -j "$jobs"
done

echo "=== build: web"
TILTRACE_JOBS="$jobs" bash scripts/web-deps.sh
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
echo "=== test: web"
ctest --preset web

#!/usr/bin/env bash
# Installs the Debian packages of one set, when any is missing: "play" (what scripts/run.sh needs
# to build the game, its content and the score server) or "test" (play, plus what scripts/test.sh
# needs: the test libraries, Xvfb, PostgreSQL, clang, the web build and its browser test).
set -euo pipefail

usage() {
  cat <<'EOF'
usage: bash scripts/install-deps.sh [play|test]
  play   compilers, CMake, Ninja, fonts and the -dev libraries of the game and the score server
  test   play, plus GoogleTest, Google Benchmark, Xvfb, PostgreSQL, clang (fuzzers), emscripten,
         chromium and node with npm (the web build and its browser test); the default
Installs only what is missing (with sudo when not root).
EOF
}

case "${1:-test}" in
  play) set_name=play ;;
  test) set_name=test ;;
  -h | --help) usage; exit 0 ;;
  *) echo "install-deps.sh: unknown set '$1'" >&2; usage >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."

play_packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libglm-dev libbullet-dev libopenal-dev libcurl4-openssl-dev ca-certificates
  libsqlite3-dev sqlite3 libpq-dev libstb-dev fonts-dejavu-core nlohmann-json3-dev libcpp-httplib-dev
  libssl-dev
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth postgresql openssl clang libclang-rt-dev
  emscripten node-acorn nodejs chromium dpkg-dev tcl
)
# Debian's nodejs does not bring npm; a node from elsewhere (nodesource) brings its own, and
# Debian's npm package would conflict with it.
command -v npm >/dev/null || test_packages+=(npm)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# The web build compiles SDL2, Bullet and SQLite from Debian's source packages: a source entry
# for the same archive and suites as the machine's own binary entries.
add_source_entry() {
  local binary=/etc/apt/sources.list.d/debian.sources entry=/etc/apt/sources.list.d/tiltrace-deb-src
  [ ! -f "$entry.sources" ] && [ ! -f "$entry.list" ] || return 0
  if [ -f "$binary" ]; then
    sed -n '/^Types:/,/^$/p' "$binary" | sed 's/^Types:.*/Types: deb-src/' | $sudo tee "$entry.sources" >/dev/null
  elif grep -qs '^deb ' /etc/apt/sources.list; then  # the one-line format of older machines
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $sudo tee "$entry.list" >/dev/null
  else
    return 0
  fi
  $sudo apt-get update -qq
}

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The browser test's driver, from the committed lock file.
install_node_modules() {
  [ -d tests/web/node_modules/playwright-core ] || (cd tests/web && npm ci --no-audit --no-fund --silent)
}

if [ "$set_name" = play ]; then
  install_missing "${play_packages[@]}"
else
  add_source_entry
  install_missing "${play_packages[@]}" "${test_packages[@]}"
  install_node_modules
fi

#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need, when any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libglm-dev libbullet-dev libopenal-dev libcurl4-openssl-dev ca-certificates
  libsqlite3-dev sqlite3 postgresql libpq-dev libstb-dev fonts-dejavu-core nlohmann-json3-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  libssl-dev openssl clang libclang-rt-dev
  emscripten node-acorn chromium dpkg-dev tcl
)

# The web build compiles SDL2, Bullet and SQLite from Debian's source packages: a source entry
# for the same archive and suites as the machine's own binary entries.
add_source_entry() {
  local binary=/etc/apt/sources.list.d/debian.sources entry=/etc/apt/sources.list.d/tiltrace-deb-src
  [ ! -f "$entry.sources" ] && [ ! -f "$entry.list" ] || return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if [ -f "$binary" ]; then
    sed -n '/^Types:/,/^$/p' "$binary" | sed 's/^Types:.*/Types: deb-src/' | $sudo tee "$entry.sources" >/dev/null
  elif grep -qs '^deb ' /etc/apt/sources.list; then  # the one-line format of older machines
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $sudo tee "$entry.list" >/dev/null
  else
    return 0
  fi
  $sudo apt-get update -q
}
add_source_entry

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The browser test's driver, from the committed lock file.
install_node_modules() {
  [ -d tests/web/node_modules/playwright-core ] || (cd tests/web && npm ci --no-audit --no-fund --silent)
}
cd "$(dirname "$0")/.."
if [ ${#missing[@]} -eq 0 ]; then
  install_node_modules
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
install_node_modules

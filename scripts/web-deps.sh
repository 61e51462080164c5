#!/usr/bin/env bash
# Builds SDL2, Bullet and SQLite for WebAssembly from Debian's own source packages, of the same
# versions as the desktop build's -dev packages, into build/web-deps/prefix. Nothing comes from
# anywhere but the Debian archive the machine already uses; emscripten's port downloads stay off.
# TILTRACE_WEB_DEPS_ROOT puts the sources and builds elsewhere; TILTRACE_JOBS sets the build jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root="${TILTRACE_WEB_DEPS_ROOT:-$PWD/build/web-deps}"
prefix="$root/prefix"
jobs="${TILTRACE_JOBS:-5}"
export NODE_PATH=/usr/share/nodejs
mkdir -p "$root/src" "$prefix"

# The source version of an installed binary package, e.g. libsdl2-dev -> 2.26.5+dfsg-1.
installed_version() { dpkg-query -W -f='${Version}' "$1"; }

# Unpacks `srcpkg` at the version of the installed `binpkg` into build/web-deps/src, once.
fetch_source() {
  local srcpkg="$1" binpkg="$2" version upstream dir
  version="$(installed_version "$binpkg")"
  upstream="${version#*:}"
  upstream="${upstream%-*}"
  upstream="${upstream%+dfsg*}"
  dir="$(find "$root/src" -maxdepth 1 -type d -name "${srcpkg}-${upstream}*" | head -n 1)"
  if [ -z "$dir" ]; then
    # Only apt's own errors get through: not the packaging's source-control notice, nor
    # dpkg-source's unpacking lines.
    echo "web-deps: fetching the source of $srcpkg $version" >&2
    (cd "$root/src" && apt-get source -qq --only-source "${srcpkg}=${version}" 2>&1 |
      grep -v -e '^NOTICE: ' -e '^Please use:' -e '^git clone ' -e '^to retrieve the latest' \
        -e '^dpkg-source: info: ' -e '^W: Download is performed unsandboxed' -e '^$' >&2 || true)
    dir="$(find "$root/src" -maxdepth 1 -type d -name "${srcpkg}-${upstream}*" | head -n 1)"
  fi
  [ -n "$dir" ] || { echo "web-deps: no unpacked source of $srcpkg $version" >&2; exit 1; }
  echo "$dir"
}

# Runs a long step whose output is wanted only when it fails (its last lines then), saying
# every 30 s that it is still going.
with_progress() {
  local what="$1" pid started=$SECONDS next=30 log="$root/step.log"
  shift
  echo "web-deps: $what"
  "$@" >"$log" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if [ $((SECONDS - started)) -ge "$next" ]; then
      echo "web-deps: $what: still going, $((SECONDS - started)) s"
      next=$((next + 30))
    fi
  done
  wait "$pid" || { tail -n 20 "$log" >&2; echo "web-deps: $what failed" >&2; return 1; }
}

stamp_ok() { [ -f "$prefix/.$1-$2" ]; }
stamp() { touch "$prefix/.$1-$2"; }

# SDL2: video (WebGL through its emscripten driver), events, touch, sensors; no threads. Its
# configure checks only compile (each link would be a second of emcc): with emscripten's headers
# this finds the same configuration as linking every check, in less time.
sdl_src="$(fetch_source libsdl2 libsdl2-dev)"
sdl_version="$(installed_version libsdl2-dev)"
if ! stamp_ok sdl2 "$sdl_version"; then
  with_progress "configuring SDL2 for WebAssembly (a few minutes of silent checks)" \
    emcmake cmake -S "$sdl_src" -B "$root/build-sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY
  cmake --build "$root/build-sdl2" -j "$jobs"
  cmake --install "$root/build-sdl2" >/dev/null
  stamp sdl2 "$sdl_version"
fi

# Bullet: only the three libraries the game links (collision, dynamics, LinearMath).
bullet_src="$(fetch_source bullet libbullet-dev)"
bullet_version="$(installed_version libbullet-dev)"
if ! stamp_ok bullet "$bullet_version"; then
  emcmake cmake -S "$bullet_src" -B "$root/build-bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_BULLET3=OFF -DUSE_DOUBLE_PRECISION=OFF >/dev/null
  cmake --build "$root/build-bullet" -j "$jobs" --target BulletDynamics BulletCollision LinearMath
  mkdir -p "$prefix/lib" "$prefix/include/bullet"
  cp "$root/build-bullet"/src/BulletDynamics/libBulletDynamics.a \
     "$root/build-bullet"/src/BulletCollision/libBulletCollision.a \
     "$root/build-bullet"/src/LinearMath/libLinearMath.a "$prefix/lib/"
  (cd "$bullet_src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  stamp bullet "$bullet_version"
fi

# SQLite: the amalgamation, made from the Debian source offline (tclsh), compiled on its own.
sqlite_src="$(fetch_source sqlite3 libsqlite3-dev)"
sqlite_version="$(installed_version libsqlite3-dev)"
if ! stamp_ok sqlite "$sqlite_version"; then
  mkdir -p "$root/build-sqlite"
  if [ ! -f "$root/build-sqlite/sqlite3.c" ]; then
    (cd "$root/build-sqlite" && "$sqlite_src/configure" --disable-tcl >/dev/null &&
      make -j "$jobs" sqlite3.c >/dev/null)
  fi
  emcc -O2 -c "$root/build-sqlite/sqlite3.c" -o "$root/build-sqlite/sqlite3.o" \
    -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
    -DSQLITE_DEFAULT_LOCKING_MODE=1
  emar rcs "$prefix/lib/libsqlite3.a" "$root/build-sqlite/sqlite3.o"
  cp "$root/build-sqlite/sqlite3.h" "$prefix/include/"
  stamp sqlite "$sqlite_version"
fi
echo "web-deps: libraries in $prefix"

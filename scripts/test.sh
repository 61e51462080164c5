#!/usr/bin/env bash
# The whole test command: installs what is missing, builds everything twice (release, and
# address+undefined sanitizers) and runs every test of both builds; then builds the web build (on
# the release build's content and score server) and runs the browser test; then runs the docs'
# commands. Ends with one summary: each phase's time and each suite's passed and failed tests.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 0 ]; then
  case "$1" in
    -h | --help)
      cat <<'EOF'
usage: bash scripts/test.sh
Installs the "test" packages that are missing (scripts/install-deps.sh test), then:
  release, asan   build and run every test (ctest) of the release and sanitizer builds
  checks          clang-format over the C++ and clang-tidy over what changed (scripts/check-code.sh)
  web             build the web build and run its browser test
  docs            run the commands of README.md and docs/ (scripts/check-docs.sh)
and prints a summary. Uses every core (nproc); exits 1 when anything failed.
One suite while working: cmake --build --preset release && ctest --preset release -R NAME
EOF
      exit 0
      ;;
    *) echo "test.sh: takes no arguments (see --help)" >&2; exit 2 ;;
  esac
fi

jobs=$(nproc)
summary=()
failed=0

# Runs one phase, timing it (called in a test, so `set -e` does not act inside: a phase's
# function chains its steps with &&); its output streams as it comes. A ctest phase adds its counts.
phase() {
  local name="$1" start rc=0 log
  shift
  echo "=== $name"
  start=$(date +%s)
  log="$(mktemp)"
  "$@" 2>&1 | tee "$log" || rc=$?
  local took=$(($(date +%s) - start)) counts
  counts="$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\2 \1/p' "$log" | tail -n 1)"
  rm -f "$log"
  local line
  line="$(printf '%-14s %4d:%02d  ' "$name" $((took / 60)) $((took % 60)))"
  if [ -n "$counts" ]; then
    read -r total bad <<<"$counts"
    line+="$((total - bad)) passed, $bad failed"
  elif [ "$rc" -eq 0 ]; then
    line+="ok"
  fi
  [ "$rc" -eq 0 ] || { line+="${counts:+; }FAILED (exit $rc)"; failed=1; }
  summary+=("$line")
  return "$rc"
}

print_summary() {
  echo "=== summary"
  printf '%s\n' "${summary[@]}"
  [ "$failed" -eq 0 ] && echo "all passed" || echo "FAILED"
}
trap print_summary EXIT

phase "install" bash scripts/install-deps.sh test

build_native() {
  cmake --preset "$1" -DTILTRACE_TESTS=ON >/dev/null &&
    cmake --build --preset "$1" -j "$jobs"
}
for preset in release asan; do
  # A build that fails leaves nothing to test; failed tests do not stop the later phases.
  phase "build $preset" build_native "$preset" || exit 1
  phase "test $preset" ctest --preset "$preset" -j "$jobs" || true
  # The code gates read the release build's compile commands (the layering is the build's own).
  if [ "$preset" = release ]; then
    phase "checks" env TILTRACE_JOBS="$jobs" bash scripts/check-code.sh || true
  fi
done

build_web() {
  TILTRACE_JOBS="$jobs" bash scripts/web-deps.sh &&
    cmake --preset web >/dev/null &&
    cmake --build --preset web -j "$jobs"
}
if phase "build web" build_web; then
  phase "test web" ctest --preset web || true
fi

phase "docs" bash scripts/check-docs.sh || true

[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# Runs the commands of README.md and docs/*.md as a reader would type them, from the repo root,
# on the release build, and checks that the ones that write keep to scratch places.
#
# What is run: every command of a ```sh block (a line, with its \ continuations; # comments
# dropped), each in its own shell with a 120 s limit, under a display of its own (Xvfb) and with
# build/release and its tools first on PATH. What is skipped, each by a rule it prints:
#   long      the two commands, builds and installs (scripts/*.sh, cmake, ctest, npm, apt-get),
#             benchmarks (bench/, valgrind)
#   endless   a window run without --frames, a score server without --check (they run until
#             the player stops them)
#   synopsis  a usage line: it has [optional parts] or "..."
#   machine   a whole block that sets up a server machine (sudo, systemctl, psql, openssl
#             certificates, a PostgreSQL address)
# Every command that runs the game with --set-int or --set-text must name a --prefs store, and
# every --screenshot, --out, --picture and --db must be under /tmp: a reader trying the docs
# never writes into the player's store or over a committed file.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
[ -x build/release/tiltrace ] || { echo "check-docs: build the release build first" >&2; exit 2; }

# A display for the window runs, as the docs' readers have one.
if [ -z "${DISPLAY:-}" ] && [ -z "${TILTRACE_DOCS_UNDER_XVFB:-}" ]; then
  export TILTRACE_DOCS_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x720x24" bash "$0" "$@"
fi

# One command a record: "FILE:LINE<TAB>BLOCK<TAB>COMMAND".
extract() {
  awk '
    FNR == 1 { block = 0 }
    /^```/ {
      if (inside) { inside = 0 } else if ($0 ~ /^```(sh|bash)[ \t]*$/) { inside = 1; block++ }
      next
    }
    !inside { next }
    {
      line = $0
      if (pending == "") start = FNR
      sub(/^[ \t]+/, "", line)
      if (line ~ /^#/ && pending == "") next
      # A comment after the command (outside quotes, which the docs never put a # in).
      sub(/[ \t]+#.*$/, "", line)
      if (line ~ /\\$/) { sub(/\\$/, "", line); pending = pending line " "; next }
      command = pending line
      pending = ""
      if (command ~ /^[ \t]*$/) next
      printf "%s:%d\t%s:%d\t%s\n", FILENAME, start, FILENAME, block, command
    }' README.md docs/*.md
}

# Why a command is not run, or nothing when it runs.
skip_reason() {
  local c="$1"
  case "$c" in
    *" [--"* | *" ["[A-Z]* | *"..."*) echo synopsis; return ;;
    "bash scripts/"* | *"cmake "* | ctest* | *"npm "* | *apt-get* | *valgrind* | *bench/*)
      echo long; return ;;
  esac
  if [[ "$c" == *tiltrace_score_server* && "$c" != *--check* ]]; then echo endless; return; fi
  if [[ "$c" =~ (^|[ /])tiltrace( |$) && "$c" != *--frames* && "$c" != *--list-scenes* &&
    "$c" != *--help* && "$c" != *--version* ]]; then
    echo endless
    return
  fi
}

# What a command that runs must not do; nothing when it keeps to scratch places.
write_problem() {
  local c="$1" word next
  if [[ "$c" =~ (^|[ /])tiltrace( |$) && "$c" =~ --set-(int|text) && "$c" != *--prefs* ]]; then
    echo "writes store values without --prefs: into the player's own store"
    return
  fi
  read -r -a words <<<"$c"
  for ((i = 0; i + 1 < ${#words[@]}; i++)); do
    word="${words[i]}" next="${words[i + 1]}"
    case "$word" in
      --screenshot | --out | --picture | --db)
        [[ "$next" == /tmp/* || "$next" == postgresql://* ]] ||
          { echo "$word $next writes outside /tmp"; return; } ;;
    esac
  done
}

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export PATH="$PWD/build/release:$PWD/build/release/tools/refdriver:$PWD/build/release/tools/trackbuild:$PWD/build/release/tools/score_server:$PWD/build/release/tools/check_content:$PATH"
# The game's own files of these runs (a fresh store, sound settings) stay out of the home folder.
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" LIBGL_ALWAYS_SOFTWARE=1

ran=0 skipped=0 failed=0
machine_blocks="$(extract | awk -F '\t' '$3 ~ /(^| )(sudo|systemctl|journalctl|psql|openssl) |postgresql:\/\// { print $2 }' | sort -u)"
while IFS=$'\t' read -r where block command; do
  if grep -qxF "$block" <<<"$machine_blocks"; then
    reason=machine
  else
    reason="$(skip_reason "$command")"
  fi
  if [ -n "$reason" ]; then
    echo "skip ($reason) $where: $command"
    skipped=$((skipped + 1))
    continue
  fi
  problem="$(write_problem "$command")"
  if [ -n "$problem" ]; then
    echo "FAIL $where: $command"
    echo "     $problem"
    failed=$((failed + 1))
    continue
  fi
  log="$scratch/out.txt"
  if timeout 120 bash -c "$command" </dev/null >"$log" 2>&1; then
    echo "ok   $where: $command"
    ran=$((ran + 1))
  else
    echo "FAIL $where: $command (exit $?)"
    tail -n 5 "$log" | sed 's/^/     /'
    failed=$((failed + 1))
  fi
done < <(extract)

echo "check-docs: $ran commands ran, $skipped skipped, $failed failed"
[ "$failed" -eq 0 ]

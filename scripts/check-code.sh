#!/usr/bin/env bash
# The code gates: every tracked C++ file formatted as .clang-format says, and clang-tidy (.clang-tidy)
# clean on the C++ files changed since the recorded base. Needs the release build's
# compile_commands.json (cmake --preset release). Exits non-zero when a gate fails.
#
# The base is the merge-base of HEAD with the commit named in .ci/tidy-base, so a branch is
# checked on what it changed. A clone that lacks that commit (a shallow one) checks the files
# changed in the last ten commits instead, and one without ten commits checks every file.
# Uncommitted and untracked files count as changed. `--all` checks every tracked C++ file.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
jobs=${TILTRACE_JOBS:-$(nproc)}
cxx_files='*.cpp *.h'

echo "=== format: clang-format over the tracked C++ files"
# shellcheck disable=SC2086
git ls-files -z -- $cxx_files | xargs -0 clang-format --dry-run --Werror

if [[ ! -f $build/compile_commands.json ]]; then
  echo "check-code: $build/compile_commands.json is missing: run cmake --preset release first" >&2
  exit 1
fi

base=$(tr -d '[:space:]' < .ci/tidy-base)
since=
if [[ ${1:-} != --all ]]; then
  if git cat-file -e "$base^{commit}" 2>/dev/null; then
    since=$(git merge-base HEAD "$base")
  elif git rev-parse -q --verify HEAD~10 >/dev/null; then
    since=HEAD~10
  fi
fi
if [[ -z $since ]]; then
  # shellcheck disable=SC2086
  mapfile -t changed < <(git ls-files -- $cxx_files)
else
  # shellcheck disable=SC2086
  mapfile -t changed < <({ git diff --name-only --diff-filter=d "$since" -- $cxx_files
                           git ls-files --others --exclude-standard -- $cxx_files; } | sort -u)
fi

# clang-tidy reads a source with its compile command; a header is checked through the sources
# that include it (HeaderFilterRegex), so the sources to run are the changed ones and those of
# every changed header's folder.
sources=()
for file in "${changed[@]}"; do
  case $file in
    *.cpp) sources+=("$file") ;;
    *.h) for s in "$(dirname "$file")"/*.cpp; do [[ -f $s ]] && sources+=("$s"); done ;;
  esac
done
# Only what the release build compiles (the browser's files and the fuzz targets have no entry).
mapfile -t sources < <(printf '%s\n' "${sources[@]}" | sort -u |
  while read -r s; do
    [[ -n $s ]] && grep -q "\"file\": \"$PWD/$s\"" "$build/compile_commands.json" && echo "$s"
  done || true)

echo "=== tidy: clang-tidy over ${#sources[@]} changed source(s)"
if (( ${#sources[@]} == 0 )); then exit 0; fi
printf '%s\n' "${sources[@]}" |
  xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet --warnings-as-errors='*' 2>/dev/null

#!/usr/bin/env bash
# Runs Debian's clang-tidy 14 (scripts/setup.sh installs it) with the checks
# of .clang-tidy over every translation unit of the dev build's compile
# commands, and fails on any finding. Headers are checked through the units
# that include them (the project's own, as .clang-tidy's HeaderFilterRegex
# says), each finding once.
#
#   scripts/check-tidy.sh [--fix] [--checks GLOBS] [REGEX...]
#     --fix           apply the fixes clang-tidy offers (once per place, also
#                     in headers) and reformat what they touch; the findings
#                     listed are those found before the fixes: run it again
#                     to see what is left. Fix over all the units at once: a
#                     renamed member is renamed only in the units that ran
#     --checks GLOBS  these checks instead of .clang-tidy's, e.g.
#                     --checks='-*,readability-identifier-naming' to fix one
#                     check at a time
#     REGEX           only units whose path matches (default: all of them)
# Environment: KLT_JOBS (2) parallel clang-tidy runs.
#
# The Windows-only sources (*_win32.cpp) are not in the dev build and so are
# not checked here; neither are the fuzz targets (the fuzz preset's).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
cd "$root"

tidy=clang-tidy-14
runner=run-clang-tidy-14
apply=clang-apply-replacements-14
jobs=${KLT_JOBS:-2}
build=$root/build/dev

fix=()
checks=()
units=()
while [ $# -gt 0 ]; do
  case "$1" in
    --fix) fix=(-fix -format -style file) ;;
    --checks) checks=("-checks=${2:?--checks needs globs}"); shift ;;
    --checks=*) checks=("-checks=${1#--checks=}") ;;
    -*) echo "usage: $0 [--fix] [--checks GLOBS] [REGEX...]" >&2; exit 2 ;;
    *) units+=("$1") ;;
  esac
  shift
done
# Every unit in the source tree (run-clang-tidy reads these as Python regexes).
[ ${#units[@]} -gt 0 ] || units=("^$root/(?!build/)")

for tool in "$tidy" "$runner" "$apply"; do
  command -v "$tool" >/dev/null || { echo "check-tidy: $tool is missing; run scripts/setup.sh" >&2; exit 1; }
done
version=$("$tidy" --version)
case "$version" in
  *"LLVM version 14."*) ;;
  *) echo "check-tidy: $tidy is not version 14: $version" >&2; exit 1 ;;
esac

# The compile commands as the CMake files say now (configuring is quick when
# build/dev exists; nothing is built: no source depends on generated headers).
cmake --preset dev >/dev/null

log=$build/clang-tidy.log
set +e
"$runner" -clang-tidy-binary "$(command -v "$tidy")" \
  -clang-apply-replacements-binary "$(command -v "$apply")" \
  -p "$build" -j "$jobs" -quiet "${checks[@]}" "${fix[@]}" "${units[@]}" 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' >"$log"
status=${PIPESTATUS[0]}
set -e

# One line a finding, each place once however many units include it.
findings=$(grep -E "^$root/[^:]+:[0-9]+:[0-9]+: (warning|error): .*\[[A-Za-z0-9.,-]+\]\$" "$log" |
  sed "s#^$root/##" | sort -u || true)

if [ -z "$findings" ]; then
  if [ "$status" -ne 0 ]; then
    echo "check-tidy: $runner failed (exit code $status) with no finding; see $log" >&2
    exit 1
  fi
  echo "check-tidy: no findings ($version)"
  exit 0
fi

printf '%s\n' "$findings"
count=$(printf '%s\n' "$findings" | wc -l)
echo "check-tidy: $count findings (the full output with the code: $log)"
echo "check-tidy: by check"
printf '%s\n' "$findings" | sed -E 's/.*\[([A-Za-z0-9.,-]+)\]$/\1/' | sort | uniq -c | sort -rn
echo "check-tidy: by folder"
printf '%s\n' "$findings" | sed -E 's#^(.*)/[^/]*:[0-9]+:[0-9]+: .*#\1#' | sort | uniq -c | sort -rn
exit 1

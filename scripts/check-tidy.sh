#!/usr/bin/env bash
# Runs Debian's clang-tidy 14 (scripts/setup.sh installs it) with the checks
# of .clang-tidy over every translation unit of the source tree, and fails on
# any finding. Three builds' compile commands hold them all: the dev build's
# (everything that builds on Linux), then what only the windows build compiles
# (read with the mingw-w64 target and its libstdc++), then what only the fuzz
# build compiles. Nothing is built, only configured. Headers are checked
# through the units that include them (the project's own, as .clang-tidy's
# HeaderFilterRegex says), each finding once.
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
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
cd "$root"

tidy=clang-tidy-14
runner=run-clang-tidy-14
apply=clang-apply-replacements-14
jobs=${KLT_JOBS:-2}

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
# Python regexes (run-clang-tidy's): the units asked for, by default every
# unit in the source tree.
[ ${#units[@]} -gt 0 ] || units=("^$root/(?!build/)")
asked=$(IFS='|'; echo "${units[*]}")

for tool in "$tidy" "$runner" "$apply" x86_64-w64-mingw32-g++; do
  command -v "$tool" >/dev/null || { echo "check-tidy: $tool is missing; run scripts/setup.sh" >&2; exit 1; }
done
version=$("$tidy" --version)
case "$version" in
  *"LLVM version 14."*) ;;
  *) echo "check-tidy: $tidy is not version 14: $version" >&2; exit 1 ;;
esac

# clang reads the mingw-w64 build as GCC does: its target, and its C++ library
# in place of the host's.
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++ -print-libgcc-file-name)")
windows_args=(--target=x86_64-w64-mingw32 -nostdinc++
              "-isystem$gcc_dir/include/c++" "-isystem$gcc_dir/include/c++/x86_64-w64-mingw32"
              "-isystem$gcc_dir/include/c++/backward")

mkdir -p "$root/build"
log=$root/build/clang-tidy.log
: >"$log"
status=0
seen=()
# tidy_pass PRESET [EXTRA-ARG...]: the asked C++ units of the source tree in
# one build's compile commands that no earlier pass has read. The CMake files
# are read as they are now (configuring is quick once the build folder
# exists; no source depends on a generated header).
tidy_pass() {
  local preset=$1 extra=() arg only
  shift
  for arg in "$@"; do extra+=("-extra-arg=$arg"); done
  cmake --preset "$preset" >/dev/null
  only=$(python3 - "$root" "$root/build/$preset" "${seen[@]}" <<'PY'
import json, re, sys
root, build, earlier = sys.argv[1], sys.argv[2], sys.argv[3:]
def units(folder):
    with open(f"{folder}/compile_commands.json") as f:
        return {e["file"] for e in json.load(f)}
done = set().union(*(units(b) for b in earlier))
new = sorted(u for u in units(build) - done
             if u.startswith(root + "/") and u.endswith(".cpp"))
print("|".join(re.escape(u) + "$" for u in new) or "(?!)")
PY
)
  seen+=("$root/build/$preset")
  echo "=== $preset" >>"$log"
  set +e
  "$runner" -clang-tidy-binary "$(command -v "$tidy")" \
    -clang-apply-replacements-binary "$(command -v "$apply")" \
    -p "$root/build/$preset" -j "$jobs" -quiet "${checks[@]}" "${fix[@]}" "${extra[@]}" \
    "^(?=.*(?:$asked))(?:$only)" 2>&1 | sed 's/\x1b\[[0-9;]*m//g' >>"$log"
  local rc=${PIPESTATUS[0]}
  set -e
  [ "$rc" -eq 0 ] || status=$rc
}
tidy_pass dev
tidy_pass windows "${windows_args[@]}"
tidy_pass fuzz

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

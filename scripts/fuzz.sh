#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, ASan + UBSan) and runs
# each in turn for the given number of seconds on one core.
#
#   scripts/fuzz.sh [seconds] [target ...]     (default: 300 s, every target)
#
# fuzz/corpus/<target> is the seed corpus and is only read; what the run finds
# goes to build/.../fuzz-work/<target>/corpus. A failing input is saved there
# as crash-*, leak-* or timeout-* and the script ends with exit code 1: copy
# the input into fuzz/corpus/<target> so the corpus test replays it from then on.
# KLT_FUZZ_BUILD_DIR chooses the build folder (default build/fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-300}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] ||
  targets=(web_config_fuzz field_text_to_number_fuzz field_value_to_text_fuzz settings_file_fuzz)
build=${KLT_FUZZ_BUILD_DIR:-build/fuzz}
case "$build" in /*) ;; *) build="$root/$build" ;; esac

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j2 --target "${targets[@]}"

failed=0
for t in "${targets[@]}"; do
  work="$build/fuzz-work/$t"
  mkdir -p "$work/corpus"
  # An input that takes 10 s is a hang (libFuzzer's own limit is 20 minutes).
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$work/")
  [ -f "fuzz/$t.dict" ] && options+=(-dict="$root/fuzz/$t.dict")
  echo "=== $t: ${seconds} s"
  # -jobs=1 runs the fuzzer in one child process whose output goes to fuzz-0.log.
  if (cd "$work" && "$build/fuzz/$t" -jobs=1 -workers=1 "${options[@]}" corpus \
      "$root/fuzz/corpus/$t" >/dev/null 2>&1); then
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/fuzz-0.log" || true
  else
    failed=1
    tail -n 40 "$work/fuzz-0.log"
    echo "=== $t FAILED; inputs: $(ls "$work" | grep -E '^(crash|leak|timeout|oom)-' || true)"
  fi
done
exit $failed

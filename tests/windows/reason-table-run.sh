#!/usr/bin/env bash
# Runs the Windows reason table (reason_table_test.exe) under Wine, each row
# against a stand-in of its own:
#   1. the program writes the scenario of each row it will run
#      (--write-scenarios FOLDER: FOLDER/NAME.scenario);
#   2. one stand-in per scenario on its own random 127.x.y.z:1433, all with
#      one sa password; its address goes to FOLDER/NAME.address;
#   3. drive T: of the prefix becomes an empty folder, where each row writes
#      its web.config; the program runs the table with KLT_E2E_PASSWORD,
#      KLT_REASON_TABLE_DIR (FOLDER, a Linux path) and ODBCSYSINI.
# The mapping and the stand-ins are removed again whatever the outcome.
#   reason-table-run.sh STANDIN ODBCSYSINI_DIR TEST.exe [arguments...]
set -uo pipefail
standin=$1
odbc_dir=$2
exe=$3
shift 3
root=$(cd "$(dirname "$0")/../.." && pwd -P)
cmake_dir=$root/cmake
KLT_WINE_ANCHOR=$(dirname "$exe")
export KLT_WINE_ANCHOR
source "$cmake_dir/wine-env.sh"
"$cmake_dir/wine-prefix.sh" || exit 1
source "$root/scripts/lib/demo.sh"

work=$(mktemp -d "$KLT_BUILD_ROOT/windows-reasons.XXXXXX")
table=$work/table
mkdir -p "$table" "$work/t"
pids=()
cleanup() {
  demo_wine_unmap_drive_t
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

"$cmake_dir/wine-run.sh" "$exe" --write-scenarios "$table" || {
  echo "reason-table-run: the program wrote no scenarios" >&2
  exit 1
}

password=$(demo_password)
for scenario in "$table"/*.scenario; do
  [ -e "$scenario" ] || continue
  name=$(basename "$scenario" .scenario)
  mkdir -p "$table/$name"
  demo_start_standin "$standin" "$table/$name" "$password" --scenario "$scenario" || exit 1
  pids+=("$DEMO_STANDIN_PID")
  printf '%s\n' "$DEMO_ADDRESS" >"$table/$name.address"
done
demo_wine_map_drive_t "$work/t"

KLT_E2E_PASSWORD=$password KLT_REASON_TABLE_DIR=$table ODBCSYSINI=$odbc_dir \
  "$cmake_dir/wine-run.sh" "$exe" "$@"
rc=$?
if [ "$rc" -ne 0 ]; then
  for err in "$table"/*/standin.err; do
    [ -s "$err" ] || continue
    echo "reason-table-run: stand-in of $(basename "$(dirname "$err")"), its stderr:" >&2
    cat "$err" >&2
  done
fi
exit "$rc"

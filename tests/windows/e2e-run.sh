#!/usr/bin/env bash
# Runs one Windows end-to-end test program under Wine against the SQL Server
# stand-in, the way an active cluster node sees the database:
#   - the stand-in listens on its own random 127.x.y.z:1433;
#   - drive T: of the prefix (dosdevices/t:) is a folder holding
#     halvo.quenby.go/web.config whose DbServerIp names that address;
#   - ODBCSYSINI points Wine's odbc32 (forwarded to unixODBC) at FreeTDS.
# The mapping and the stand-in are removed again whatever the outcome.
#   e2e-run.sh STANDIN ODBCSYSINI_DIR TEST.exe [arguments...]
# The test program gets KLT_E2E_PASSWORD and KLT_E2E_EVENT_LOG (the stand-in's
# JSON-lines event log, a Linux path). KLT_E2E_FAULT, when set, is one fault
# line of the stand-in's scenario (e.g. disconnect SHRINKFILE); the test
# program sees it too.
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

work=$(mktemp -d "$KLT_BUILD_ROOT/windows-e2e.XXXXXX")
cleanup() {
  demo_wine_unmap_drive_t
  demo_stop_standin
  rm -rf "$work"
}
trap cleanup EXIT

password=$(demo_password)
cat >"$work/scenario" <<SCENARIO
database Maroveldb recovery FULL
file MarovelDB data size 1280 used 1000
file MarovelDB_log log size 131072 used 130000 active 1408
SCENARIO
if [ -n "${KLT_E2E_FAULT:-}" ]; then
  printf 'fault %s\n' "$KLT_E2E_FAULT" >>"$work/scenario"
fi

demo_start_standin "$standin" "$work" "$password" --scenario "$work/scenario" || exit 1
demo_write_web_config "$work/t" "$DEMO_ADDRESS" || exit 1
demo_wine_map_drive_t "$work/t"

KLT_E2E_PASSWORD=$password KLT_E2E_EVENT_LOG=$DEMO_EVENT_LOG ODBCSYSINI=$odbc_dir \
  "$cmake_dir/wine-run.sh" "$exe" "$@"
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "e2e-run: stand-in on $DEMO_ADDRESS, its stderr:" >&2
  cat "$work/standin.err" >&2
fi
exit "$rc"

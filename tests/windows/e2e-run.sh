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
cmake_dir=$(cd "$(dirname "$0")/../../cmake" && pwd -P)
export KLT_WINE_ANCHOR=$(dirname "$exe")
source "$cmake_dir/wine-env.sh"
"$cmake_dir/wine-prefix.sh" || exit 1

work=$(mktemp -d "$KLT_BUILD_ROOT/windows-e2e.XXXXXX")
standin_pid=
cleanup() {
  rm -f "$WINEPREFIX/dosdevices/t:"
  if [ -n "$standin_pid" ]; then
    kill "$standin_pid" 2>/dev/null
    wait "$standin_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

password="Klt#$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
cat >"$work/scenario" <<SCENARIO
database Maroveldb recovery FULL
file MarovelDB data size 1280 used 1000
file MarovelDB_log log size 131072 used 130000 active 1408
SCENARIO
if [ -n "${KLT_E2E_FAULT:-}" ]; then
  printf 'fault %s\n' "$KLT_E2E_FAULT" >>"$work/scenario"
fi

# A random loopback address; another is tried when this one is taken.
for _ in 1 2 3 4 5; do
  address="127.$((RANDOM % 254 + 1)).$((RANDOM % 254 + 1)).$((RANDOM % 254 + 1))"
  : >"$work/standin.out"
  MSSQL_SA_PASSWORD=$password "$standin" --address "$address" --scenario "$work/scenario" \
    --event-log "$work/events.jsonl" </dev/null >"$work/standin.out" 2>"$work/standin.err" &
  standin_pid=$!
  for _ in $(seq 100); do
    grep -q '^listening on' "$work/standin.out" && break
    kill -0 "$standin_pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q '^listening on' "$work/standin.out" && break
  kill "$standin_pid" 2>/dev/null
  wait "$standin_pid" 2>/dev/null
  standin_pid=
done
if [ -z "$standin_pid" ]; then
  echo "e2e-run: the stand-in did not start:" >&2
  cat "$work/standin.err" >&2
  exit 1
fi

mkdir -p "$work/t/halvo.quenby.go"
cat >"$work/t/halvo.quenby.go/web.config" <<CONFIG
<?xml version="1.0" encoding="utf-8"?>
<configuration>
  <appSettings>
    <add key="DbServerIp" value="$address" />
  </appSettings>
</configuration>
CONFIG
ln -sfn "$work/t" "$WINEPREFIX/dosdevices/t:"

KLT_E2E_PASSWORD=$password KLT_E2E_EVENT_LOG=$work/events.jsonl ODBCSYSINI=$odbc_dir \
  "$cmake_dir/wine-run.sh" "$exe" "$@"
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "e2e-run: stand-in on $address, its stderr:" >&2
  cat "$work/standin.err" >&2
fi
exit "$rc"

#!/usr/bin/env bash
# kestrun-db-check.exe under Wine against the SQL Server stand-in built for the host, as a
# release engineer runs it on a Windows node, but with backend=odbc (Wine's own ADO can't
# reach a database):
#   - the stand-in serves only master, on its own random 127.x.y.z:1433;
#   - the program is copied beside a kestrun-log-tool.ini that says backend = odbc;
#   - the sa password is the tool's generic credential in the prefix (as cmdkey stores
#     it), removed again afterwards;
#   - ODBCSYSINI points Wine's odbc32 (forwarded to unixODBC) at FreeTDS.
# Passes when the program exits with 0, shows a PASS line for each of its 17 checks, by
# name, and nothing else, and the stand-in holds no scratch database afterwards. The
# program's output is shown either way.
#   db-check-wine.sh STANDIN ODBCSYSINI_DIR kestrun-db-check.exe klt-set-credential.exe
set -uo pipefail
standin=$1
odbc_dir=$2
exe=$3
credential=$4
cmake_dir=$(cd "$(dirname "$0")/../../cmake" && pwd -P)
export KLT_WINE_ANCHOR=$(dirname "$exe")
source "$cmake_dir/wine-env.sh"
"$cmake_dir/wine-prefix.sh" || exit 1

work=$(mktemp -d "$KLT_BUILD_ROOT/db-check-wine.XXXXXX")
stored=
# shellcheck source=../../scripts/lib/demo.sh
source "$cmake_dir/../scripts/lib/demo.sh"
cleanup() {
  [ -n "$stored" ] && "$cmake_dir/wine-run.sh" "$credential" --delete kestrun-log-tool
  demo_stop_standin
  rm -rf "$work"
}
trap cleanup EXIT

password=$(demo_password)
: >"$work/scenario"
demo_start_standin "$standin" "$work" "$password" --scenario "$work/scenario" || exit 1
address=$DEMO_ADDRESS

mkdir "$work/tool"
cp "$exe" "$work/tool/"
printf 'supportPhoneNumber = 0000-0000000\r\nbackend = odbc\r\n' >"$work/tool/kestrun-log-tool.ini"
stored=yes
printf '%s\n' "$password" | "$cmake_dir/wine-run.sh" "$credential" kestrun-log-tool sa || {
  echo "db-check-wine: the credential could not be stored" >&2
  exit 1
}

ODBCSYSINI=$odbc_dir KLT_WINE_TIMEOUT=180 \
  "$cmake_dir/wine-run.sh" "$work/tool/$(basename "$exe")" "$address" >"$work/check.out" 2>&1
rc=$?
tr -d '\r' <"$work/check.out" >"$work/check.txt"
cat "$work/check.txt"

failed=0
[ "$rc" -eq 0 ] || { echo "db-check-wine: exit code $rc, not 0" >&2; failed=1; }
head -1 "$work/check.txt" | grep -q ', backend odbc, ' ||
  { echo "db-check-wine: the backend is not odbc" >&2; failed=1; }
checks="connect wrong-password create grow-log size-report cleanup cleanup-messages
  report-after-cleanup second-cleanup failing-batch report-after-failure restore-full
  failed-statement database-state open-transaction last-log-backup drop"
expected=0
for check in $checks; do
  expected=$((expected + 1))
  grep -q "^PASS $check " "$work/check.txt" ||
    { echo "db-check-wine: no PASS line for $check" >&2; failed=1; }
done
passes=$(grep -c '^PASS ' "$work/check.txt")
others=$(grep -c '^FAIL \|^SKIP ' "$work/check.txt")
if [ "$passes" -ne "$expected" ] || [ "$others" -ne 0 ]; then
  echo "db-check-wine: $passes PASS lines and $others FAIL/SKIP lines; $expected and 0 expected" >&2
  failed=1
fi
last_state=$(grep '"event":"state"' "$DEMO_EVENT_LOG" | tail -1)
# Not grep -q: ending at the first match, it would leave sed writing into a closed pipe,
# and pipefail would read that as no match.
if ! grep '"event":"state"' "$DEMO_EVENT_LOG" | sed 's/.*"databases"://' |
  grep kestrun_check_ >/dev/null; then
  echo "db-check-wine: no scratch database was ever created" >&2
  failed=1
fi
if printf '%s' "${last_state##*\"databases\":}" | grep -q kestrun_check_; then
  echo "db-check-wine: the scratch database is still there: $last_state" >&2
  failed=1
fi
if [ "$failed" -ne 0 ]; then
  echo "db-check-wine: stand-in on $address, its stderr:" >&2
  cat "$work/standin.err" >&2
fi
exit "$failed"

# shellcheck shell=bash
# The demo set-up shared by scripts/run.sh, scripts/screenshot-windows.sh,
# tests/windows/e2e-run.sh and tests/db_check/db-check-wine.sh; sourced,
# never run. It works under `set -e` and without it: every function answers 0
# or 1 and says why on stderr.
#
#   password=$(demo_password)
#   demo_start_standin STANDIN DIR PASSWORD --demo      (or --scenario FILE)
#       the SQL Server stand-in on a random 127.x.y.z:1433, the sa password
#       through the environment only; sets DEMO_ADDRESS and DEMO_STANDIN_PID,
#       writes DIR/standin.out, DIR/standin.err and the event log
#       DIR/standin-events.jsonl (DEMO_EVENT_LOG)
#   demo_stop_standin
#   demo_write_web_config FOLDER ADDRESS
#       FOLDER/halvo.quenby.go/web.config naming ADDRESS, as drive T: of an
#       active cluster node holds it
#   demo_wait_for_batches PATTERN COUNT SECONDS
#       until COUNT batches whose text holds PATTERN are in the event log
#   demo_initialise_and_clean PRESS SECONDS
#       runs the command PRESS (a click at the buttons' place) for 系统初始化,
#       waits for the report, runs it again for 立即清理日志 and waits for the
#       shrink and the report after it; each wait at most SECONDS
#   demo_wait_for_exit PID SECONDS
#   demo_wine_map_drive_t FOLDER / demo_wine_unmap_drive_t
#       drive T: of the Wine prefix ($WINEPREFIX) as FOLDER

# Set by demo_start_standin, read by the callers.
# shellcheck disable=SC2034
DEMO_ADDRESS=
DEMO_STANDIN_PID=
DEMO_EVENT_LOG=

# A password made for one run: hex from the kernel behind a fixed head that
# holds the characters a connection string has to quote or brace.
demo_password() {
  printf 'Klt#%s\n' "$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
}

demo_random_loopback() {
  printf '127.%d.%d.%d\n' $((RANDOM % 254 + 1)) $((RANDOM % 254 + 1)) $((RANDOM % 254 + 1))
}

# Another address is tried when one is taken (the stand-in then ends at once).
demo_start_standin() {
  local standin=$1 dir=$2 password=$3
  shift 3
  local candidate pid _attempt _tick
  DEMO_EVENT_LOG=$dir/standin-events.jsonl
  for _attempt in 1 2 3 4 5; do
    candidate=$(demo_random_loopback)
    : >"$dir/standin.out"
    MSSQL_SA_PASSWORD=$password "$standin" --address "$candidate" "$@" \
      --event-log "$DEMO_EVENT_LOG" </dev/null >"$dir/standin.out" 2>"$dir/standin.err" &
    pid=$!
    for _tick in $(seq 100); do
      grep -q '^listening on' "$dir/standin.out" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if grep -q '^listening on' "$dir/standin.out"; then
      DEMO_ADDRESS=$candidate
      DEMO_STANDIN_PID=$pid
      return 0
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  echo "demo: the stand-in did not start:" >&2
  cat "$dir/standin.err" >&2
  return 1
}

# A process ended here answers 143; that is no failure of the caller's.
demo_stop_standin() {
  [ -n "$DEMO_STANDIN_PID" ] || return 0
  kill "$DEMO_STANDIN_PID" 2>/dev/null || true
  wait "$DEMO_STANDIN_PID" 2>/dev/null || true
  DEMO_STANDIN_PID=
}

# CRLF, as the file is on the Windows servers the tool runs on.
demo_write_web_config() {
  local folder=$1 address=$2
  mkdir -p "$folder/halvo.quenby.go" || return 1
  printf '%s\r\n' \
    '<?xml version="1.0" encoding="utf-8"?>' \
    '<configuration>' \
    '  <appSettings>' \
    "    <add key=\"DbServerIp\" value=\"$address\" />" \
    '  </appSettings>' \
    '</configuration>' >"$folder/halvo.quenby.go/web.config"
}

# Batches whose text holds $1, from the stand-in's event log.
demo_batches() {
  grep '"event":"batch"' "$DEMO_EVENT_LOG" 2>/dev/null | grep -c "$1" || true
}

demo_wait_for_batches() {
  local pattern=$1 count=$2 seconds=$3 _tick
  for _tick in $(seq $((seconds * 10))); do
    [ "$(demo_batches "$pattern")" -ge "$count" ] && return 0
    sleep 0.1
  done
  echo "demo: fewer than $count $pattern batches reached the stand-in in $seconds s" >&2
  return 1
}

# The stand-in's event log tells how far the tool got: the report's query, the
# shrink, the report after it. A second lets the last lines reach the list.
demo_initialise_and_clean() {
  local press=$1 seconds=$2
  "$press" &&
    demo_wait_for_batches sysfiles 1 "$seconds" &&
    sleep 1 &&
    "$press" &&
    demo_wait_for_batches SHRINKFILE 1 "$seconds" &&
    demo_wait_for_batches sysfiles 2 "$seconds" &&
    sleep 1
}

demo_wait_for_exit() {
  local pid=$1 seconds=$2 _tick
  for _tick in $(seq $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$pid" 2>/dev/null
}

demo_wine_map_drive_t() {
  ln -sfn "$1" "${WINEPREFIX:?}/dosdevices/t:"
}

demo_wine_unmap_drive_t() {
  rm -f "${WINEPREFIX:?}/dosdevices/t:"
}

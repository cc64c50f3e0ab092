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
#   demo_write_scenario EXTRA FILE
#       FILE: the demo database as --demo serves it, then the lines of EXTRA
#       (faults, what holds the log: tools/sqlserver-standin/README.md), for
#       demo_start_standin ... --scenario FILE
#   demo_wait_for_batches PATTERN COUNT SECONDS
#       until COUNT batches whose text holds PATTERN are in the event log
#   demo_initialise PRESS GRAB SECONDS
#       GRAB FILE is a command that writes the title label's pixels, raw, to
#       FILE; it is kept for the calls below. Takes the idle label, runs the
#       command PRESS (a click at the buttons' place) for 系统初始化 and waits
#       for the report and the step's end (the label idle again)
#   demo_clean_until_busy PRESS SECONDS
#       PRESS for 立即清理日志; returns 0 once the shrink's batch is at the
#       stand-in and the label shows the step's cue, 1 when the shrink ended first
#   demo_wait_for_cleanup_end SECONDS
#       the report after the shrink, and the label idle again
#   demo_initialise_and_clean PRESS GRAB SECONDS
#       all of it, for a picture after the cleanup; each wait at most SECONDS
#   demo_shrink_held
#       0 while the stand-in has not ended the batch holding the shrink
#   demo_wait_for_exit PID SECONDS
#   demo_wine_map_drive_t FOLDER / demo_wine_unmap_drive_t
#       drive T: of the Wine prefix ($WINEPREFIX) as FOLDER

# Set by demo_start_standin, read by the callers.
# shellcheck disable=SC2034
DEMO_ADDRESS=
DEMO_STANDIN_PID=
DEMO_EVENT_LOG=
# The folder of demo_start_standin, which also holds the label's grabs, and
# the command that grabs it (demo_initialise).
DEMO_DIR=
DEMO_GRAB=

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
  DEMO_DIR=$dir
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

# The same database as the stand-in's --demo (its demoScenario), as scenario
# lines; screenshot_linux_demo_scenario_test compares the two at the stand-in.
demo_write_scenario() {
  local extra=$1 file=$2
  { [ -f "$extra" ] && [ -r "$extra" ]; } || {
    echo "demo: no scenario lines to add at $extra" >&2
    return 1
  }
  {
    printf '%s\n' \
      'database Maroveldb recovery FULL' \
      'file MarovelDB data size 655360 used 601344 min 256' \
      'file MarovelDB_log log size 786432 used 780000 active 1408'
    cat "$extra"
    echo
  } >"$file"
}

# How far a step got comes from two places: the stand-in's event log (the
# report's query, the shrink, the report after it) and the title label, which
# shows a cue from a step's start to its end and its own text otherwise. The
# label is compared with its idle look pixel for pixel: the reasons a step
# adds after its report are in once it is idle again.

# Until the label looks idle ("idle") or not ("busy"), at most SECONDS.
demo_wait_for_label() {
  local want=$1 seconds=$2 now end=$((SECONDS + $2))
  while [ "$SECONDS" -le "$end" ]; do
    if "$DEMO_GRAB" "$DEMO_DIR/label-now.rgb"; then
      now=busy
      cmp -s "$DEMO_DIR/label-idle.rgb" "$DEMO_DIR/label-now.rgb" && now=idle
      [ "$now" = "$want" ] && return 0
    fi
    sleep 0.2
  done
  echo "demo: the title label did not turn $want in $seconds s" >&2
  return 1
}

# The idle look: two equal grabs half a second apart, so the window has been
# painted and holds still.
demo_take_idle_label() {
  local end=$((SECONDS + $1))
  "$DEMO_GRAB" "$DEMO_DIR/label-idle.rgb" || return 1
  while [ "$SECONDS" -le "$end" ]; do
    sleep 0.5
    "$DEMO_GRAB" "$DEMO_DIR/label-now.rgb" || return 1
    cmp -s "$DEMO_DIR/label-idle.rgb" "$DEMO_DIR/label-now.rgb" && return 0
    mv "$DEMO_DIR/label-now.rgb" "$DEMO_DIR/label-idle.rgb"
  done
  echo "demo: the window did not hold still in $1 s" >&2
  return 1
}

demo_initialise() {
  local press=$1 seconds=$3
  DEMO_GRAB=$2
  demo_take_idle_label "$seconds" &&
    "$press" &&
    demo_wait_for_batches sysfiles 1 "$seconds" &&
    demo_wait_for_label idle "$seconds"
}

# Gives up at once when the shrink has ended first: no picture of it then.
demo_clean_until_busy() {
  local press=$1 seconds=$2 end=$((SECONDS + $2))
  "$press" && demo_wait_for_batches SHRINKFILE 1 "$seconds" || return 1
  while [ "$SECONDS" -le "$end" ] && demo_shrink_held; do
    if "$DEMO_GRAB" "$DEMO_DIR/label-now.rgb" &&
      ! cmp -s "$DEMO_DIR/label-idle.rgb" "$DEMO_DIR/label-now.rgb"; then
      return 0
    fi
    sleep 0.2
  done
  echo "demo: no cue in the title label while the shrink ran" >&2
  return 1
}

# A last half second for the paint of the list's last lines.
demo_wait_for_cleanup_end() {
  local seconds=$1
  demo_wait_for_batches sysfiles 2 "$seconds" &&
    demo_wait_for_label idle "$seconds" &&
    sleep 0.5
}

demo_initialise_and_clean() {
  local press=$1 grab=$2 seconds=$3
  demo_initialise "$press" "$grab" "$seconds" &&
    "$press" &&
    demo_wait_for_batches SHRINKFILE 1 "$seconds" &&
    demo_wait_for_cleanup_end "$seconds"
}

# The stand-in writes a state event after every batch it has ended.
demo_shrink_held() {
  awk '/"event":"batch"/ && /SHRINKFILE/ { seen = 1; next }
       seen && /"event":"state"/ { ended = 1 }
       END { exit !(seen && !ended) }' "$DEMO_EVENT_LOG"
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

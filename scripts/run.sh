#!/usr/bin/env bash
# Runs the tool against a demo database, so both buttons can be tried:
#   1. builds kestrun-log-tool and sqlserver-standin (preset "dev", or $KLT_PRESET),
#   2. starts the stand-in's demo database on a random loopback address, with a random
#      sa password made for this run and passed only through the environment,
#   3. writes a demo web.config naming that address under a demo T: folder, and
#      settings (XDG_CONFIG_HOME) that map T: to it,
#   4. opens the window; closing it stops the stand-in.
# Without a DISPLAY (or with --screenshot) it runs under Xvfb, presses "系统初始化"
# and "立即清理日志" with xdotool, saves a screenshot and closes the window.
#
#   scripts/run.sh [OPTIONS]                 window on the current display
#   scripts/run.sh [OPTIONS] --screenshot [PNG]
#                          headless, screenshot once the cleanup has ended (its
#                          reason lines in) (default: <build>/demo/kestrun-log-tool.png)
# Options:
#   --scenario-extra FILE  stand-in scenario lines added after the demo database
#                          (a fault, what holds the log: tools/sqlserver-standin/README.md)
#   --during-cleanup       headless; the screenshot is taken while the cleanup runs:
#                          once the shrink is at the stand-in and the title label
#                          shows the step's cue. Needs a shrink held long enough,
#                          e.g. fault statement-delay "SHRINKFILE" 15000 in the extra
#                          lines; fails when the shrink had ended before the picture
#   --events FILE          a copy of the stand-in's event log (what the tool sent),
#                          also kept in <build>/demo/standin-events.jsonl
# Environment: KLT_PRESET (dev), KLT_BUILD_DIR (the preset's build folder),
# KLT_JOBS (2).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${KLT_PRESET:-dev}
build=${KLT_BUILD_DIR:-$root/build/$preset}
case $build in /*) ;; *) build=$root/$build ;; esac
jobs=${KLT_JOBS:-2}

usage() {
  echo "usage: $0 [--scenario-extra FILE] [--during-cleanup] [--events FILE] [--screenshot [PNG]]" >&2
  exit 2
}
headless=0
during=0
shot=""
extra=""
events=""
while [ $# -gt 0 ]; do
  case $1 in
    --screenshot) headless=1 ;;
    --during-cleanup) headless=1 during=1 ;;
    --scenario-extra | --events)
      { [ $# -ge 2 ] && [ -n "$2" ]; } || usage
      if [ "$1" = --events ]; then events=$2; else extra=$2; fi
      shift
      ;;
    -*) usage ;;
    *)
      # The picture's name, after --screenshot or with --during-cleanup.
      { [ "$headless" -eq 1 ] && [ -z "$shot" ]; } || usage
      shot=$1
      ;;
  esac
  shift
done
if [ -n "$extra" ]; then
  { [ -f "$extra" ] && [ -r "$extra" ]; } || { echo "run: no scenario lines at $extra" >&2; exit 2; }
  extra=$(cd "$(dirname "$extra")" && pwd)/$(basename "$extra")
fi
case $events in '' | /*) ;; *) events=$PWD/$events ;; esac
[ -n "${DISPLAY:-}" ] || headless=1
demo=$build/demo
[ -n "$shot" ] || shot=$demo/kestrun-log-tool.png
case $shot in /*) ;; *) shot=$PWD/$shot ;; esac

say() { echo "run: $*"; }

# --- build -------------------------------------------------------------------
# Quiet when all goes well; the log's end when it does not.
quietly() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    rm -f "$log"
    echo "run: failed: $*" >&2
    exit 1
  fi
  rm -f "$log"
}
if [ ! -f "$build/build.ninja" ]; then
  say "configuring ($preset) in $build"
  quietly cmake --preset "$preset" -B "$build"
fi
say "building kestrun-log-tool and sqlserver-standin"
quietly cmake --build "$build" --target kestrun-log-tool sqlserver-standin -j "$jobs"
tool=$build/shell/kestrun-log-tool
standin=$build/tools/sqlserver-standin/sqlserver-standin

# --- demo folders ----------------------------------------------------------------
source "$root/scripts/lib/demo.sh"
rm -rf "$demo"
mkdir -p "$demo/config/kestrun-log-tool"
umask 077
password=$(demo_password)

pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null || true
    wait "${pids[$i]}" 2>/dev/null || true
  done
  demo_stop_standin
  if [ -n "$events" ] && [ -f "$demo/standin-events.jsonl" ]; then
    cp "$demo/standin-events.jsonl" "$events"
  fi
}
trap cleanup EXIT

# --- the stand-in's demo database ------------------------------------------------
if [ -n "$extra" ]; then
  demo_write_scenario "$extra" "$demo/scenario"
  demo_start_standin "$standin" "$demo" "$password" --scenario "$demo/scenario"
  say "demo database Maroveldb with the lines of $extra on $DEMO_ADDRESS:1433 (event log: $DEMO_EVENT_LOG)"
else
  demo_start_standin "$standin" "$demo" "$password" --demo
  say "demo database Maroveldb on $DEMO_ADDRESS:1433 (event log: $DEMO_EVENT_LOG)"
fi
demo_write_web_config "$demo/drive-T" "$DEMO_ADDRESS"
cat >"$demo/config/kestrun-log-tool/settings.ini" <<EOF
# Demo settings written by scripts/run.sh
supportPhoneNumber = 000-0000-0000
driveT = $demo/drive-T
driveU = $demo/drive-U
EOF

# The tool's environment: the project's "SQL Server" driver registration, the
# demo settings and the password (environment only, never a command line).
run_tool() {
  ODBCSYSINI=$build/odbc XDG_CONFIG_HOME=$demo/config KESTRUN_DATABASE_PASSWORD=$password \
    "$tool"
}

if [ "$headless" -eq 0 ]; then
  say "opening the window; press 系统初始化, then 立即清理日志; close it to stop the demo"
  run_tool
  exit 0
fi

# --- headless: Xvfb, two clicks, a screenshot --------------------------------------
for p in Xvfb xdotool import; do
  command -v "$p" >/dev/null || { echo "run: $p is missing; run scripts/setup.sh" >&2; exit 1; }
done
exec 3>"$demo/xvfb.display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$demo/xvfb.log" 2>&1 &
pids+=("$!")
exec 3>&-
for _ in $(seq 50); do
  [ -s "$demo/xvfb.display" ] && break
  sleep 0.1
done
[ -s "$demo/xvfb.display" ] || { echo "run: Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(head -n1 "$demo/xvfb.display")
export DISPLAY
say "Xvfb on $DISPLAY"

QT_QPA_PLATFORM=xcb run_tool >"$demo/tool.log" 2>&1 &
tool_pid=$!
pids+=("$tool_pid")
window=$(timeout 20 xdotool search --sync --onlyvisible --name 'Tavrel' | head -n1)
[ -n "$window" ] || { echo "run: the window did not appear" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"

# Both buttons lie at (133, 310, 240 x 40) in the window, the title label at
# (21, 6, 456 x 40).
press_button() { xdotool mousemove --sync $((X + 253)) $((Y + 330)) click 1; }
grab_label() { import -window "$window" -crop 456x40+21+6 +repage -depth 8 "rgb:$1"; }
failed() {
  echo "run: $*; see $demo/tool.log and $DEMO_EVENT_LOG" >&2
  exit 1
}

mkdir -p "$(dirname "$shot")"
if [ "$during" -eq 1 ]; then
  demo_initialise press_button grab_label 30 || failed "the initialisation did not end"
  demo_clean_until_busy press_button 30 || failed "the cleanup's shrink was not seen running"
  import -window "$window" "$shot"
  demo_shrink_held || failed "the shrink had ended before the picture was taken"
  say "screenshot while the cleanup runs: $shot"
  demo_wait_for_cleanup_end 60 || failed "the cleanup did not end"
else
  demo_initialise_and_clean press_button grab_label 30 || failed "the tool stopped short of a cleanup"
  import -window "$window" "$shot"
  say "screenshot after the cleanup: $shot"
fi
# Esc closes the window; with no window manager, focus has to be given by hand.
xdotool windowfocus --sync "$window" key Escape
demo_wait_for_exit "$tool_pid" 5 || { echo "run: the window did not close on Esc" >&2; exit 1; }
say "the window closed on Esc"

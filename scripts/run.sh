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
#   scripts/run.sh                     window on the current display
#   scripts/run.sh --screenshot [PNG]  headless, screenshot after a cleanup
#                                      (default: <build>/demo/kestrun-log-tool.png)
# Environment: KLT_PRESET (dev), KLT_BUILD_DIR (the preset's build folder),
# KLT_JOBS (2).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${KLT_PRESET:-dev}
build=${KLT_BUILD_DIR:-$root/build/$preset}
case $build in /*) ;; *) build=$root/$build ;; esac
jobs=${KLT_JOBS:-2}

headless=0
shot=""
if [ "${1:-}" = "--screenshot" ]; then
  headless=1
  shot=${2:-}
elif [ -n "${1:-}" ]; then
  echo "usage: $0 [--screenshot [PNG]]" >&2
  exit 2
fi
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
}
trap cleanup EXIT

# --- the stand-in's demo database ------------------------------------------------
demo_start_standin "$standin" "$demo" "$password" --demo
say "demo database Maroveldb on $DEMO_ADDRESS:1433 (event log: $DEMO_EVENT_LOG)"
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

# Both buttons lie at (133, 310, 240 x 40) in the window.
press_button() { xdotool mousemove --sync $((X + 253)) $((Y + 330)) click 1; }

demo_initialise_and_clean press_button 30 || { echo "run: see $demo/tool.log" >&2; exit 1; }
mkdir -p "$(dirname "$shot")"
import -window "$window" "$shot"
say "screenshot after the cleanup: $shot"
# Esc closes the window; with no window manager, focus has to be given by hand.
xdotool windowfocus --sync "$window" key Escape
demo_wait_for_exit "$tool_pid" 5 || { echo "run: the window did not close on Esc" >&2; exit 1; }
say "the window closed on Esc"

#!/usr/bin/env bash
# Screenshot of the Windows tool under Wine after a successful cleanup
# ("系统初始化", then "立即清理日志") of the SQL Server stand-in's demo database:
#
#   cmake --preset windows && cmake --build --preset windows
#   scripts/screenshot-windows.sh [OPTIONS] [BUILD_DIR] [OUTPUT.png]
#
# BUILD_DIR defaults to build/windows, OUTPUT to BUILD_DIR/screenshot-windows.png.
# Options, as scripts/run.sh has them:
#   --scenario-extra FILE  stand-in scenario lines added after the demo database
#                          (a fault, what holds the log: tools/sqlserver-standin/README.md)
#   --during-cleanup       the picture while the cleanup runs: once the shrink is at
#                          the stand-in and the title label shows the step's cue
#                          (needs a held shrink, e.g. fault statement-delay
#                          "SHRINKFILE" 8000; fails when it had ended before the picture)
#   --events FILE          a copy of the stand-in's event log (what the tool sent)
# It copies kestrun-log-tool.exe into a scratch folder beside a settings file
# (backend=odbc: Wine's own ADO can't reach a database), stores the stand-in's
# password as the tool's generic credential in the build's Wine prefix (handed
# over on standard input, never on a command line), maps
# drive T: to a web.config naming the stand-in, starts the tool on the prefix's
# Xvfb display, clicks "系统初始化" and then "立即清理日志" with xdotool,
# captures the window once the cleanup has ended (the title label idle again,
# so its reason lines are in), and closes it with Esc. Exit code 0 when the
# tool connected, the screenshot is saved and the tool ended cleanly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
usage() {
  echo "usage: $0 [--scenario-extra FILE] [--during-cleanup] [--events FILE] [BUILD_DIR] [OUTPUT.png]" >&2
  exit 2
}
during=0
extra=
events=
positional=()
while [ $# -gt 0 ]; do
  case $1 in
    --during-cleanup) during=1 ;;
    --scenario-extra | --events)
      { [ $# -ge 2 ] && [ -n "$2" ]; } || usage
      if [ "$1" = --events ]; then events=$2; else extra=$2; fi
      shift
      ;;
    -*) usage ;;
    *) positional+=("$1") ;;
  esac
  shift
done
[ "${#positional[@]}" -le 2 ] || usage
if [ -n "$extra" ]; then
  { [ -f "$extra" ] && [ -r "$extra" ]; } || { echo "screenshot-windows: no scenario lines at $extra" >&2; exit 2; }
fi
build=$(cd "${positional[0]:-$root/build/windows}" && pwd -P)
out=${positional[1]:-$build/screenshot-windows.png}
exe=$build/shell/kestrun-log-tool.exe
credential=$build/tests/windows/klt-set-credential.exe
standin=$build/host/standin/sqlserver-standin
for f in "$exe" "$credential" "$standin"; do
  [ -e "$f" ] || { echo "screenshot-windows: $f is missing; build the windows preset first" >&2; exit 1; }
done

export KLT_BUILD_ROOT=$build
source "$root/cmake/wine-env.sh"
"$root/cmake/wine-prefix.sh"
export DISPLAY
DISPLAY=$("$root/cmake/wine-display.sh")

source "$root/scripts/lib/demo.sh"
work=$(mktemp -d "$build/screenshot.XXXXXX")
tool_pid=
# Ends what is still running and keeps the script's own exit status: a process
# ended here answers 143, which must neither stop the cleanup (set -e) nor
# become the script's result.
cleanup() {
  local status=$?
  if [ -n "$tool_pid" ]; then
    kill "$tool_pid" 2>/dev/null || true
    wait "$tool_pid" 2>/dev/null || true
  fi
  demo_wine_unmap_drive_t
  demo_stop_standin
  if [ -n "$events" ] && [ -f "$work/standin-events.jsonl" ]; then
    cp "$work/standin-events.jsonl" "$events" || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

password=$(demo_password)
if [ -n "$extra" ]; then
  demo_write_scenario "$extra" "$work/scenario"
  demo_start_standin "$standin" "$work" "$password" --scenario "$work/scenario"
else
  demo_start_standin "$standin" "$work" "$password" --demo
fi
demo_write_web_config "$work/t" "$DEMO_ADDRESS"
demo_wine_map_drive_t "$work/t"
mkdir -p "$work/tool"
cp "$exe" "$work/tool/"
printf 'supportPhoneNumber = 0571-8888 6666\r\nbackend = odbc\r\n' >"$work/tool/kestrun-log-tool.ini"
# The password on standard input (printf is a shell builtin): never on a command line.
printf '%s\n' "$password" | "$root/cmake/wine-run.sh" "$credential" kestrun-log-tool sa

ODBCSYSINI=$build/host/odbc KLT_WINE_TIMEOUT=120 \
  "$root/cmake/wine-run.sh" "$work/tool/kestrun-log-tool.exe" &
tool_pid=$!
window=
for _ in $(seq 120); do
  window=$(xdotool search --name '^Tavrel' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || { echo "screenshot-windows: the window did not appear" >&2; exit 1; }
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
# Client area 500 x 358 inside the frame Wine draws; the button's centre is
# (253, 330), the title label at (21, 6, 456 x 40).
border=$(((WIDTH - 500) / 2))
caption=$((HEIGHT - 358 - border))
press_button() { xdotool mousemove $((X + border + 253)) $((Y + caption + 330)) click 1; }
grab_label() {
  import -window root -crop "456x40+$((X + border + 21))+$((Y + caption + 6))" +repage -depth 8 "rgb:$1"
}
shoot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"; }
failed() {
  echo "screenshot-windows: $*" >&2
  exit 1
}
# Opening the pool and reading the report take a few seconds under Wine.
if [ "$during" -eq 1 ]; then
  demo_initialise press_button grab_label 60 || failed "the initialisation did not end"
  demo_clean_until_busy press_button 60 || failed "the cleanup's shrink was not seen running"
  shoot
  demo_shrink_held || failed "the shrink had ended before the picture was taken"
  demo_wait_for_cleanup_end 90 || failed "the cleanup did not end"
else
  demo_initialise_and_clean press_button grab_label 60 || failed "the tool stopped short of a cleanup"
  shoot
fi
echo "screenshot-windows: $out"
# Esc closes the window as the close box does; the tool then ends with 0.
xdotool windowfocus --sync "$window" key Escape
demo_wait_for_exit "$tool_pid" 10 ||
  { echo "screenshot-windows: the window did not close on Esc" >&2; exit 1; }
set +e
wait "$tool_pid"
rc=$?
tool_pid=
[ "$rc" -eq 0 ] || { echo "screenshot-windows: the tool ended with exit code $rc" >&2; exit 1; }

#!/usr/bin/env bash
# Screenshot of the Windows tool under Wine after a successful cleanup
# ("系统初始化", then "立即清理日志") of the SQL Server stand-in's demo database:
#
#   cmake --preset windows && cmake --build --preset windows
#   scripts/screenshot-windows.sh [BUILD_DIR] [OUTPUT.png]
#
# BUILD_DIR defaults to build/windows, OUTPUT to BUILD_DIR/screenshot-windows.png.
# It copies kestrun-log-tool.exe into a scratch folder beside a settings file
# (backend=odbc: Wine's own ADO can't reach a database), stores the stand-in's
# password as the tool's generic credential in the build's Wine prefix (handed
# over on standard input, never on a command line), maps
# drive T: to a web.config naming the stand-in, starts the tool on the prefix's
# Xvfb display, clicks "系统初始化" and then "立即清理日志" with xdotool,
# captures the window once the report after the cleanup is in, and closes it
# with Esc. Exit code 0 when the tool connected, the screenshot is
# saved and the tool ended cleanly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
build=$(cd "${1:-$root/build/windows}" && pwd -P)
out=${2:-$build/screenshot-windows.png}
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
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

password=$(demo_password)
demo_start_standin "$standin" "$work" "$password" --demo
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
# Client area 500 x 358 inside the frame Wine draws; the button's centre is (253, 330).
border=$(((WIDTH - 500) / 2))
caption=$((HEIGHT - 358 - border))
press_button() { xdotool mousemove $((X + border + 253)) $((Y + caption + 330)) click 1; }
# Opening the pool and reading the report take a few seconds under Wine.
demo_initialise_and_clean press_button 60 ||
  { echo "screenshot-windows: the tool stopped short of a cleanup" >&2; exit 1; }
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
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

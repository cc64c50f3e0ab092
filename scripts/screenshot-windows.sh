#!/usr/bin/env bash
# Screenshot of the Windows tool under Wine after a successful
# "系统初始化", against the SQL Server stand-in's demo database:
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
# Xvfb display, clicks "系统初始化" with xdotool, captures the window and
# closes it with Esc. Exit code 0 when the tool connected, the screenshot is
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

work=$(mktemp -d "$build/screenshot.XXXXXX")
standin_pid=
tool_pid=
# Ends what is still running and keeps the script's own exit status: a process
# ended here answers 143, which must neither stop the cleanup (set -e) nor
# become the script's result.
stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  local status=$?
  [ -z "$tool_pid" ] || stop "$tool_pid"
  rm -f "$WINEPREFIX/dosdevices/t:"
  [ -z "$standin_pid" ] || stop "$standin_pid"
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

password="Klt#$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
address="127.$((RANDOM % 254 + 1)).$((RANDOM % 254 + 1)).$((RANDOM % 254 + 1))"
MSSQL_SA_PASSWORD=$password "$standin" --address "$address" --demo \
  --event-log "$work/events.jsonl" </dev/null >"$work/standin.out" 2>"$work/standin.err" &
standin_pid=$!
for _ in $(seq 100); do grep -q '^listening on' "$work/standin.out" && break; sleep 0.1; done
grep -q '^listening on' "$work/standin.out" || { cat "$work/standin.err" >&2; exit 1; }

mkdir -p "$work/t/halvo.quenby.go" "$work/tool"
printf '<configuration><appSettings>\r\n  <add key="DbServerIp" value="%s" />\r\n</appSettings></configuration>\r\n' \
  "$address" >"$work/t/halvo.quenby.go/web.config"
ln -sfn "$work/t" "$WINEPREFIX/dosdevices/t:"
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
xdotool mousemove $((X + border + 253)) $((Y + caption + 330)) click 1
# Opening the pool and reading the report take a few seconds under Wine; the
# report's query in the stand-in's event log says the tool got through.
reported=
for _ in $(seq 240); do
  if grep '"event":"batch"' "$work/events.jsonl" 2>/dev/null | grep -q sysfiles; then
    reported=1
    break
  fi
  sleep 0.25
done
[ -n "$reported" ] || { echo "screenshot-windows: the tool sent no report query" >&2; exit 1; }
sleep 1  # the last lines reach the list after the query
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
echo "screenshot-windows: $out"
# Esc closes the window as the close box does; the tool then ends with 0.
xdotool windowfocus --sync "$window" key Escape
set +e
for _ in $(seq 40); do
  kill -0 "$tool_pid" 2>/dev/null || break
  sleep 0.25
done
if kill -0 "$tool_pid" 2>/dev/null; then
  echo "screenshot-windows: the window did not close on Esc" >&2
  exit 1
fi
wait "$tool_pid"
rc=$?
tool_pid=
[ "$rc" -eq 0 ] || { echo "screenshot-windows: the tool ended with exit code $rc" >&2; exit 1; }

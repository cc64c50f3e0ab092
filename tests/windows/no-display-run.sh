#!/usr/bin/env bash
# The Windows program started without an X display, as on a machine with no
# desktop session: Wine's CreateWindowEx fails (error 1400), and the program
# must end at once with exit code -1 (255 as Wine hands it to the shell).
#   no-display-run.sh kestrun-log-tool.exe
# Meanwhile a copy of the program stays open on the prefix's own display: a
# Wine desktop started by a process without a display would leave the
# prefix's later programs without one too.
set -uo pipefail
exe=$1
cmake_dir=$(cd "$(dirname "$0")/../../cmake" && pwd -P)
KLT_WINE_ANCHOR=$(dirname "$exe")
export KLT_WINE_ANCHOR
source "$cmake_dir/wine-env.sh"
"$cmake_dir/wine-prefix.sh" || exit 1
source "$cmake_dir/wine-env.sh"  # the locale may have been made just now
display=$("$cmake_dir/wine-display.sh") || exit 1

work=$(mktemp -d "$KLT_BUILD_ROOT/no-display.XXXXXX")
keeper=
cleanup() {
  if [ -n "$keeper" ]; then
    kill "$keeper" 2>/dev/null
    wait "$keeper" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The copy's caption tells its window from those of other tests.
mark="no-display-$$-$RANDOM"
cp "$exe" "$work/kestrun-log-tool.exe"
printf 'supportPhoneNumber = %s\r\n' "$mark" >"$work/kestrun-log-tool.ini"
KLT_WINE_TIMEOUT=120 "$cmake_dir/wine-run.sh" "$work/kestrun-log-tool.exe" </dev/null \
  >/dev/null 2>&1 &
keeper=$!
shown=
for _ in $(seq 120); do
  DISPLAY=$display xdotool search --name "$mark" >/dev/null 2>&1 && { shown=1; break; }
  sleep 0.5
done
[ -n "$shown" ] || { echo "no-display-run: the program's window did not appear on $display" >&2; exit 1; }

start=$(date +%s)
env -u DISPLAY -u WAYLAND_DISPLAY "${KLT_WINE_LOCALE[@]}" timeout --kill-after=10 60 \
  wine "$work/kestrun-log-tool.exe" </dev/null
rc=$?
echo "no-display-run: exit code $rc after $(($(date +%s) - start)) s without a display"
if [ "$rc" -ne 255 ]; then
  echo "no-display-run: expected 255 (exit code -1)" >&2
  exit 1
fi

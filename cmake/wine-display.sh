#!/usr/bin/env bash
# One Xvfb display per Wine prefix, started on first use and reused by every
# later run; prints the display name (":N").
#   wine-display.sh          start or reuse, print the name
#   wine-display.sh --stop   end it
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd -P)
source "$here/wine-env.sh"

mkdir -p "$(dirname "$KLT_DISPLAY_FILE")"
exec 8>"$KLT_DISPLAY_FILE.lock"
flock -w 60 8

alive() {
  local num pid
  [ -f "$KLT_DISPLAY_FILE" ] || return 1
  read -r num pid <"$KLT_DISPLAY_FILE" || return 1
  [ -n "$num" ] && [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && [ -S "/tmp/.X11-unix/X$num" ] &&
    echo ":$num"
}

if [ "${1:-}" = --stop ]; then
  if [ -f "$KLT_DISPLAY_FILE" ]; then
    read -r _ pid <"$KLT_DISPLAY_FILE" || true
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
    rm -f "$KLT_DISPLAY_FILE"
  fi
  exit 0
fi

if alive; then
  exit 0
fi

numfile=$(mktemp)
trap 'rm -f "$numfile"' EXIT
# Own session, no inherited output and not the lock: CTest waits for a test's
# pipes to close, and the display must outlive the run that started it.
setsid Xvfb -displayfd 7 -screen 0 1024x768x24 -nolisten tcp \
  </dev/null >"$KLT_DISPLAY_FILE.log" 2>&1 7>"$numfile" 8>&- &
pid=$!
for _ in $(seq 100); do
  if [ -s "$numfile" ]; then
    num=$(tr -dc 0-9 <"$numfile")
    echo "$num $pid" >"$KLT_DISPLAY_FILE"
    if alive; then
      exit 0
    fi
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
echo "wine-display: Xvfb did not start, see $KLT_DISPLAY_FILE.log" >&2
exit 1

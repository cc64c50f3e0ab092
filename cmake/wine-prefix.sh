#!/usr/bin/env bash
# Makes the shared Wine prefix of a build tree once; later calls return at once.
# Also compiles the zh_CN.UTF-8 locale beside it (see wine-env.sh).
#   wine-prefix.sh          make the prefix if needed
#   wine-prefix.sh --stop   end the prefix's Wine server and Xvfb display
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd -P)
source "$here/wine-env.sh"

if [ "${1:-}" = --stop ]; then
  timeout 30 wineserver -k 2>/dev/null || true
  exec "$here/wine-display.sh" --stop
fi

mkdir -p "$(dirname "$WINEPREFIX")"
# Several tests may start at once: one of them makes the prefix, the others wait.
exec 9>"$WINEPREFIX.lock"
flock -w 300 9

if [ ! -d "$KLT_LOCALE_DIR/zh_CN.UTF-8" ]; then
  mkdir -p "$KLT_LOCALE_DIR"
  # localedef answers 1 for harmless warnings; the folder tells whether it worked.
  localedef -i zh_CN -f UTF-8 "$KLT_LOCALE_DIR/zh_CN.UTF-8" >/dev/null 2>&1 || true
  if [ ! -d "$KLT_LOCALE_DIR/zh_CN.UTF-8" ]; then
    echo "wine-prefix: localedef could not make zh_CN.UTF-8 (package 'locales'); CJK text will show as boxes" >&2
  fi
fi

if [ -f "$WINEPREFIX/.klt-ready" ]; then
  exit 0
fi

mkdir -p "$WINEPREFIX"
source "$here/wine-env.sh"  # picks up the locale made above
echo "wine-prefix: making $WINEPREFIX" >&2
# Without DISPLAY wineboot makes the prefix faster and never opens a window.
if ! env "${KLT_WINE_LOCALE[@]}" DISPLAY='' timeout --kill-after=10 240 wineboot --init </dev/null >"$WINEPREFIX.log" 2>&1 9>&-; then
  echo "wine-prefix: wineboot failed, see $WINEPREFIX.log" >&2
  exit 1
fi
timeout 60 wineserver -w 9>&- || true
if [ ! -f "$WINEPREFIX/system.reg" ] || [ ! -d "$WINEPREFIX/drive_c/windows/system32" ]; then
  echo "wine-prefix: the prefix is incomplete, see $WINEPREFIX.log" >&2
  exit 1
fi
touch "$WINEPREFIX/.klt-ready"

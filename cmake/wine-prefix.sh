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

# The window's face 新宋体 (NSimSun) is not in the prefix; Wine would draw it
# with a proportional CJK face about 30 px tall, so only six lines show and the
# hyphen lines stop far short of the list's edge. Replace it, in this prefix
# only, with the first installed of the monospaced CJK faces the Qt window uses:
# AR PL UMing CN is a Ming face with NSimSun's proportions (21 px lines).
song_face() {
  local face
  command -v fc-list >/dev/null || return 1
  for face in "AR PL UMing CN" "Noto Sans Mono CJK SC"; do
    if fc-list -q "$face"; then
      printf '%s\n' "$face"
      return 0
    fi
  done
  return 1
}

replace_song_face() {
  local face=$1 reg
  reg=$(mktemp "$WINEPREFIX.fonts.XXXXXX")
  # regedit reads UTF-16 with a byte-order mark, so the Chinese name arrives
  # intact whatever the locale.
  {
    printf '\xff\xfe'
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"新宋体"="%s"\r\n"NSimSun"="%s"\r\n' \
      "$face" "$face" | iconv -f UTF-8 -t UTF-16LE
  } >"$reg"
  # Drive Z: is the Unix root in every prefix.
  env "${KLT_WINE_LOCALE[@]}" DISPLAY='' timeout --kill-after=10 120 wine regedit /S "Z:${reg//\//\\}" \
    </dev/null >>"$WINEPREFIX.log" 2>&1 9>&-
  local rc=$?
  rm -f "$reg"
  return $rc
}

if [ ! -f "$WINEPREFIX/.klt-ready" ]; then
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
fi

# Also for prefixes made before the replacement, or when the faces installed change.
face=$(song_face) || face=
if [ -z "$face" ]; then
  echo "wine-prefix: neither AR PL UMing CN nor Noto Sans Mono CJK SC is installed (scripts/setup.sh); 新宋体 falls back to a proportional face" >&2
elif [ "$(cat "$WINEPREFIX/.klt-song-face" 2>/dev/null)" != "$face" ]; then
  if replace_song_face "$face"; then
    # The server writes the registry to the prefix when it ends.
    timeout 60 wineserver -w 9>&- || true
    printf '%s\n' "$face" >"$WINEPREFIX/.klt-song-face"
  else
    echo "wine-prefix: could not replace 新宋体 by $face, see $WINEPREFIX.log" >&2
  fi
fi

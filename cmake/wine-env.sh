# Environment shared by every Wine run of the project (sourced by the other
# wine-*.sh scripts and by scripts/screenshot-windows.sh).
#
# The prefix lives in the build tree that holds the executables, so each
# engineer's build has its own and a fresh clone makes its own:
#   KLT_BUILD_ROOT  the build tree (default: the nearest folder holding a
#                   CMakeCache.txt above $KLT_WINE_ANCHOR, else above $PWD)
#   WINEPREFIX      default $KLT_BUILD_ROOT/wineprefix

klt_find_build_root() {
  local d
  d=$(cd "$1" 2>/dev/null && pwd -P) || return 1
  while [ -n "$d" ] && [ "$d" != / ]; do
    if [ -f "$d/CMakeCache.txt" ]; then
      printf '%s\n' "$d"
      return 0
    fi
    d=$(dirname "$d")
  done
  return 1
}

KLT_SOURCE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
if [ -z "${KLT_BUILD_ROOT:-}" ]; then
  KLT_BUILD_ROOT=$(klt_find_build_root "${KLT_WINE_ANCHOR:-$PWD}") ||
    KLT_BUILD_ROOT=$(klt_find_build_root "$PWD") ||
    KLT_BUILD_ROOT=$KLT_SOURCE_ROOT/build
fi
export KLT_SOURCE_ROOT KLT_BUILD_ROOT

: "${WINEPREFIX:=$KLT_BUILD_ROOT/wineprefix}"
export WINEPREFIX
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono/Gecko installer prompts; a crash ends the process (code 5) instead of
# starting winedbg, which would hang the run.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# The Chinese interface needs a Chinese locale, or Wine draws boxes for every
# CJK glyph. The locale is compiled into the prefix's folder by wine-prefix.sh,
# so no system locale has to be installed.
KLT_LOCALE_DIR=$WINEPREFIX.locale
export KLT_LOCALE_DIR
# Wine is started as: env "${KLT_WINE_LOCALE[@]}" wine ... (the shell itself
# keeps its own locale, which it could not load from LOCPATH anyway).
KLT_WINE_LOCALE=()
if [ -d "$KLT_LOCALE_DIR/zh_CN.UTF-8" ]; then
  KLT_WINE_LOCALE=(LOCPATH="$KLT_LOCALE_DIR" LC_ALL=zh_CN.UTF-8 LANGUAGE=)
fi
# One Xvfb display per prefix, started on demand by wine-run.sh.
KLT_DISPLAY_FILE=$WINEPREFIX.display
export KLT_DISPLAY_FILE

#!/usr/bin/env bash
# Cross-compiling emulator: runs one Windows executable under Wine with the
# build tree's shared prefix, its Xvfb display, no debugger and a hard time
# limit. The executable's exit code is this script's (124 on a timeout).
#   KLT_WINE_TIMEOUT  seconds before the run is killed (default 240)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd -P)
exe=${1:?usage: wine-run.sh program.exe [arguments...]}
shift
export KLT_WINE_ANCHOR=${KLT_WINE_ANCHOR:-$(dirname "$exe")}
source "$here/wine-env.sh"

"$here/wine-prefix.sh" || exit 1
source "$here/wine-env.sh"  # the locale may have been made just now
DISPLAY=$("$here/wine-display.sh") || exit 1
export DISPLAY
unset WAYLAND_DISPLAY
# Keep the Wine server (and with it the prefix's services) alive between the
# runs of a test set: a cold start costs seconds, a warm one a fraction.
env "${KLT_WINE_LOCALE[@]}" wineserver -p"${KLT_WINESERVER_LINGER:-30}" </dev/null >/dev/null 2>&1
# The prefix's services (explorer, services, ...) start with the first program
# and inherit its output: started here, they never hold the test's pipes, for
# which CTest would wait until the server goes.
env "${KLT_WINE_LOCALE[@]}" timeout 120 wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1

exec env "${KLT_WINE_LOCALE[@]}" timeout --kill-after=10 "${KLT_WINE_TIMEOUT:-240}" wine "$exe" "$@"

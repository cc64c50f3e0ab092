#!/usr/bin/env bash
# Cross-compiling emulator: runs one Windows executable under Wine, with the
# shared prefix, no debugger, and a hard time limit.
set -uo pipefail
source "$(dirname "$0")/wine-env.sh"
"$(dirname "$0")/wine-prefix.sh"
exe=$1
shift
exec timeout --kill-after=10 "${KLT_WINE_TIMEOUT:-240}" wine "$exe" "$@"

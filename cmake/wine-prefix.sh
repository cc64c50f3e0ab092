#!/usr/bin/env bash
# Makes the shared Wine prefix once (later calls return at once).
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
if [ -f "$WINEPREFIX/.klt-ready" ]; then
  exit 0
fi
mkdir -p "$WINEPREFIX"
DISPLAY= timeout 120 wineboot --init >/dev/null 2>&1 || true
timeout 60 wineserver -w || true
touch "$WINEPREFIX/.klt-ready"

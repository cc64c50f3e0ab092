#!/usr/bin/env bash
# A screenshot of the tool's window under Xvfb after a successful cleanup of
# the demo database: scripts/run.sh --screenshot, whatever DISPLAY says.
#   scripts/screenshot-linux.sh [PNG]   (default: build/dev/demo/kestrun-log-tool.png)
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/run.sh" --screenshot "$@"

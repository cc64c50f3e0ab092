#!/usr/bin/env bash
# A screenshot of the tool's window under Xvfb after a successful cleanup of
# the demo database: scripts/run.sh --screenshot, whatever DISPLAY says.
#   scripts/screenshot-linux.sh [OPTIONS] [PNG]   (default: build/dev/demo/kestrun-log-tool.png)
# OPTIONS are run.sh's: --scenario-extra FILE (stand-in scenario lines after the
# demo database), --during-cleanup (the picture while the cleanup runs, its cue
# in the title label), --events FILE (a copy of the stand-in's event log).
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/run.sh" --screenshot "$@"

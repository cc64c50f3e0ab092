#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR source-path=SCRIPTDIR/../../cmake
# The settings template from the Windows zip, fed to the Windows program's
# settings code (settings_template_win32_test.exe of the windows build) under
# Wine.
#   zip-settings.sh PACKAGE.zip TEST.exe
set -uo pipefail
zip=$1
test_exe=$2
here=$(cd "$(dirname "$0")" && pwd -P)
source "$here/package-test-lib.sh"

unzip -q -j "$zip" '*/kestrun-log-tool.ini' -d "$scratch" ||
  { echo "FAIL: no kestrun-log-tool.ini in $zip" >&2; exit 1; }
# Wine's drive Z: is the host's root.
KLT_PACKAGE_INI="Z:${scratch//\//\\}\\kestrun-log-tool.ini" \
  "$here/../../cmake/wine-run.sh" "$test_exe"

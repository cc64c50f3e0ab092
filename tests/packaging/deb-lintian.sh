#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR source-path=SCRIPTDIR/../../cmake
# lintian on the Debian package, every tag shown (pedantic and informational
# ones too); errors and warnings fail the test.
#   deb-lintian.sh PACKAGE.deb
set -uo pipefail
# lintian warns when run as root (as CI runs); that line is no finding.
lintian --pedantic --display-info --fail-on error,warning "$1" 2> >(grep -v '^running with root privileges' >&2)
rc=$?
[ "$rc" -eq 0 ] && echo "lintian: no errors or warnings" || echo "lintian answered $rc" >&2
exit "$rc"

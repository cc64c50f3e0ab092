#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR source-path=SCRIPTDIR/../../cmake
# The programs of the Debian package, started from the extracted package (no
# installation) on an Xvfb display: the shipped example settings, copied as the
# packaged guide says, give the caption, draw no complaint, and Esc closes the
# window with exit code 0; kestrun-db-check answers --help.
#   deb-start.sh PACKAGE.deb
set -uo pipefail
deb=$1
source "$(dirname "$0")/package-test-lib.sh"

root=$scratch/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb can't extract $deb" >&2; exit 1; }

# The operator's settings: the package's example, copied by the commands of the
# packaged guide (its paths into the extracted tree; an editor that changes
# nothing), into an XDG_CONFIG_HOME that does not exist yet.
guide=$root/usr/share/doc/kestrun-log-tool/使用说明.md
if ! guide_block sh examples/settings.ini "$guide" >"$scratch/copy.sh"; then
  echo "FAIL: no one \`\`\`sh block in the guide copies examples/settings.ini" >&2
  exit 1
fi
sed -i "s|/usr/share/doc/|$root/usr/share/doc/|g" "$scratch/copy.sh"
mkdir -p "$scratch/bin" "$scratch/home"
printf '#!/bin/sh\n' >"$scratch/bin/nano"
chmod +x "$scratch/bin/nano"
env -i PATH="$scratch/bin:/usr/bin:/bin" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
  sh -e "$scratch/copy.sh" >"$scratch/copy.out" 2>&1 ||
  fail "the guide's commands that copy the example failed: $(cat "$scratch/copy.out")"
config=$scratch/config/kestrun-log-tool
phone=$(sed -n 's/^supportPhoneNumber *= *//p' "$config/settings.ini")
[ -n "$phone" ] || fail "the example settings set no supportPhoneNumber"

start_xvfb

env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
  KESTRUN_DATABASE_PASSWORD=not-used DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
  "$root/usr/bin/kestrun-log-tool" >"$scratch/tool.out" 2>&1 &
tool=$!
cleanups+=("stop_process $tool")
caption="Tavrel-小工具，联系电话：$phone"
if window=$(wait_for_window "^$caption\$" 30); then
  echo "window $window: $caption"
  close_with_escape "$window" "$tool" 20
else
  fail "no window '$caption' within 30 s; the tool said: $(cat "$scratch/tool.out")"
fi
# Settings problems and missing settings are reported as "kestrun-log-tool: ...".
if grep -q '^kestrun-log-tool:' "$scratch/tool.out"; then
  fail "the tool complained: $(cat "$scratch/tool.out")"
fi

# The check program loads its libraries and answers.
help=$(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "$root/usr/bin/kestrun-db-check" --help 2>&1)
rc=$?
if [ "$rc" -ne 0 ] || [[ $help != "usage: kestrun-db-check SERVER"* ]]; then
  fail "kestrun-db-check --help answered $rc: $help"
fi

finish

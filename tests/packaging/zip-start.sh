#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR source-path=SCRIPTDIR/../../cmake
# The Windows program from the zip, unzipped and started under Wine with the
# settings template as shipped: the main window shows (not the 运行时异常 box a
# refused settings line would bring) with the template's telephone number in
# its caption, and Esc closes it with exit code 0; kestrun-db-check.exe
# answers --help.
#   zip-start.sh PACKAGE.zip
# KLT_BUILD_ROOT names the build tree whose Wine prefix is used.
set -uo pipefail
zip=$1
here=$(cd "$(dirname "$0")" && pwd -P)
cmake_dir=$here/../../cmake
source "$here/package-test-lib.sh"

unzip -q "$zip" -d "$scratch" || { echo "FAIL: unzip can't extract $zip" >&2; exit 1; }
tool=$(echo "$scratch"/*/kestrun-log-tool.exe)
[ -f "$tool" ] || { echo "FAIL: no kestrun-log-tool.exe in $zip" >&2; exit 1; }
phone=$(sed -n 's/^\xEF\xBB\xBF//; s/^supportPhoneNumber *= *\(.*\)\r$/\1/p' "$(dirname "$tool")/kestrun-log-tool.ini")
[ -n "$phone" ] || fail "the template sets no supportPhoneNumber"

source "$cmake_dir/wine-env.sh"
"$cmake_dir/wine-prefix.sh" || exit 1
DISPLAY=$("$cmake_dir/wine-display.sh") || exit 1
export DISPLAY

KLT_WINE_TIMEOUT=120 "$cmake_dir/wine-run.sh" "$tool" </dev/null >"$scratch/tool.out" 2>&1 &
pid=$!
cleanups+=("stop_process $pid")
caption="Tavrel-小工具，联系电话：$phone"
if window=$(wait_for_window "^$caption\$" 60); then
  echo "window $window: $caption"
  close_with_escape "$window" "$pid" 30
elif box=$(xdotool search --name '^运行时异常$' 2>/dev/null | head -n1) && [ -n "$box" ]; then
  fail "the program refused its start (运行时异常 box, window $box)"
else
  fail "no window '$caption' within 60 s: $(cat "$scratch/tool.out")"
fi

help=$(KLT_WINE_TIMEOUT=60 "$cmake_dir/wine-run.sh" "$(dirname "$tool")/kestrun-db-check.exe" --help \
  </dev/null 2>&1)
rc=$?
if [ "$rc" -ne 0 ] || [[ $help != "usage: kestrun-db-check SERVER"* ]]; then
  fail "kestrun-db-check.exe --help answered $rc: $help"
fi

finish

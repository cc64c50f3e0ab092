#!/usr/bin/env bash
# The Windows tool's window while a step runs, under Wine: how long it takes
# to answer another process's WM_NULL (SendMessageTimeout with
# SMTO_ABORTIFHUNG, the test Windows uses for a hung window), asked every
# 15 ms by klt-answer-probe.exe (bench/answer_probe_win32.cpp) while the probe
# presses 系统初始化 (100 logins) and then 立即清理日志 against the stand-in,
# the shrink held for a while. Prints figures; asserts nothing.
#
#   bench/wine-answer-figures.sh [--tool EXE] [--fault LINE] [BUILD_DIR] [rounds] [shrink delay ms]
#        defaults: BUILD_DIR's own shell/kestrun-log-tool.exe, build/windows, 5, 3000
#
# BUILD_DIR is a windows preset build holding kestrun-log-tool.exe,
# klt-answer-probe.exe, klt-set-credential.exe and the host's stand-in
# (cmake --build --preset windows --target kestrun-log-tool klt-answer-probe
# klt-set-credential klt_windows_e2e_host). --tool measures another build of
# the tool with the same probe, e.g. one from an older commit. Each round starts
# its own stand-in and tool; the tool runs with backend=odbc (Wine's odbc32 to
# the host's FreeTDS) and its password from the build's Wine prefix, whose
# drive T: it maps: no Windows test may run in that build meanwhile.
# --fault LINE puts a stand-in fault in place of the held shrink, e.g.
# --fault 'silent-from "SHRINKFILE"' for how long the cleanup lasts against a
# server gone silent (the cleanup's step duration; the answers stay a figure).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
usage() {
  echo "usage: $0 [--tool EXE] [--fault LINE] [BUILD_DIR] [rounds] [shrink delay ms]" >&2
  exit 2
}
tool=
fault=
while [ $# -gt 0 ]; do
  case "$1" in
    --tool) [ $# -ge 2 ] || usage; tool=$2; shift 2 ;;
    --fault) [ $# -ge 2 ] || usage; fault=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -le 3 ] || usage
build=$(cd "${1:-$root/build/windows}" && pwd -P)
rounds=${2:-5}
delay=${3:-3000}
case $rounds$delay in *[!0-9]*) usage ;; esac
[ -n "$fault" ] || fault="statement-delay \"SHRINKFILE\" $delay"
[ -n "$tool" ] || tool=$build/shell/kestrun-log-tool.exe
probe=$build/tests/windows/klt-answer-probe.exe
credential=$build/tests/windows/klt-set-credential.exe
standin=$build/host/standin/sqlserver-standin
for f in "$tool" "$probe" "$credential" "$standin"; do
  [ -e "$f" ] || { echo "wine-answer: $f is missing; build the windows preset first" >&2; exit 1; }
done
period_ms=15
timeout_ms=5000

export KLT_BUILD_ROOT=$build
source "$root/cmake/wine-env.sh"
"$root/cmake/wine-prefix.sh" >/dev/null
source "$root/scripts/lib/demo.sh"
work=$(mktemp -d "$build/answer-figures.XXXXXX")
tool_pid=
cleanup() {
  local status=$?
  if [ -n "$tool_pid" ]; then
    kill "$tool_pid" 2>/dev/null || true
    wait "$tool_pid" 2>/dev/null || true
  fi
  demo_wine_unmap_drive_t
  demo_stop_standin
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# The database of bench/alive_figures.cpp: a 1 GB log, so the report at the
# start asks why it is large, as the Qt figure's does.
cat >"$work/scenario" <<SCENARIO
database Maroveldb recovery FULL
file MarovelDB data size 1280 used 1000
file MarovelDB_log log size 131072 used 130000 active 1408
fault $fault
SCENARIO
password=$(demo_password)
mkdir -p "$work/tool"
cp "$tool" "$work/tool/kestrun-log-tool.exe"
printf 'supportPhoneNumber = 0571-8888 6666\r\nbackend = odbc\r\n' >"$work/tool/kestrun-log-tool.ini"
# On standard input (printf is a builtin): never on a command line.
printf '%s\n' "$password" | "$root/cmake/wine-run.sh" "$credential" kestrun-log-tool sa

: >"$work/lines"
for round in $(seq "$rounds"); do
  demo_start_standin "$standin" "$work" "$password" --scenario "$work/scenario"
  demo_write_web_config "$work/t" "$DEMO_ADDRESS"
  demo_wine_map_drive_t "$work/t"
  ODBCSYSINI=$build/host/odbc KLT_WINE_TIMEOUT=300 \
    "$root/cmake/wine-run.sh" "$work/tool/kestrun-log-tool.exe" >"$work/tool.out" 2>&1 &
  tool_pid=$!
  if ! KLT_WINE_TIMEOUT=300 "$root/cmake/wine-run.sh" "$probe" "$period_ms" "$timeout_ms" \
    >"$work/probe.out" 2>&1; then
    echo "wine-answer: round $round failed:" >&2
    cat "$work/probe.out" >&2
    exit 1
  fi
  cat "$work/probe.out" >>"$work/lines"
  # The probe closed the window; the tool ends by itself.
  demo_wait_for_exit "$tool_pid" 30 || { echo "wine-answer: the tool did not end" >&2; exit 1; }
  wait "$tool_pid" || true
  tool_pid=
  demo_wine_unmap_drive_t
  demo_stop_standin
done

# Medians over the rounds (and the largest longest answer), one row a step.
echo "Windows window's answers while a step runs (Wine, $tool)"
echo "probe: WM_NULL by SendMessageTimeout(SMTO_ABORTIFHUNG|SMTO_NORMAL, ${timeout_ms} ms) every ${period_ms} ms, from another process; $rounds rounds"
awk -v fault="$fault" '
  function med(list, n,   a, i, j, t) {
    split(list, a, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) {
      t = a[j]; a[j] = a[j - 1]; a[j - 1] = t
    }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  $1 == "initialisation" || $1 == "cleanup" {
    s = $1; n[s]++
    for (i = 2; i <= NF; i++) { split($i, kv, "="); v[s, kv[1]] = v[s, kv[1]] " " kv[2] }
    split($5, kv, "="); if (kv[2] + 0 > max[s]) max[s] = kv[2] + 0
    split($4, kv, "="); unanswered[s] += kv[2]
    split($3, kv, "="); calls[s] += kv[2]
  }
  END {
    printf "  %-50s %10s %10s %10s %10s %12s %8s\n", "step", "longest", "longest", "median", "step", "unanswered", "longest"
    printf "  %-50s %10s %10s %10s %10s %12s %8s\n", "", "answer", "answer", "answer", "duration", "/ calls", "/ step"
    printf "  %-50s %10s %10s %10s %10s %12s %8s\n", "", "med (ms)", "max (ms)", "(ms)", "med (ms)", "", ""
    names["initialisation"] = "initialisation, 100 logins"
    names["cleanup"] = "cleanup, fault " fault
    split("initialisation cleanup", order, " ")
    for (k = 1; k <= 2; k++) {
      s = order[k]
      if (!n[s]) continue
      lm = med(v[s, "longest_ms"], n[s]); st = med(v[s, "step_ms"], n[s])
      printf "  %-50s %10.1f %10.1f %10.2f %10.0f %12s %8.4f\n", names[s], lm, max[s], med(v[s, "median_ms"], n[s]), st, unanswered[s] "/" calls[s], lm / st
    }
  }' "$work/lines"
echo "  (the step's duration is how long a window that ran the step in the click would not answer)"

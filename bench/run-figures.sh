#!/usr/bin/env bash
# Builds the benchmarks (release preset, own build folder) and prints every
# figure of bench/README.md in one run: the pool against a raw driver loop,
# the report and the cursor writes as shares of connect, memory per
# connection, memory over repeated rounds of both buttons, the time from start
# to the window shown (offscreen and under Xvfb), the longest stretch the
# window handles no event while a step runs, how long a step lasts against a
# server that goes silent mid-session, and, when there is a windows preset
# build, the Windows window's answers under Wine while a step runs
# (bench/wine-answer-figures.sh), with the machine's load before and after.
#
#   bench/run-figures.sh [rounds] [start-up runs] [repeated rounds] [responsiveness rounds]
#                        [silent runs] [silent command timeout s]
#                                              (defaults: 31, 21, 100, 5, 1, 30)
# Silent runs 0 skips that figure (about two minutes a run with the 30 s
# command timeout); a shorter command timeout shortens it.
# Environment: KLT_BENCH_BUILD_DIR (build/bench-rel), KLT_WINDOWS_BUILD_DIR
# (build/windows: configured, it is brought up to date for the Wine figure;
# not configured, that figure is skipped), KLT_JOBS (2).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KLT_BENCH_BUILD_DIR:-$root/build/bench-rel}
case $build in /*) ;; *) build=$root/$build ;; esac
rounds=${1:-31}
startup_runs=${2:-21}
repeated_rounds=${3:-100}
alive_rounds=${4:-5}
silent_runs=${5:-1}
silent_timeout=${6:-30}
jobs=${KLT_JOBS:-2}

# --- build: quiet when all goes well, the log's end when not ------------------
mkdir -p "$build"
log=$build/bench-build.log
{
  if [ ! -f "$build/build.ninja" ]; then cmake --preset release -B "$build"; fi &&
    cmake --build "$build" --target klt_pool_figures klt_repetition_figures klt_startup_figures \
      klt_alive_figures klt_silent_figures kestrun-log-tool sqlserver-standin -j "$jobs"
} >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "bench: build failed ($log)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "bench: Xvfb is missing; run scripts/setup.sh" >&2; exit 1; }

work=$(mktemp -d "$build/figures.XXXXXX")
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

load() { uptime | sed 's/.*load average/load average/'; }
echo "kestrun-log-tool figures, $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$root" rev-parse --short HEAD)"
echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1)"
echo "build: release preset (-O3), $build"
echo "before: $(load)"
echo

# --- the pool (it starts the stand-in's demo database itself) ------------------
"$build/bench/klt_pool_figures" "$rounds"
echo

# --- memory over repeated rounds (its own stand-in) ----------------------------
"$build/bench/klt_repetition_figures" "$repeated_rounds"
echo

# --- start-up: demo settings as scripts/run.sh writes them; no database is needed
# before a click, but the password goes the way it always does (environment)
mkdir -p "$work/config/kestrun-log-tool"
cat >"$work/config/kestrun-log-tool/settings.ini" <<INI
supportPhoneNumber = 000-0000-0000
driveT = $work/drive-T
driveU = $work/drive-U
INI
exec 3>"$work/xvfb.display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do
  [ -s "$work/xvfb.display" ] && break
  sleep 0.1
done
[ -s "$work/xvfb.display" ] || { echo "bench: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
KESTRUN_DATABASE_PASSWORD=$(od -An -N18 -tx1 /dev/urandom | tr -d ' \n') \
  XDG_CONFIG_HOME=$work/config \
  "$build/bench/klt_startup_figures" "$build/shell/kestrun-log-tool" "$startup_runs" \
  ":$(head -n1 "$work/xvfb.display")"
echo

# --- the window while a step runs (offscreen, its own stand-in; shrink held 3 s)
"$build/bench/klt_alive_figures" "$alive_rounds" 3000
echo

# --- a server that goes silent mid-session (its own stand-ins; ADO's timeouts)
if [ "$silent_runs" -gt 0 ]; then
  "$build/bench/klt_silent_figures" "$silent_runs" "$silent_timeout"
  echo
fi
# --- the same for the Windows window under Wine, from the windows preset's build
windows_build=${KLT_WINDOWS_BUILD_DIR:-$root/build/windows}
case $windows_build in /*) ;; *) windows_build=$root/$windows_build ;; esac
if [ ! -f "$windows_build/build.ninja" ]; then
  echo "Windows window's answers under Wine: skipped, no windows build in $windows_build"
  echo "  (cmake --preset windows; or KLT_WINDOWS_BUILD_DIR)"
elif ! command -v wine >/dev/null; then
  echo "Windows window's answers under Wine: skipped, wine is missing (scripts/setup.sh)"
else
  windows_log=$windows_build/bench-build.log
  cmake --build "$windows_build" --target kestrun-log-tool klt-answer-probe klt-set-credential     klt_windows_e2e_host -j "$jobs" >"$windows_log" 2>&1 ||
    { tail -n 40 "$windows_log" >&2; echo "bench: windows build failed ($windows_log)" >&2; exit 1; }
  "$root/bench/wine-answer-figures.sh" "$windows_build" "$alive_rounds" 3000
fi
echo
echo "after: $(load)"

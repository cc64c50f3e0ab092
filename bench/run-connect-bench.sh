#!/usr/bin/env bash
# Builds the connect benchmark (optimised, -O2) and runs it; it starts the SQL
# Server stand-in's demo itself. Usage: bench/run-connect-bench.sh [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KLT_BENCH_BUILD_DIR:-$root/build/db-bench}
mkdir -p "$build"
log=$build/bench-build.log
{
  cmake --preset release -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
    cmake --build "$build" --target klt_connect_bench -j2
} >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
exec "$build/bench/klt_connect_bench" "$@"

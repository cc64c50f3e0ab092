#!/usr/bin/env bash
# Runs the style checks, then builds and runs every test: the format and
# layering checks, clang-tidy (scripts/check-tidy.sh), Linux debug (all
# labels), AddressSanitizer + UndefinedBehaviorSanitizer (all labels),
# ThreadSanitizer (the unit tests, which hold the concurrency tests), the
# Windows cross build under Wine, and the release packages (scripts/package.sh,
# then the tests labelled "package").
# Usage: scripts/test.sh [checks|tidy|dev|asan|tsan|windows|package ...]
# (default: all of them, in this order).
set -euo pipefail
cd "$(dirname "$0")/.."

# Tests bind 127.x.y.z:1433 and need the project-local ODBC driver registration;
# nothing here touches the system-wide ODBC set-up.
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(checks tidy dev asan tsan windows package)

# Both checks run, so one report shows every finding; either fails the stage.
run_checks() {
  local failed=0
  echo "=== checks: format (scripts/check-format.sh)"
  scripts/check-format.sh || failed=1
  echo "=== checks: layers (scripts/check-layers.sh)"
  scripts/check-layers.sh || failed=1
  return "$failed"
}

run_stage() {
  local preset=$1 labels=$2
  echo "=== ${preset}: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j2
  echo "=== ${preset}: tests (${labels:-all})"
  if [ -n "$labels" ]; then
    ctest --preset "$preset" -L "$labels"
  else
    ctest --preset "$preset"
  fi
}

# The packages are made from the windows preset's tree (already built by the
# windows stage) and the package preset's; their tests run the Windows
# settings check of the windows tree under Wine.
run_package_stage() {
  echo "=== package: scripts/package.sh"
  bash scripts/package.sh
  cmake --build --preset windows -j2 --target settings_template_win32_test
  echo "=== package: tests (package)"
  ctest --preset package -L package
}

start=$(date +%s)
for s in "${stages[@]}"; do
  case "$s" in
    checks) run_checks ;;
    dev) run_stage dev "" ;;
    asan) run_stage asan "" ;;
    tsan) run_stage tsan "unit" ;;
    windows) run_stage windows "" ;;
    package) run_package_stage ;;
    tidy) scripts/check-tidy.sh ;;
    *) echo "unknown stage: $s" >&2; exit 2 ;;
  esac
  echo "=== ${s} done after $(( $(date +%s) - start )) s"
done
echo "all test stages passed in $(( $(date +%s) - start )) s"

#!/usr/bin/env bash
# The screenshot scripts as the README tells to run them, one case per CTest
# test. The extra scenario lines are the README's own examples.
#   screenshot-script-test.sh linux|windows BUILD_DIR CASE
# Cases (a row of the table below, or demo-scenario):
#   default          the picture after a cleanup
#   during-cleanup   --during-cleanup with the README's held shrink: the script
#                    answers 0 only when the picture was taken while the shrink ran
#   unheld-shrink    --during-cleanup without a held shrink: the script must fail
#   held-log         the README's held log: the tool asked the stand-in who holds
#                    it after the shrink, and the picture was taken after that
#   bad-arguments    a missing extra file and an unknown option: exit code 2
#   demo-scenario    the demo database as scenario lines (demo_write_scenario)
#                    is the stand-in's --demo
set -uo pipefail
platform=$1
build=$(cd "$2" && pwd -P)
case_name=$3
root=$(cd "$(dirname "$0")/../.." && pwd -P)
work=$(mktemp -d "$build/screenshot-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  exit 1
}

# The fenced block after "<!-- example: NAME -->" in README.md.
readme_example() {
  awk -v marker="<!-- example: $1 -->" '
    index($0, marker) { marked = 1; next }
    marked && /^ *```/ { if (inside) exit; inside = 1; next }
    inside { sub(/^ +/, ""); print }' "$root/README.md"
}

extra_from_readme() {
  readme_example "$1" >"$work/$1.txt"
  [ -s "$work/$1.txt" ] || fail "README.md has no example $1"
  printf '%s\n' "$work/$1.txt"
}

# The script under test, with the build folder each takes its own way.
shot() {
  if [ "$platform" = windows ]; then
    local options=()
    while [ $# -gt 1 ]; do options+=("$1"); shift; done
    "$root/scripts/screenshot-windows.sh" "${options[@]}" "$build" "$1"
  else
    KLT_BUILD_DIR=$build "$root/scripts/screenshot-linux.sh" "$@"
  fi
}

is_png() {
  [ "$(head -c 8 "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]
}

# Runs the script; $1 is the exit code it must give, the rest its options
# (the picture is added last). Its output is kept for the checks.
expect() {
  local want=$1 rc
  shift
  shot "$@" "$work/shot.png" >"$work/out.txt" 2>&1
  rc=$?
  cat "$work/out.txt"
  [ "$rc" -eq "$want" ] || fail "the script answered $rc, not $want"
}

case $case_name in
  default)
    expect 0
    is_png "$work/shot.png" || fail "no PNG"
    ;;
  during-cleanup)
    expect 0 --during-cleanup --scenario-extra "$(extra_from_readme screenshot-slow-shrink)"
    is_png "$work/shot.png" || fail "no PNG"
    ;;
  unheld-shrink)
    expect 1 --during-cleanup
    grep -q "shrink" "$work/out.txt" || fail "the failure does not name the shrink"
    ;;
  held-log)
    expect 0 --scenario-extra "$(extra_from_readme screenshot-held-log)" --events "$work/events.jsonl"
    is_png "$work/shot.png" || fail "no PNG"
    # The oldest open transaction is asked for only about a log that stayed
    # large; after the shrink, that is the cleanup's own reason.
    awk '/"event":"batch"/ && /SHRINKFILE/ { shrunk = 1 }
         shrunk && /"event":"batch"/ && /dm_tran_database_transactions/ { asked = 1 }
         END { exit !asked }' "$work/events.jsonl" ||
      fail "the tool did not ask who holds the log after the shrink"
    ;;
  bad-arguments)
    expect 2 --scenario-extra "$work/no-such-file"
    grep -q "no-such-file" "$work/out.txt" || fail "the message does not name the file"
    expect 2 --no-such-option
    grep -q "usage" "$work/out.txt" || fail "no usage line"
    ;;
  demo-scenario)
    source "$root/scripts/lib/demo.sh"
    standin=$build/tools/sqlserver-standin/sqlserver-standin
    : >"$work/empty"
    demo_write_scenario "$work/empty" "$work/scenario" || fail "no scenario written"
    # The databases of the state event the stand-in writes at its start.
    databases() {
      mkdir -p "$work/$1"
      demo_start_standin "$standin" "$work/$1" Klt#demo "${@:2}" || fail "the stand-in did not start"
      demo_stop_standin
      grep -m1 '"event":"state"' "$work/$1/standin-events.jsonl" | sed 's/,"ms":[0-9]*}$//'
    }
    from_demo=$(databases demo --demo)
    from_lines=$(databases lines --scenario "$work/scenario")
    [ -n "$from_demo" ] || fail "no state event from --demo"
    [ "$from_demo" = "$from_lines" ] ||
      fail "the scenario lines differ from --demo:"$'\n'"$from_demo"$'\n'"$from_lines"
    ;;
  *)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"

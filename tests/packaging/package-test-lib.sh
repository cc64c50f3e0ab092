# shellcheck shell=bash
# Shared by the package tests (sourced): failures, a scratch folder, the wait
# for a window, and the guide's examples.

# Counts failed checks; the test ends with 1 when any failed.
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# A scratch folder removed on exit, after any cleanup the test registers.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/klt-package.XXXXXX")
cleanups=()
on_exit() {
  local i
  for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do eval "${cleanups[$i]}" || true; done
  rm -rf "$scratch"
}
trap on_exit EXIT

# Ends a background process started by the test and waits for it.
stop_process() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# Starts an Xvfb display of the test's own and exports DISPLAY. The number is
# one that no X server on this machine uses, neither through a lock file nor
# through an abstract socket (which processes in another mount namespace may
# hold: a client would reach their server instead).
start_xvfb() {
  local n
  for _ in $(seq 20); do
    n=$((RANDOM % 900 + 100))
    if [ -e "/tmp/.X$n-lock" ] || grep -q "/tmp/.X11-unix/X$n\$" /proc/net/unix; then
      continue
    fi
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
    local pid=$!
    for _ in $(seq 50); do
      if [ -S "/tmp/.X11-unix/X$n" ]; then
        cleanups+=("stop_process $pid")
        export DISPLAY=:$n
        return 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    stop_process "$pid"
  done
  echo "FAIL: Xvfb did not start: $(cat "$scratch/xvfb.log")" >&2
  exit 1
}

# Waits up to $2 seconds for a visible window whose name matches the regular
# expression $1 on $DISPLAY; prints its id.
wait_for_window() {
  local pattern=$1 seconds=$2 id
  for _ in $(seq $((seconds * 4))); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1) || true
    if [ -n "$id" ]; then
      printf '%s\n' "$id"
      return 0
    fi
    sleep 0.25
  done
  return 1
}

# Waits up to $2 seconds for process $1 to end; answers 1 if it still runs.
wait_for_end() {
  local pid=$1 seconds=$2
  for _ in $(seq $((seconds * 4))); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.25
  done
  return 1
}

# Presses Esc in window $1 and expects process $2 to end within $3 seconds
# with exit code 0, as the tool's window does.
close_with_escape() {
  local window=$1 pid=$2 seconds=$3 rc
  xdotool windowfocus --sync "$window" key Escape
  if ! wait_for_end "$pid" "$seconds"; then
    fail "the window did not close on Esc"
    return
  fi
  wait "$pid"
  rc=$?
  [ "$rc" -eq 0 ] || fail "the program ended with exit code $rc after Esc"
}

# Prints the one ```$1 block of the Markdown file $3 that holds the words $2,
# without the fence's indentation; answers 1 when there is none or several.
guide_block() {
  local language=$1 words=$2 file=$3
  awk -v lang="$language" -v words="$words" '
    !inside && $0 ~ "^ *```" lang "$" { inside = 1; indent = index($0, "`") - 1; block = ""; next }
    inside && /^ *```$/ { inside = 0; if (index(block, words)) { found++; hit = block }; next }
    inside { block = block substr($0, indent + 1) "\n" }
    END { if (found != 1) exit 1; printf "%s", hit }' "$file"
}

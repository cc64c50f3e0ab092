#!/usr/bin/env bash
# The operator guide as Notepad shows it (使用说明.txt in the Windows zip):
# packaging/windows/guide-to-text.cmake lays the Markdown out as plain text,
# and the result holds no Markdown marks (fences, **, `, # headings, table
# rows), underlines every heading, and keeps every line the guide quotes from
# the list. Given the zip's copy, the checks read that copy, which must be
# this text as Notepad wants it (byte-order mark, CR LF).
#   guide-notepad-text.sh GUIDE.md [PACKAGED.txt]
set -uo pipefail
guide=$1
packaged=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
converter=$here/../../packaging/windows/guide-to-text.cmake

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/klt-guide-text.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
text=$scratch/guide.txt

if ! cmake -DKLT_GUIDE_IN="$guide" -DKLT_GUIDE_OUT="$text" -P "$converter" >&2; then
  echo "FAIL: $converter can't convert $guide" >&2
  exit 1
fi
if [ -n "$packaged" ]; then
  [ "$(head -c3 "$packaged" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    fail "$packaged has no UTF-8 byte-order mark"
  tail -c +4 "$packaged" | tr -d '\r' >"$scratch/packaged.txt"
  cmp -s "$text" "$scratch/packaged.txt" ||
    fail "$packaged is not $guide as guide-to-text.cmake lays it out"
  text=$scratch/packaged.txt
fi

# No Markdown mark is left for Notepad to show.
marks() { grep -nE "$1" "$text" | head -n3; }
for pattern in '```' '\*\*' '`' '^#{1,6} ' '^ *\|.*\| *$'; do
  found=$(marks "$pattern")
  [ -z "$found" ] || fail "the text still holds '$pattern': $found"
done

# Every heading, without its #s, is a line followed by a rule of = or -.
grep -E '^#{1,6} ' "$guide" | sed -E 's/^#+ +//' >"$scratch/headings"
while IFS= read -r heading; do
  awk -v h="$heading" 'found { exit !($0 ~ /^(=+|-+)$/) } $0 == h { found = 1 } END { exit !found }' \
    "$text" || fail "heading '$heading' is not a line of its own with a rule under it"
done <"$scratch/headings"

# The list's lines the guide quotes (```text blocks) are all there, indented.
awk '/^ *```text$/ { inside = 1; indent = index($0, "`") - 1; next }
     inside && /^ *```$/ { inside = 0; next }
     inside && NF { print substr($0, indent + 1) }' "$guide" | LC_ALL=C sort -u >"$scratch/quoted"
[ -s "$scratch/quoted" ] || fail "$guide quotes no list lines (\`\`\`text blocks)"
while IFS= read -r line; do
  grep -qxF -- "    $line" "$text" || fail "the quoted list line '$line' is missing"
done <"$scratch/quoted"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"

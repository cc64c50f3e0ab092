#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR source-path=SCRIPTDIR/../../cmake
# The Windows zip: one folder holding exactly the programs, the settings
# template and SHA256SUMS; the checksums match; the text files are UTF-8 with
# a byte-order mark and CR LF line ends, as Notepad wants them (SHA256SUMS
# without the mark, which `sha256sum -c` would read as part of its first
# line); the guide is the source tree's, laid out as plain text for Notepad
# (tests/docs/guide-notepad-text.sh checks it).
#   zip-contents.sh PACKAGE.zip VERSION GUIDE.md
set -uo pipefail
zip=$1
version=$2
guide=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/package-test-lib.sh"

folder=kestrun-log-tool-$version-win64
expected_files() {
  cat <<'LIST'
SHA256SUMS
kestrun-db-check.exe
kestrun-log-tool.exe
kestrun-log-tool.ini
使用说明.txt
LIST
}
text_files=(kestrun-log-tool.ini 使用说明.txt SHA256SUMS)

unzip -Z1 "$zip" >"$scratch/entries" || { echo "FAIL: unzip can't read $zip" >&2; exit 1; }
LC_ALL=C sort "$scratch/entries" >"$scratch/found"
expected_files | sed "s|^|$folder/|" | LC_ALL=C sort >"$scratch/expected"
diff -u "$scratch/expected" "$scratch/found" >&2 || fail "the zip's entries differ from the list (- expected, + found)"

unzip -q "$zip" -d "$scratch/x" || { echo "FAIL: unzip can't extract $zip" >&2; exit 1; }
cd "$scratch/x/$folder" || exit 1

# SHA256SUMS names every other file, and every sum matches.
sha256sum --strict -c SHA256SUMS >&2 || fail "sha256sum -c SHA256SUMS"
sed 's/^[0-9a-f]*  //; s/\r$//' SHA256SUMS | LC_ALL=C sort >"$scratch/summed"
expected_files | grep -vx SHA256SUMS | LC_ALL=C sort | diff -u - "$scratch/summed" >&2 ||
  fail "SHA256SUMS does not name exactly the other files"

for f in "${text_files[@]}"; do
  iconv -f UTF-8 -t UTF-8 "$f" >/dev/null 2>&1 || fail "$f is not valid UTF-8"
  if [ "$f" != SHA256SUMS ]; then
    [ "$(head -c3 "$f" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$f has no UTF-8 byte-order mark"
  fi
  lf=$(tr -cd '\n' <"$f" | wc -c)
  crlf=$(grep -c $'\r$' "$f")
  if [ "$lf" -eq 0 ] || [ "$lf" -ne "$crlf" ]; then
    fail "$f: $lf line ends, $crlf of them CR LF"
  fi
done

# The guide as the source tree has it, as plain text: no fences, ** or tables.
"$here/../docs/guide-notepad-text.sh" "$guide" 使用说明.txt >&2 ||
  fail "使用说明.txt is not $guide laid out for Notepad"

file -b kestrun-log-tool.exe | grep -q '^PE32+ executable (GUI) x86-64' ||
  fail "kestrun-log-tool.exe is not a 64-bit Windows GUI program: $(file -b kestrun-log-tool.exe)"
file -b kestrun-db-check.exe | grep -q '^PE32+ executable (console) x86-64' ||
  fail "kestrun-db-check.exe is not a 64-bit Windows console program: $(file -b kestrun-db-check.exe)"

finish

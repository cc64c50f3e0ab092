#!/usr/bin/env bash
# The layering check: every product folder includes headers only from itself
# and from the folders it may include, and its CMake files name only the
# libraries of those folders. Fails naming the file, the line and the include
# (or the library). Usage: scripts/check-layers.sh [source root]
#
# The one table of the layers, bottom to top (ARCHITECTURE.md quotes it, and
# this script checks the quote). A folder is one library; a sub-folder is part
# of its folder's library unless it has a row of its own. Tests, tools, bench
# and fuzz may include any layer; the SQL Server stand-in includes nothing from
# the product.
#
# folder                    library          may include (besides itself)
LAYERS='
platform                    klt_platform     -
core                        klt_core         platform
timer_queue                 klt_timer_queue  platform core
odbc_db                     klt_odbc_db      platform core timer_queue
workflow                    klt_workflow     platform core
shell/settings              klt_settings     platform core timer_queue odbc_db workflow
shell/database              klt_database     platform core timer_queue odbc_db workflow
shell                       klt_shell        platform core timer_queue odbc_db workflow shell/settings shell/database
db_check                    klt_db_check     platform core timer_queue odbc_db workflow shell/settings shell/database
tools/sqlserver-standin     -                -
'
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"

declare -A allowed library_folder
folders=()
while read -r folder library uses; do
  [ -n "$folder" ] || continue
  folders+=("$folder")
  [ "$uses" != - ] || uses=
  allowed[$folder]=" $folder $uses "
  [ "$library" = - ] || library_folder[$library]=$folder
done <<<"$LAYERS"

# The row a path belongs to, in $row: the longest folder that starts it.
folder_of() {
  local candidate
  row=
  for candidate in "${folders[@]}"; do
    if [[ $1 == "$candidate"/* && ${#candidate} -gt ${#row} ]]; then row=$candidate; fi
  done
}

failures=0
includes=0
fail() {
  echo "check-layers: $1" >&2
  failures=$((failures + 1))
}

# The rows that no other row holds; each file is read once, under its own row.
tops=()
for f in "${folders[@]}"; do
  [ -d "$f" ] || fail "$f: no such folder (the table above names it)"
  folder_of "$f"
  [ -z "$row" ] && [ -d "$f" ] && tops+=("$f")
done

# Includes: #include "a/b.h" names folder a (or a/b where a/b has a row); a
# bare "b.h" is the including file's own folder.
files=$(find "${tops[@]}" \( -name '*.h' -o -name '*.cpp' \) | wc -l)
while IFS=: read -r file line text; do
  [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
  header=${BASH_REMATCH[1]}
  includes=$((includes + 1))
  [[ $header == */* ]] || continue
  folder_of "$file"
  from=$row
  folder_of "$header"
  if [ -z "$row" ]; then
    fail "$file:$line: #include \"$header\": not a product folder; $from may include:${allowed[$from]}"
  elif [[ ${allowed[$from]} != *" $row "* ]]; then
    fail "$file:$line: #include \"$header\": $from may not include $row; it may include:${allowed[$from]}"
  fi
done < <(grep -rn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' \
           --include='*.cpp' "${tops[@]}" || true)

# Libraries: every klt_* library a folder's CMake files name is its own or one
# of a folder it may include.
while IFS=: read -r cmake_file line text; do
  folder_of "$cmake_file"
  from=$row
  for word in $text; do
    [[ $word =~ (^|[^A-Za-z_])(klt_[a-z_]+) ]] || continue
    to=${library_folder[${BASH_REMATCH[2]}]:-}
    [ -n "$to" ] || continue  # a function, a variable or a target that is no layer
    if [[ ${allowed[$from]} != *" $to "* ]]; then
      fail "$cmake_file:$line: ${BASH_REMATCH[2]} is the library of $to; $from may use:${allowed[$from]}"
    fi
  done
done < <(grep -rn 'klt_' --include=CMakeLists.txt --include='*.cmake' "${tops[@]}" || true)

# ARCHITECTURE.md quotes the table above; the quote must not drift.
quoted=$(sed -n '/^# folder .*may include/,/^```/p' ARCHITECTURE.md | sed '1d;$d')
if [ "$quoted" != "$(sed '/^$/d' <<<"$LAYERS")" ]; then
  fail "ARCHITECTURE.md: its table of the layers is not the one in scripts/check-layers.sh"
fi

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures include(s) or library use(s) point up or out of the table" >&2
  exit 1
fi
echo "check-layers: $files files, $includes includes, every one pointing down"

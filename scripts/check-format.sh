#!/usr/bin/env bash
# Checks that every C++ file of the tree (tracked, or new and not ignored) is
# laid out as .clang-format says. The formatter is Debian's clang-format 14,
# which scripts/setup.sh installs: other versions lay out some constructs
# differently, so no other is used.
#   scripts/check-format.sh         list the files that drift, exit 1 if any
#   scripts/check-format.sh --fix   reformat those files in place
set -euo pipefail
cd "$(dirname "$0")/.."

format=clang-format-14
fix=0
case "${1:-}" in
  "") ;;
  --fix) fix=1 ;;
  *) echo "usage: $0 [--fix]" >&2; exit 2 ;;
esac

command -v "$format" >/dev/null || { echo "check-format: $format is missing; run scripts/setup.sh" >&2; exit 1; }
version=$("$format" --version)
case "$version" in
  *"clang-format version 14."*) ;;
  *) echo "check-format: $format says \"$version\", not version 14" >&2; exit 1 ;;
esac

drift=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue  # deleted but not yet committed
  "$format" --dry-run --Werror "$file" >/dev/null 2>&1 || drift+=("$file")
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')

if [ ${#drift[@]} -eq 0 ]; then
  echo "check-format: every C++ file is formatted ($version)"
  exit 0
fi
if [ "$fix" -eq 1 ]; then
  "$format" -i "${drift[@]}"
  printf 'check-format: reformatted %s\n' "${drift[@]}"
  exit 0
fi
for file in "${drift[@]}"; do
  echo "check-format: not formatted: $file"
  "$format" --dry-run "$file" 2>&1 | head -n 12 | sed 's/^/    /'
done
echo "check-format: ${#drift[@]} files drift; scripts/check-format.sh --fix reformats them (or $format -i FILE)" >&2
exit 1

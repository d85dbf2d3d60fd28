#!/usr/bin/env bash
# Formats the project's C++ files with clang-format-14 and the root .clang-format.
#   tools/format.sh            rewrites every file that is not formatted
#   tools/format.sh --check    changes nothing; lists what is not formatted and fails if any is
#   tools/format.sh [--check] FILE...   only these files
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format-14}
check=false
if [ "${1:-}" = "--check" ]; then
  check=true
  shift
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  # Every C++ file that git tracks or would track (untracked but not ignored): build folders
  # are ignored, so they are left out.
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
    '*.cpp' '*.h' '*.hpp' '*.cc' | sort -u | while read -r f; do [ -f "$f" ] && echo "$f"; done)
fi
[ ${#files[@]} -gt 0 ] || exit 0
if $check; then
  report=$(mktemp)
  trap 'rm -f "$report"' EXIT
  if ! "$clang_format" --dry-run -Werror "${files[@]}" 2>"$report"; then
    grep -oE '^[^:]+:[0-9]+:[0-9]+: error' "$report" | cut -d: -f1 | sort -u |
      sed 's/^/not formatted: /' >&2
    echo "Run tools/format.sh to format them." >&2
    exit 1
  fi
else
  "$clang_format" -i "${files[@]}"
fi

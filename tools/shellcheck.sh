#!/usr/bin/env bash
# Runs shellcheck over every shell script of the project: the *.sh files and the files whose first
# line names a shell (.ci/run). Fails on any finding, notes and style hints included.
#   tools/shellcheck.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# Every file that git tracks or would track (untracked but not ignored), as tools/format.sh.
scripts=()
while IFS= read -r file; do
  [ -f "$file" ] || continue
  case "$file" in
    *.sh) scripts+=("$file") ;;
    *) head -n 1 "$file" | grep -qE '^#!(/usr/bin/env |/bin/|/usr/bin/)(ba)?sh$' && scripts+=("$file") ;;
  esac
done < <(git ls-files --cached --others --exclude-standard | sort -u)
shellcheck "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts, no findings"

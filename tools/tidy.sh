#!/usr/bin/env bash
# Runs clang-tidy-14 with the root .clang-tidy over the project's C++ files. It needs a build
# folder's compile_commands.json: it configures one (build-tidy, with clang) unless a folder is given.
#   tools/tidy.sh [BUILD_DIR] [--fix]
# Prints the warnings and fails if there are any. Takes a few minutes on 6 cores.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-tidy
fix=()
for arg in "$@"; do
  case "$arg" in
    --fix) fix=(-fix) ;;
    *) build_dir=$arg ;;
  esac
done
if [ ! -f "$build_dir/compile_commands.json" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DANSICOMIC_BUILD_FUZZ=ON >/dev/null
fi
# Generated sources (the embedded pages, the font table) must exist for their includers.
cmake --build "$build_dir" -j "${TIDY_JOBS:-6}" >/dev/null
report=$(mktemp)
trap 'rm -f "$report"' EXIT
run-clang-tidy-14 -p "$build_dir" -j "${TIDY_JOBS:-6}" -quiet "${fix[@]}" \
  "$(pwd)/(src|tests|bench|fuzz)/" >"$report" 2>&1 || true
# One line per warning, each once (a header's warnings repeat for every file that includes it).
sed 's/\x1b\[[0-9;]*m//g' "$report" | grep -E '^/.*: (warning|error):' | sed "s|^$(pwd)/||" |
  sort -u >"$report.list" || true
count=$(wc -l <"$report.list")
cat "$report.list"
rm -f "$report.list"
if [ "$count" -gt 0 ]; then
  echo "clang-tidy: $count warnings" >&2
  exit 1
fi
echo "clang-tidy: no warnings"

#!/usr/bin/env bash
# Runs clang-tidy-14 with the root .clang-tidy over the project's C++ files. It needs a build
# folder's compile_commands.json: it configures one with the tidy preset (clang, the fuzz targets
# too; build-tidy) unless a folder is given.
#   tools/tidy.sh [BUILD_DIR] [--fix] [FILE...]
# With files, only those (and the headers they include); else every file that a target compiles.
# Prints the warnings and fails if there are any. The whole run takes a few minutes on 6 cores
# (TIDY_JOBS).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-tidy
fix=()
files=()
for arg in "$@"; do
  case "$arg" in
    --fix) fix=(-fix) ;;
    *.cpp | *.h) files+=("$(realpath "$arg")") ;;
    *) build_dir=$arg ;;
  esac
done
jobs=${TIDY_JOBS:-6}
if [ ! -f "$build_dir/compile_commands.json" ]; then
  cmake --preset tidy -B "$build_dir" >/dev/null
fi
# Generated sources (the embedded pages, the font table) must exist for their includers.
cmake --build "$build_dir" -j "$jobs" >/dev/null
# The build compiles each library against a folder of links to what its layer may include
# (cmake/Layers.cmake); clang-tidy reads the same code through src/ itself, so that a header's
# warnings name the file and come once, and --fix edits the file rather than a link.
database="$build_dir/tidy-database"
mkdir -p "$database"
views=$(realpath "$build_dir")/layers
sed -E "s#-I$views/[A-Za-z_]+#-I$(pwd)/src#g" "$build_dir/compile_commands.json" \
  >"$database/compile_commands.json"
report=$(mktemp)
trap 'rm -f "$report" "$report.list"' EXIT
if [ ${#files[@]} -gt 0 ]; then
  # A header is checked through a source that includes it: clang-tidy needs a compile command.
  sources=()
  for file in "${files[@]}"; do
    case "$file" in
      *.cpp) sources+=("$file") ;;
      *.h) while IFS= read -r source; do sources+=("$source"); done < <(
             grep -rlF --include='*.cpp' "$(basename "$file")" src tests bench fuzz |
               head -n 1 | xargs -r realpath) ;;
    esac
  done
  printf '%s\n' "${sources[@]}" | sort -u |
    xargs -r -P "$jobs" -n 4 clang-tidy-14 -p "$database" --quiet "${fix[@]}" >"$report" 2>&1 ||
    true
else
  run-clang-tidy-14 -p "$database" -j "$jobs" -quiet "${fix[@]}" \
    "$(pwd)/(src|tests|bench|fuzz)/" >"$report" 2>&1 || true
fi
# One line per warning, each once (a header's warnings repeat for every file that includes it).
sed 's/\x1b\[[0-9;]*m//g' "$report" | grep -E '^/.*: (warning|error):' | sed "s|^$(pwd)/||" |
  sort -u >"$report.list" || true
count=$(wc -l <"$report.list")
cat "$report.list"
if [ "$count" -gt 0 ]; then
  echo "clang-tidy: $count warnings" >&2
  exit 1
fi
echo "clang-tidy: no warnings"

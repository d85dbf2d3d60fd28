#!/usr/bin/env bash
# Builds ansicomic with warnings as errors and runs every test.
#   tools/test.sh [--quick] [--preset NAME] [BUILD_DIR] [extra cmake arguments...]
# --quick leaves out the end-to-end tests (label e2e), which play the whole show in real time:
# the loop for editing, seconds instead of minutes. --preset names the configuration of
# CMakePresets.json (default dev; sanitize for the sanitizers); BUILD_DIR defaults to the
# preset's own folder (build for dev).
set -euo pipefail
cd "$(dirname "$0")/.."
ctest_filter=()
preset=dev
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) ctest_filter=(--label-exclude e2e) ;;
    --preset) preset=$2; shift ;;
    --preset=*) preset=${1#--preset=} ;;
    *) break ;;
  esac
  shift
done
tools/install-deps.sh --test
build_dir=()
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  build_dir=(-B "$1")
  shift
fi
# The folder that the configuration says it wrote: the one given, or the preset's.
folder=$(cmake --preset "$preset" "${build_dir[@]}" "$@" |
  sed -n 's/^-- Build files have been written to: //p')
[ -n "$folder" ] || { echo "test.sh: the configuration named no build folder" >&2; exit 1; }
cmake --build "$folder"
ctest --test-dir "$folder" --output-on-failure -j "$(nproc)" "${ctest_filter[@]}"

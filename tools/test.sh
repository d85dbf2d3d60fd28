#!/usr/bin/env bash
# Builds ansicomic with warnings as errors and runs every test.
#   tools/test.sh [--quick] [BUILD_DIR] [extra cmake arguments...]
# --quick leaves out the end-to-end tests (label e2e), which play the whole show in real time:
# the loop for editing, seconds instead of minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
ctest_filter=()
if [ "${1:-}" = --quick ]; then
  ctest_filter=(--label-exclude e2e)
  shift
fi
tools/install-deps.sh --test
build_dir=${1:-build}
shift || true
cmake -S . -B "$build_dir" -G Ninja -DANSICOMIC_WERROR=ON "$@" >/dev/null
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "${ctest_filter[@]}"

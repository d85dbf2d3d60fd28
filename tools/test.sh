#!/usr/bin/env bash
# Builds ansicomic with warnings as errors and runs every test.
#   tools/test.sh [BUILD_DIR] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
build_dir=${1:-build}
shift || true
cmake -S . -B "$build_dir" -G Ninja -DANSICOMIC_WERROR=ON "$@" >/dev/null
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"

#!/usr/bin/env bash
# Builds the web version and runs its browser tests in headless Chromium: one whole show played
# with keys and clicks, and a Ctrl-C. The reference picture of the first pause prompt comes from
# the native rasteriser, drawn by ansicomic-record in the same run.
#   tools/test-web.sh [OUT_DIR]      (default: build-web)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-web}")
tools/install-deps.sh
site=$(tools/build-web.sh "$out" | tail -n 1)

cmake --build "$out/host" --target ansicomic-record >/dev/null
rm -rf "$out/reference"
mkdir -p "$out/reference"
"$out/host/src/ansicomic-record" --out /dev/null --aspect raw --png "$out/reference"

ANSICOMIC_WEB_SITE="$site" ANSICOMIC_WEB_REFERENCE="$out/reference/06-scene-1-pause-1.png" \
  /usr/bin/python3 tests/web/web_test.py

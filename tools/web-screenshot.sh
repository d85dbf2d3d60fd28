#!/usr/bin/env bash
# Makes docs/web-screenshot.png from a real run of the web version in headless Chromium: the
# one-file page at scene 1's first pause prompt.
#   tools/web-screenshot.sh [OUT_DIR]      (default: build-web)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-web}")
tools/build-web.sh "$out" >/dev/null
mkdir -p docs
/usr/bin/python3 tools/web_screenshot.py "$out/ansicomic.html" docs/web-screenshot.png
echo "wrote docs/web-screenshot.png"

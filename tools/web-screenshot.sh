#!/usr/bin/env bash
# Makes docs/web-screenshot.png from a real run of the web version in headless Chromium: the page
# at scene 1's first pause prompt.
#   tools/web-screenshot.sh [OUT_DIR]      (default: build-web)
set -euo pipefail
cd "$(dirname "$0")/.."
site=$(tools/build-web.sh "${1:-build-web}" | tail -n 1)
mkdir -p docs
/usr/bin/python3 tools/web_screenshot.py "$site" docs/web-screenshot.png
echo "wrote docs/web-screenshot.png"

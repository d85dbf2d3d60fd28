#!/usr/bin/env bash
# Builds the web version and measures its budgets in headless Chromium (bench/web_budgets.py):
# site size, first frame, CPU at a pause, timing. Takes about two and a half minutes.
#   tools/measure-web.sh [OUT_DIR]      (default: build-web)
set -euo pipefail
cd "$(dirname "$0")/.."
site=$(tools/build-web.sh "${1:-build-web}" | tail -n 1)
exec /usr/bin/python3 bench/web_budgets.py "$site"

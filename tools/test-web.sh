#!/usr/bin/env bash
# Builds the web version and runs its browser tests: in headless Chromium (tests/web/web_test.py:
# the one-file page from the disk through a whole show with keys, clicks and a Ctrl-C, the served
# site, an emulated phone, and pages that cannot play) and, side by side with it, in headless
# Firefox (tests/web/firefox_test.py: the one-file page from the disk). The reference picture of
# the first pause prompt comes from the native rasteriser, drawn by ansicomic-record in the same
# run.
#   tools/test-web.sh [OUT_DIR]      (default: build-web)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-web}")
tools/install-deps.sh
tools/build-web.sh "$out" >/dev/null

cmake --build "$out/host" --target ansicomic-record >/dev/null
record="$out/host/src/ansicomic-record"
rm -rf "$out/reference"
mkdir -p "$out/reference"
"$record" --out /dev/null --aspect raw --png "$out/reference"

export ANSICOMIC_WEB_ONE_FILE="$out/ansicomic.html" ANSICOMIC_WEB_SITE="$out/site"
export ANSICOMIC_WEB_REFERENCE="$out/reference/06-scene-1-pause-1.png"
/usr/bin/python3 tests/web/firefox_test.py >"$out/firefox-test.log" 2>&1 &
firefox=$!
chromium_status=0
/usr/bin/python3 tests/web/web_test.py || chromium_status=$?
firefox_status=0
wait "$firefox" || firefox_status=$?
cat "$out/firefox-test.log"
[ "$chromium_status" -eq 0 ] && [ "$firefox_status" -eq 0 ]

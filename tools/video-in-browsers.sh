#!/usr/bin/env bash
# Records the show as an MP4 with its captions and plays it in headless Chromium and headless
# Firefox: that it loads and plays, with the captions' subtitle track in it and the WebVTT file
# as its <track>, and how close the picture that each browser shows after seeking to a title
# page or a key wait is to the PNG of that moment (see tools/video_in_browsers.py).
#   tools/video-in-browsers.sh [BUILD_DIR]      (default: build)
# Needs chromium, chromium-driver, python3-selenium and firefox-esr.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target ansicomic-record >/dev/null
recording=$(mktemp -d)
trap 'rm -rf "$recording"' EXIT
"$build/src/ansicomic-record" --out "$recording/show.cast" --video "$recording/show.mp4" \
  --captions "$recording/show.vtt" --aspect raw --png "$recording/frames"
/usr/bin/python3 tools/video_in_browsers.py "$recording"

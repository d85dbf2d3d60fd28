#!/usr/bin/env bash
# Remakes the README's pictures in docs/frames/ from the show as it is now: records it with
# ansicomic-record --png and keeps the few that the README shows. Run it after changing the art.
set -euo pipefail
cd "$(dirname "$0")/.."
chosen=(01-logo-page 06-scene-1-pause-1 08-scene-2-pause-1 11-final-page)
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target ansicomic-record >/dev/null
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
build/src/ansicomic-record --out "$frames/show.cast" --png "$frames"
mkdir -p docs/frames
for name in "${chosen[@]}"; do cp "$frames/$name.png" docs/frames/; done
du -ch docs/frames/*.png | tail -1

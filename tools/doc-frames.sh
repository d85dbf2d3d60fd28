#!/usr/bin/env bash
# Remakes the README's pictures in docs/frames/ from the show as it is now: records it with
# ansicomic-record --png (at 4:3, its default) and keeps the few that the README shows, and makes
# the README's GIF of scene 1 with ansicomic-record --scene 1 --gif. Run it after changing the art.
set -euo pipefail
cd "$(dirname "$0")/.."
chosen=(01-logo-page 06-scene-1-pause-1 08-scene-2-pause-1 11-final-page)
cmake --preset dev >/dev/null
cmake --build build --target ansicomic-record >/dev/null
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
build/src/ansicomic-record --out "$frames/show.cast" --png "$frames"
mkdir -p docs/frames
for name in "${chosen[@]}"; do cp "$frames/$name.png" docs/frames/; done
build/src/ansicomic-record --scene 1 --gif docs/frames/scene-1.gif
du -ch docs/frames/* | tail -1

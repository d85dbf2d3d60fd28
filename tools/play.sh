#!/usr/bin/env bash
# Installs what is missing, builds the terminal player and plays the show.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --play
cmake --preset release -B build-play -DANSICOMIC_WITH_SDL=OFF >/dev/null
cmake --build build-play --target ansicomic >/dev/null
exec build-play/src/ansicomic

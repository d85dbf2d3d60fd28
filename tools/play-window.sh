#!/usr/bin/env bash
# Installs what is missing, builds the window player and plays the show in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --play-window
cmake --preset release -B build-play-window >/dev/null
cmake --build build-play-window --target ansicomic-window >/dev/null
exec build-play-window/src/ansicomic-window

#!/usr/bin/env bash
# Builds the web version. Installs what is missing first. Writes
#   OUT_DIR/ansicomic.html   the whole show in one file: open it from the disk, mail it, put it
#                            on any static host
#   OUT_DIR/site/            the same as a site for a web server: index.html, page.js,
#                            ansicomic.js, ansicomic.wasm, and ansicomic.html again, for a copy
#                            of the folder opened from the disk
# and prints the two paths.
#   tools/build-web.sh [OUT_DIR]      (default: build-web)
#
# Two builds (CMakePresets.json): a native one of only the tools that the build itself runs (the
# content embedder and the font-table maker; preset web-host), then the WebAssembly one with
# Debian's emscripten (preset web), which takes those tools from the first (ANSICOMIC_HOST_TOOLS).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --web
out=$(realpath -m "${1:-build-web}")

cmake --preset web-host -B "$out/host" >/dev/null
cmake --build "$out/host" --target ansicomic-embed ansicomic-psf-font >/dev/null

# emcc's JavaScript tools need Debian's acorn, which a node other than Debian's does not find.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake --preset web -B "$out/wasm" -DANSICOMIC_HOST_TOOLS="$out/host/ansicomic-host-tools.cmake" \
  >/dev/null
cmake --build "$out/wasm" >/dev/null

rm -rf "$out/site"
mkdir -p "$out/site"
cp "$out/wasm/site/"{index.html,page.js,ansicomic.js,ansicomic.wasm,ansicomic.html} "$out/site/"
cp "$out/site/ansicomic.html" "$out/ansicomic.html"
echo "$out/ansicomic.html"
echo "$out/site"

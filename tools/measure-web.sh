#!/usr/bin/env bash
# Builds the web version and measures its budgets in headless Chromium (bench/web_budgets.py):
# the one-file page's size, the first picture, the CPU side by side with asciinema-player and a
# bare canvas, the timing. The player comes from the npm registry, into OUT_DIR/peer/, with the
# recorder's asciicast of the show. Takes about four minutes.
#   tools/measure-web.sh [OUT_DIR]      (default: build-web)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-web}")
command -v npm >/dev/null || { echo "measure-web.sh needs npm (on Debian: apt-get install npm)" >&2; exit 1; }
tools/install-deps.sh
tools/build-web.sh "$out" >/dev/null

peer="$out/peer"
mkdir -p "$peer"
cmake --build "$out/host" --target ansicomic-record >/dev/null
# Each key wait held for a minute: long enough to measure the player at the first pause prompt.
"$out/host/src/ansicomic-record" --key-delay 60000 --out "$peer/show.cast"
[ -f "$peer/node_modules/asciinema-player/package.json" ] ||
  npm install --prefix "$peer" --no-save --no-audit --no-fund asciinema-player@3.19.0 >/dev/null
exec /usr/bin/python3 bench/web_budgets.py "$out"

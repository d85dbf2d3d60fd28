#!/usr/bin/env bash
# Builds the web version, serves the site on this machine only (127.0.0.1) and prints its
# address; open it in a browser. Ctrl-C stops the server. The one-file page needs no server:
# open build-web/ansicomic.html itself.
#   tools/play-web.sh [PORT]      (default: 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
tools/build-web.sh build-web >/dev/null
echo "The show is at http://127.0.0.1:$port/ (Ctrl-C stops the server)"
echo "or, without a server, open $(realpath build-web/ansicomic.html)"
exec python3 -m http.server --bind 127.0.0.1 --directory build-web/site "$port" 2>/dev/null

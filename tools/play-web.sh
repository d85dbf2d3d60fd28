#!/usr/bin/env bash
# Builds the web version, serves it on this machine only (127.0.0.1) and prints its address; open
# it in a browser. Ctrl-C stops the server.
#   tools/play-web.sh [PORT]      (default: 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
site=$(tools/build-web.sh build-web | tail -n 1)
echo "The show is at http://127.0.0.1:$port/ (Ctrl-C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port" 2>/dev/null

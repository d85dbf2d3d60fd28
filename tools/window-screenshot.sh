#!/usr/bin/env bash
# Makes docs/window-screenshot.png from a real run of ansicomic-window on a virtual X server:
# the picture that the window shows AT_MS milliseconds into the show, at 720x400 before it is
# scaled to the window. The default moment is scene 1's first pause prompt.
#   tools/window-screenshot.sh [BUILD_DIR] [AT_MS]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
at_ms=${2:-37000}
program="$PWD/$build_dir/src/ansicomic-window"
out="$PWD/docs/window-screenshot.png"
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
mkdir -p docs
rm -f "$out"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export ANSICOMIC_WINDOW_SCREENSHOT="$out" ANSICOMIC_WINDOW_SCREENSHOT_AT_MS="$at_ms"
# The show goes on after the picture is taken; a SIGTERM ends it as closing the window would.
# shellcheck disable=SC2016  # the inner shell expands its own script
xvfb-run -a -s '-screen 0 1024x768x24' sh -c '
  "$0" & pid=$!
  while [ ! -e "$ANSICOMIC_WINDOW_SCREENSHOT" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.2; done
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" || true' "$program"
[ -e "$out" ] || { echo "no screenshot was written" >&2; exit 1; }
echo "wrote docs/window-screenshot.png (${at_ms} ms into the show)"

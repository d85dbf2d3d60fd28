#!/usr/bin/env bash
# Finds out whether a terminal repaints cells already drawn in a palette colour when that palette
# entry changes (OSC 4), which palette mode relies on. For each terminal it draws a block in
# colour 1 (red), sets entry 1 to green, draws a second block, and takes a screenshot:
#   repaints       both blocks green
#   no repaint     the first block stays red, the second is green
#   no OSC 4       both red
# Runs each terminal on a virtual X server of its own.
#   tools/palette-repaint-check.sh [xterm|vte|screen|tmux]...
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/draw.sh" <<'DRAW'
printf '\033[2J\033[H\033[41m          \033[0m\n'
sleep 2
printf '\033]4;1;rgb:00/ff/00\033\\\033[41m          \033[0m\n'
sleep 30
DRAW

verdict() {  # screenshot -> verdict
  local colours
  colours=$(convert "$1" -format %c histogram:info:- 2>/dev/null)
  local red=0 green=0
  grep -qiE '#(CD|FF)0000' <<<"$colours" && red=1
  grep -qiE '#00FF00' <<<"$colours" && green=1
  if [ $green = 1 ] && [ $red = 0 ]; then echo "repaints"
  elif [ $green = 1 ]; then echo "no repaint (takes OSC 4 for new cells only)"
  else echo "no OSC 4"; fi
}

run() {  # name, command...
  local name=$1; shift
  xvfb-run -a -s '-screen 0 800x600x24' sh -c '
    "$@" &
    sleep 4.5
    import -window root "'"$work/$name.png"'"
    kill $! 2>/dev/null' sh "$@" >/dev/null 2>&1
  printf '%-8s %s\n' "$name" "$(verdict "$work/$name.png")"
}

xterm_with() { echo xterm -fn fixed -geometry 80x25+0+0 -e "$@"; }
for which in "${@:-xterm vte screen tmux}"; do
  for t in $which; do
    case $t in
      xterm) run xterm $(xterm_with sh "$work/draw.sh") ;;
      vte) run vte dbus-run-session -- gnome-terminal --wait -- sh "$work/draw.sh" ;;
      screen) run screen $(xterm_with screen -q sh "$work/draw.sh") ;;
      tmux) run tmux $(xterm_with tmux -L check$$ -f /dev/null new-session sh "$work/draw.sh") ;;
    esac
  done
done

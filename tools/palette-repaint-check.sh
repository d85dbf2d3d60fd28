#!/usr/bin/env bash
# Finds out whether a terminal repaints cells already drawn in a palette colour when that palette
# entry changes (OSC 4), which palette mode relies on, and which palette resets (OSC 104) it
# honours. In each terminal it draws a block in colour 1 (red), sets entry 1 to green, draws a
# second block, and takes a screenshot:
#   repaints       both blocks green
#   no repaint     the first block stays red, the second is green
#   no OSC 4       both red
# With --reset=bare (OSC 104) or --reset=indexed (OSC 104 ; 1) it then resets the palette and
# draws a third block:
#   resets         every block red again (or the terminal never took the change)
#   ignores it     every block green
# With --true-colour it draws six blocks in 24-bit colours instead (SGR 48;2), colours of the
# show's fades among them, and tells whether each shows exactly.
# Runs each terminal on a virtual X server of its own (tools/terminals.sh lists them).
#   tools/palette-repaint-check.sh [--reset=bare|indexed|--true-colour] [TERMINAL]...
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=tools/terminals.sh
. tools/terminals.sh
reset=
true_colour=
# shellcheck disable=SC1003  # a backslash before the closing quote: the terminator ESC \, for printf
case ${1:-} in
  --reset=bare) reset='\033]104\033\\'; shift ;;
  --reset=indexed) reset='\033]104;1\033\\'; shift ;;
  --reset=*) echo "--reset takes bare or indexed" >&2; exit 2 ;;
  --true-colour) true_colour=1; shift ;;
esac
# Dark ones among them, as the fades make them. (Black itself cannot be told apart here from
# the black of a window's padding.)
true_colours="170,170,170 0,0,170 85,85,255 170,85,0 8,8,8 42,0,0 123,45,67"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/draw.sh" <<DRAW
printf '\033[2J\033[H\033[41m          \033[0m\n'
sleep 1
printf '\033]4;1;rgb:00/ff/00\033\\\\\033[41m          \033[0m\n'
sleep 1
if [ -n '$reset' ]; then printf '$reset\033[41m          \033[0m\n'; sleep 1; fi
touch "\$1"
sleep 30
DRAW

if [ -n "$true_colour" ]; then
  {
    printf '%s\n' "printf '\\033[2J\\033[H\\033[47m\\033[2J'"
    # Faded in as the show does it, from black in 100 steps: a terminal that keeps only so many
    # 24-bit colours shows the last ones inexactly.
    cat <<'LOOP'
for level in $(seq 0 100); do printf "\033[H"
LOOP
    for colour in $true_colours; do
      IFS=, read -r r g b <<<"$colour"
      printf '%s\n' "  printf '\\033[48;2;%d;%d;%dm          \\033[47m\\n' \$(($r * level / 100)) \$(($g * level / 100)) \$(($b * level / 100))"
    done
    cat <<'END'
done
sleep 1; touch "$1"; sleep 30
END
  } >"$work/draw.sh"
fi

true_colour_verdict() {  # screenshot -> verdict
  local colours exact=0 total=0
  colours=$(convert "$1" -format %c histogram:info:- 2>/dev/null)
  for colour in $true_colours; do
    total=$((total + 1))
    grep -qE "\\( *${colour//,/, *}\\)" <<<"$colours" && exact=$((exact + 1))
  done
  if [ $exact = $total ]; then echo "exact"; else echo "inexact: $exact of $total colours exact"; fi
}

verdict() {  # screenshot -> verdict
  if [ -n "$true_colour" ]; then true_colour_verdict "$1"; return; fi
  local colours
  colours=$(convert "$1" -format %c histogram:info:- 2>/dev/null)
  local red=0 green=0
  # Each terminal has its own red for colour 1: a strong red of any shade.
  grep -qE '\( *(1[6-9][0-9]|2[0-9][0-9]), *([0-9]|[1-9][0-9]|10[0-9]), *([0-9]|[1-9][0-9]|10[0-9])\)' \
    <<<"$colours" && red=1
  grep -qE '\( *0, *255, *0\)' <<<"$colours" && green=1
  if [ -n "$reset" ]; then
    if [ $red = 1 ] && [ $green = 0 ]; then echo "resets (or never took the change)"
    elif [ $green = 1 ] && [ $red = 0 ]; then echo "ignores the reset"
    elif [ $green = 1 ]; then echo "resets for new cells only"
    else echo "no red or green at all"; fi
    return
  fi
  if [ $green = 1 ] && [ $red = 0 ]; then echo "repaints"
  elif [ $green = 1 ]; then echo "no repaint (takes OSC 4 for new cells only)"
  else echo "no OSC 4"; fi
}

names=("$@")
# shellcheck disable=SC2154  # set by tools/terminals.sh
[ $# -gt 0 ] || read -ra names <<<"$all_terminals"
for name in "${names[@]}"; do
  DONE="$work/$name.done" SHOT="$work/$name.png" in_terminal "$name" "$work/draw.sh" "$work/$name.done"
  if [ -f "$work/$name.png" ]; then
    printf '%-10s %s\n' "$name" "$(verdict "$work/$name.png")"
  else
    printf '%-10s (did not start)\n' "$name"
  fi
done

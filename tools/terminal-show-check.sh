#!/usr/bin/env bash
# Plays ansicomic in real terminals under Xvfb and tells, for each, which colour mode it took,
# what it said on standard error, and whether the terminal's palette is as before afterwards.
# In each terminal: the palette is set to colours of a user's own (OSC 4), blocks in the 16
# colours are photographed, the show plays for a few seconds (through script(1), which keeps
# its output) and is ended by SIGTERM in the middle of a fade, and the blocks are photographed
# again.
#   tools/terminal-show-check.sh [--env NAME=VALUE]... ANSICOMIC [OPTION] [-- TERMINAL...]
# --env sets a variable for the terminal, as if it had been started from another terminal's
# shell (VTE_VERSION=7006, XTERM_VERSION='XTerm(379)'). OPTION is passed on (--colours=24bit).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=tools/terminals.sh
. tools/terminals.sh
variables=()
while [ "${1:-}" = --env ]; do
  variables+=("$2")
  shift 2
done
ansicomic=$(realpath "$1")
shift
option=
if [ $# -gt 0 ] && [ "$1" != -- ]; then
  option=$1
  shift
fi
[ "${1:-}" = -- ] && shift
work=$(mktemp -d)
# KEEP=1 keeps the photographs and recordings in the temporary folder.
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

users_palette="10,10,10 170,20,30 20,170,30 170,160,30 30,20,170 160,30,170 30,160,170"
users_palette+=" 200,200,190 90,90,80 250,80,90 80,250,90 250,240,80 80,90,250 240,80,250"
users_palette+=" 80,240,250 245,245,235"

cat >"$work/play.sh" <<PLAY
out=\$1
blocks() {
  printf '\\033[0m\\033[2J\\033[H'
  for i in 0 1 2 3 4 5 6 7; do printf '\\033[4%dm      ' \$i; done
  printf '\\033[0m\\n'
  for i in 0 1 2 3 4 5 6 7; do printf '\\033[10%dm      ' \$i; done
  printf '\\033[0m\\n'
}
i=0
for colour in $users_palette; do
  printf '\\033]4;%d;rgb:%02x/%02x/%02x\\033\\\\' \$i \$(echo \$colour | tr , ' ')
  i=\$((i + 1))
done
blocks
touch "\$out.before"
sleep 2
script -q -c 'echo \$\$ >"'\$out'.pid"; exec "$ansicomic" $option 2>"'\$out'.err"' "\$out.typescript"
blocks
touch "\$out.after"
sleep 30
PLAY

# Waits for a file, up to `tenths` tenths of a second.
wait_for() {
  local tenths=$2
  while [ "$tenths" -gt 0 ] && [ ! -e "$1" ]; do
    sleep 0.1
    tenths=$((tenths - 1))
  done
}

mode_of() {  # typescript -> the colour mode its pictures show (the way out, from CAN on, aside)
  local size shown
  size=$(grep -aoE 'COLUMNS="[0-9]+" LINES="[0-9]+"' "$1" | tr -dc '0-9 ' | tr ' ' x)
  shown=$(grep -abo $'\x18' "$1" | tail -n 1 | cut -d: -f1)
  shown=$(head -c "${shown:-0}" "$1" | tail -n +2)
  if grep -aqF 'too small for the comic' <<<"$shown"; then echo "notice($size)"
  elif grep -aqE $']4;[0-9]+;rgb:' <<<"$shown"; then echo palette
  elif grep -aqF '38;2;' <<<"$shown"; then echo 24-bit
  elif grep -aqF '38;5;' <<<"$shown"; then echo 256
  elif [ -n "$shown" ]; then echo 16
  else echo "(no output)"; fi
}

colours_of() {  # screenshot -> the colours of the blocks' rows, sorted
  convert "$1" -crop 640x26+0+0 -format %c histogram:info:- 2>/dev/null |
    sed -n 's/.*(\([0-9, ]*\)).*/\1/p' | tr -d ' ' | sort -u
}

names=("$@")
# shellcheck disable=SC2154  # set by tools/terminals.sh
[ $# -gt 0 ] || read -ra names <<<"$all_terminals"
for name in "${names[@]}"; do
  out="$work/$name"
  command=$(terminal_command "$name") || { echo "unknown terminal: $name" >&2; continue; }
  # shellcheck disable=SC2086,SC2016  # the command is split into words on purpose; the inner
  # shell expands its own script
  timeout 90 xvfb-run -a -s '-screen 0 1024x768x24' sh -c '
    out=$1; shift
    "$@" &
    for _ in $(seq 200); do [ -e "$out.before" ] && break; sleep 0.1; done
    sleep 0.5
    import -window root "$out.before.png"
    for _ in $(seq 100); do [ -s "$out.pid" ] && break; sleep 0.1; done
    sleep 2.6  # the logo fading in
    kill -TERM "$(cat "$out.pid")"
    for _ in $(seq 100); do [ -e "$out.after" ] && break; sleep 0.1; done
    sleep 0.5
    import -window root "$out.after.png"
    kill $! 2>/dev/null' sh "$out" env "${variables[@]}" $command sh "$work/play.sh" "$out" \
    >/dev/null 2>&1
  if [ ! -f "$out.after.png" ]; then
    printf '%-10s (did not run)\n' "$name"
    continue
  fi
  if [ "$(colours_of "$out.before.png")" = "$(colours_of "$out.after.png")" ]; then
    back="palette as before"
  else
    back="PALETTE CHANGED"
  fi
  said=$(tr -d '\r' <"$out.err" 2>/dev/null | head -n 1)
  printf '%-10s %-8s %s%s\n' "$name" "$(mode_of "$out.typescript")" "$back" "${said:+; said: $said}"
done

#!/usr/bin/env bash
# Records what real terminals answer to the queries ansicomic sends at start: XTVERSION
# (CSI > 0 q), DA2 (CSI > c), the 16 palette entries (OSC 4 ; n ; ?, ended by BEL, or by ST
# with --st) and DA1 (CSI c), in that order, and the variables each terminal sets. Prints one
# line per terminal with the replies as a C string, as tests/terminal_identity_test.cpp holds
# them, and the variables that are set.
#   tools/terminal-replies.sh [--st] [TERMINAL]...   (default: every terminal of tools/terminals.sh)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=tools/terminals.sh
. tools/terminals.sh
terminator='\007'
if [ "${1:-}" = --st ]; then
  terminator="\\033\\\\"
  shift
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# In the terminal: raw mode, the queries, then every byte until 1.5 s of silence.
cat >"$work/ask.sh" <<ASK
out=\$1
for v in TERM COLORTERM XTERM_VERSION VTE_VERSION KONSOLE_VERSION TERM_PROGRAM MLTERM \
    KITTY_WINDOW_ID ALACRITTY_WINDOW_ID TMUX STY; do
  eval "[ -n \"\\\${\$v-}\" ] && echo \"\$v=\\\${\$v}\""
done >"\$out.env"
stty raw -echo min 0 time 15
{
  printf '\033[>0q\033[>c'
  for i in 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do printf '\033]4;%d;?$terminator' \$i; done
  printf '\033[c'
}
dd bs=1 count=8192 of="\$out" 2>/dev/null
stty sane
touch "\$out.done"
ASK

# Bytes as a C string: printable ASCII as itself, the rest as \x escapes.
as_c_string() {
  od -An -v -tx1 "$1" | tr -s ' \n' '\n' | grep -v '^$' | while read -r hex; do
    value=$((16#$hex))
    if [ "$value" -ge 32 ] && [ "$value" -lt 127 ] && [ "$hex" != 5c ] && [ "$hex" != 22 ]; then
      printf '%b' "\\x$hex"
    elif [ "$hex" = 5c ]; then
      printf '%s' "\\\\"
    else
      printf '\\x%s""' "$hex"
    fi
  done | sed 's/""$//; s/""\([^0-9a-fA-F]\)/\1/g'
}

names=("$@")
# shellcheck disable=SC2154  # set by tools/terminals.sh
[ $# -gt 0 ] || read -ra names <<<"$all_terminals"
for name in "${names[@]}"; do
  DONE="$work/$name.done"
  in_terminal "$name" "$work/ask.sh" "$work/$name"
  if [ -s "$work/$name" ]; then
    printf '%-10s "%s"\n' "$name" "$(as_c_string "$work/$name")"
  else
    printf '%-10s (no reply)\n' "$name"
  fi
  [ -f "$work/$name.env" ] && sed 's/^/           /' "$work/$name.env"
done

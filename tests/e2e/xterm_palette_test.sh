#!/usr/bin/env bash
# A real terminal emulator in palette mode: ansicomic --colours=palette in xterm on a virtual X
# server, stopped (SIGSTOP) again and again during its first fades and photographed each time.
# A photograph of the logo's hold, taken without stopping, must show it at full colour. Every
# other photograph must show the colours of one fade level of the VGA palette (all entries
# dimmed alike, as the DAC does it), and at least one must be taken in the middle of a fade:
# xterm repaints the cells already drawn when their palette entry changes.
# Then xterm with a palette of its user's own (set with OSC 4, so OSC 104 would not bring it
# back): ansicomic in auto mode must take palette mode there (its output, through script(1),
# sets entries), and after a SIGTERM in the middle of a fade the 16 colours must be the user's
# again, as a photograph of blocks drawn in them shows.
#   tests/e2e/xterm_palette_test.sh ANSICOMIC
# Exit code 77 (skipped) where xterm, xvfb-run or ImageMagick is missing.
set -uo pipefail
ansicomic=$1
for tool in xterm xvfb-run import convert script; do
  command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
# KEEP=1 keeps the photographs in the temporary folder.
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

# Inside the X server: xterm with a bitmap font (no smoothing, so every pixel is a cell colour),
# black around the cells, the show's process id left in a file.
cat >"$work/inside.sh" <<INSIDE
xterm -fn fixed -geometry 80x25+0+0 -bw 0 -b 0 -bg black -fg white +sb \
  -e sh -c 'echo \$\$ >"$work/pid"; exec "$ansicomic" --colours=palette' &
xterm_pid=\$!
for _ in \$(seq 50); do [ -s "$work/pid" ] && break; sleep 0.1; done
show=\$(cat "$work/pid")
# The logo's hold, photographed without stopping the show: a resume redraws every cell, which
# would hide a terminal that takes the fade's palette entries without repainting.
sleep 4
import -window root "$work/hold.png"
for n in \$(seq 30); do
  kill -STOP "\$show"
  sleep 0.05
  import -window root "$work/shot-\$n.png"
  kill -CONT "\$show"
  sleep 0.2
done
kill "\$show" 2>/dev/null
wait "\$xterm_pid"
INSIDE
xvfb-run -a -n $((99 + $$ % 900)) -s '-screen 0 800x600x24 -br' sh "$work/inside.sh" >"$work/x.log" 2>&1

# The fade levels (0-100) at which every colour of a photograph is a text colour of the VGA
# palette scaled to that level, as the fades do it (component * level / 100, then 6 to 8 bits).
levels_of() {
  convert "$1" -format %c histogram:info:- |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p' |
    awk '
      BEGIN {
        split("0,0,0 0,0,42 0,42,0 0,42,42 42,0,0 42,0,42 42,21,0 42,42,42 21,21,21 21,21,63 21,63,21 21,63,63 63,21,21 63,21,63 63,63,21 63,63,63", vga, " ")
        for (level = 0; level <= 100; level++)
          for (i = 1; i <= 16; i++) {
            split(vga[i], c, ",")
            key = ""
            for (j = 1; j <= 3; j++) { v = int(c[j] * level / 100); key = key (v * 4 + int(v / 16)) "," }
            ok[level, key] = 1
          }
      }
      { seen[$1 "," $2 "," $3 ","] = 1; if ($1 + $2 + $3 > 0) coloured = 1 }
      END {
        for (level = 0; level <= 100; level++) {
          fits = 1
          for (key in seen) if (!((level, key) in ok)) { fits = 0; break }
          if (fits) printf "%d ", level
        }
        if (!coloured) printf "black"
        print ""
      }'
}

hold=$(levels_of "$work/hold.png")
echo "hold.png: levels $hold"
case " $hold " in
  *black*) echo "FAIL: the logo's hold shows black: the fade-in never reached the screen"; exit 1 ;;
  *" 100 "*) ;;
  *) echo "FAIL: the logo's hold is not at full colour (levels $hold)"; exit 1 ;;
esac

shots=0
mid_fade=0
for shot in "$work"/shot-*.png; do
  [ -f "$shot" ] || continue
  shots=$((shots + 1))
  levels=$(levels_of "$shot")
  echo "$(basename "$shot"): levels $levels"
  if [ -z "$levels" ]; then
    echo "FAIL: $(basename "$shot") shows colours of no single fade level:"
    convert "$shot" -format %c histogram:info:- | head -20
    exit 1
  fi
  case " $levels " in
    *black*) ;;
    *" 100 "*) ;;
    *) mid_fade=$((mid_fade + 1)) ;;
  esac
done
[ "$shots" -ge 20 ] || { echo "FAIL: only $shots photographs"; cat "$work/x.log"; exit 1; }
[ "$mid_fade" -ge 1 ] || { echo "FAIL: no photograph caught the palette mid-fade"; exit 1; }
echo "$shots photographs, $mid_fade in the middle of a fade"

# The user's palette: none of these is one of xterm's own colours.
users_palette="10,10,10 170,20,30 20,170,30 170,160,30 30,20,170 160,30,170 30,160,170"
users_palette+=" 200,200,190 90,90,80 250,80,90 80,250,90 250,240,80 80,90,250 240,80,250"
users_palette+=" 80,240,250 245,245,235"
cat >"$work/user.sh" <<USER
i=0
for colour in $users_palette; do
  printf '\033]4;%d;rgb:%02x/%02x/%02x\033\\\\' \$i \$(echo \$colour | tr , ' ')
  i=\$((i + 1))
done
script -q -c 'echo \$\$ >"$work/pid2"; exec "$ansicomic"' "$work/typescript"
printf '\033[2J\033[H'
for i in 0 1 2 3 4 5 6 7; do printf '\033[4%dm      ' \$i; done
printf '\033[0m\n'
for i in 0 1 2 3 4 5 6 7; do printf '\033[10%dm      ' \$i; done
printf '\033[0m\n'
touch "$work/drawn"
sleep 30
USER
cat >"$work/inside2.sh" <<INSIDE
xterm -fn fixed -geometry 80x25+0+0 -bw 0 -b 0 -bg black -fg white +sb -e sh "$work/user.sh" &
xterm_pid=\$!
for _ in \$(seq 80); do [ -s "$work/pid2" ] && break; sleep 0.1; done
# In the middle of the logo's fade-in.
sleep 2.6
kill -TERM "\$(cat "$work/pid2")"
for _ in \$(seq 50); do [ -e "$work/drawn" ] && break; sleep 0.1; done
sleep 0.5
import -window root "$work/after.png"
kill "\$xterm_pid"
INSIDE
xvfb-run -a -n $((99 + ($$ + 1) % 900)) -s '-screen 0 800x600x24 -br' sh "$work/inside2.sh" >"$work/x2.log" 2>&1

if ! grep -aqE ']4;[0-9]+;rgb:' "$work/typescript" 2>/dev/null; then
  echo "FAIL: in xterm, auto mode did not take palette mode"
  cat "$work/x2.log"
  exit 1
fi
after=$(convert "$work/after.png" -format %c histogram:info:-)
missing=0
for colour in $users_palette; do
  if ! grep -qE "\\( *${colour//,/, *}\\)" <<<"$after"; then
    echo "FAIL: the user's colour ($colour) is not back after the show"
    missing=1
  fi
done
[ $missing = 0 ] || { sed -n '1,20p' <<<"$after"; exit 1; }
echo "PASS: $shots photographs, $mid_fade in the middle of a fade; the user's palette given back"


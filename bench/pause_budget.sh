#!/usr/bin/env bash
# What the show costs while it waits at its first pause prompt, on a virtual X server:
#   - ansicomic in xterm and in gnome-terminal (a VTE terminal): the write calls per second that
#     the program makes, and the terminal emulator's CPU time over the measuring span;
#   - ansicomic-window: its own CPU time over the same span;
#   - window-floor: ansicomic-window and, beside it over the same span, its floor
#     (bench/window_pause_floor.cpp: the same window updates with nothing drawn), and the ratio.
# The first prompt comes about 47 s into the show and waits for a key, so each case starts the
# program, lets it reach the prompt, and measures for MEASURE_S seconds (30 by default).
#
#   bench/pause_budget.sh BUILD_DIR [xterm|vte|window|window-floor]...
set -euo pipefail

build=${1:?usage: bench/pause_budget.sh BUILD_DIR [xterm|vte|window|window-floor]...}
shift
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(xterm vte window window-floor)
measure_s=${MEASURE_S:-30}
reach_prompt_s=${REACH_PROMPT_S:-50}
ticks_per_s=$(getconf CLK_TCK)
player=$(realpath "$build/src/ansicomic")
window_player=$(realpath "$build/src/ansicomic-window")
window_floor="$build/bench/ansicomic_bench_window_pause_floor"

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# write-type system calls made so far by a process.
write_calls() { awk '/^syscw:/ { print $2 }' "/proc/$1/io"; }
# A process of this name among the descendants of ROOT (other programs of the same name may run).
descendant() {  # NAME ROOT
  ps -e -o pid=,ppid=,comm= | awk -v name="$1" -v root="$2" '
    { parent[$1] = $2; comm[$1] = $3 }
    END { for (p in comm) if (comm[p] == name) {
            for (q = p; q in parent && q != 1; q = parent[q]) if (q == root) { print p; exit } } }'
}

wait_for() {  # NAME ROOT: the process, once it exists
  local pid=""
  for _ in $(seq 100); do
    pid=$(descendant "$1" "$2")
    [ -n "$pid" ] && { echo "$pid"; return; }
    sleep 0.1
  done
  echo "no $1 process appeared" >&2
  return 1
}

# A display of our own: the server picks a free number and tells it.
# gnome-terminal-server (its name cut to 15 bytes) on the display DISPLAY.
wait_for_server() {
  for _ in $(seq 100); do
    for pid in $(pgrep -u "$(id -u)" -x gnome-terminal-); do
      if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$1"; then
        echo "$pid"
        return
      fi
    done
    sleep 0.1
  done
  echo "no gnome-terminal-server appeared" >&2
  return 1
}

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() { kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"; }
trap cleanup EXIT
for _ in $(seq 50); do [ -s "$display_file" ] && break; sleep 0.1; done
DISPLAY=":$(cat "$display_file")"
export DISPLAY

# Lets the show reach the prompt, then prints "PROGRAM_PID EMULATOR_PID"'s figures.
measure() {  # LABEL PROGRAM_PID WATCHED_PID
  local label=$1 program=$2 watched=$3
  sleep "$reach_prompt_s"
  local cpu0 writes0 cpu1 writes1
  cpu0=$(cpu_ticks "$watched"); writes0=$(write_calls "$program")
  sleep "$measure_s"
  cpu1=$(cpu_ticks "$watched"); writes1=$(write_calls "$program")
  awk -v l="$label" -v c=$((cpu1 - cpu0)) -v w=$((writes1 - writes0)) -v s="$measure_s" \
      -v t="$ticks_per_s" 'BEGIN {
        printf "%-16s program writes/s %6.1f   watched CPU %5.1f %% of a core over %d s\n",
               l, w / s, 100 * c / t / s, s }'
}

for c in "${cases[@]}"; do
  case $c in
    xterm)
      xterm -geometry 80x25 -e "$player" &
      term_pid=$!
      program=$(wait_for ansicomic "$term_pid")
      measure "xterm" "$program" "$term_pid"
      kill "$program" 2>/dev/null || true
      wait "$term_pid" 2>/dev/null || true
      ;;
    vte)
      dbus-run-session -- gnome-terminal --wait --geometry=80x25 -- "$player" >/dev/null 2>&1 &
      session_pid=$!
      # The terminal's server leaves the session's process tree: it is found by its display.
      server=$(wait_for_server "$DISPLAY")
      program=$(wait_for ansicomic "$server")
      measure "gnome-terminal" "$program" "$server"
      kill "$program" 2>/dev/null || true
      kill "$server" 2>/dev/null || true
      wait "$session_pid" 2>/dev/null || true
      ;;
    window)
      SDL_AUDIODRIVER=dummy "$window_player" &
      program=$!
      measure "window" "$program" "$program"
      kill "$program" 2>/dev/null || true
      wait "$program" 2>/dev/null || true
      ;;
    window-floor)
      SDL_AUDIODRIVER=dummy "$window_player" &
      program=$!
      "$window_floor" &
      floor=$!
      sleep "$reach_prompt_s"
      window0=$(cpu_ticks "$program"); floor0=$(cpu_ticks "$floor")
      sleep "$measure_s"
      window1=$(cpu_ticks "$program"); floor1=$(cpu_ticks "$floor")
      kill "$program" "$floor" 2>/dev/null || true
      wait "$program" "$floor" 2>/dev/null || true
      awk -v w=$((window1 - window0)) -v f=$((floor1 - floor0)) -v s="$measure_s" \
          -v t="$ticks_per_s" 'BEGIN {
            printf "window %5.2f %% of a core, its floor %5.2f %%, over the same %d s: %.2fx\n",
                   100 * w / t / s, 100 * f / t / s, s, (f > 0 ? w / f : 0) }'
      ;;
    *) echo "unknown case $c" >&2; exit 2 ;;
  esac
done

# shellcheck shell=bash disable=SC2034  # all_terminals is for the scripts that source this
# The terminals the colour checks run in, each on a virtual X server of its own. Sourced by
# tools/palette-repaint-check.sh and tools/terminal-replies.sh.
#   in_terminal NAME SCRIPT ARGS...   runs `sh SCRIPT ARGS...` in terminal NAME, under Xvfb, until
#                                     the script has touched "$DONE" (or 40 s), taking a
#                                     screenshot of the screen into "$SHOT" if that is set
# The multiplexers run inside xterm. Konsole, xfce4-terminal and GNOME Terminal want a D-Bus
# session.
all_terminals="xterm tmux screen urxvt st mlterm kitty alacritty konsole xfce4 gnome"

terminal_command() {  # NAME -> the command that runs the rest of the arguments in it
  local name=$1
  shift
  local xterm=(xterm -fn fixed -geometry 80x25+0+0 -bw 0 +sb -e)
  case $name in
    xterm) echo "${xterm[*]}" ;;
    # A row more for tmux's status line.
    tmux) echo "${xterm[*]/80x25/80x26} tmux -L check$$ -f /dev/null new-session" ;;
    screen) echo "${xterm[*]} screen -q" ;;
    urxvt) echo "urxvt -geometry 80x25+0+0 -e" ;;
    st) echo "st -g 80x25+0+0 -e" ;;
    mlterm) echo "mlterm -g 80x25+0+0 -e" ;;
    kitty)
      echo "kitty -o remember_window_size=no -o initial_window_width=82c" \
        "-o initial_window_height=26c"
      ;;
    alacritty) echo "alacritty -o window.dimensions.columns=80 -o window.dimensions.lines=25 -e" ;;
    konsole) echo "dbus-run-session -- konsole --nofork -e" ;;
    xfce4) echo "dbus-run-session -- xfce4-terminal --disable-server --geometry 80x25+0+0 -x" ;;
    gnome) echo "dbus-run-session -- gnome-terminal --wait --geometry 80x25+0+0 --" ;;
    *) return 1 ;;
  esac
}

in_terminal() {  # NAME SCRIPT ARGS...
  local name=$1
  shift
  local command
  command=$(terminal_command "$name") || { echo "unknown terminal: $name" >&2; return 1; }
  rm -f "$DONE"
  # shellcheck disable=SC2086,SC2016  # the command is split into words on purpose; the inner
  # shell expands its own script
  timeout 60 xvfb-run -a -s '-screen 0 1024x768x24' sh -c '
    done=$1 shot=$2; shift 2
    "$@" &
    for _ in $(seq 130); do [ -e "$done" ] && break; sleep 0.3; done
    sleep 0.5
    [ -n "$shot" ] && import -window root "$shot"
    kill $! 2>/dev/null' sh "$DONE" "${SHOT:-}" $command sh "$@" >/dev/null 2>&1
}

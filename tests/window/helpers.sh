# Sourced by the end-to-end window tests: waiting on conditions, the
# demonstration server, the settings file and the keys to the window.
# start_scratch gives the caller its scratch folder and the clean-up at exit.

fail() {
  echo "FAIL: $*"
  exit 1
}

# start_scratch: a scratch folder in $work; at exit the program ($pid), the
# server ($server_pid) and a virtual display this test started are stopped
# and the folder removed.
start_scratch() {
  work=$(mktemp -d)
  trap stop_scratch EXIT
}
stop_scratch() {
  [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null || true
  [[ -n "${server_pid:-}" ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
  stop_display
}

# need <tool>...: skips the test (exit 77) when one is missing.
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

# wait_until <seconds> <command...>: polls the condition every 0.1 s.
wait_until() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# start_demo_server <server> <arguments...>: starts it with its output in
# $work/server.txt; sets server_pid and port.
start_demo_server() {
  local server=$1
  shift
  "$server" --account OstrelBot --password demo-secret "$@" >"$work/server.txt" &
  server_pid=$!
  wait_until 10 grep -q '^port ' "$work/server.txt" || fail "the demo server did not start"
  port=$(sed -n 's/^port //p' "$work/server.txt")
}

# write_server_ini <file> [more lines...]: the settings for the demonstration
# server's account; further lines follow the [Server] section's keys.
write_server_ini() {
  local file=$1
  shift
  printf '[Server]\nName=Demo\nHost=127.0.0.1\nPort=%s\nTimeseal=2\nLogin=OstrelBot\nPassword=demo-secret\n' \
    "$port" >"$file"
  local line
  for line in "$@"; do
    printf '%s\n' "$line" >>"$file"
  done
}

focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }
title() { xdotool getwindowname "$1" 2>/dev/null; }
online() { [[ "$(title "$1")" != *" - offline" ]]; }
exited() { ! kill -0 "$1" 2>/dev/null; }
# no_window <pid> <name pattern>: the process shows no such window.
no_window() { ! xdotool search --all --onlyvisible --pid "$1" --name "$2" >/dev/null 2>&1; }

# click_console <window>: puts the keyboard in the console's command line
# (the input line at the bottom left, above the status line).
click_console() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --window "$1" $((WIDTH / 4)) $((HEIGHT - 49)) click 1
}

# The window's picture in $work/shot.png; the window's geometry is in X, Y,
# WIDTH and HEIGHT (xdotool getwindowgeometry --shell).
shoot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/shot.png"; }
# read_board: the board is the box of the pixels in either square colour of
# the default scheme in the left half of the window, eight squares a side;
# sets square, left and top.
read_board() {
  shoot
  local box
  box=$(convert "$work/shot.png" -alpha off -crop "$((WIDTH / 2))x${HEIGHT}+0+0" +repage \
    \( -clone 0 -fill black +opaque "rgb(247,225,197)" \) \
    \( -clone 0 -fill black +opaque "rgb(193,149,120)" \) \
    -delete 0 -compose lighten -composite -format '%@' info:)
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  local width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
  square=$((width / 8))
  left=${BASH_REMATCH[3]}
  # A banner over the top rank hides part of its squares; the bottom edge and
  # the width still place the board.
  top=$((BASH_REMATCH[4] + height - width))
  ((square >= 10 && height - width <= 8 && width - height <= square))
}

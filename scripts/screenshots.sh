#!/usr/bin/env bash
# Takes screenshots of the window's main states into <build>/screenshots/:
# the first start, a menu open, the hint of the command line in the status
# line, the keys help, and a game examined on the fake server of the tests.
# Starts a virtual X server when DISPLAY is unset.
#   scripts/screenshots.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program="$build/src/program/ostrel_ics"
[[ -x "$program" ]] || { echo "build the program first: $program" >&2; exit 1; }
source "$root/scripts/xvfb.sh"
ensure_display
out="$build/screenshots"
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill "${pid:-0}" "${server_pid:-0}" 2>/dev/null || true; rm -rf "$work"; stop_display' EXIT

"$program" --ini "$work/ostrel_ics.ini" >"$work/out.txt" 2>&1 &
pid=$!
window=$(wait_for_window "$pid" '^Ostrel ICS')
[[ -n "$window" ]] || { cat "$work/out.txt" >&2; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
eval "$(xdotool getwindowgeometry --shell "$window")"
shot() {
  sleep 0.3 # let the last repaint reach the screen
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1.png"
  echo "$out/$1.png"
}

shot offline
xdotool mousemove $((X + 10)) $((Y + 10)) key alt+s
shot server-menu
xdotool key Escape
# The command line sits just over the status line, which shows its hint.
xdotool mousemove $((X + 120)) $((Y + HEIGHT - 50))
shot command-hint
xdotool key F1
keys=$(wait_for_window "$pid" '^Keys' 10)
[[ -n "$keys" ]] && shot keys

# An examined game: the window connects as a guest to the fake server and
# the moves are typed in its command line.
server="$build/tests/support/fics/ostrel_fics_server"
[[ -x "$server" ]] || { echo "no $server: examined game not taken" >&2; exit 0; }
kill "$pid"
wait "$pid" 2>/dev/null || true
"$server" --examine --limit 120 >"$work/server.txt" &
server_pid=$!
for _ in $(seq 100); do
  grep -q '^port ' "$work/server.txt" && break
  sleep 0.1
done
printf '[Server]\nName=Fake\nHost=127.0.0.1\nPort=%s\nTimeseal=0\nLogin=\n' \
  "$(sed -n 's/^port //p' "$work/server.txt")" >"$work/examine.ini"
"$program" --ini "$work/examine.ini" --connect >"$work/out.txt" 2>&1 &
pid=$!
window=$(wait_for_window "$pid" '^Ostrel ICS 2')
[[ -n "$window" ]] || { cat "$work/out.txt" >&2; exit 1; }
for _ in $(seq 200); do
  [[ "$(xdotool getwindowname "$window")" == *" @ "* ]] && break
  sleep 0.1
done
xdotool windowfocus --sync "$window" 2>/dev/null || true
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 120)) $((Y + HEIGHT - 50)) click 1
for command in examine e4 e5 Nf3 Nc6 Bb5 a7a6; do
  xdotool type --delay 20 "$command"
  xdotool key Return
  for _ in $(seq 50); do
    grep -qx "got $command" "$work/server.txt" && break
    sleep 0.1
  done
done
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
shot examined

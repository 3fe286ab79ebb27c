#!/usr/bin/env bash
# Takes screenshots of the window's main states into <build>/screenshots/:
# the first start, a menu open, the hint of the command line in the status
# line, and
# the keys help. Starts a virtual X server when DISPLAY is unset.
#   scripts/screenshots.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program="$build/src/app/ostrel_ics"
[[ -x "$program" ]] || { echo "build the program first: $program" >&2; exit 1; }
source "$root/scripts/xvfb.sh"
ensure_display
out="$build/screenshots"
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null || true; rm -rf "$work"; kill "${XVFB_PID:-0}" 2>/dev/null || true' EXIT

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

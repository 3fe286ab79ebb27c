#!/usr/bin/env bash
# The built program started as a user would, on a real (virtual) X display:
# the window maps with its title, F1 opens the keys help, the screen shows the
# board area in its colours, Alt+X closes it and the window settings are saved.
#   xvfb_window_test.sh <ostrel_ics>
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/xvfb.sh"
source "$here/helpers.sh"
need Xvfb xdotool convert import
ensure_display

start_scratch

"$program" --ini "$work/ostrel_ics.ini" >"$work/out.txt" 2>&1 &
pid=$!
window=$(wait_for_window "$pid" '^Ostrel ICS')
[[ -n "$window" ]] || fail "no window mapped ($(cat "$work/out.txt"))"
title=$(xdotool getwindowname "$window")
[[ "$title" == "Ostrel ICS 2.0.19 - offline" ]] || fail "title is '$title'"
echo "ok  window $window: $title"

# The board area (left of the rail, under the menu bar) shows the squares of
# the default scheme, "Wood".
eval "$(xdotool getwindowgeometry --shell "$window")"
board_shows() {
  import -window root -crop "300x300+$((X + 40))+$((Y + 60))" +repage "$work/board.png"
  colours=$(convert "$work/board.png" -unique-colors txt:- | tr -d ' ')
  grep -q "(247,225,197)" <<<"$colours" && grep -q "(193,149,120)" <<<"$colours"
}
# The first paint may follow the map by a moment.
wait_until 5 board_shows || fail "the board area shows no light and dark squares of the default scheme"
echo "ok  board area shows the light and dark squares of the default scheme"

# Keys go through the XTEST extension to the focused window, as typed keys do.
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }
focus "$window"
xdotool key F1
keys=$(wait_for_window "$pid" '^Keys' 10)
[[ -n "$keys" ]] || fail "F1 opened no keys window"
echo "ok  F1 opened '$(xdotool getwindowname "$keys")'"
focus "$keys"
xdotool key Return
for _ in $(seq 100); do
  xdotool search --all --onlyvisible --pid "$pid" --name '^Keys' >/dev/null 2>&1 || break
  sleep 0.05
done
xdotool search --all --onlyvisible --pid "$pid" --name '^Keys' >/dev/null 2>&1 &&
  fail "Enter did not close the keys window"

focus "$window"
xdotool key alt+x
for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && fail "Alt+X did not close the window"
wait "$pid" || fail "the program exited with $?"
pid=
grep -q '^Width=' "$work/ostrel_ics.ini" || fail "the window settings were not saved"
echo "ok  closed with Alt+X, window settings saved"

#!/usr/bin/env bash
# Closing the real window during the account's game, on a virtual X display:
# F2 connects to the local server with its sparring partner and Stockfish
# plays; the engine's lines show in "My engine"; closing asks first, and Yes
# sends "quit" to the server, stops Stockfish and writes the window's size.
#   xvfb_close_test.sh <ostrel_ics> <ostrel_demo_server>
set -euo pipefail
program=$1
server=$2
engine=/usr/games/stockfish
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/xvfb.sh"
source "$here/helpers.sh"
need Xvfb xdotool import convert
[[ -x $engine ]] || { echo "SKIP: $engine is not installed"; exit 77; }
ensure_display

start_scratch

start_demo_server "$server" --seconds 60 --limit 240
write_server_ini "$work/ostrel_ics.ini" EngineAccount=1 Log=session.log \
  '[Engine]' "Path=$engine" Hash=16 Threads=1 Ponder=0 PGN=games.pgn

XDG_CONFIG_HOME="$work/config" "$program" --ini "$work/ostrel_ics.ini" >"$work/out.txt" 2>&1 &
pid=$!
window=$(wait_for_window "$pid" '^Ostrel ICS 2')
[[ -n "$window" ]] || fail "no window mapped ($(cat "$work/out.txt"))"
# A size of its own, to be found in the settings file afterwards.
xdotool windowsize --sync "$window" 1234 789 2>/dev/null || xdotool windowsize "$window" 1234 789
wait_until 10 eval '[[ $(xdotool getwindowgeometry "$window") == *"Geometry: 1234x789"* ]]' ||
  fail "the window was not resized: $(xdotool getwindowgeometry "$window")"

# "My engine": the upper right of the bottom strip, empty before the game.
pane() { import -window "$window" -crop "$((1234 / 2 - 60))x40+$((1234 / 2 + 30))+$((789 - 155))" +repage "$1"; }
pane "$work/before.png"

focus "$window"
xdotool key F2
wait_until 20 online "$window" || fail "F2 did not connect (title '$(title "$window")')"
moves_seen() { (($(grep -cE '< (fics% )*<12> ' "$work/session.log" 2>/dev/null || true) >= 3)); }
wait_until 30 moves_seen || fail "no moves of the account's game: $(tail -n 20 "$work/session.log" 2>/dev/null)"
echo "ok  the game is under way: $(title "$window")"

stockfish=$(pgrep -P "$pid" -x stockfish || true)
[[ -n $stockfish ]] || fail "no Stockfish child of the program"

pane_changed() {
  pane "$work/during.png"
  local differing
  differing=$(compare -metric AE "$work/before.png" "$work/during.png" null: 2>&1 || true)
  ((${differing%% *} > 200))
}
wait_until 20 pane_changed || fail "the engine pane shows nothing"
echo "ok  the engine pane shows the engine's lines"

focus "$window"
xdotool key alt+x
question=$(wait_for_window "$pid" '^Ostrel ICS$' 10)
[[ -n "$question" ]] || fail "closing during the game did not ask first"
focus "$question"
xdotool key alt+y
wait_until 20 exited "$pid" || fail "answering Yes did not close the window"
wait "$pid" || fail "the program exited with $?"
pid=
echo "ok  Yes closes the window"

wait_until 10 grep -qx quit "$work/server.txt" || fail "the server got no \"quit\""
echo "ok  the server got \"quit\""
# A zombie left to the system's reaper has stopped too.
stopped() { [[ ! -e /proc/$1 ]] || grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat"; }
for process in $stockfish; do
  wait_until 10 stopped "$process" || fail "Stockfish ($process) is still running"
done
echo "ok  Stockfish stopped"
grep -qx 'Width=1234' "$work/ostrel_ics.ini" && grep -qx 'Height=789' "$work/ostrel_ics.ini" ||
  fail "the window's size is not in the settings: $(sed -n '/^\[Window\]/,$p' "$work/ostrel_ics.ini")"
echo "ok  the window's geometry is written"

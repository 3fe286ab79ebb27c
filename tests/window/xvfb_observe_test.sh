#!/usr/bin/env bash
# A game under way observed in the real window on a virtual X display: the
# window connects to the fake server, "observe 2" joins a game many moves in,
# and the move list holds the game from its first move: Home in the list
# shows the starting position on the board and Right the position after
# move 1 (one white piece moved), while the game goes on.
#   xvfb_observe_test.sh <ostrel_ics> <ostrel_fics_server>
set -euo pipefail
program=$1
server=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/xvfb.sh"
source "$here/helpers.sh"
need Xvfb xdotool convert import
ensure_display

start_scratch
fail() {
  echo "FAIL: $*"
  [[ -f "$work/shot.png" ]] && cp "$work/shot.png" "${TMPDIR:-/tmp}/xvfb_observe_failed.png" &&
    echo "the last screenshot: ${TMPDIR:-/tmp}/xvfb_observe_failed.png"
  exit 1
}

"$server" --busy --interval 300 --limit 200 >"$work/server.txt" &
server_pid=$!
wait_until 10 grep -q '^port ' "$work/server.txt" || fail "the fake server did not start"
port=$(sed -n 's/^port //p' "$work/server.txt")
printf '[Server]\nName=Fake\nHost=127.0.0.1\nPort=%s\nTimeseal=0\nLogin=\n' "$port" \
  >"$work/ostrel_ics.ini"

XDG_CONFIG_HOME="$work/config" "$program" --ini "$work/ostrel_ics.ini" --connect \
  >"$work/out.txt" 2>&1 &
pid=$!
window=$(wait_for_window "$pid" '^Ostrel ICS 2')
[[ -n "$window" ]] || fail "no window mapped ($(cat "$work/out.txt"))"
title() { xdotool getwindowname "$window" 2>/dev/null; }
online() { [[ "$(title)" == *"GuestOstr @ 127.0.0.1" ]]; }
wait_until 20 online || fail "not logged in (title '$(title)')"

eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool mousemove $((X + 120)) $((Y + HEIGHT - 50)) click 1
xdotool type --delay 20 "observe 2"
xdotool key Return
got() { grep -qx "got $1" "$work/server.txt"; }
wait_until 10 got "observe 2" || fail "the server did not get 'observe 2'"
asked_moves() { grep -Eqx 'got \$?moves 2' "$work/server.txt"; }
wait_until 10 asked_moves || fail "the window did not ask for the earlier moves: $(cat "$work/server.txt")"
echo "ok  observing game 2; the window asked for its earlier moves"

# A piece is a picture of many colours; an empty square is one colour. The
# middle of each square is looked at: coordinates sit in the corners and a
# banner may cover the top of the board.
# occupancy: 0/1 for ranks 0..7 of every file, file by file.
occupancy() {
  local counts out="" file rank
  mapfile -t counts < <(convert "$work/shot.png" -crop "$((8 * square))x$((8 * square))+${left}+${top}" \
    +repage -crop 8x8@ +repage -gravity center -crop 50%x30%+0+$((square / 10)) +repage \
    -format '%k\n' info:)
  ((${#counts[@]} == 64)) || return 1
  for file in 0 1 2 3 4 5 6 7; do
    for rank in 0 1 2 3 4 5 6 7; do
      if ((counts[(7 - rank) * 8 + file] > 4)); then out+=1; else out+=0; fi
    done
  done
  echo "$out"
}
wait_until 10 read_board || fail "no board on the screen"
echo "ok  the board: squares of $square pixels at $left,$top"

# Focus in the move list, beside the board, then to the first position.
xdotool mousemove $((X + left + 8 * square + 80)) $((Y + top + 5 * square)) click 1
start=$(printf '11000011%.0s' {1..8})
# The board is found again on every look: on a slow machine the first look
# can fall on a frame before the window's layout settled.
at_start() { xdotool key Home && read_board && [[ "$(occupancy)" == "$start" ]]; }
wait_until 10 at_start || fail "Home does not show the starting position ($(occupancy))"
echo "ok  Home in the move list shows the starting position"

xdotool key Right
# After one white move: the 32 pieces are still there, one white piece left
# ranks 1-2 for ranks 3-4, Black's side as at the start.
after_move_one() {
  read_board || return 1
  local now moved=0 arrived=0 i
  now=$(occupancy)
  for ((i = 0; i < 64; ++i)); do
    local was=${start:i:1} is=${now:i:1} rank=$((i % 8))
    [[ $was == "$is" ]] && continue
    ((rank >= 4)) && return 1
    [[ $was == 1 ]] && moved=$((moved + 1)) || arrived=$((arrived + 1))
  done
  ((moved == 1 && arrived == 1))
}
wait_until 10 after_move_one || fail "Right does not show the position after move 1 ($(occupancy))"
echo "ok  Right shows the position after move 1, though the game is many moves on"
kill -0 "$pid" 2>/dev/null || fail "the program ended"

#!/usr/bin/env bash
# An examined game in the real window on a virtual X display: the window
# connects at start to the fake server as a guest, "examine" and the moves
# typed in the command line reach the server and its board lines, and the
# last move made by two clicks on the board goes to the server as "a7a6";
# the board then shows the position after 3. Bb5 a6.
#   xvfb_examine_test.sh <ostrel_ics> <ostrel_fics_server>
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
  [[ -f "$work/shot.png" ]] && cp "$work/shot.png" "${TMPDIR:-/tmp}/xvfb_examine_failed.png" &&
    echo "the last screenshot: ${TMPDIR:-/tmp}/xvfb_examine_failed.png"
  exit 1
}

"$server" --examine --limit 200 >"$work/server.txt" &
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
echo "ok  logged in as a guest: $(title)"

eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
# The command line sits just over the status line.
xdotool mousemove $((X + 120)) $((Y + HEIGHT - 50)) click 1
got() { grep -qx "got $1" "$work/server.txt"; }
for command in examine e4 e5 Nf3 Nc6 Bb5; do
  xdotool type --delay 20 "$command"
  xdotool key Return
  wait_until 10 got "$command" || fail "the server did not get '$command': $(cat "$work/server.txt")"
done
echo "ok  the server got examine and five moves"

# square_centre <file 0-7> <rank 0-7>: "x y" in the window, White at the bottom.
square_centre() { echo $((left + $1 * square + square / 2)) $((top + (7 - $2) * square + square / 2)); }
# colours_in <file> <rank>: the number of colours in the middle half of the square.
colours_in() {
  local inset=$((square / 4)) size=$((square / 2))
  convert "$work/shot.png" -crop "${size}x${size}+$((left + $1 * square + inset))+$((top + (7 - $2) * square + inset))" \
    +repage -unique-colors -format '%w' info:
}
# A piece is a picture of many colours; an empty square is one colour.
has_piece() { (($(colours_in "$1" "$2") > 4)); }
is_empty() { (($(colours_in "$1" "$2") == 1)); }
bishop_on_b5() { read_board && has_piece 1 4 && is_empty 5 0; }
wait_until 10 bishop_on_b5 || fail "the board does not show 3. Bb5 (board at ${left:-?},${top:-?}, squares of ${square:-?})"
echo "ok  the board shows 3. Bb5 (squares of $square pixels at $left,$top)"

# The last move by two clicks on the board, as the examiner makes it.
read -r ax ay < <(square_centre 0 6)
read -r bx by < <(square_centre 0 5)
xdotool mousemove $((X + ax)) $((Y + ay)) click 1
sleep 0.2
xdotool mousemove $((X + bx)) $((Y + by)) click 1
wait_until 10 got a7a6 || fail "the clicks a7, a6 sent no 'a7a6': $(cat "$work/server.txt")"
echo "ok  clicking a7 then a6 sent a7a6"

# File, rank, and whether a piece stands there after 3... a6.
expected=(
  "0 5 piece" "0 6 empty" "1 4 piece" "2 5 piece" "4 3 piece" "4 4 piece" "5 2 piece"
  "4 1 empty" "5 0 empty" "6 0 empty" "1 7 empty" "3 3 empty" "4 0 piece" "4 7 piece"
)
board_after_a6() {
  read_board || return 1
  local entry file rank what
  for entry in "${expected[@]}"; do
    read -r file rank what <<<"$entry"
    if [[ $what == piece ]]; then has_piece "$file" "$rank" || return 1; else is_empty "$file" "$rank" || return 1; fi
  done
}
wait_until 10 board_after_a6 || fail "the board does not show the position after 3... a6"
echo "ok  the board shows the examined position after 3... a6 on ${#expected[@]} squares"
kill -0 "$pid" 2>/dev/null || fail "the program ended"

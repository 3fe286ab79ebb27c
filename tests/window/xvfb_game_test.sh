#!/usr/bin/env bash
# The computer account at work in the real window on a virtual X display:
# F2 connects to the local server with its sparring partner, Stockfish plays
# a one-minute game, closing the window during it asks first (No keeps it open),
# the game's PGN is appended at the end and the window then closes at once.
# Sounds are on: without an audio output the game goes on silently.
#   xvfb_game_test.sh <ostrel_ics> <ostrel_demo_server>
set -euo pipefail
program=$1
server=$2
engine=/usr/games/stockfish
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/xvfb.sh"
source "$here/helpers.sh"
need Xvfb xdotool
[[ -x $engine ]] || { echo "SKIP: $engine is not installed"; exit 77; }
ensure_display

start_scratch

start_demo_server "$server" --seconds 60 --limit 240
write_server_ini "$work/ostrel_ics.ini" EngineAccount=1 Log=session.log \
  '[Engine]' "Path=$engine" Hash=16 Threads=1 Ponder=0 PGN=games.pgn '[Board]' Sound=1

XDG_CONFIG_HOME="$work/config" "$program" --ini "$work/ostrel_ics.ini" >"$work/out.txt" 2>&1 &
pid=$!
window=$(wait_for_window "$pid" '^Ostrel ICS 2')
[[ -n "$window" ]] || fail "no window mapped ($(cat "$work/out.txt"))"

focus "$window"
xdotool key F2
wait_until 20 online "$window" || fail "F2 did not connect (title '$(title "$window")')"
echo "ok  F2 connected: $(title "$window")"

# Board lines of the account's game arrive (behind a prompt read with them): the engine is playing.
moves_seen() { (($(grep -cE '< (fics% )*<12> ' "$work/session.log" 2>/dev/null || true) >= 3)); }
wait_until 30 moves_seen || fail "no moves of the account's game ($(title "$window")): $(tail -n 20 "$work/session.log" 2>/dev/null; cat "$work/out.txt")"
echo "ok  the game is under way: $(title "$window")"

focus "$window"
xdotool key alt+x
question=$(wait_for_window "$pid" '^Ostrel ICS$' 10)
[[ -n "$question" ]] || fail "closing during the game did not ask first"
echo "ok  closing during the game asks first"
focus "$question"
xdotool key Escape
wait_until 10 no_window "$pid" '^Ostrel ICS$' || fail "the question did not go away"
kill -0 "$pid" 2>/dev/null || fail "answering No closed the program"

wait_until 200 grep -q '^result ' "$work/server.txt" || fail "the game did not end"
echo "ok  $(grep '^result ' "$work/server.txt")"
pgn_written() { grep -q '^\[Result ' "$work/games.pgn" 2>/dev/null; }
wait_until 20 pgn_written || fail "no PGN appended"
grep -q '^1\. ' "$work/games.pgn" || fail "the PGN has no moves: $(cat "$work/games.pgn")"
echo "ok  PGN appended with $(grep -c '' "$work/games.pgn") lines"

focus "$window"
xdotool key alt+x
wait_until 20 exited "$pid" || fail "Alt+X after the game did not close the window"
wait "$pid" || fail "the program exited with $?"
pid=
echo "ok  closed after the game"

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
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[[ -x $engine ]] || { echo "SKIP: $engine is not installed"; exit 77; }
ensure_display

work=$(mktemp -d)
cleanup() {
  [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null || true
  [[ -n "${server_pid:-}" ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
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

"$server" --account OstrelBot --password demo-secret --seconds 60 --limit 240 >"$work/server.txt" &
server_pid=$!
wait_until 10 grep -q '^port ' "$work/server.txt" || fail "the demo server did not start"
port=$(sed -n 's/^port //p' "$work/server.txt")

cat >"$work/ostrel_ics.ini" <<INI
[Server]
Name=Demo
Host=127.0.0.1
Port=$port
Timeseal=2
Login=OstrelBot
Password=demo-secret
EngineAccount=1
Log=session.log
[Engine]
Path=$engine
Hash=16
Threads=1
Ponder=0
PGN=games.pgn
[Board]
Sound=1
INI

XDG_CONFIG_HOME="$work/config" "$program" --ini "$work/ostrel_ics.ini" >"$work/out.txt" 2>&1 &
pid=$!
window=$(wait_for_window "$pid" '^Ostrel ICS 2')
[[ -n "$window" ]] || fail "no window mapped ($(cat "$work/out.txt"))"
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }
title() { xdotool getwindowname "$window" 2>/dev/null; }

focus "$window"
xdotool key F2
online() { [[ "$(title)" != *" - offline" ]]; }
wait_until 20 online || fail "F2 did not connect (title '$(title)')"
echo "ok  F2 connected: $(title)"

# Board lines of the account's game arrive: the engine is playing.
moves_seen() { (($(grep -c '< <12> ' "$work/session.log" 2>/dev/null || true) >= 3)); }
wait_until 30 moves_seen || fail "no moves of the account's game ($(title)): $(tail -n 20 "$work/session.log" 2>/dev/null; cat "$work/out.txt")"
echo "ok  the game is under way: $(title)"

focus "$window"
xdotool key alt+x
question=$(wait_for_window "$pid" '^Ostrel ICS$' 10)
[[ -n "$question" ]] || fail "closing during the game did not ask first"
echo "ok  closing during the game asks first"
focus "$question"
xdotool key Escape
gone() { ! xdotool search --all --onlyvisible --pid "$pid" --name '^Ostrel ICS$' >/dev/null 2>&1; }
wait_until 10 gone || fail "the question did not go away"
kill -0 "$pid" 2>/dev/null || fail "answering No closed the program"

wait_until 200 grep -q '^result ' "$work/server.txt" || fail "the game did not end"
echo "ok  $(grep '^result ' "$work/server.txt")"
pgn_written() { grep -q '^\[Result ' "$work/games.pgn" 2>/dev/null; }
wait_until 20 pgn_written || fail "no PGN appended"
grep -q '^1\. ' "$work/games.pgn" || fail "the PGN has no moves: $(cat "$work/games.pgn")"
echo "ok  PGN appended with $(grep -c '' "$work/games.pgn") lines"

focus "$window"
xdotool key alt+x
exited() { ! kill -0 "$pid" 2>/dev/null; }
wait_until 20 exited || fail "Alt+X after the game did not close the window"
wait "$pid" || fail "the program exited with $?"
pid=
echo "ok  closed after the game"

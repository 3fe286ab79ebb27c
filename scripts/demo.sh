#!/usr/bin/env bash
# scripts/demo.sh [build-dir]: the computer account at work without the
# internet. Starts the demonstration server (the fake FICS server with a
# sparring partner) on a loopback port, writes a temporary settings file
# (computer account on, Stockfish, one minute on the clock, timeseal v2) and
# runs ostrel_ics against it. With a display (DISPLAY or WAYLAND_DISPLAY set)
# the window connects at once and shows the game until the user closes it;
# without one, or with OSTREL_DEMO_TERMINAL=1, the program runs headless until
# the game is over.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
program=$build/src/app/ostrel_ics
server=$build/src/demo/ostrel_demo_server
engine=${OSTREL_DEMO_ENGINE:-/usr/games/stockfish}
for file in "$program" "$server" "$engine"; do
  if [[ ! -x $file ]]; then
    echo "demo: $file is missing (build with scripts/build.sh, install stockfish)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
server_pid=
program_pid=
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$server" --account OstrelBot --password demo-secret --seconds 60 >"$work/port" &
server_pid=$!
for _ in $(seq 100); do
  grep -q '^port ' "$work/port" 2>/dev/null && break
  sleep 0.1
done
port=$(sed -n 's/^port //p' "$work/port")
[[ -n $port ]] || { echo "demo: the server did not start" >&2; exit 1; }

cat >"$work/demo.ini" <<INI
[Server]
Name=Demo
Host=127.0.0.1
Port=$port
Timeseal=2
Login=OstrelBot
Password=demo-secret
EngineAccount=1
[Engine]
Path=$engine
Hash=32
Threads=1
Kibitz=2
Ponder=0
PGN=demo.pgn
INI

echo "== Ostrel ICS plays as the computer account OstrelBot on a local test server (port $port)"
if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} && -z ${OSTREL_DEMO_TERMINAL:-} ]]; then
  echo "== Watch the board; close the window to end the demonstration."
  XDG_CONFIG_HOME="$work/config" "$program" --connect --ini "$work/demo.ini" </dev/null || true
  echo "== The game as written to the PGN file:"
  cat "$work/demo.pgn" 2>/dev/null || echo "(no PGN file yet)"
  exit 0
fi
XDG_CONFIG_HOME="$work/config" "$program" --headless --ini "$work/demo.ini" </dev/null &
program_pid=$!
# The game is over when the server says so; the account then gets a moment
# for its after-game commands and is stopped as a user would stop it.
while kill -0 "$server_pid" 2>/dev/null && ! grep -q '^result ' "$work/port"; do
  sleep 0.2
done
sleep 2
kill -TERM "$program_pid" 2>/dev/null || true
wait "$program_pid" || true
program_pid=
wait "$server_pid" || true
server_pid=
echo "== The game as written to the PGN file:"
cat "$work/demo.pgn" 2>/dev/null || echo "(no PGN file)"

#!/usr/bin/env bash
# The self-test in the real window on a virtual X display: against the
# demonstration server it prints the board line and the summary and exits 0;
# against a closed port it exits non-zero without printing them.
#   xvfb_selftest_test.sh <ostrel_ics> <ostrel_demo_server>
set -euo pipefail
program=$1
server=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/xvfb.sh"
source "$here/helpers.sh"
need Xvfb
ensure_display

start_scratch
start_demo_server "$server" --idle --limit 100
write_server_ini "$work/good.ini"
code=0
XDG_CONFIG_HOME="$work/config" timeout 60 "$program" --selftest --ini "$work/good.ini" \
  >"$work/good.txt" 2>"$work/good.err" || code=$?
((code == 0)) || fail "the self-test exited with $code: $(cat "$work/good.txt" "$work/good.err")"
[[ $(wc -l <"$work/good.txt") -eq 2 ]] || fail "not two lines: $(cat "$work/good.txt")"
grep -qx 'board: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' "$work/good.txt" ||
  fail "no board line: $(cat "$work/good.txt")"
grep -q '^games [0-9]*, chats [0-9]*, tabs [0-9]*/[0-9]*$' "$work/good.txt" ||
  fail "no summary: $(cat "$work/good.txt")"
echo "ok  self-test against the demonstration server: exit 0, two lines"

# A port nobody listens on: the login never comes.
closed=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
port=$closed write_server_ini "$work/closed.ini"
code=0
XDG_CONFIG_HOME="$work/config" OSTREL_SELFTEST_TIMEOUT_MS=1500 timeout 60 "$program" --selftest \
  --ini "$work/closed.ini" >"$work/closed.txt" 2>&1 || code=$?
((code != 0 && code != 124)) || fail "the self-test against a closed port exited with $code"
grep -q '^board: ' "$work/closed.txt" && fail "a board line without a server"
echo "ok  self-test against a closed port: exit $code"

#!/usr/bin/env bash
# The error report in the real window on a virtual X display: a console
# command made to throw (by the window program built for this test, whose
# "boom" throws) is appended to the error log and shown in a message box;
# after the box is dismissed the window still works (F2 connects to the
# demonstration server).
#   xvfb_error_test.sh <ostrel_ics_throwing> <ostrel_demo_server>
set -euo pipefail
program=$1
server=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/xvfb.sh"
source "$here/helpers.sh"
need Xvfb xdotool
ensure_display

start_scratch

start_demo_server "$server" --idle --limit 100
write_server_ini "$work/ostrel_ics.ini"
log=$work/ostrel_ics_error.log

XDG_CONFIG_HOME="$work/config" "$program" --ini "$work/ostrel_ics.ini" \
  >"$work/out.txt" 2>&1 &
pid=$!
window=$(wait_for_window "$pid" '^Ostrel ICS 2')
[[ -n "$window" ]] || fail "no window mapped ($(cat "$work/out.txt"))"

focus "$window"
click_console "$window"
xdotool type --delay 20 boom
xdotool key Return
wait_until 10 test -s "$log" || fail "nothing in the error log ($(cat "$work/out.txt"))"
box=$(wait_for_window "$pid" '^Ostrel ICS$' 10)
[[ -n "$box" ]] || fail "no message box"
echo "ok  the exception is reported in a message box"

# One record: the stamp, class and message; code addresses; an empty line.
stamp='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
head -n 1 "$log" | grep -Eqx "$stamp  std::runtime_error: Injected for a test: boom"$'\r' ||
  fail "unexpected first line: $(head -n 1 "$log" | od -c | head -n 3)"
sed -n '2,$p' "$log" | sed '$d' | grep -Evqx '  \$[0-9A-F]{16}'$'\r' &&
  fail "a line that is no code address: $(cat -A "$log")"
(($(grep -c '^  \$' "$log") >= 1)) || fail "no code address in the record"
[[ $(tail -n 1 "$log") == $'\r' ]] || fail "the record does not end with an empty line"
echo "ok  error log record: $(head -n 1 "$log" | tr -d '\r')"

focus "$box"
xdotool key Return
wait_until 10 no_window "$pid" '^Ostrel ICS$' || fail "the message box did not go away"
kill -0 "$pid" 2>/dev/null || fail "the program ended after the report"

focus "$window"
xdotool key F2
wait_until 20 online "$window" || fail "F2 did not connect after the report (title '$(title "$window")')"
echo "ok  the window goes on: $(title "$window")"
[[ $(grep -c 'Injected for a test' "$log") -eq 1 ]] || fail "more than one record"

kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

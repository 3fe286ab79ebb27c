#!/usr/bin/env bash
# `ostrel_ics --demo` from an installed program, without the internet: in the
# terminal Stockfish plays its one-minute game as the computer account on the
# demonstration server installed with the program and the PGN is printed; on
# a (virtual) display the window opens connected to it.
#   install_demo_test.sh <build dir>
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
[[ -x /usr/games/stockfish ]] || command -v stockfish >/dev/null ||
  { echo "SKIP: stockfish is not installed"; exit 77; }
source "$here/../../scripts/xvfb.sh"
source "$here/../window/helpers.sh"

start_scratch
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.txt" 2>&1 ||
  fail "cmake --install: $(cat "$work/install.txt")"
program=$prefix/bin/ostrel_ics
mkdir -p "$work/home"
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" TMPDIR="$work" "$@"; }

# The window, connected at once; closed again as soon as it is online.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  unset DISPLAY
  ensure_display
  trap stop_scratch EXIT
  HOME="$work/home" TMPDIR="$work" "$program" --demo >"$work/window.txt" 2>&1 &
  pid=$!
  window=$(wait_for_window "$pid" '^Ostrel ICS 2' 30)
  [[ -n "$window" ]] || fail "no window: $(cat "$work/window.txt")"
  logged_in() { [[ $(title "$window") == *"OstrelBot @ 127.0.0.1"* ]]; }
  wait_until 30 logged_in || fail "the window did not log in: $(title "$window")"
  echo "ok  the window opens connected: $(title "$window")"
  focus "$window"
  xdotool key alt+x
  # A game already under way asks first.
  question=$(wait_for_window "$pid" '^Ostrel ICS$' 3 || true)
  if [[ -n $question ]]; then
    focus "$question"
    xdotool key alt+y
  fi
  wait_until 20 exited "$pid" || fail "the window did not close"
  wait "$pid" || fail "the window's demonstration exited with $?"
  pid=
  grep -q '^== The game as written to the PGN file:' "$work/window.txt" ||
    fail "no end of the demonstration: $(cat "$work/window.txt")"
else
  echo "skip the window: Xvfb or xdotool is not installed"
fi

code=0
run timeout 240 "$program" --demo </dev/null >"$work/out.txt" 2>"$work/err.txt" || code=$?
((code == 0)) || fail "--demo exited with $code: $(tail -n 30 "$work/out.txt" "$work/err.txt")"
grep -q '^== Ostrel ICS plays as the computer account OstrelBot' "$work/out.txt" ||
  fail "no introduction: $(head -n 5 "$work/out.txt")"
grep -q '^\[engine\] ' "$work/out.txt" || fail "no engine lines in the terminal"
grep -q '^\[Result "' "$work/out.txt" || fail "no PGN printed: $(tail -n 20 "$work/out.txt")"
grep -q '^1\. ' "$work/out.txt" || fail "the PGN has no moves"
[[ ! -e $work/home/.config/ostrel-ics ]] || fail "the demonstration wrote the user's settings"
[[ -z $(find "$work" -maxdepth 1 -name 'ostrel-demo-*') ]] || fail "the temporary folder was left behind"
echo "ok  terminal demonstration: $(grep -m 1 '^\[Result ' "$work/out.txt")"

# Without its server the demonstration says what is missing.
rm "$prefix/libexec/ostrel-ics/ostrel_demo_server"
code=0
run timeout 30 "$program" --demo >"$work/out.txt" 2>"$work/err.txt" || code=$?
((code == 1)) && grep -q 'ostrel_demo_server is not installed' "$work/err.txt" ||
  fail "without the server: exit $code, $(cat "$work/err.txt")"
echo "ok  without its server: $(cat "$work/err.txt")"

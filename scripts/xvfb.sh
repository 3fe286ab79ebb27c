# Sourced by the scripts and tests that need a display: ensure_display starts
# a virtual X server on a free display when DISPLAY is unset and stops it
# when the calling shell exits.

ensure_display() {
  [[ -n "${DISPLAY:-}" ]] && return 0
  command -v Xvfb >/dev/null || { echo "Xvfb is not installed (Debian package xvfb)" >&2; return 1; }
  local numberFile
  numberFile=$(mktemp)
  # -displayfd: the server picks a free display and writes its number once it is ready.
  # -noreset: without it the server resets when its last client leaves, and a
  # program that connects during the reset fails to start.
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1600x1000x24}" -nolisten tcp -noreset 3>"$numberFile" \
    >/dev/null 2>&1 &
  XVFB_PID=$!
  local waited=0
  while [[ ! -s "$numberFile" ]] && ((waited < 200)); do
    sleep 0.05
    waited=$((waited + 1))
  done
  if [[ ! -s "$numberFile" ]]; then
    echo "Xvfb did not start" >&2
    rm -f "$numberFile"
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$numberFile")"
  rm -f "$numberFile"
  trap stop_display EXIT
}

# stop_display: stops the server ensure_display started and waits for it, so
# that the next server started on its display number does not lose its
# socket to this one's late clean-up.
stop_display() {
  [[ -n "${XVFB_PID:-}" ]] || return 0
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
}

# wait_for_window <pid> <name pattern> [seconds]: prints the id of the
# process's visible window whose name matches.
wait_for_window() {
  timeout "${3:-20}" xdotool search --sync --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null |
    head -n 1
}

# pixel_at <png> <x> <y>: "r,g,b".
pixel_at() {
  convert "$1" -format "%[fx:round(255*p{$2,$3}.r)],%[fx:round(255*p{$2,$3}.g)],%[fx:round(255*p{$2,$3}.b)]" info:
}

#!/bin/sh
# Runs a test program on a private session bus with a fresh, unlocked GNOME
# Keyring in a temporary home; with "--silent SERVICE" first, the bus gets
# SERVICE instead, a Secret Service that never answers. Exit 77 (skipped)
# when the programs are missing, unless CI is set: there the dependencies
# are installed, so a missing one is a failure.
silent=
if [ "$1" = "--silent" ]; then
  silent=$2
  shift 2
fi
for program in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$program" >/dev/null 2>&1; then
    if [ -n "$CI" ]; then
      echo "$program is missing (scripts/deps.sh installs it)" >&2
      exit 1
    fi
    echo "skipped: $program is not installed"
    exit 77
  fi
done

home=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-keyring-XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
export XDG_RUNTIME_DIR="$home/runtime" OSTREL_TEST_KEYRING=1
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY

# The keyring's password reaches the daemon on its standard input, never as
# an argument.
if [ -n "$silent" ]; then
  export OSTREL_TEST_KEYRING_SILENT=1
  dbus-run-session -- sh -c '
    "$0" > "$HOME/silent.out" &
    until grep -q ready "$HOME/silent.out" 2>/dev/null; do
      kill -0 $! 2>/dev/null || exit 1
      sleep 0.05
    done
    "$@"
    status=$?
    kill $!
    exit $status' "$silent" "$@"
  exit $?
fi
dbus-run-session -- sh -c '
  printf "%s" "test-keyring-password" |
    gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
  exec "$@"' sh "$@"

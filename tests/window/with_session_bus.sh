#!/bin/sh
# Runs a test program on a private session bus. Exit 77 (skipped) when
# dbus-run-session is missing, unless CI is set: there it is installed, so a
# missing one is a failure.
if ! command -v dbus-run-session >/dev/null 2>&1; then
  if [ -n "$CI" ]; then
    echo "dbus-run-session is missing (scripts/deps.sh installs it)" >&2
    exit 1
  fi
  echo "skipped: dbus-run-session is not installed"
  exit 77
fi
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
exec dbus-run-session -- "$@"

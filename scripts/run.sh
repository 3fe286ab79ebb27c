#!/usr/bin/env bash
# Builds the program and the demonstration server (no tests, no benchmarks)
# and shows the program's main job without the internet: Stockfish plays a
# game as the computer account on a local test server.
# With arguments, runs ostrel_ics with them instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh
bash scripts/build.sh build --target ostrel_ics --target ostrel_demo_server -DCMAKE_BUILD_TYPE=Release
if [[ $# -gt 0 ]]; then exec build/src/program/ostrel_ics "$@"; fi
# The window when there is a display; the terminal without one, or when
# OSTREL_DEMO_TERMINAL is set.
demo=(--demo)
[[ -n ${OSTREL_DEMO_TERMINAL:-} ]] && demo+=(--headless)
exec build/src/program/ostrel_ics "${demo[@]}"

#!/usr/bin/env bash
# Builds the program and runs it: for now a short demonstration of the chess
# core (the program's window and headless runner come later).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
exec build/src/app/ostrel_ics "$@"

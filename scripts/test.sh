#!/usr/bin/env bash
# Builds and runs every test: the release build with its tests and a short run
# of each benchmark, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of each fuzzer.
#   scripts/test.sh            all stages
#   scripts/test.sh --quick    the release stage only
# The full run also repeats the release tests with the process's monotonic
# clock moved to just after start-up and to a month of uptime (Linux time
# namespaces), so that no test rests on how long the machine has been up.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
quick=0
[[ "${1:-}" == "--quick" ]] && quick=1
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-20}

stage() { printf '\n=== %s (%s)\n' "$1" "$(date +%H:%M:%S)"; }

stage "dependencies"
bash scripts/deps.sh

stage "release build and tests"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
ctest --test-dir build --output-on-failure -j "$jobs"

stage "benchmarks (short run)"
for bench in build/bench/*; do
  [[ -x "$bench" && -f "$bench" ]] || continue
  "$bench" --benchmark_min_time=0.05 >/dev/null
  echo "ok  $(basename "$bench")"
done

((quick)) && exit 0

# Runs the release tests with the monotonic and boot clocks reading about
# $1 seconds: as root directly, otherwise in a user namespace of our own.
tests_at_uptime() {
  local target=$1 uptime offset
  uptime=$(cut -d' ' -f1 /proc/uptime)
  offset=$(awk -v target="$target" -v uptime="$uptime" 'BEGIN { printf "%d", target - uptime }')
  local clocks=(--time --monotonic="$offset" --boottime="$offset")
  local enter=()
  if unshare "${clocks[@]}" true 2>/dev/null; then
    enter=(unshare "${clocks[@]}")
  elif unshare --user --map-root-user "${clocks[@]}" true 2>/dev/null; then
    enter=(unshare --user --map-root-user "${clocks[@]}")
  else
    echo "skipped: this system allows no time namespace (needs root or unprivileged user namespaces)"
    return 0
  fi
  echo "monotonic clock now at $("${enter[@]}" cut -d' ' -f1 /proc/uptime) s"
  "${enter[@]}" ctest --test-dir build --output-on-failure -j "$jobs" -LE slow
}

stage "release tests at a monotonic clock near 60 s"
tests_at_uptime 60

stage "release tests at a monotonic clock near 30 days"
tests_at_uptime $((30 * 86400))

stage "core and headless program without Qt"
# The window is optional: without it the core and ostrel_ics must build and
# must not need a single Qt library or symbol.
bash scripts/build.sh build-nogui -DCMAKE_BUILD_TYPE=Release -DOSTREL_GUI=OFF \
  -DOSTREL_TESTS=OFF -DOSTREL_BENCH=OFF
if ldd build-nogui/src/program/ostrel_ics | grep -i 'libQt'; then
  echo "FAIL ostrel_ics links Qt without the window"; exit 1
fi
for lib in build-nogui/src/*/libostrel_*.a; do
  if nm -C --undefined-only "$lib" 2>/dev/null | grep -E '\bQ[A-Z][A-Za-z]*::|\bqt_' | head -n 3 | grep .; then
    echo "FAIL $(basename "$lib") uses Qt"; exit 1
  fi
done
echo "ok  no Qt in $(ls build-nogui/src/*/libostrel_*.a | wc -l) core libraries and ostrel_ics"

stage "sanitizer build and tests"
CC=clang CXX=clang++ bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTREL_SANITIZE=ON -DOSTREL_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE slow

stage "fuzzers, ${fuzz_seconds} s each"
CC=clang CXX=clang++ bash scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTREL_FUZZ=ON -DOSTREL_TESTS=OFF -DOSTREL_BENCH=OFF
for fuzzer in build-fuzz/fuzz/*; do
  [[ -x "$fuzzer" && -f "$fuzzer" ]] || continue
  name=$(basename "$fuzzer")
  corpus=$(mktemp -d)
  seeds=()
  seed_dir=$(find fuzz -type d -name "$name" -path '*corpus*' | head -n 1)
  [[ -n "$seed_dir" ]] && seeds=("$seed_dir")
  # Crash inputs land beside the fuzzer, never in the source tree.
  "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$root/build-fuzz/fuzz/$name-" \
    -print_final_stats=0 "$corpus" "${seeds[@]}" >"$corpus.log" 2>&1 ||
    { tail -n 60 "$corpus.log"; echo "FAIL $name"; exit 1; }
  echo "ok  $name ($(grep -c '' "$corpus.log") log lines)"
  rm -rf "$corpus" "$corpus.log"
done

stage "all tests passed"

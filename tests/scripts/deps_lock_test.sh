#!/usr/bin/env bash
# scripts/deps.sh with a missing package, run with stand-ins for the package
# tools: as root every apt-get call waits for a lock another package manager
# holds and the script says so; as a user the command it prints does the same.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/bin"
cp "$root/scripts/deps.sh" "$work/scripts/"
echo wanted-package >"$work/scripts/packages.txt"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/npm"
printf '#!/bin/sh\necho "$*" >>"%s/apt-get.calls"\n' "$work" >"$work/bin/apt-get"
chmod +x "$work/bin/"*

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for uid in 0 1000; do
  printf '#!/bin/sh\necho %s\n' "$uid" >"$work/bin/id"
  chmod +x "$work/bin/id"
  rm -f "$work/apt-get.calls"
  status=0
  PATH="$work/bin:$PATH" bash "$work/scripts/deps.sh" >"$work/out" 2>&1 || status=$?
  if [[ $uid == 0 ]]; then
    [[ $status == 0 ]] || fail "root run ended with $status: $(cat "$work/out")"
    [[ $(wc -l <"$work/apt-get.calls") == 2 ]] || fail "apt-get calls: $(cat "$work/apt-get.calls")"
    while read -r call; do
      [[ $call == *"-o DPkg::Lock::Timeout=300"* ]] || fail "apt-get $call does not wait for the lock"
    done <"$work/apt-get.calls"
    grep -q "up to 5 minutes" "$work/out" || fail "the wait is not announced: $(cat "$work/out")"
  else
    [[ $status == 1 ]] || fail "user run ended with $status"
    [[ ! -e $work/apt-get.calls ]] || fail "apt-get ran for a user"
    [[ $(grep -o "Lock::Timeout=300" "$work/out" | wc -l) == 2 ]] ||
      fail "the printed command does not wait for the lock: $(cat "$work/out")"
  fi
done
echo "deps.sh waits for the package lock"

#!/usr/bin/env bash
# Installs what the build and the tests need and is missing: Debian packages
# from scripts/packages.txt and the npm packages of the test helpers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$root/scripts/packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
# Debian splits npm from nodejs; other Node.js builds carry it inside nodejs.
command -v npm >/dev/null || missing+=(npm)

# Another package manager (a freshly booted machine's own updates) may hold
# the lock: apt-get waits for it up to five minutes instead of failing at once.
lock_wait=(-o DPkg::Lock::Timeout=300)
if ((${#missing[@]})); then
  command="apt-get ${lock_wait[*]} update && DEBIAN_FRONTEND=noninteractive apt-get ${lock_wait[*]} install -y ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing Debian packages. Run as root:" >&2
    echo "  $command" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]} (waiting up to 5 minutes if another package manager holds the lock)"
  apt-get "${lock_wait[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive apt-get "${lock_wait[@]}" install -y -qq "${missing[@]}" >/dev/null
fi

# Test helpers written for Node.js keep their own package.json and lock file.
while IFS= read -r manifest; do
  dir=$(dirname "$manifest")
  if [[ ! -d "$dir/node_modules" ]]; then
    echo "Installing npm packages in ${dir#"$root"/}"
    (cd "$dir" && npm ci --silent --no-audit --no-fund)
  fi
done < <(find "$root/tests" "$root/bench" -name package.json -not -path '*/node_modules/*' 2>/dev/null)

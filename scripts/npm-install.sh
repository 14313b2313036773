#!/usr/bin/env bash
# Installs the npm packages of the reference server and of the test servers (from their lockfiles).
set -euo pipefail
cd "$(dirname "$0")/.."
dirs=()
[[ -f server/package-lock.json ]] && dirs+=(server)
if [[ -f tests/support/npm-dirs.txt ]]; then
  while read -r d; do [[ -n "$d" && -f "$d/package-lock.json" ]] && dirs+=("$d"); done < tests/support/npm-dirs.txt
fi
for d in "${dirs[@]}"; do
  # Skip when node_modules already matches the lockfile.
  if [[ -f "$d/node_modules/.package-lock.json" && "$d/node_modules/.package-lock.json" -nt "$d/package-lock.json" ]]; then
    continue
  fi
  (cd "$d" && npm ci --no-audit --no-fund --loglevel=error)
done

# The reference server runs from its build; client tests start it too.
if [[ -f server/package.json ]]; then
  (cd server && npm run build --silent)
fi

#!/usr/bin/env bash
# Installs the reference server's npm dependencies (unless node_modules already matches the lockfile),
# builds it and runs its test suite.
set -euo pipefail
cd "$(dirname "$0")/../server"

stamp=node_modules/.carrom-lock.sha256
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [[ ! -f $stamp || $(cat "$stamp") != "$want" ]] || ! node -e 'require("better-sqlite3")' 2>/dev/null; then
  npm ci --no-audit --no-fund
  echo "$want" > "$stamp"
fi
npm run build
npm test

#!/usr/bin/env bash
# Installs the reference server's npm dependencies (unless node_modules already matches the lockfile),
# builds it and runs its test suite. Under CTest the build is the server_build test (scripts/server-build.sh), since
# other tests start the server from dist/ at the same time: CARROM_SERVER_PREBUILT=1 skips it.
set -euo pipefail
cd "$(dirname "$0")/../server"

stamp=node_modules/.carrom-lock.sha256
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [[ "${CARROM_SERVER_PREBUILT:-0}" == 1 ]]; then
  exec npm test
fi
if [[ ! -f $stamp || $(cat "$stamp") != "$want" ]] || ! node -e 'require("better-sqlite3")' 2>/dev/null; then
  npm ci --no-audit --no-fund
  echo "$want" > "$stamp"
fi
npm run build
npm test

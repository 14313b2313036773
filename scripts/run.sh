#!/usr/bin/env bash
# Builds the game and runs it against the local reference server (started here when present).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/npm-install.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target carrom

SERVER_PID=""
if [[ -f server/package.json ]]; then
  (cd server && npm run build --silent)
  if ! curl -s -o /dev/null http://127.0.0.1:2567/app-config; then
    # exec: the background job is the server itself, so the trap below can stop it. Its output
    # goes to build/server.log; the development SMS lines (sign-up and reset codes) also come
    # here, so a new player can register without reading the log.
    (cd server && DEV_SMS=1 exec node --experimental-websocket dist/index.js \
      > >(tee ../build/server.log | grep --line-buffered '^\[DevSMS\]' >&2) 2>&1) &
    SERVER_PID=$!
    for _ in $(seq 1 50); do curl -s -o /dev/null http://127.0.0.1:2567/app-config && break; sleep 0.2; done
    echo "reference server on http://127.0.0.1:2567 (log: build/server.log; SMS codes are shown here)"
  fi
fi
trap '[[ -n "$SERVER_PID" ]] && kill "$SERVER_PID" 2>/dev/null || true' EXIT
./build/release/carrom --dev "$@"

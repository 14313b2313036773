#!/usr/bin/env bash
# Starts N reference-server processes (default 2) on one PostgreSQL database and one Redis, all on this
# machine, behind a front door on PORT (default 2567) that hands connections to the processes in turn.
# PostgreSQL and Redis are started here too, each in a temporary folder; Ctrl-C (or SIGTERM) stops
# every process and service and removes their data. Other settings pass through the environment
# (DEV_SMS defaults to 1 here, as in scripts/run.sh).
#
#   scripts/scale.sh 3            # three processes; the client's --server http://127.0.0.1:2567
#   SCALE_POSTGRES_URL=postgresql://user:pw@host:5432/postgres scripts/scale.sh   # an existing server
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-2}
if ! [[ "$N" =~ ^[0-9]+$ ]] || ((N < 2)); then
  echo "usage: $0 [processes, 2 or more]" >&2
  exit 2
fi
./scripts/npm-install.sh >/dev/null
DATA=$(mktemp -d "${TMPDIR:-/tmp}/carrom-scale-XXXXXX")
trap 'rm -rf "$DATA"' EXIT
# Not exec'd: the trap removes the pictures folder once the processes are gone.
SCALE_PROCESSES=$N DATA_DIR="$DATA" PORT=${PORT:-2567} DEV_SMS=${DEV_SMS:-1} \
  node --experimental-websocket --no-warnings server/dist/index.js &
PID=$!
trap 'kill -TERM "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true; rm -rf "$DATA"' EXIT INT TERM
wait "$PID"

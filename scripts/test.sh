#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test (client, reference server, end to end).
# The test build carries ASan and UBSan, so every client test also runs under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
./scripts/install-deps.sh
./scripts/npm-install.sh
JOBS=${JOBS:-$(nproc)}
# Let ccache share results between checkouts in different folders.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1

if [[ "${CARROM_SKIP_FUZZ:-0}" != 1 ]]; then
  mkdir -p build
  if ! FUZZ_SECONDS=${FUZZ_SECONDS:-15} JOBS="$JOBS" ./scripts/fuzz-room.sh > build/fuzz.log 2>&1; then
    tail -60 build/fuzz.log
    echo "fuzzing failed (log: build/fuzz.log)"
    exit 1
  fi
  grep -E '^(== |room fuzz)' build/fuzz.log
fi

cmake --preset ci >/dev/null
cmake --build --preset ci -j"$JOBS"
ctest --preset ci -j"$JOBS"

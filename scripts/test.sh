#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test (client, reference server, end to end).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
./scripts/install-deps.sh
./scripts/npm-install.sh
JOBS=${JOBS:-$(nproc)}
# Let ccache share results between checkouts in different folders.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1

# Sanitizer pass over the fast unit tests; the full suite runs below on the ci build.
if [[ "${CARROM_SKIP_ASAN:-0}" != 1 ]]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j"$JOBS"
  ASAN_OPTIONS=detect_leaks=0 ctest --preset asan -j"$JOBS" -L 'platform|board|practice|match|account|social|cosmetics|shell' \
    -E 'Conformance|Integration' --output-on-failure
fi

if [[ -x scripts/fuzz-all.sh && "${CARROM_SKIP_FUZZ:-0}" != 1 ]]; then
  ./scripts/fuzz-all.sh
fi

cmake --preset ci >/dev/null
cmake --build --preset ci -j"$JOBS"
ctest --preset ci -j"$JOBS"

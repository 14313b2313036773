#!/usr/bin/env bash
# Builds the reference server and its tests (server/dist) when any of their sources changed since
# the last build, so that CTest never runs, or starts, yesterday's server. Concurrent callers wait
# for one build.
set -euo pipefail
cd "$(dirname "$0")/../server"
mkdir -p dist
exec 9> dist/.carrom-build.lock
flock 9
stamp=dist/.carrom-build-stamp
# Directories count too: a deleted or renamed file changes its folder.
if [[ -f $stamp && -z $(find src test tsconfig.json tsconfig.test.json package.json package-lock.json \
  -newer "$stamp" -print -quit) ]]; then
  exit 0
fi
touch dist/.carrom-build-started
# A test file that is gone must not keep running from its old build.
rm -rf dist/test
npm run build --silent
mv dist/.carrom-build-started "$stamp"

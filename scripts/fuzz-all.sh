#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${FUZZ_SECONDS:-15}
[[ -n "$(ls fuzz/*.cmake 2>/dev/null)" ]] || exit 0
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${JOBS:-$(nproc)}"
shopt -s nullglob
status=0
for target in build/fuzz/fuzz/*_fuzz; do
  name=$(basename "$target")
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [[ -d "fuzz/corpus/$name" ]] && seeds+=("fuzz/corpus/$name")
  echo "fuzzing $name for ${SECONDS_EACH}s"
  if ! "$target" -max_total_time="$SECONDS_EACH" -print_final_stats=0 "$corpus" "${seeds[@]}" \
        > "build/fuzz/$name.log" 2>&1; then
    echo "fuzz target $name failed:"; tail -40 "build/fuzz/$name.log"; status=1
  fi
done
exit $status

#!/usr/bin/env bash
# Builds the fuzz preset and runs each room-client fuzz target briefly (ASan + UBSan).
#   FUZZ_SECONDS (default 20) per target; FUZZ_BUILD_DIR (default build/fuzz); JOBS (default 6).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${FUZZ_BUILD_DIR:-build/fuzz}"
seconds="${FUZZ_SECONDS:-20}"
targets=(room_state_fuzz room_frame_fuzz room_msgpack_fuzz match_shot_record_fuzz picture_fuzz)

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j"${JOBS:-6}" --target "${targets[@]}"

# A few well-formed inputs so the fuzzer starts inside the formats.
seed() { mkdir -p "$build/room-corpus/$1"; printf "$3" >"$build/room-corpus/$1/$2"; }
seed room_state_fuzz patch '\xff\x06\x81\xca\x00\x00\x80\x3e\xff\x00\x84\xa6aiming\x87\x1d'
seed room_state_fuzz map '\xff\x01\x80\x01\xa5bot_1\x1a\xff\x1a\x80\xa5bot_1\x81\xa3Bot\xff\x01\x40\x00'
seed room_state_fuzz array '\xff\x02\xc0\x07\x1b\xff\x1b\x80\xa1p\xff\x02\x21\x05\x0a\x0f'
seed room_frame_fuzz join '\x0a\x03tok\x06schema\x0c\x80\x01\xff\x01\x80\x00\x02\xff\x02\x80\x00'
seed room_frame_fuzz data '\x0d\xa6strike\x82\xa6forceX\xca\x3f\xc0\x00\x00\xa4posY\xcb\x40\x08\x66\x66\x66\x66\x66\x66'
seed room_frame_fuzz error '\x0b\xcd\x0b\x02\xa9some_word'
seed match_shot_record_fuzz track '\x84\xa8pieceIds\x91\xa7piece_3\xaatrackStart\x91\x00\xa8trackLen\x91\x01\xa8duration\xca\x3f\x80\x00\x00'
seed room_msgpack_fuzz shot '\x83\xa8pieceIds\x91\xa7piece_3\xa6trackT\x92\xca\x00\x00\x00\x00\xcb\x3f\x94\x7a\xe1\x47\xae\x14\x7b\xa3snd\x91\x02'

# The start of a PNG and a JPEG header claiming 20000 x 20000 pixels.
seed picture_fuzz png '\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x02\x00\x00\x00\x02\x08\x02\x00\x00\x00\xfd\xd4\x9as\x00\x00\x00\x16IDATx\x9cc\xf8\xcf\xc0\xc0\xf0\x9f\x81\x81\x81\xe1?\x03\x00\x1c\xf2\x04\xfc\xb6\x13\xd5\x8f\x00\x00\x00\x00IEND\xaeB`\x82'
seed picture_fuzz huge '\xff\xd8\xff\xc0\x00\x11\x08\x4e\x20\x4e\x20\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xd9'

for t in "${targets[@]}"; do
  echo "== $t (${seconds}s)"
  mkdir -p "$build/room-artifacts"
  "$build/fuzz/$t" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/room-artifacts/" -print_final_stats=1 "$build/room-corpus/$t"
done
echo "room fuzz targets: ${#targets[@]} ran ${seconds}s each with no crash"

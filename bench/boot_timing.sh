#!/usr/bin/env bash
# Times the boot of the release build under Xvfb with the real window, on one core:
#   start    process start → first presented frame of "Loading"
#   handover end of the boot's last phase → first presented frame of "MainMenu"
# against the reference server on a free port, with a stored session so the boot ends on
# the home screen. Usage: bench/boot_timing.sh [runs] [other-binary] (default 5 runs); prints each
# run and the medians. With another binary (a copy of an earlier build), the two take turns run by
# run, so a before/after pair is measured in the same conditions. CORE picks the core (default 0).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
OTHER=${2:-}
BIN=build/release/carrom
CORE=${CORE:-0}
[[ -x $BIN ]] || { echo "build the release preset first: cmake --build --preset release --target carrom" >&2; exit 1; }
[[ -z $OTHER || -x $OTHER ]] || { echo "not a program: $OTHER" >&2; exit 1; }
[[ -f server/dist/index.js ]] || { echo "build the server first: ./scripts/npm-install.sh" >&2; exit 1; }

WORK=$(mktemp -d /tmp/carrom-boot-timing-XXXXXX)
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
KEY=carrom-local-anon-key  # the local server's key in the built-in server settings
(cd server && PORT=$PORT HOST=127.0.0.1 DATA_DIR=$WORK/data DEV_SMS=1 ANON_KEY=$KEY ADMIN_TOKEN=bench \
  exec node --experimental-websocket dist/index.js > "$WORK/server.log" 2>&1) &
SERVER=$!
trap 'kill $SERVER 2>/dev/null || true; rm -rf "$WORK"' EXIT
URL=http://127.0.0.1:$PORT
for _ in $(seq 1 100); do curl -s -o /dev/null $URL/app-config && break; sleep 0.1; done

# One account, signed in once; each run's profile starts with its refresh token.
post() { curl -s -X POST -H "apikey: $KEY" -H 'Content-Type: application/json' "$@"; }
PHONE=+94779990001
post -d "{\"phone\":\"$PHONE\",\"password\":\"timing-pass\"}" $URL/auth/v1/signup > /dev/null
CODE=$(curl -s "$URL/dev/sms?phone=$(python3 -c "import urllib.parse;print(urllib.parse.quote('$PHONE'))")" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["code"])')
ACCESS=$(post -d "{\"phone\":\"$PHONE\",\"token\":\"$CODE\",\"type\":\"sms\"}" $URL/auth/v1/verify |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["access_token"])')
curl -s -X POST -H "Authorization: Bearer $ACCESS" -H 'Content-Type: application/json' \
  -d '{"username":"timing_player"}' $URL/users > /dev/null

# One boot of binary $1 with a fresh profile holding the stored session; prints "start handover".
boot() {
  local bin=$1 tag=$2
  REFRESH=$(post -d "{\"phone\":\"$PHONE\",\"password\":\"timing-pass\"}" "$URL/auth/v1/token?grant_type=password" |
    python3 -c 'import json,sys; print(json.load(sys.stdin)["refresh_token"])')
  PROFILE=$WORK/profile-$tag
  mkdir -p "$PROFILE/data/carrom"
  printf '{"auth_refresh_token":"%s"}' "$REFRESH" > "$PROFILE/data/carrom/secure-store.json"
  chmod 600 "$PROFILE/data/carrom/secure-store.json"
  OUT=$WORK/run-$tag.txt
  # The launch time is taken by the shell just before exec, so it includes loading the program.
  xvfb-run -a -s "-screen 0 540x960x24" bash -c \
    "date +%s.%N > '$OUT.t0'; exec taskset -c $CORE $bin --server $URL --profile '$PROFILE' --timing --seconds 14" \
    > "$OUT" 2>/dev/null || true
  read -r t0 < "$OUT.t0"
  line() { grep -m1 "^\[Timing\] $1 at " "$OUT" | awk '{print $NF}'; }
  loading=$(line "Loading first frame presented"); finished=$(line "boot finished")
  menu=$(line "MainMenu first frame presented")
  [[ -n $loading && -n $finished && -n $menu ]] || { echo "run $tag: missing timing lines" >&2; cat "$OUT" >&2; exit 1; }
  python3 -c "print(f'{($loading-$t0)*1000:.1f} {($menu-$finished)*1000:.1f}')"
}

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
starts=(); handovers=(); ostarts=(); ohandovers=()
for run in $(seq 1 "$RUNS"); do
  read -r s h < <(boot "$BIN" "$run")
  echo "run $run: start → Loading first frame ${s} ms; boot finished → MainMenu first frame ${h} ms"
  starts+=("$s"); handovers+=("$h")
  if [[ -n $OTHER ]]; then
    read -r s h < <(boot "$OTHER" "other-$run")
    echo "run $run ($OTHER): start → Loading first frame ${s} ms; boot finished → MainMenu first frame ${h} ms"
    ostarts+=("$s"); ohandovers+=("$h")
  fi
done
echo "median of $RUNS: start → Loading $(median "${starts[@]}") ms (budget 100 ms on one core);" \
  "boot finished → MainMenu $(median "${handovers[@]}") ms"
if [[ -n $OTHER ]]; then
  echo "median of $RUNS ($OTHER): start → Loading $(median "${ostarts[@]}") ms;" \
    "boot finished → MainMenu $(median "${ohandovers[@]}") ms"
fi

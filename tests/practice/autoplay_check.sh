#!/bin/sh
# Runs one autoplayed practice match headless and checks the program's result line and exit.
# usage: autoplay_check.sh CARROM LEVEL [OPTION...]
carrom=$1
level=$2
shift 2
out=$("$carrom" --headless --virtual-time --practice "$level" --autoplay --matches 1 "$@" 2>/dev/null)
code=$?
echo "$out"
[ "$code" -eq 0 ] || { echo "exit code $code"; exit 1; }
[ "$(echo "$out" | wc -l)" -eq 1 ] || { echo "expected exactly one result line"; exit 1; }
echo "$out" | grep -Eq '^match 1: winner=(white|black) shots=[1-9][0-9]* simulated=[0-9]+\.[0-9]s$' || {
    echo "unexpected result line"
    exit 1
}

#!/bin/sh
# Practice balance: autoplayed matches between the bot's levels, a careful player and a weak
# one, headless on virtual time. Prints, for each pairing (White, the autoplayer, against
# Black, the bot), the matches, each side's wins, striker fouls per shot, and the summary of
# each level against the level below (both ways round, so White's first move evens out).
# usage: practice_balance.sh CARROM [MATCHES_PER_PAIRING] [JOBS]   (PAIRINGS="White:Black ..." to pick)
carrom=${1:?usage: practice_balance.sh CARROM [MATCHES] [JOBS]}
matches=${2:-60}
jobs=${3:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pairings=${PAIRINGS:-"Weak:Easy Careful:Easy Careful:Medium Easy:Medium Medium:Easy Medium:Hard Hard:Medium Hard:Expert Expert:Hard Master:Expert Expert:Master"}
per=$(( (matches + jobs - 1) / jobs ))

# One process: WHITE BLACK JOB, its result lines in out and its log in log.
one='dir="$0/$1-$2-$3"; mkdir -p "$dir"
SDL_AUDIODRIVER=dummy CARROM_STORAGE_ROOT="$dir" "$4" --headless --virtual-time --practice "$2" \
    --autoplay --autoplayer "$1" --matches "$5" >"$dir/out" 2>"$dir/log"'

for p in $pairings; do
    j=1
    while [ "$j" -le "$jobs" ]; do
        echo "${p%%:*} ${p##*:} $j $carrom $per"
        j=$((j + 1))
    done
done | xargs -P "$jobs" -n 5 sh -c "$one" "$work"

printf '%-16s %7s %7s %7s %7s %7s %9s\n' pairing matches white black shots fouls fouls/shot
for p in $pairings; do
    w=${p%%:*}
    b=${p##*:}
    cat "$work/$w-$b-"*/out >"$work/$w-$b.out"
    cat "$work/$w-$b-"*/log "$work/$w-$b-"*/state/carrom/carrom.log 2>/dev/null >"$work/$w-$b.log"
    n=$(grep -c '^match ' "$work/$w-$b.out")
    ww=$(grep -c 'winner=white' "$work/$w-$b.out")
    bw=$(grep -c 'winner=black' "$work/$w-$b.out")
    shots=$(grep -c '\[Practice\] Shot events' "$work/$w-$b.log")
    fouls=$(grep -c '\[Practice\] Shot events.* foul=true' "$work/$w-$b.log")
    rate=$(awk -v f="$fouls" -v s="$shots" 'BEGIN { printf "%.3f", s ? f / s : 0 }')
    printf '%-16s %7d %7d %7d %7d %7d %9s\n' "$w-$b" "$n" "$ww" "$bw" "$shots" "$fouls" "$rate"
    echo "$w $b $n $ww $bw $shots $fouls" >>"$work/table"
done

echo
echo "each level against the level below (wins as White and as Black):"
for pair in Medium:Easy Hard:Medium Expert:Hard Master:Expert; do
    hi=${pair%%:*}
    lo=${pair##*:}
    awk -v hi="$hi" -v lo="$lo" '
        $1 == hi && $2 == lo { n += $3; won += $4 }
        $1 == lo && $2 == hi { n += $3; won += $5 }
        END {
            if (!n) { printf "  %-7s vs %-7s not played\n", hi, lo; exit }
            # 95 % Wilson score interval of the win rate.
            p = won / n; z = 1.96; d = 1 + z * z / n
            c = (p + z * z / (2 * n)) / d; h = z * sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / d
            printf "  %-7s vs %-7s %3d of %3d  %5.1f %%  (95 %% CI %4.1f-%4.1f %%)\n", hi, lo, won, n, 100 * p, 100 * (c - h), 100 * (c + h)
        }' "$work/table"
done
awk '$1 == "Weak" && $2 == "Easy" { printf "  Easy bot vs the weak player: Easy wins %d of %d  %5.1f %%\n", $5, $3, $3 ? 100 * $5 / $3 : 0 }
     $1 == "Careful" && $2 == "Easy" { printf "  Easy bot vs the careful player: Easy wins %d of %d  %5.1f %%\n", $5, $3, $3 ? 100 * $5 / $3 : 0 }
     $1 == "Careful" && $2 == "Medium" { printf "  Medium bot vs the careful player: Medium wins %d of %d  %5.1f %%\n", $5, $3, $3 ? 100 * $5 / $3 : 0 }
     { n += $3; s += $6; f += $7 }
     END { printf "  all: %d matches, %d shots, %d striker fouls, %.1f %% of shots\n", n, s, f, s ? 100 * f / s : 0 }' "$work/table"

#!/usr/bin/env bash
# The faults table's cost in the batch command: the same generated file checked without and with
# --csv, alternating the two runs so that noise on this shared machine hits both alike. Prints
# the medians, their ratio, peak memory and the table's size.
#   bash bench/run_csv.sh [build-dir] [runs] [records] [faulty-percent]
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-5}
N=${3:-1000000}
FALHAS=${4:-10}
cmake --build "$BUILD" --target gen_remessa cartelix-critica-cli >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CLI="$BUILD/src/cli/cartelix-critica-cli"
# shellcheck source=bench/comum.sh
source bench/comum.sh

f="$WORK/QLDO_REMESSA_2026_0456_BENCH_$N.txt"
"$BUILD/bench/gen_remessa" --registros "$N" --falhas "$FALHAS" --semente 42 --saida "$f" 2>/dev/null
cat "$f" >/dev/null
: >"$WORK/sem" && : >"$WORK/com" && : >"$WORK/memsem" && : >"$WORK/memcom"
for _ in $(seq "$RUNS"); do
    read -r t m < <(measure "$CLI" --json "$f")
    echo "$t" >>"$WORK/sem" && echo "$m" >>"$WORK/memsem"
    read -r t m < <(measure "$CLI" --json --csv "$WORK/falhas.csv" "$f")
    echo "$t" >>"$WORK/com" && echo "$m" >>"$WORK/memcom"
done
sem=$(median <"$WORK/sem")
com=$(median <"$WORK/com")
printf '%-10s %8s %10s %10s %8s %12s %12s %12s %10s\n' registros "falhas%" "sem s" "--csv s" "razão" "pico KB sem" "pico KB com" "CSV MB" "linhas"
awk -v n="$N" -v p="$FALHAS" -v sem="$sem" -v com="$com" -v ms="$(median <"$WORK/memsem")" \
    -v mc="$(median <"$WORK/memcom")" -v size="$(stat -c %s "$WORK/falhas.csv")" \
    -v rows="$(wc -l <"$WORK/falhas.csv")" 'BEGIN {
    printf "%-10d %8s %10.2f %10.2f %8.2f %12d %12d %12.1f %10d\n", n, p, sem, com, com/sem, ms, mc, size/1e6, rows }'

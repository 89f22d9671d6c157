#!/usr/bin/env bash
# The cost of the cross-file step (--entre-arquivos) in the batch command: FILES generated files
# of RECORDS records, each also holding PLANTED students of the file before it (the same CPF, name
# and school in two submissions), checked with --jobs 2 without and with the option, then with
# --cpfs, the runs alternated so that noise on this shared machine hits them alike. Prints the
# medians, their ratios, the peaks (/usr/bin/time) and the rows of the table.
#   bash bench/run_entre_arquivos.sh [build-dir] [runs] [files] [records] [planted]
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-3}
FILES=${3:-200}
N=${4:-25000}
PLANTED=${5:-50}
cmake --build "$BUILD" --target gen_remessa cartelix-critica-cli >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CLI="$BUILD/src/cli/cartelix-critica-cli"
# shellcheck source=bench/comum.sh
source bench/comum.sh

mkdir "$WORK/remessas"
anterior=
for i in $(seq -w 1 "$FILES"); do
    f="$WORK/remessas/QLDO_REMESSA_2026_0456_ESTADO_$i.txt"
    "$BUILD/bench/gen_remessa" --registros "$N" --falhas 10 --semente "$i" --saida "$f" 2>/dev/null
    # The first PLANTED lines of the file before, once more at the end of this one.
    [ -n "$anterior" ] && head -n "$PLANTED" "$anterior" >>"$f"
    anterior=$f
done
cat "$WORK"/remessas/*.txt >/dev/null

: >"$WORK/sem" && : >"$WORK/com" && : >"$WORK/lista"
for _ in $(seq "$RUNS"); do
    measure "$CLI" --json --jobs 2 "$WORK"/remessas/QLDO*.txt >>"$WORK/sem"
    measure "$CLI" --json --jobs 2 --entre-arquivos "$WORK/entre.csv" "$WORK"/remessas/QLDO*.txt >>"$WORK/com"
    measure "$CLI" --json --jobs 2 --cpfs "$WORK/cpfs.txt" "$WORK"/remessas/QLDO*.txt >>"$WORK/lista"
done
col() { awk -v c="$1" '{print $c}' "$2" | median; }
printf '%-8s %9s %8s | %8s %8s | %10s %7s | %9s %7s | %9s %9s %9s\n' arquivos registros plantados "sem s" \
    "pico MB" "--entre s" razão "--cpfs s" razão "pico MB" "pico MB" "linhas"
awk -v a="$FILES" -v n="$N" -v p="$PLANTED" -v ts="$(col 1 "$WORK/sem")" -v ms="$(col 2 "$WORK/sem")" \
    -v tc="$(col 1 "$WORK/com")" -v mc="$(col 2 "$WORK/com")" -v tl="$(col 1 "$WORK/lista")" \
    -v ml="$(col 2 "$WORK/lista")" -v rows="$(($(wc -l <"$WORK/entre.csv") - 1))" 'BEGIN {
    printf "%-8d %9d %8d | %8.2f %8.1f | %10.2f %7.2f | %9.2f %7.2f | %9.1f %9.1f %9d\n", a, n, p, ts, ms / 1024,
        tc, tc / ts, tl, tl / ts, mc / 1024, ml / 1024, rows }'
echo "(pico MB: sem a opção | com --entre-arquivos | com --cpfs; linhas: da tabela entre arquivos)"

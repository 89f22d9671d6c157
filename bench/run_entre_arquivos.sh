#!/usr/bin/env bash
# The cost of the cross-file step (--entre-arquivos) in the batch command: FILES generated files
# of RECORDS records, each also holding PLANTED students of the file before it (the same CPF, name
# and school in two submissions), checked with --jobs 2 without and with the option, then with
# --cpfs, the runs alternated so that noise on this shared machine hits them alike. Prints the
# medians of the clock and of the processor time (user + system, steadier when other work shares
# the machine), their ratios, the peaks (/usr/bin/time) and the rows of the table.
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

# command... -> "seconds peakKB processor-seconds" of one run
mede() {
    /usr/bin/time -f '%e %M %U %S' -o "$WORK/time" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$WORK/time" | awk '{printf "%s %s %.2f\n", $1, $2, $3 + $4}'
}
: >"$WORK/sem" && : >"$WORK/com" && : >"$WORK/lista"
for _ in $(seq "$RUNS"); do
    mede "$CLI" --json --jobs 2 "$WORK"/remessas/QLDO*.txt >>"$WORK/sem"
    mede "$CLI" --json --jobs 2 --entre-arquivos "$WORK/entre.csv" "$WORK"/remessas/QLDO*.txt >>"$WORK/com"
    mede "$CLI" --json --jobs 2 --cpfs "$WORK/cpfs.txt" "$WORK"/remessas/QLDO*.txt >>"$WORK/lista"
done
col() { awk -v c="$1" '{print $c}' "$2" | median; }
printf '%-22s %9s %7s %9s %7s %8s\n' "$FILES x $N (+$PLANTED)" "relógio s" razão "proc. s" razão "pico MB"
for caso in sem com lista; do
    awk -v c="$caso" -v t="$(col 1 "$WORK/$caso")" -v m="$(col 2 "$WORK/$caso")" -v p="$(col 3 "$WORK/$caso")" \
        -v t0="$(col 1 "$WORK/sem")" -v p0="$(col 3 "$WORK/sem")" 'BEGIN {
        nome = c == "sem" ? "sem a opção" : c == "com" ? "--entre-arquivos" : "--cpfs"
        printf "%-22s %9.2f %7.2f %9.2f %7.2f %8.1f\n", nome, t, t / t0, p, p / p0, m / 1024 }'
done
echo "linhas da tabela entre arquivos: $(($(wc -l <"$WORK/entre.csv") - 1)); carga da máquina: $(cut -d' ' -f1-3 /proc/loadavg)"

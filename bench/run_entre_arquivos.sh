#!/usr/bin/env bash
# The cost of the cross-file step (--entre-arquivos) in the batch command: FILES generated files
# of RECORDS records, each also holding PLANTED students of the file before it (the same CPF, name
# and school in two submissions), checked with --jobs 2 without and with the option, then with
# --cpfs, the runs alternated so that noise on this shared machine hits them alike. Prints the
# medians of the clock and of the processor time (user + system, steadier when other work shares
# the machine), their ratios, the peaks (/usr/bin/time) and the rows of the table. With BASE (the
# batch command of another build, say main's), its runs without and with --entre-arquivos are
# alternated with these, each ratio taken against its own build's run without the option, and the
# two tables compared byte for byte.
#   [BASE=other/cartelix-critica-cli] bash bench/run_entre_arquivos.sh [build-dir] [runs] [files] [records] [planted]
# With "formas" for files, the shapes of input that stress the step instead (bench/entre_arquivos_formas.sh):
#   [BASE=...] bash bench/run_entre_arquivos.sh [build-dir] [runs] formas [records] [copies] [line-MB] [sections]
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-3}
FILES=${3:-200}
N=${4:-25000}
PLANTED=${5:-50}
BASE=${BASE:-}
cmake --build "$BUILD" --target gen_remessa cartelix-critica-cli >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CLI="$BUILD/src/cli/cartelix-critica-cli"
# shellcheck source=bench/comum.sh
source bench/comum.sh
if [ "$FILES" = formas ]; then
    # shellcheck source=bench/entre_arquivos_formas.sh
    source bench/entre_arquivos_formas.sh
    formas "${4:-25000}" "${5:-40}" "${6:-150}" "${7:-1000000}"
    exit
fi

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
: >"$WORK/sem" && : >"$WORK/com" && : >"$WORK/lista" && : >"$WORK/base_sem" && : >"$WORK/base_com"
cargas=
for _ in $(seq "$RUNS"); do
    cargas="$cargas $(cut -d' ' -f1 /proc/loadavg)"
    mede "$CLI" --json --jobs 2 "$WORK"/remessas/QLDO*.txt >>"$WORK/sem"
    mede "$CLI" --json --jobs 2 --entre-arquivos "$WORK/entre.csv" "$WORK"/remessas/QLDO*.txt >>"$WORK/com"
    mede "$CLI" --json --jobs 2 --cpfs "$WORK/cpfs.txt" "$WORK"/remessas/QLDO*.txt >>"$WORK/lista"
    if [ -n "$BASE" ]; then
        mede "$BASE" --json --jobs 2 "$WORK"/remessas/QLDO*.txt >>"$WORK/base_sem"
        mede "$BASE" --json --jobs 2 --entre-arquivos "$WORK/entre_base.csv" "$WORK"/remessas/QLDO*.txt >>"$WORK/base_com"
    fi
done
col() { awk -v c="$1" '{print $c}' "$2" | median; }
printf '%-22s %9s %7s %9s %7s %8s\n' "$FILES x $N (+$PLANTED)" "relógio s" razão "proc. s" razão "pico MB"
casos="sem com lista"
[ -n "$BASE" ] && casos="$casos base_sem base_com"
for caso in $casos; do
    sem=sem
    [ "${caso#base_}" != "$caso" ] && sem=base_sem
    awk -v c="$caso" -v t="$(col 1 "$WORK/$caso")" -v m="$(col 2 "$WORK/$caso")" -v p="$(col 3 "$WORK/$caso")" \
        -v t0="$(col 1 "$WORK/$sem")" -v p0="$(col 3 "$WORK/$sem")" 'BEGIN {
        nome = c == "sem" ? "sem a opção" : c == "com" ? "--entre-arquivos" : c == "lista" ? "--cpfs" : \
               c == "base_sem" ? "base: sem a opção" : "base: --entre-arquivos"
        printf "%-22s %9.2f %7.2f %9.2f %7.2f %8.1f\n", nome, t, t / t0, p, p / p0, m / 1024 }'
done
echo "linhas da tabela entre arquivos: $(($(wc -l <"$WORK/entre.csv") - 1)); carga da máquina no início de cada rodada:$cargas"
if [ -n "$BASE" ]; then
    if cmp -s "$WORK/entre.csv" "$WORK/entre_base.csv"; then
        echo "tabela igual byte a byte à da base"
    else
        echo "tabela DIFERENTE da base"
    fi
fi

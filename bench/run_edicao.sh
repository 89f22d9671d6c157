#!/usr/bin/env bash
# Fixing a large submission in the window (bench_edicao) beside its load: the load (F8), the first
# correction after a pause and at once after the load, later corrections of a name and of a CPF
# after F10, Ctrl+Z, CPF corrections with the grid showing only the faulty rows, the memory, and
# the corrected copy beside cp of the same file and beside cp
# followed by sync of the copy (the corrected copy is flushed to the disk before it takes its
# name, as every file of the atomic writer). Page cache warm; runs alternated (with a baseline
# binary, an older build of bench_edicao, both on the same file); medians of the runs.
#   bash bench/run_edicao.sh [build-dir] [runs] [records] [baseline-bench_edicao]
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-5}
N=${3:-1000000}
BASE=${4:-}
cmake --build "$BUILD" --target gen_remessa bench_edicao >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# shellcheck source=bench/comum.sh
source bench/comum.sh

f="$WORK/QLDO_REMESSA_2026_0456_BENCH_$N.txt"
"$BUILD/bench/gen_remessa" --registros "$N" --falhas 10 --semente 42 --saida "$f" 2>/dev/null
cat "$f" >/dev/null
lados=(esta)
[ -n "$BASE" ] && lados+=(base)
for k in cp cpsync "${lados[@]}" "${lados[@]/%/_ja}"; do : >"$WORK/$k"; done
# side [--sem-pausa] -> one line of bench_edicao appended to the side's file
roda() {
    local bin=$BUILD/bench/bench_edicao out=$WORK/$1
    [ "$1" = base ] && bin=$BASE
    [ $# -gt 1 ] && out=${out}_ja
    QT_QPA_PLATFORM=offscreen "$bin" "$f" "$WORK/copia.txt" "${@:2}" 2>/dev/null >>"$out"
    rm -f "$WORK/copia.txt" "$WORK/copia_alteracoes.csv"
}
for _ in $(seq "$RUNS"); do
    for lado in "${lados[@]}"; do
        roda "$lado"
        roda "$lado" --sem-pausa
    done
    measure cp "$f" "$WORK/cp.txt" | awk '{print $1}' >>"$WORK/cp"
    rm -f "$WORK/cp.txt"
    measure sh -c "cp '$f' '$WORK/cp.txt' && sync '$WORK/cp.txt'" | awk '{print $1}' >>"$WORK/cpsync"
    rm -f "$WORK/cp.txt"
done
# file column -> the median of that column
col() { awk -v c="$2" '{print $c}' "$WORK/$1" | median; }
# the memory columns as megabytes: after the load over before it, after the first edit over after the load
mem() { awk -v a="$2" -v b="$3" '{print ($a - $b) / 1024}' "$WORK/$1" | median; }

awk -v n="$N" -v size="$(stat -c %s "$f")" -v runs="$RUNS" 'BEGIN {
    printf "%d registros (%.1f MB), medianas de %d execuções alternadas\n", n, size / 1e6, runs
    printf "%-6s %7s %7s %8s %8s %7s %9s %9s %10s %9s %10s %7s %7s %5s %8s\n", "", "carga s", "1ª ms",
        "1ª já ms", "campo ms", "CPF ms", "Ctrl+Z ms", "filtro ms", "comando ms", "+carga MB", "+edição MB", "pico MB",
        "cópia s", "/cp", "/cp+sync" }'
for lado in "${lados[@]}"; do
    # bench_edicao of an older build may not tell when the window was ready (column 13)
    prep=$(awk 'NF >= 13 {print $13}' "$WORK/$lado" | median)
    awk -v lado="$lado" -v carga="$(col "$lado" 1)" -v p="$(col "$lado" 2)" -v pj="$(col "${lado}_ja" 2)" \
        -v c="$(col "$lado" 3)" -v cpf="$(col "$lado" 4)" -v z="$(col "$lado" 5)" -v fil="$(col "$lado" 6)" \
        -v cmd="$(col "$lado" 12)" -v mc="$(mem "$lado" 9 8)" -v me="$(mem "$lado" 10 9)" -v pico="$(col "$lado" 11)" \
        -v s="$(col "$lado" 7)" -v cp="$(median <"$WORK/cp")" -v cs="$(median <"$WORK/cpsync")" -v prep="$prep" '
        BEGIN {
        printf "%-6s %7.3f %7.1f %8.1f %8.2f %7.2f %9.2f %9.2f %10.2f %9.1f %10.1f %7.1f %7.3f %5.2f %8.2f\n", lado,
            carga, p, pj, c, cpf, z, fil, cmd, mc, me, pico / 1024, s, s / cp, s / cs
        if (prep != "") printf "%-6s pronta para editar %.0f ms depois da carga\n", lado, prep }'
done >"$WORK/tabela"
cat "$WORK/tabela"
if [ -n "$BASE" ]; then
    awk '$1 == "esta" && NF >= 15 { for (i = 2; i <= NF; i++) e[i] = $i }
        $1 == "base" && NF >= 15 { printf "%-6s", "razão";
        for (i = 2; i <= 9; i++) printf " %s", ($i > 0 ? sprintf("%.2f", e[i] / $i) : "-"); print "" }' "$WORK/tabela"
fi
echo "1ª: a primeira correção depois de a janela ficar ociosa 2 s; 1ª já: logo depois da carga. campo, CPF: depois"
echo "do F10; filtro: CPF com a grade só nas linhas com falha; da confirmação (ou da tecla) até a grade repintada."
echo "+carga: residente depois da carga menos antes dela; +edição: depois da primeira correção menos depois da"
echo "carga (com a pausa); razão: esta/base (tempos)."

#!/usr/bin/env bash
# Fixing a large submission in the window (bench_edicao) and saving its corrected copy, beside cp
# of the same file and beside cp followed by sync of the copy (the corrected copy is flushed to the
# disk before it takes its name, as every file of the atomic writer), page cache warm, alternated;
# medians of the runs.
#   bash bench/run_edicao.sh [build-dir] [runs] [records]
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-5}
N=${3:-1000000}
cmake --build "$BUILD" --target gen_remessa bench_edicao >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# shellcheck source=bench/comum.sh
source bench/comum.sh

f="$WORK/QLDO_REMESSA_2026_0456_BENCH_$N.txt"
"$BUILD/bench/gen_remessa" --registros "$N" --falhas 10 --semente 42 --saida "$f" 2>/dev/null
cat "$f" >/dev/null
: >"$WORK/edicao"
: >"$WORK/cp"
: >"$WORK/cpsync"
for _ in $(seq "$RUNS"); do
    QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_edicao" "$f" "$WORK/copia.txt" 2>/dev/null >>"$WORK/edicao"
    rm -f "$WORK/copia.txt" "$WORK/copia_alteracoes.csv"
    measure cp "$f" "$WORK/cp.txt" | awk '{print $1}' >>"$WORK/cp"
    rm -f "$WORK/cp.txt"
    measure sh -c "cp '$f' '$WORK/cp.txt' && sync '$WORK/cp.txt'" | awk '{print $1}' >>"$WORK/cpsync"
    rm -f "$WORK/cp.txt"
done
col() { awk -v c="$1" '{print $c}' "$WORK/edicao" | median; }
printf '%-9s %7s %12s %9s %8s %11s %9s %7s %7s %11s %7s %14s\n' registros MB "1ª edição ms" "campo ms" "CPF ms" \
    "comando ms" "cópia s" "cp s" razão "cp+sync s" razão "+residente MB"
awk -v n="$N" -v size="$(stat -c %s "$f")" -v p="$(col 1)" -v c="$(col 2)" -v cpf="$(col 3)" -v s="$(col 4)" \
    -v cp="$(median <"$WORK/cp")" -v cs="$(median <"$WORK/cpsync")" -v a="$(col 5)" -v d="$(col 6)" \
    -v cmd="$(col 7)" 'BEGIN {
    printf "%-9d %7.1f %12.1f %9.2f %8.2f %11.2f %9.3f %7.3f %7.2f %11.3f %7.2f %14.1f\n", n, size/1e6, p, c, cpf, cmd,
        s, cp, s/cp, cs, s/cs, (d-a)/1024 }'

#!/usr/bin/env bash
# The window's memory and load time by what a file holds: one million blank lines, one million
# short lines, and ordinary records. Each run is its own process (bench_janela --so-carga);
# with a baseline binary (an older build of bench_janela) both run alternately on the same files.
# Memory is the peak resident size over the size before the load.
#   bash bench/run_memoria.sh [build-dir] [runs] [baseline-bench_janela]
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-5}
BASE=${3:-}
cmake --build "$BUILD" --target gen_remessa bench_janela >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# shellcheck source=bench/comum.sh
source bench/comum.sh
JANELA="$BUILD/bench/bench_janela"

awk 'BEGIN { for (i = 0; i < 1000000; i++) print "" }' >"$WORK/brancas.txt"
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "ALUNO %07d CURTO\n", i }' >"$WORK/curtas.txt"
"$BUILD/bench/gen_remessa" --registros 100000 --falhas 10 --semente 42 --saida "$WORK/ordinarias_100k.txt" 2>/dev/null
"$BUILD/bench/gen_remessa" --registros 1000000 --falhas 10 --semente 42 --saida "$WORK/ordinarias_1M.txt" 2>/dev/null

# binary file -> "load-s extra-MB" of one run
roda() { QT_QPA_PLATFORM=offscreen "$1" "$2" --so-carga 2>/dev/null | awk '{printf "%s %.1f\n", $1, ($8 - $9) / 1024}'; }

printf '%-18s %8s %7s | %8s %9s %6s | %8s %9s %6s | %6s %6s\n' arquivo MB linhas "carga s" "mem MB" "/arq" \
    "base s" "base MB" "/arq" "t/base" "m/base"
for f in brancas curtas ordinarias_100k ordinarias_1M; do
    arq="$WORK/$f.txt"
    cat "$arq" >/dev/null
    size=$(stat -c %s "$arq")
    lines=$(wc -l <"$arq")
    : >"$WORK/agora" && : >"$WORK/base"
    for _ in $(seq "$RUNS"); do
        roda "$JANELA" "$arq" >>"$WORK/agora"
        [ -n "$BASE" ] && roda "$BASE" "$arq" >>"$WORK/base"
    done
    t=$(awk '{print $1}' "$WORK/agora" | median); m=$(awk '{print $2}' "$WORK/agora" | median)
    if [ -n "$BASE" ]; then
        bt=$(awk '{print $1}' "$WORK/base" | median); bm=$(awk '{print $2}' "$WORK/base" | median)
    else
        bt=0; bm=0
    fi
    awk -v f="$f" -v size="$size" -v lines="$lines" -v t="$t" -v m="$m" -v bt="$bt" -v bm="$bm" 'BEGIN {
        mb = size / 1048576
        printf "%-18s %8.1f %7d | %8.3f %9.1f %6.2f | %8.3f %9.1f %6.2f | %6.2f %6.2f\n", f, mb, lines, t, m, m / mb,
            bt, bm, bm / mb, (bt > 0 ? t / bt : 0), (bm > 0 ? m / bm : 0) }'
done
echo "mem: pico residente acima do residente antes da carga; /arq: sobre o tamanho do arquivo; medianas de $RUNS."

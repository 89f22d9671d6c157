#!/usr/bin/env bash
# The desktop program's window against the batch command on the same generated files (page cache
# warm), alternating the two; medians of the runs.
#   bash bench/run_janela.sh [build-dir] [runs]
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-5}
cmake --build "$BUILD" --target gen_remessa bench_janela cartelix-critica-cli >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CLI="$BUILD/src/cli/cartelix-critica-cli"
# shellcheck source=bench/comum.sh
source bench/comum.sh
JANELA="$BUILD/bench/bench_janela"

printf '%-8s %7s %8s %8s %6s %9s %8s %8s %8s %8s %6s %9s %6s %9s\n' registros MB "lote s" "carga s" razão \
    "interv ms" "topo ms" "meio ms" "fim ms" "F10 s" razão "pico MB" "/arq" "barra ms"
for n in 100000 1000000; do
    f="$WORK/QLDO_REMESSA_2026_0456_BENCH_$n.txt"
    "$BUILD/bench/gen_remessa" --registros "$n" --falhas 10 --semente 42 --saida "$f" 2>/dev/null
    cat "$f" >/dev/null
    size=$(stat -c %s "$f")
    : >"$WORK/lote"
    : >"$WORK/janela"
    for _ in $(seq "$RUNS"); do
        /usr/bin/time -f '%e' -o "$WORK/t" "$CLI" "$f" >/dev/null 2>&1 || true
        tail -n 1 "$WORK/t" >>"$WORK/lote"
        QT_QPA_PLATFORM=offscreen "$JANELA" "$f" 2>/dev/null >>"$WORK/janela"
    done
    lote=$(median <"$WORK/lote")
    col() { awk -v c="$1" '{print $c}' "$WORK/janela" | median; }
    carga=$(col 1); intervalo=$(col 2); topo=$(col 4); meio=$(col 5); fim=$(col 6); f10=$(col 7); pico=$(col 8)
    barra=$(col 10)
    awk -v n="$n" -v size="$size" -v lote="$lote" -v carga="$carga" -v iv="$intervalo" -v topo="$topo" \
        -v meio="$meio" -v fim="$fim" -v f10="$f10" -v pico="$pico" -v barra="$barra" 'BEGIN {
        printf "%-8d %7.1f %8.2f %8.2f %6.2f %9.1f %8.2f %8.2f %8.2f %8.2f %6.2f %9.1f %6.2f %9.1f\n", n, size/1e6,
            lote, carga, carga/lote, iv, topo, meio, fim, f10, f10/lote, pico/1024, pico*1024/size, barra }'
done
echo "lote: o comando em lote (carga e crítica); carga: F8 na janela; interv: maior intervalo entre repinturas"
echo "do progresso; topo/meio/fim: pintura da grade inteira; F10: a crítica na janela; pico: memória do processo;"
echo "barra: o maior tempo em que a barra de progresso ficou parada durante a carga."

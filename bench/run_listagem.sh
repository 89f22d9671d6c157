#!/usr/bin/env bash
# The listing of 100,000 valid students: bench_listagem (first preview page, PDF pages/s, peak memory), then the
# batch command with --listagem beside the same command without it (the load and critique alone), alternating
# runs so that noise on a shared machine hits both alike. Medians.
#   bash bench/run_listagem.sh [build-dir] [runs]
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-3}
cmake --build "$BUILD" --target gen_remessa bench_listagem cartelix-critica-cli >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CLI="$BUILD/src/cli/cartelix-critica-cli"
# shellcheck source=bench/comum.sh
source bench/comum.sh
f="$WORK/QLDO_REMESSA_2026_0456_LISTAGEM.txt"
"$BUILD/bench/gen_remessa" --registros 100000 --falhas 0 --semente 42 --saida "$f" 2>/dev/null


"$BUILD/bench/bench_listagem" "$f" "$RUNS" 2>/dev/null

: >"$WORK/base" && : >"$WORK/pdf" && : >"$WORK/mem"
for _ in $(seq "$RUNS"); do
    measure "$CLI" "$f" | awk '{print $1}' >>"$WORK/base"
    read -r t m < <(measure "$CLI" --listagem "$WORK/out.pdf" "$f")
    echo "$t" >>"$WORK/pdf"
    echo "$m" >>"$WORK/mem"
done
pages=$(pdfinfo "$WORK/out.pdf" | awk '/^Pages:/ {print $2}')
base=$(median <"$WORK/base")
pdf=$(median <"$WORK/pdf")
mem=$(median <"$WORK/mem")
awk -v p="$pages" -v b="$base" -v t="$pdf" -v m="$mem" 'BEGIN {
    printf "lote sem PDF %.2f s | com --listagem %.2f s (%d páginas): exportação %.2f s = %.0f páginas/s | pico %d KB\n",
        b, t, p, t - b, p / (t - b), m }'

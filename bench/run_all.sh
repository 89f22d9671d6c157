#!/usr/bin/env bash
# Runs every benchmark on generated submission files and prints a table of medians.
#   bash bench/run_all.sh [build-dir] [runs]
# The batch command is timed side by side with sha1sum on the same file (page cache warm),
# alternating the two so that noise on this shared machine hits both alike.
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-5}
cmake --build "$BUILD" --target gen_remessa bench_leitura bench_cell_texts cartelix-critica-cli >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CLI="$BUILD/src/cli/cartelix-critica-cli"
# shellcheck source=bench/comum.sh
source bench/comum.sh

printf '%-10s %10s %12s %12s %8s %12s %10s\n' registros "MB" "sha1sum s" "lote s" "razão" "pico KB" "pico/arq"
for n in 100000 1000000; do
    f="$WORK/QLDO_REMESSA_2026_0456_BENCH_$n.txt"
    "$BUILD/bench/gen_remessa" --registros "$n" --falhas 10 --semente 42 --saida "$f" 2>/dev/null
    cat "$f" >/dev/null
    size=$(stat -c %s "$f")
    read -r sha cli mem < <(side_by_side "$f" sha1sum)
    awk -v n="$n" -v size="$size" -v sha="$sha" -v cli="$cli" -v mem="$mem" 'BEGIN {
        printf "%-10d %10.1f %12.2f %12.2f %8.2f %12d %9.1f%%\n", n, size/1e6, sha, cli, cli/sha, mem, 100*mem*1024/size }'
    if [ "$n" = 1000000 ]; then
        "$BUILD/bench/bench_leitura" "$f" "$RUNS"
        # The viewer exists only in builds with the desktop program.
        if cmake --build "$BUILD" --target bench_visualizador >/dev/null 2>&1; then
            "$BUILD/bench/bench_visualizador" "$f" "$RUNS" 2>/dev/null
        fi
    fi
done
"$BUILD/bench/bench_cell_texts" 1000000 "$RUNS"

#!/usr/bin/env bash
# The batch command against `openssl dgst -sha1` on the same file (page cache warm): wall time and
# peak memory on 100,000 and 1,000,000 records, runs alternated so that noise on a shared machine
# hits both alike; then 16 files of 100,000 records with --jobs 1 against --jobs 2. Medians.
#   bash bench/run_vazao.sh [build-dir] [runs]
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-5}
cmake --build "$BUILD" --target gen_remessa cartelix-critica-cli >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CLI="$BUILD/src/cli/cartelix-critica-cli"
# shellcheck source=bench/comum.sh
source bench/comum.sh

printf '%-9s %8s %11s %9s %7s %10s %9s\n' registros MB "openssl s" "lote s" razão "pico KB" "pico/arq"
for n in 100000 1000000; do
    f="$WORK/QLDO_REMESSA_2026_0456_VAZAO_$n.txt"
    "$BUILD/bench/gen_remessa" --registros "$n" --falhas 10 --semente 42 --saida "$f" 2>/dev/null
    cat "$f" >/dev/null
    size=$(stat -c %s "$f")
    read -r ssl cli mem < <(side_by_side "$f" openssl dgst -sha1)
    awk -v n="$n" -v size="$size" -v ssl="$ssl" -v cli="$cli" -v mem="$mem" 'BEGIN {
        printf "%-9d %8.1f %11.3f %9.3f %7.2f %10d %8.1f%%\n", n, size/1e6, ssl, cli, cli/ssl, mem, 100*mem*1024/size }'
done

# Many files at once: the same 16 files, one at a time against two at a time.
mkdir "$WORK/lote"
for i in $(seq -w 1 16); do
    "$BUILD/bench/gen_remessa" --registros 100000 --falhas 10 --semente "$i" \
        --saida "$WORK/lote/QLDO_REMESSA_2026_0456_LOTE_$i.txt" 2>/dev/null
done
cat "$WORK"/lote/*.txt >/dev/null
: >"$WORK/j1" && : >"$WORK/j2"
for _ in $(seq "$RUNS"); do
    measure "$CLI" --json --jobs 1 "$WORK"/lote/*.txt | awk '{print $1}' >>"$WORK/j1"
    measure "$CLI" --json --jobs 2 "$WORK"/lote/*.txt | awk '{print $1}' >>"$WORK/j2"
done
j1=$(median <"$WORK/j1")
j2=$(median <"$WORK/j2")
awk -v a="$j1" -v b="$j2" -v cpus="$(nproc)" 'BEGIN {
    printf "16 arquivos de 100000: --jobs 1 %.3f s | --jobs 2 %.3f s | %.2f x (%d processadores)\n", a, b, a/b, cpus }'

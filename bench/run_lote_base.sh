#!/usr/bin/env bash
# The batch command against a baseline build of it (say, one built from main), runs alternated so
# that noise on a shared machine hits both alike: 100 files of 10,000 records with the default
# --jobs, and one file of 1,000,000 records. Medians; ratio = this build / baseline.
#   bash bench/run_lote_base.sh BASELINE-CLI [build-dir] [runs]
set -euo pipefail

cd "$(dirname "$0")/.."
BASE=$(realpath "$1")
BUILD=${2:-build}
RUNS=${3:-5}
cmake --build "$BUILD" --target gen_remessa cartelix-critica-cli >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CLI="$BUILD/src/cli/cartelix-critica-cli"
# shellcheck source=bench/comum.sh
source bench/comum.sh

# label files... -> one line: medians of both builds and their ratio.
compara() {
    local label=$1
    shift
    : >"$WORK/b" && : >"$WORK/n"
    for _ in $(seq "$RUNS"); do
        measure "$BASE" --json "$@" | awk '{print $1}' >>"$WORK/b"
        measure "$CLI" --json "$@" | awk '{print $1}' >>"$WORK/n"
    done
    awk -v l="$label" -v b="$(median <"$WORK/b")" -v n="$(median <"$WORK/n")" 'BEGIN {
        printf "%-26s %10.3f %10.3f %7.3f\n", l, b, n, n/b }'
}

mkdir "$WORK/cem"
for i in $(seq -w 1 100); do
    "$BUILD/bench/gen_remessa" --registros 10000 --falhas 10 --semente "$i" \
        --saida "$WORK/cem/QLDO_REMESSA_2026_0456_CEM_$i.txt" 2>/dev/null
done
grande="$WORK/QLDO_REMESSA_2026_0456_GRANDE.txt"
"$BUILD/bench/gen_remessa" --registros 1000000 --falhas 10 --semente 42 --saida "$grande" 2>/dev/null
cat "$WORK"/cem/*.txt "$grande" >/dev/null

printf '%-26s %10s %10s %7s   (%d processadores, %d execuções)\n' caso "base s" "este s" razão "$(nproc)" "$RUNS"
compara "100 arquivos de 10000" "$WORK"/cem/*.txt
compara "1 arquivo de 1000000" "$grande"

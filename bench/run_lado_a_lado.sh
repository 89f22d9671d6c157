#!/usr/bin/env bash
# This build beside another one (a baseline, for example main built in another folder) on the same
# generated file of 1,000,000 records (page cache warm), runs alternated so that noise on a shared
# machine hits all alike; medians. The batch command of each against `openssl dgst -sha1`, then the
# window's load (F8) of each against its own batch command.
#   bash bench/run_lado_a_lado.sh build BASELINE-BUILD-DIR [runs] [records]
# The baseline is used as built: build it first (targets gen_remessa, cartelix-critica-cli, bench_janela).
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build}
BASE=${2:?a baseline build folder}
RUNS=${3:-5}
N=${4:-1000000}
cmake --build "$BUILD" --target gen_remessa bench_janela cartelix-critica-cli >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# shellcheck source=bench/comum.sh
source bench/comum.sh
f="$WORK/QLDO_REMESSA_2026_0456_LADO_$N.txt"
"$BUILD/bench/gen_remessa" --registros "$N" --falhas 10 --semente 42 --saida "$f" 2>/dev/null
cat "$f" >/dev/null

for k in ssl lb ln mb mn jb jn cb cn; do : >"$WORK/$k"; done
for _ in $(seq "$RUNS"); do
    measure openssl dgst -sha1 "$f" | awk '{print $1}' >>"$WORK/ssl"
    for side in b n; do
        dir=$([ "$side" = b ] && echo "$BASE" || echo "$BUILD")
        read -r t m < <(measure "$dir/src/cli/cartelix-critica-cli" --json "$f")
        echo "$t" >>"$WORK/l$side"
        echo "$m" >>"$WORK/m$side"
        # the window's benchmark times the load alone (F8), without the process start
        QT_QPA_PLATFORM=offscreen "$dir/bench/bench_janela" "$f" 2>/dev/null | awk '{print $1}' >>"$WORK/j$side"
    done
done
awk -v s="$(median <"$WORK/ssl")" -v lb="$(median <"$WORK/lb")" -v ln="$(median <"$WORK/ln")" \
    -v mb="$(median <"$WORK/mb")" -v mn="$(median <"$WORK/mn")" -v jb="$(median <"$WORK/jb")" \
    -v jn="$(median <"$WORK/jn")" -v n="$N" 'BEGIN {
    printf "%d registros, openssl %.3f s\n", n, s
    printf "%-6s %8s %8s %9s %8s %8s\n", "", "lote s", "/openssl", "pico KB", "carga s", "/lote"
    printf "%-6s %8.3f %8.2f %9d %8.3f %8.2f\n", "base", lb, lb/s, mb, jb, jb/lb
    printf "%-6s %8.3f %8.2f %9d %8.3f %8.2f\n", "esta", ln, ln/s, mn, jn, jn/ln
    printf "esta/base: lote %.2f, carga %.2f\n", ln/lb, jn/jb }'

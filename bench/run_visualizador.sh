#!/usr/bin/env bash
# The viewer (F9) on 30 MB of ordinary records and on the same bytes as one line, with medians of
# the opening (load into the editor up to the first paint) and the memory it adds. With a
# baseline binary (an older build of bench_visualizador) both run, one after the other, on the
# same files.
#   bash bench/run_visualizador.sh [build-dir] [runs] [baseline-bench_visualizador]
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-5}
BASE=${3:-}
cmake --build "$BUILD" --target gen_remessa bench_visualizador >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
VIS="$BUILD/bench/bench_visualizador"

"$BUILD/bench/gen_remessa" --registros 83000 --falhas 10 --semente 42 --saida "$WORK/linhas.txt" 2>/dev/null
tr -d '\r\n' <"$WORK/linhas.txt" >"$WORK/uma_linha.txt"

# binary file -> "open-s load-s extra-MB"
roda() {
    QT_QPA_PLATFORM=offscreen "$1" "$2" "$RUNS" 2>/dev/null | awk '
        /^carga no editor/ {c = $NF} /^abertura/ {a = $NF} /^memória residente/ {m = $(NF-3)}
        END {print a, c, m}'
}

printf '%-12s %7s | %9s %9s %8s | %9s %9s %8s\n' arquivo MB "abrir s" "carga s" "mem MB" "base abrir" "base carga" "base MB"
for f in linhas uma_linha; do
    arq="$WORK/$f.txt"
    cat "$arq" >/dev/null
    read -r a c m < <(roda "$VIS" "$arq")
    if [ -n "$BASE" ]; then read -r ba bc bm < <(roda "$BASE" "$arq"); else ba=0 bc=0 bm=0; fi
    awk -v f="$f" -v size="$(stat -c %s "$arq")" -v a="$a" -v c="$c" -v m="$m" -v ba="$ba" -v bc="$bc" -v bm="$bm" \
        'BEGIN {printf "%-12s %7.1f | %9.3f %9.3f %8.1f | %9.3f %9.3f %8.1f\n", f, size / 1048576, a, c, m, ba, bc, bm}'
done
echo "medianas de $RUNS execuções em cada processo; abrir: da carga à primeira pintura."

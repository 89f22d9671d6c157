#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds (one after the other, or all at once
# with -j) from its seed corpus; new inputs go to a work folder, never into the tree. A crash is
# left there as crash-*: copy it into the target's corpus as a regression fixture.
#   bash fuzz/run_all.sh [build-dir] [seconds] [-j]
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$(cd "${1:-build-fuzz}" && pwd)
SECONDS_EACH=${2:-60}
PARALLEL=${3:-}
WORK=${FUZZ_WORK:-$BUILD/fuzz-work}
TARGETS=(fuzz_leitor fuzz_celulas fuzz_cpf fuzz_data fuzz_fmt fuzz_lote fuzz_converte)
# Undefined behaviour is a finding, not a note in the log.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

corpus_of() { [ "$1" = fuzz_leitor ] && echo "$ROOT/fuzz/corpus" || echo "$ROOT/fuzz/corpora/$1"; }

run_one() {
    local t=$1 dir="$WORK/$1" status=0
    mkdir -p "$dir/novo"
    # -rss_limit_mb: a target holds one input at a time; more is a leak worth a report.
    (cd "$dir" && nice -n 19 "$BUILD/fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        -max_len=4096 -print_final_stats=1 novo "$(corpus_of "$t")") >"$WORK/$t.log" 2>&1 || status=$?
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$WORK/$t.log" | grep -o '[0-9]*$')
    printf '%-14s %s execuções em %s s, status %s\n' "$t" "${runs:-?}" "$SECONDS_EACH" "$status"
    [ "$status" -eq 0 ] || ls "$dir"/crash-* "$dir"/timeout-* "$dir"/oom-* 2>/dev/null
    return "$status"
}

mkdir -p "$WORK"
failed=0
if [ "$PARALLEL" = -j ]; then
    pids=()
    for t in "${TARGETS[@]}"; do run_one "$t" & pids+=($!); done
    for p in "${pids[@]}"; do wait "$p" || failed=1; done
else
    for t in "${TARGETS[@]}"; do run_one "$t" || failed=1; done
fi
exit $failed

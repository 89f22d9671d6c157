# Helpers the benchmark scripts share; sourced after WORK (a scratch folder) is set.

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# command... -> "seconds peakKB" of one run: the clock in nanoseconds (time's own has hundredths),
# the peak from time; the command's output and status are ignored.
measure() {
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$WORK/time" "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    # time writes a note first when the status is not 0
    echo "$(awk -v ns=$((end - start)) 'BEGIN {printf "%.4f", ns / 1e9}') $(tail -n 1 "$WORK/time")"
}

# file reference-command... -> "reference-s batch-s batch-peakKB": medians of RUNS runs of the
# reference command and the batch command ($CLI --json) on the same file, alternated so that noise
# on a shared machine hits both alike.
side_by_side() {
    local f=$1 t m
    shift
    : >"$WORK/ref" && : >"$WORK/cli" && : >"$WORK/mem"
    for _ in $(seq "$RUNS"); do
        measure "$@" "$f" | awk '{print $1}' >>"$WORK/ref"
        read -r t m < <(measure "$CLI" --json "$f")
        echo "$t" >>"$WORK/cli"
        echo "$m" >>"$WORK/mem"
    done
    echo "$(median <"$WORK/ref") $(median <"$WORK/cli") $(median <"$WORK/mem")"
}

#!/bin/bash
# The batch command with --jobs where the system refuses every helper thread (thread stacks larger
# than the address space left): the run neither hangs nor skips a file, and gives the same bytes
# and exit status as one file at a time.
# usage: lote_sem_threads.sh CLI SAMPLE
set -u
cli=$1
amostra=$2
# A sanitizer's runtime needs far more address space than the limit below leaves.
# clang links the runtime in statically, so look for it in the binary itself.
if grep -aqE '__(a|t|m)san_init' "$cli"; then
    echo "sanitizer build: skipped"
    exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
arquivos=()
for i in 1 2 3 4; do
    cp "$amostra" "$dir/R_$i.txt"
    arquivos+=("$dir/R_$i.txt")
done
falha() { echo "FALHOU: $*" >&2; exit 1; }

"$cli" --json --jobs 1 "${arquivos[@]}" >"$dir/um.out" 2>"$dir/um.err"
esperado=$?
(ulimit -s 1000000 && ulimit -v 1100000 && exec timeout 60 "$cli" --json --jobs 4 "${arquivos[@]}") \
    >"$dir/n.out" 2>"$dir/n.err"
status=$?
[ "$status" = "$esperado" ] || falha "sem threads: saída $status (esperada $esperado); $(head -3 "$dir/n.err")"
cmp -s "$dir/um.out" "$dir/n.out" || falha "sem threads: a saída difere"
cmp -s "$dir/um.err" "$dir/n.err" || falha "sem threads: as mensagens diferem"
exit 0

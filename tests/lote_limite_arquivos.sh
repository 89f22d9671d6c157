#!/bin/bash
# The batch command with --jobs far past what the open-file limit allows: every file is still
# checked and printed in the order given, the same bytes and exit status as one file at a time,
# and a sound standard output is never reported as failed.
# usage: lote_limite_arquivos.sh CLI SAMPLE
set -u
cli=$1
amostra=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/tabelas"
arquivos=()
for i in $(seq 1 150); do
    cp "$amostra" "$dir/R_$i.txt"
    arquivos+=("$dir/R_$i.txt")
done
falha() { echo "FALHOU: $*" >&2; exit 1; }

"$cli" --json --celulas --jobs 1 --csv "$dir/tabelas" "${arquivos[@]}" >"$dir/um.out" 2>"$dir/um.err"
esperado=$?
[ "$esperado" = 1 ] || falha "--jobs 1 saiu com $esperado"
[ "$(grep -c '"arquivo"' "$dir/um.out")" = 150 ] || falha "--jobs 1 não deu um objeto por arquivo"

for caso in 48:128 48:1024 24:128; do
    limite=${caso%%:*}
    jobs=${caso#*:}
    (ulimit -n "$limite" && exec "$cli" --json --celulas --jobs "$jobs" --csv "$dir/tabelas" "${arquivos[@]}") \
        >"$dir/n.out" 2>"$dir/n.err"
    status=$?
    [ "$status" = "$esperado" ] || falha "ulimit -n $limite, --jobs $jobs: saída $status; $(head -3 "$dir/n.err")"
    cmp -s "$dir/um.out" "$dir/n.out" || falha "ulimit -n $limite, --jobs $jobs: a saída difere"
    cmp -s "$dir/um.err" "$dir/n.err" || falha "ulimit -n $limite, --jobs $jobs: as mensagens diferem"
done
[ "$(ls "$dir/tabelas" | wc -l)" = 150 ] || falha "falta alguma tabela"
[ "$(ls "$dir"/CRITICA_* | wc -l)" = 150 ] || falha "falta algum relatório"
exit 0

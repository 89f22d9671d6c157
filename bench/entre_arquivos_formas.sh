# The shapes of input that once cost the cross-file step far more than its keys, sourced by
# run_entre_arquivos.sh (WORK, BUILD, CLI, RUNS, BASE and comum.sh set):
#   consecutive  COPIES files of RECORDS students with consecutive CPFs (one city's), each file
#                sharing a few hundred with the one before;
#   copies       COPIES copies of one file of RECORDS: every CPF listed, every line read back;
#   long line    a line of LINE_MB megabytes whose CPF another file has (read back, 375 columns kept);
#   sections     --juntar-cpfs over SECTIONS sections of one CPF, beside one section of as many CPFs;
#                and a fifth of them given twice (two copies of the list): every row read back from a list.
# Each shape runs with --jobs 2, without the option and with it (this build, and BASE when given),
# alternated; medians of the clock and of the peak, the claim (8 bytes a valid CPF and one a line),
# and the tables of the two builds compared with sha1sum.

# shape-name claim-bytes -- command... : one row of medians (the command's table in $WORK/t_<build>.csv)
forma_mede() {
    local nome=$1 alegado=$2 lado a sem=()
    shift 3
    # the same run without the option (its table and the table's name left out)
    for a in "$@"; do
        [ "$a" = --entre-arquivos ] || [ "$a" = @TABELA@ ] || sem+=("$a")
    done
    : >"$WORK/fs" && : >"$WORK/fn" && : >"$WORK/fb"
    for _ in $(seq "$RUNS"); do
        for lado in n b s; do
            case $lado in
            s) [ "${SEM:-}" ] || continue
               /usr/bin/time -f '%e %M' -o "$WORK/time" "$CLI" "${sem[@]}" >/dev/null 2>&1 || true ;;
            b) [ -n "$BASE" ] || continue
               /usr/bin/time -f '%e %M' -o "$WORK/time" "$BASE" "${@/@TABELA@/$WORK/t_b.csv}" >/dev/null 2>&1 || true ;;
            n) /usr/bin/time -f '%e %M' -o "$WORK/time" "$CLI" "${@/@TABELA@/$WORK/t_n.csv}" >/dev/null 2>&1 || true ;;
            esac
            tail -n 1 "$WORK/time" >>"$WORK/f$lado"
        done
    done
    col() { awk -v c="$1" '{print $c}' "$2" | median; }
    local igual=-
    [ -n "$BASE" ] && igual=$([ "$(sha1sum <"$WORK/t_n.csv")" = "$(sha1sum <"$WORK/t_b.csv")" ] && echo sim || echo NÃO)
    awk -v n="$nome" -v a="$alegado" -v l="$(($(wc -l <"$WORK/t_n.csv") - 1))" \
        -v ts="$(col 1 "$WORK/fs")" -v ms="$(col 2 "$WORK/fs")" -v tb="$(col 1 "$WORK/fb")" -v mb="$(col 2 "$WORK/fb")" \
        -v tn="$(col 1 "$WORK/fn")" -v mn="$(col 2 "$WORK/fn")" -v i="$igual" 'BEGIN {
        f = "%-13s %9d %8.1f | %6s %7s | %6s %7s | %6.2f %7.1f | %s\n"
        printf f, n, l, a / 1e6, ts == "" ? "-" : sprintf("%.2f", ts), ms == "" ? "-" : sprintf("%.1f", ms / 1024),
            tb == "" ? "-" : sprintf("%.2f", tb), mb == "" ? "-" : sprintf("%.1f", mb / 1024), tn, mn / 1024, i }'
}

# files... -> the claim in bytes: 8 a valid CPF (the lines of their --cpfs list) and 1 a line
forma_alegado() {
    "$CLI" --jobs 2 --cpfs "$WORK/alegado.txt" "$@" >/dev/null 2>&1 || true
    echo $((8 * $(grep -c '^[0-9]\{11\};' "$WORK/alegado.txt") + $(cat "$@" | wc -l)))
}

formas() {
    local n=$1 copias=$2 mb=$3 secoes=$4 gen="$BUILD/bench/gen_remessa" i
    mkdir -p "$WORK/seguidos" "$WORK/copias" "$WORK/longa"
    for i in $(seq -w 1 "$copias"); do
        "$gen" --registros "$n" --falhas 10 --semente "$i" --cpf-inicial $((100000000 + (10#$i - 1) * (n - n / 100))) \
            --saida "$WORK/seguidos/QLDO_REMESSA_2026_0456_SEGUIDOS_$i.txt" 2>/dev/null
        if [ "$i" = 01 ]; then
            "$gen" --registros "$n" --falhas 10 --semente 7 --saida "$WORK/copias/QLDO_REMESSA_2026_0456_COPIA_$i.txt" 2>/dev/null
        else
            cp "$WORK/copias/QLDO_REMESSA_2026_0456_COPIA_01.txt" "$WORK/copias/QLDO_REMESSA_2026_0456_COPIA_$i.txt"
        fi
    done
    local curta="$WORK/longa/QLDO_REMESSA_2026_0456_CURTA_1.txt" longa="$WORK/longa/QLDO_REMESSA_2026_0456_LONGA_2.txt"
    "$gen" --registros 1000 --falhas 0 --semente 3 --saida "$curta" 2>/dev/null
    "$gen" --registros 1000 --falhas 10 --semente 4 --saida "$WORK/resto.txt" 2>/dev/null
    { head -n 1 "$curta" | tr -d '\r\n'; head -c $((mb * 1000000)) /dev/zero | tr '\0' 'X'; printf '\r\n'
      cat "$WORK/resto.txt"; } >"$longa"
    # One list of SECTIONS CPFs in one section, and the same CPFs one a section.
    "$gen" --registros "$secoes" --falhas 0 --semente 5 --saida "$WORK/secoes.txt" 2>/dev/null
    "$CLI" --cpfs "$WORK/uma.txt" "$WORK/secoes.txt" >/dev/null 2>&1 || true
    awk -F';' 'NR == 1 { print; next } /^arquivo;/ { next } /^fim;/ { print "fim;" k ";" k; next }
        { k++; print "arquivo;" k ";/srv/remessas/QLDO_REMESSA_2026_0456_SECAO_" k ".txt"; print }' \
        "$WORK/uma.txt" >"$WORK/muitas.txt"
    awk -F';' -v n=$((secoes / 5)) 'NR == 1 { print; next } /^arquivo;/ && ++k > n { print "fim;" n ";" n; exit } { print }' \
        "$WORK/muitas.txt" >"$WORK/quinto.txt"
    cp "$WORK/quinto.txt" "$WORK/quinto2.txt"
    cat "$WORK"/seguidos/QLDO*.txt "$WORK"/copias/QLDO*.txt "$longa" "$curta" "$WORK"/*.txt >/dev/null

    printf '%-13s %9s %8s | %-14s | %-14s | %-14s | %s\n' "" "linhas" "alegado" "sem a opção" "base" "esta" "tabela"
    printf '%-13s %9s %8s | %6s %7s | %6s %7s | %6s %7s | %s\n' forma "tabela" "MB" s "pico MB" s "pico MB" s "pico MB" "igual"
    SEM=1 forma_mede seguidos "$(forma_alegado "$WORK"/seguidos/QLDO*.txt)" -- \
        --json --jobs 2 --entre-arquivos @TABELA@ "$WORK"/seguidos/QLDO*.txt
    SEM=1 forma_mede copias "$(forma_alegado "$WORK"/copias/QLDO*.txt)" -- \
        --json --jobs 2 --entre-arquivos @TABELA@ "$WORK"/copias/QLDO*.txt
    SEM=1 forma_mede "linha longa" "$(forma_alegado "$curta" "$longa")" -- \
        --json --jobs 2 --entre-arquivos @TABELA@ "$curta" "$longa"
    local chaves=$((8 * $(grep -c '^[0-9]\{11\};' "$WORK/uma.txt")))
    forma_mede "1 seção" "$chaves" -- --jobs 2 --juntar-cpfs --entre-arquivos @TABELA@ "$WORK/uma.txt"
    forma_mede "$secoes seções" "$chaves" -- --jobs 2 --juntar-cpfs --entre-arquivos @TABELA@ "$WORK/muitas.txt"
    forma_mede "2 × $((secoes / 5))" "$((2 * chaves / 5))" -- --jobs 2 --juntar-cpfs --entre-arquivos @TABELA@ \
        "$WORK/quinto.txt" "$WORK/quinto2.txt"
}

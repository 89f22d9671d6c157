#!/usr/bin/env bash
# The Windows build's tests, under Wine, on this Debian machine:
#   1. the whole CTest suite cross-built (build-windows/), each test run through scripts/wine-run.sh;
#   2. the batch command under Wine against the Linux build on the samples and on generated files
#      with every fault kind: the same JSON lines, report bytes, CSV bytes and PDF text;
#   3. the installer, when scripts/windows-installer-test.sh is there to check it.
#   bash scripts/windows-tests.sh [LINUX_BUILD_DIR]     (default: build)
# Exits 77, saying so, when the Windows toolchain has never been built on this machine (its cache
# is made once by bash scripts/dev.sh windows); the Linux build must exist (bash scripts/dev.sh build).
set -euo pipefail

# In braces: bash reads the whole before it runs, and this file may change meanwhile.
{
cd "$(dirname "$0")/.."
REPO=$PWD
LINUX_BUILD=${1:-build}
WIN_BUILD=${WIN_BUILD_DIR:-build-windows}

toolchain_ready() {
    local prefix
    prefix=$(bash scripts/windows-deps.sh prefix 2>/dev/null) || return 1
    local root
    root=$(dirname "$prefix")
    for step in jpeg openssl qtbase qscintilla qpdf translations runtime; do
        [ -f "$root/stamps/$step.done" ] || return 1
    done
}

if ! toolchain_ready; then
    echo "windows-tests: PULADOS: o conjunto de ferramentas do Windows não está no cache desta máquina" \
         "(/var/cache/cartelix-critica/windows; faça-o uma vez com bash scripts/dev.sh windows)."
    exit 77
fi
CLI_LINUX=$REPO/$LINUX_BUILD/src/cli/cartelix-critica-cli
GEN=$REPO/$LINUX_BUILD/bench/gen_remessa
[ -x "$CLI_LINUX" ] || { echo "windows-tests: falta a compilação Linux em $LINUX_BUILD" >&2; exit 1; }

WORK=$(mktemp -d)
XVFB_PID=
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    WINEPREFIX=${WINEPREFIX_USED:-} /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

echo "== Compilação cruzada ($WIN_BUILD)"
bash scripts/dev.sh windows

# Wine's window driver wants an X display, the offscreen platform included.
if [ -z "${DISPLAY:-}" ]; then
    for n in 98 99 100 101; do
        [ -e /tmp/.X11-unix/X$n ] && continue
        Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=:$n
        break
    done
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done
fi
PREFIX=$(bash scripts/windows-deps.sh prefix)
export CARTELIX_WIN_PREFIX=$PREFIX
WINEPREFIX_USED=$(dirname "$PREFIX")/wine
export WINEPREFIX=$WINEPREFIX_USED
# One server for the whole run: every test then starts in a fraction of a second.
/usr/lib/wine/wineserver -p 2>/dev/null || true

failures=0
CLI_WIN=$REPO/$WIN_BUILD/src/cli/cartelix-critica-cli.exe
# Wine's own services start with the first program and would hold that program's output open:
# started here, apart, before any test whose output CTest waits on.
bash scripts/wine-run.sh "$CLI_WIN" --version </dev/null >/dev/null 2>&1 || true

echo "== CTest sob o Wine"
if ! ctest --test-dir "$WIN_BUILD" --output-on-failure --timeout 900 -j 2; then
    failures=$((failures + 1))
fi

echo "== Comando em lote: Wine contra Linux"
mkdir -p "$WORK/in"
cp samples/*.txt "$WORK/in/"
"$GEN" --registros 3000 --falhas 40 --semente 11 --escolas 3 --saida "$WORK/in/QLDO_REMESSA_2026_0457_GERADA_3.txt" >/dev/null
"$GEN" --registros 1500 --falhas 60 --semente 12 --crlf --saida "$WORK/in/QLDO_REMESSA_2026_0458_CRLF_4.txt" >/dev/null
compare_failures=0
for file in "$WORK"/in/*.txt; do
    name=$(basename "$file")
    for side in linux wine; do
        dir=$WORK/$side/${name%.txt}
        mkdir -p "$dir"
        cp "$file" "$dir/"
        args=(--json --celulas --csv falhas.csv --listagem listagem.pdf --folha-rosto folha.pdf "$name")
        rc=0
        if [ $side = linux ]; then
            (cd "$dir" && "$CLI_LINUX" "${args[@]}" >saida.json 2>erros.txt) || rc=$?
        else
            (cd "$dir" && bash "$REPO/scripts/wine-run.sh" "$CLI_WIN" "${args[@]}" >saida.json 2>erros.txt) || rc=$?
        fi
        echo "$rc" >"$dir/status"
        # The folders differ ("/tmp/..." here, "Z:/tmp/..." there): paths compared by their names.
        sed -E 's#"[^"]*/([^"/]*)"#"\1"#g' "$dir/saida.json" >"$dir/saida.nomes.json"
        rm "$dir/saida.json"
        # The listing prints the time of the run: the two runs may fall in different minutes.
        for pdf in "$dir"/*.pdf; do
            [ -f "$pdf" ] && pdftotext -layout "$pdf" - | sed -E 's/HORA: [0-9]{2}:[0-9]{2}/HORA: hh:mm/' >"$pdf.txt"
        done
    done
    a=$WORK/linux/${name%.txt}
    b=$WORK/wine/${name%.txt}
    differ=
    for f in $(cd "$a" && ls); do
        case $f in *.pdf | erros.txt) continue ;; esac
        cmp -s "$a/$f" "$b/$f" || differ="$differ $f"
    done
    if [ -n "$differ" ]; then
        echo "DIFERE $name:$differ"
        compare_failures=$((compare_failures + 1))
    else
        echo "igual  $name: $(cd "$a" && ls | grep -v '\.pdf$' | tr '\n' ' ')"
    fi
done
[ $compare_failures -eq 0 ] || failures=$((failures + 1))

if [ -f scripts/windows-installer-test.sh ]; then
    echo "== Instalador"
    bash scripts/windows-installer-test.sh --linux-cli "$CLI_LINUX" || failures=$((failures + 1))
fi

if [ $failures -ne 0 ]; then
    echo "windows-tests: $failures etapa(s) com falha"
    exit 1
fi
echo "windows-tests: tudo certo"
exit 0
}

#!/usr/bin/env bash
# The guide's screenshots, taken from the real windows of the program built in build/ on a
# virtual X server, with the faulty sample loaded: the main window, the critique summary (F10)
# the listing's preview (F10, then F11), the raw-file viewer (F9) and the window after the critique
# with its fault panel. Needs xvfb, openbox, x11-utils, xdotool and imagemagick.
#   bash packaging/screenshots.sh [pasta]        (default docs/imagens)
#   MODOS="painel" bash packaging/screenshots.sh  (only some of them)
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
exe=$(realpath "$BUILD_DIR/src/app/cartelix-critica")
out=$(realpath -m "${1:-docs/imagens}")
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample=$(ls samples/*FALHAS*.txt | head -n 1)
# A short folder name, so the file box shows the whole path.
mkdir -p "$work/remessas"
cp "$sample" "$work/remessas/"

cat >"$work/captura.sh" <<'INNER'
set -euo pipefail
exe=$1 file=$2 out=$3 mode=$4
# A window manager, so the windows that open maximised (the preview) do.
if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    sleep 0.5
fi
"$exe" "$file" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
# The newest visible window whose title matches, polled for at most 20 s.
window() {
    local id
    for _ in $(seq 40); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1) && [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.5
    done
    echo "janela '$1' não apareceu" >&2
    exit 1
}
shot() { import -window "$1" "$out/$2"; echo "captura: $out/$2"; }
main=$(window 'Módulo Crítica')
sleep 1
case "$mode" in
    principal)
        shot "$main" janela-principal.png ;;
    visualizador)
        xdotool windowfocus --sync "$main" key F9
        shot "$(window 'Visualizador')" visualizador.png ;;
    resumo)
        xdotool windowfocus --sync "$main" key F10
        sleep 1
        summary=$(xdotool search --onlyvisible --pid "$pid" | grep -vx "$main" | tail -n 1 || true)
        [ -n "$summary" ] || { echo "o resumo não apareceu" >&2; exit 1; }
        shot "$summary" resumo-critica.png ;;
    listagem)
        # The listing needs the critique first; its summary box is answered with Enter.
        xdotool windowfocus --sync "$main" key F10
        sleep 1
        summary=$(xdotool search --onlyvisible --pid "$pid" | grep -vx "$main" | tail -n 1 || true)
        [ -n "$summary" ] || { echo "o resumo não apareceu" >&2; exit 1; }
        xdotool windowfocus --sync "$summary" key Return
        sleep 0.5
        xdotool windowfocus --sync "$main" key F11
        preview=$(window 'Visualização de impressão')
        sleep 1
        shot "$preview" listagem.png ;;
    painel)
        # After the critique: the fault panel under the grid and the report's path in the status bar.
        xdotool windowfocus --sync "$main" key F10
        sleep 1
        summary=$(xdotool search --onlyvisible --pid "$pid" | grep -vx "$main" | tail -n 1 || true)
        [ -n "$summary" ] || { echo "o resumo não apareceu" >&2; exit 1; }
        xdotool windowfocus --sync "$summary" key Return
        sleep 1
        xdotool mousemove 0 0
        shot "$main" painel-falhas.png ;;
esac
INNER
# One program per picture: the viewer and the summary are modal.
for mode in ${MODOS:-principal visualizador resumo listagem painel}; do
    cp "$sample" "$work/remessas/"
    xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/captura.sh" "$exe" "$work/remessas/$(basename "$sample")" \
        "$out" "$mode"
done

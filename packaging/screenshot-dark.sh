#!/usr/bin/env bash
# Screenshot of the main window, faulty sample loaded, under a dark desktop theme (GTK's
# Adwaita:dark through Qt's gtk3 platform theme) on a virtual X server: the windows must keep
# their own light colours. Needs xvfb, x11-utils, imagemagick and qt6-gtk-platformtheme.
#   bash packaging/screenshot-dark.sh [saída.png]      (default docs/imagens/tema-escuro.png)
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
exe=$(realpath "$BUILD_DIR/src/app/cartelix-critica")
out=$(realpath -m "${1:-docs/imagens/tema-escuro.png}")
mkdir -p "$(dirname "$out")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample=$(ls samples/*FALHAS*.txt | head -n 1)
cp "$sample" "$work/"

cat >"$work/captura.sh" <<'INNER'
set -euo pipefail
exe=$1 file=$2 out=$3
QT_QPA_PLATFORMTHEME=${TEMA_QT:-gtk3} GTK_THEME=${TEMA_GTK:-Adwaita:dark} "$exe" "$file" &
pid=$!
# Wait for the window (polling, at most 30 s), then for the load to settle.
for _ in $(seq 60); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Cartelix' && break
    kill -0 "$pid" 2>/dev/null || { echo "o programa terminou antes de abrir a janela" >&2; exit 1; }
    sleep 0.5
done
sleep 2
import -window root "$out"
convert "$out" -trim +repage "$out" # the window alone, without the empty screen around it
kill "$pid"
wait "$pid" 2>/dev/null || true
INNER
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/captura.sh" "$exe" "$work/$(basename "$sample")" "$out"
echo "captura: $out"

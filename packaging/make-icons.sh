#!/usr/bin/env bash
# Renders the PNG sizes of the application icon from its SVG (librsvg2-bin), then the Windows icon
# with those sizes (icoutils); run after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../resources/desktop"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "icons/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" cartelix-critica.svg -o "icons/${size}x${size}/cartelix-critica.png"
done
# The sizes Windows asks for (Explorer, taskbar, Start menu, Alt+Tab); 256 kept as PNG inside, the
# others as bitmaps, which older shells read too.
args=()
for size in 16 24 32 48 64 128; do
    args+=("icons/${size}x${size}/cartelix-critica.png")
done
icotool -c -o cartelix-critica.ico "${args[@]}" --raw=icons/256x256/cartelix-critica.png

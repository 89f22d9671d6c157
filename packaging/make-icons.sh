#!/usr/bin/env bash
# Renders the PNG sizes of the application icon from its SVG (librsvg2-bin); run after changing it.
set -euo pipefail
cd "$(dirname "$0")/../resources/desktop"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "icons/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" cartelix-critica.svg -o "icons/${size}x${size}/cartelix-critica.png"
done

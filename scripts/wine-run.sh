#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine: the emulator CTest puts before every test of
# build-windows/ (CMAKE_CROSSCOMPILING_EMULATOR), and the way scripts run the programs by hand.
#   bash scripts/wine-run.sh program.exe [arguments...]
# The Qt, QScintilla, qpdf and runtime DLLs come from the toolchain prefix; the Wine prefix is the
# toolchain's own (made once, a minute). Wine wants an X display even for the offscreen platform:
# the caller gives one (DISPLAY), or scripts/windows-tests.sh starts one for the whole run. A fatal
# error under Wine opens a message box that waits forever, hence the timeout (WINE_TIMEOUT, 600 s).
set -euo pipefail

REPO=$(cd "$(dirname "$0")/.." && pwd)
PREFIX=${CARTELIX_WIN_PREFIX:-$(bash "$REPO/scripts/windows-deps.sh" prefix)}
WINE=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX=${WINEPREFIX:-$(dirname "$PREFIX")/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# winedbg off: a crash ends the program at once instead of waiting in the debugger.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winedbg.exe=d"}
# The program's own folder first (its DLLs), then the prefix's; in Windows form.
program_dir=$(cd "$(dirname "$1")" && pwd)
export WINEPATH="Z:${program_dir//\//\\};Z:${PREFIX//\//\\}\\bin"
export QT_PLUGIN_PATH="Z:${PREFIX//\//\\}\\plugins"
exec timeout --kill-after=10 "${WINE_TIMEOUT:-600}" "$WINE" "$@"

#!/usr/bin/env bash
# Installs the Windows installer silently into a new Wine prefix, starts both installed programs from
# where it put them, uninstalls silently and checks that nothing it installed is left. Each check is
# printed as "ok" or "FALHA".
#   bash scripts/windows-installer-test.sh [SETUP.exe] [--linux-cli PATH]
# SETUP.exe: build-windows/cartelix-critica-<version>-setup.exe by default. With a Linux build of the
# batch command (--linux-cli, else build/src/cli/cartelix-critica-cli when present) its JSON and report
# on the samples are compared byte for byte with the installed program's.
# Exit status: 0 every check passed, 1 some check failed, 77 nothing to test (no installer, no Wine).
# Wine needs an X display even for the offscreen platform: an Xvfb of our own is started. A fatal error
# under Wine opens a message box that waits forever, so every run has a timeout. KEEP=1 keeps the work
# folder (the Wine prefix, outputs) for a look afterwards.
set -euo pipefail

cd "$(dirname "$0")/.."
REPO=$PWD
SETUP=
LINUX_CLI=
while [ $# -gt 0 ]; do
    case $1 in
        --linux-cli) LINUX_CLI=$2; shift 2 ;;
        *) SETUP=$1; shift ;;
    esac
done
if [ -z "$SETUP" ]; then
    SETUP=$(ls -t build-windows/cartelix-critica-*-setup.exe 2>/dev/null | head -n 1 || true)
fi
[ -z "$LINUX_CLI" ] && [ -x build/src/cli/cartelix-critica-cli ] && LINUX_CLI=build/src/cli/cartelix-critica-cli
WINE=$(command -v wine64 || echo /usr/lib/wine/wine64)
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -n "$SETUP" ] && [ -f "$SETUP" ] || { echo "windows-installer-test: no installer (bash scripts/dev.sh windows)"; exit 77; }
[ -x "$WINE" ] && command -v Xvfb >/dev/null || { echo "windows-installer-test: wine64 or Xvfb missing"; exit 77; }
SETUP=$(realpath "$SETUP")
[ -n "$LINUX_CLI" ] && LINUX_CLI=$(realpath "$LINUX_CLI")

FOLDER="Cartelix Critica"
PRODUCT="Cartelix - Módulo Crítica"
KEY_UNINSTALL='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\CartelixCritica'
KEY_APP='HKLM\Software\Classes\Applications\cartelix-critica.exe'
KEY_OPEN_WITH='HKLM\Software\Classes\.txt\OpenWithList\cartelix-critica.exe'
VERSION=$(basename "$SETUP" | sed -n 's/^cartelix-critica-\(.*\)-setup\.exe$/\1/p')

WORK=$(mktemp -d /tmp/cartelix-wininst.XXXXXX)
XVFB_PID=
GUI_PID=
cleanup() {
    [ -n "$GUI_PID" ] && kill "$GUI_PID" 2>/dev/null
    [ -d "$WORK/wine" ] && WINEPREFIX=$WORK/wine "$WINESERVER" -k 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    if [ "${KEEP:-0}" = 1 ]; then echo "work folder kept: $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

# Whatever the programs write where they should not lands here, not in the tree.
cd "$WORK"

FAILURES=0
check() { # description, then the command whose status decides
    local what=$1
    shift
    if "$@" >>"$WORK/checks.log" 2>&1; then
        printf 'ok     %s\n' "$what"
    else
        printf 'FALHA  %s\n' "$what"
        FAILURES=$((FAILURES + 1))
    fi
}

# Our own display, on a number nobody else holds; the prefix, home and menus kept inside WORK.
mkdir -p "$WORK/home"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$WORK/display")
export HOME=$WORK/home WINEPREFIX=$WORK/wine WINEDEBUG=-all WINEARCH=win64
# The installed programs find everything by themselves: nothing of the build's environment reaches them.
unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM QT_QPA_PLATFORM_PLUGIN_PATH QT_QPA_FONTDIR
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
w() { timeout "${TIMEOUT:-120}" "$WINE" "$@"; }
to_unix() { "$WINE" winepath -u "$1" 2>/dev/null | tr -d '\r'; }

echo "installer: $SETUP ($(du -h "$SETUP" | cut -f1))"
echo "Wine prefix: $WINEPREFIX (first start takes a minute)"
TIMEOUT=300 w wineboot -i >/dev/null 2>&1
"$WINESERVER" -w

echo "== silent install"
check "setup /S exits 0" w "$SETUP" /S
"$WINESERVER" -w
PF=$(to_unix 'C:\Program Files')
INST="$PF/$FOLDER"
MENU=$(to_unix 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs')
for f in cartelix-critica.exe cartelix-critica-cli.exe cartelix-critica-pdf.dll qt.conf Qt6Core.dll \
         plugins/platforms/qwindows.dll plugins/platforms/qoffscreen.dll translations/qtbase_pt_BR.qm \
         fonts/LiberationSans-Regular.ttf fonts/LiberationSansNarrow-Regular.ttf fonts/Caladea-Regular.ttf \
         desinstalar.exe; do
    check "installed: $f" test -f "$INST/$f"
done
check "Start-menu entry \"$PRODUCT\"" test -f "$MENU/$PRODUCT.lnk"
check "Add/Remove Programs entry" w reg query "$KEY_UNINSTALL" /v DisplayVersion
check "\"Abrir com\" for .txt" w reg query "$KEY_OPEN_WITH"
open_command_ok() {
    w reg query "$KEY_APP\\shell\\open\\command" | tr -d '\r' |
        grep -F "\"C:\\Program Files\\$FOLDER\\cartelix-critica.exe\" \"%1\""
}
check "\"Abrir com\" command" open_command_ok

# Both executables carry the version of the installer's name and the product's name in Portuguese.
version_ok() { # exe
    local strings
    strings=$(wrestool -x --raw --type=16 "$INST/$1" | python3 -c '
import sys
d = sys.stdin.buffer.read().decode("utf-16-le", "replace")
# Each key follows its header words: what is below a space is not text.
texts = ("".join(c for c in s if c >= " ") for s in d.split("\0"))
print("\n".join(t for t in texts if t))')
    local want
    for want in "$VERSION" "$PRODUCT" 041604E4 "$1"; do
        grep -qxF "$want" <<<"$strings" || { echo "$1: no \"$want\" in its version resource"; return 1; }
    done
}
if command -v wrestool >/dev/null; then
    for exe in cartelix-critica.exe cartelix-critica-cli.exe; do
        check "$exe: version resource $VERSION, \"$PRODUCT\", 041604E4" version_ok "$exe"
    done
else
    echo "(wrestool missing: version resources not read; apt-get install icoutils)"
fi

echo "== the installed batch command"
CLI="C:\\Program Files\\$FOLDER\\cartelix-critica-cli.exe"
version_line_ok() { w "$CLI" --version | tr -d '\r' | grep -qxF "cartelix-critica-cli $VERSION"; }
check "--version prints $VERSION" version_line_ok
check "--help exits 0" w "$CLI" --help
mkdir -p "$WINEPREFIX/drive_c/remessas" "$WORK/linux"
cp "$REPO"/samples/*.txt "$WINEPREFIX/drive_c/remessas/"
cp "$REPO"/samples/*.txt "$WORK/linux/"
for sample in "$REPO"/samples/*.txt; do
    name=$(basename "$sample")
    status=0
    w "$CLI" --json "C:\\remessas\\$name" >"$WORK/win-$name.json" 2>"$WORK/win-$name.err" || status=$?
    echo "$name: exit $status"
    check "$name: runs to a result (exit 0 or 1)" test "$status" -le 1
    if [ -n "$LINUX_CLI" ]; then
        lstatus=0
        "$LINUX_CLI" --json "$WORK/linux/$name" >"$WORK/linux-$name.json" 2>/dev/null || lstatus=$?
        check "$name: exit status as on Linux ($lstatus)" test "$status" = "$lstatus"
        # The paths differ by nature (C:\remessas against /tmp/...): compared by file name.
        check "$name: JSON as on Linux" python3 - "$WORK/win-$name.json" "$WORK/linux-$name.json" <<'EOF'
import json, sys, ntpath, posixpath
def load(p, base):
    rows = [json.loads(l) for l in open(p, encoding="utf-8") if l.strip()]
    for r in rows:
        for k in ("arquivo", "relatorio", "csv"):
            if isinstance(r.get(k), str):
                r[k] = base(r[k].replace("\\", "/"))
    return rows
w, l = load(sys.argv[1], ntpath.basename), load(sys.argv[2], posixpath.basename)
if w != l:
    print("windows:", w, "\nlinux:  ", l)
    sys.exit(1)
EOF
        for report in "$WORK"/linux/CRITICA_*_"$name"; do
            [ -e "$report" ] || continue
            check "$name: report $(basename "$report") byte for byte as on Linux" \
                cmp "$report" "$WINEPREFIX/drive_c/remessas/$(basename "$report")"
        done
    else
        echo "(no Linux build of the batch command: JSON and report not compared; --linux-cli PATH)"
    fi
done
VALID=$(basename "$(ls "$REPO"/samples/*VALIDA*.txt | head -n 1)")
pdf_ok() {
    TIMEOUT=180 w "$CLI" --listagem 'C:\remessas\listagem.pdf' "C:\\remessas\\$VALID" &&
        [ "$(head -c 5 "$WINEPREFIX/drive_c/remessas/listagem.pdf")" = "%PDF-" ]
}
check "listing exported as PDF through the PDF module" pdf_ok

echo "== the installed desktop program"
GUI="C:\\Program Files\\$FOLDER\\cartelix-critica.exe"
# Offscreen, with a sample to open: it has to stay up (no crash, no message box of a fatal error).
timeout 60 "$WINE" "$GUI" -platform offscreen "C:\\remessas\\$VALID" >"$WORK/gui-offscreen.log" 2>&1 &
GUI_PID=$!
sleep 20
check "offscreen: still running after 20 s" kill -0 "$GUI_PID"
no_window() { ! xdotool search --onlyvisible --name . >/dev/null 2>&1; }
check "offscreen: no window of a fatal error on the display" no_window
w taskkill /IM cartelix-critica.exe /F >/dev/null 2>&1 || true
wait "$GUI_PID" 2>/dev/null || true
GUI_PID=
# Its own windows platform: the main window shows with the product's caption, then closes when asked.
timeout 120 "$WINE" "$GUI" "C:\\remessas\\$VALID" >"$WORK/gui-windows.log" 2>&1 &
GUI_PID=$!
shown=1
for _ in $(seq 60); do
    xdotool search --onlyvisible --name "M.*dulo Cr.*tica - Vers.*o: ${VERSION//./\\.}" >/dev/null 2>&1 &&
        { shown=0; break; }
    sleep 1
done
check "windows platform: main window shown, its caption with \"Versão: $VERSION\"" test $shown = 0
if [ $shown = 0 ]; then
    w taskkill /IM cartelix-critica.exe >/dev/null 2>&1 || true
    closed=1
    for _ in $(seq 30); do kill -0 "$GUI_PID" 2>/dev/null || { closed=0; break; }; sleep 1; done
    check "windows platform: closes when asked" test $closed = 0
fi
kill "$GUI_PID" 2>/dev/null || true
wait "$GUI_PID" 2>/dev/null || true
GUI_PID=
"$WINESERVER" -w

echo "== silent uninstall"
check "desinstalar.exe /S exits 0" w "C:\\Program Files\\$FOLDER\\desinstalar.exe" /S
# The uninstaller runs from a copy in the temporary folder: wait for it too.
"$WINESERVER" -w
check "install folder gone" test ! -e "$INST"
check "Start-menu entry gone" test ! -e "$MENU/$PRODUCT.lnk"
gone() { ! w reg query "$1"; }
check "Add/Remove Programs entry gone" gone "$KEY_UNINSTALL"
open_with_gone() { gone "$KEY_OPEN_WITH" && gone "$KEY_APP"; }
check "\"Abrir com\" keys gone" open_with_gone

if [ $FAILURES -gt 0 ]; then
    echo "windows-installer-test: $FAILURES check(s) failed (details: KEEP=1, then $WORK/checks.log)"
    exit 1
fi
echo "windows-installer-test: every check passed"

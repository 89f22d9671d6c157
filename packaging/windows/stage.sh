#!/usr/bin/env bash
# Gathers what the Windows programs need into one folder, laid out as installed: both executables, the
# PDF module, every DLL they load (found by following their imports through the toolchain prefix and the
# MinGW runtime), the Qt plugins and translations they load, qt.conf, the fonts of the printed outputs
# with their licences, the samples and a note. Then writes the file lists the installer installs and
# the uninstaller removes.
#   bash packaging/windows/stage.sh OUT PREFIX FILE...
# OUT is emptied first; PREFIX is the prefix of scripts/windows-deps.sh; FILE... are the executables and
# the PDF module from the cross build.
set -euo pipefail

[ $# -ge 3 ] || { echo "uso: $0 OUT PREFIX FILE..." >&2; exit 64; }
REPO=$(cd "$(dirname "$0")/../.." && pwd)
OUT=$1
PREFIX=$2
shift 2
MINGW=x86_64-w64-mingw32
# Wine's own set of DLLs stands for the ones Windows provides, less the redistributables it also carries.
WINE_DLLS=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
SOURCES=$(dirname "$(dirname "$PREFIX")")/sources

fail() { printf 'stage: %s\n' "$*" >&2; exit 1; }

[ -f "$PREFIX/bin/Qt6Core.dll" ] || fail "no Qt in $PREFIX (bash scripts/windows-deps.sh)"
[ -d "$WINE_DLLS" ] || fail "$WINE_DLLS missing (wine64)"

rm -rf "$OUT"
mkdir -p "$OUT"
cp "$@" "$OUT/"

# Plugins: the window (windows) and the PDFs drawn without a window (offscreen), and the native style
# offered beside Fusion. Qt 6 builds the Windows printers into Qt6PrintSupport.dll (no plugin), and
# images are PNG only, which Qt Gui reads without one.
for p in platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll; do
    mkdir -p "$OUT/plugins/$(dirname "$p")"
    cp "$PREFIX/plugins/$p" "$OUT/plugins/$p"
done
mkdir -p "$OUT/translations"
cp "$PREFIX/translations/qt_pt_BR.qm" "$PREFIX/translations/qtbase_pt_BR.qm" "$OUT/translations/"
# Without it Qt looks for plugins and translations one folder up (the DLLs would sit in bin/).
printf '[Paths]\r\nPrefix = .\r\nPlugins = plugins\r\nTranslations = translations\r\n' >"$OUT/qt.conf"

mkdir -p "$OUT/fonts"
cp /usr/share/fonts/truetype/liberation/LiberationSans-*.ttf \
   /usr/share/fonts/truetype/liberation/LiberationSansNarrow-*.ttf \
   /usr/share/fonts/truetype/crosextra/Caladea-*.ttf "$OUT/fonts/"
cp /usr/share/doc/fonts-liberation/copyright "$OUT/fonts/LICENCA-Liberation.txt"
cp /usr/share/common-licenses/GPL-2 "$OUT/fonts/GPL-2.txt"
cp /usr/share/doc/fonts-crosextra-caladea/copyright "$OUT/fonts/LICENCA-Caladea.txt"

# The libraries' own terms, as Debian's source packages state them.
mkdir -p "$OUT/licencas"
for pkg in qt6-base qscintilla2 qpdf openssl libjpeg-turbo; do
    c=$(find "$SOURCES/$pkg" -mindepth 3 -maxdepth 3 -path '*/debian/copyright' | head -n 1)
    [ -n "$c" ] || fail "no debian/copyright in $SOURCES/$pkg"
    cp "$c" "$OUT/licencas/$pkg.txt"
done
for l in GPL-2 GPL-3 LGPL-3 Apache-2.0; do
    cp "/usr/share/common-licenses/$l" "$OUT/licencas/$l.txt"
done
[ -f /usr/share/doc/mingw-w64-common/copyright ] &&
    cp /usr/share/doc/mingw-w64-common/copyright "$OUT/licencas/mingw-w64.txt"
[ -f /usr/share/doc/gcc-mingw-w64-base/copyright ] &&
    cp /usr/share/doc/gcc-mingw-w64-base/copyright "$OUT/licencas/gcc-mingw-w64.txt"

cp "$REPO/packaging/windows/LEIA-ME.txt" "$OUT/"
mkdir -p "$OUT/exemplos"
cp "$REPO"/samples/*.txt "$OUT/exemplos/"

# Imports, followed until nothing new turns up; ours first, so a DLL Wine also carries comes with us. A DLL
# found in none of our folders and not one of Windows' own stops the staging: the program would not start
# without it.
# The folders of the FILEs first: a DLL built beside the programs goes with them.
SEARCH=("$OUT")
for f in "$@"; do SEARCH+=("$(cd "$(dirname "$f")" && pwd)"); done
SEARCH+=("$PREFIX/bin" /usr/lib/gcc/$MINGW/*-posix /usr/$MINGW/lib)
imports() { $MINGW-objdump -p "$1" | awk '/DLL Name:/ { print $3 }'; }
find_dll() { # name -> path in SEARCH, case-insensitive like Windows
    local d hit
    for d in "${SEARCH[@]}"; do
        hit=$(find "$d" -maxdepth 1 -iname "$1" -print -quit 2>/dev/null)
        [ -n "$hit" ] && { printf '%s\n' "$hit"; return 0; }
    done
    return 1
}
is_windows_dll() { # lower-case name
    case $1 in
        api-ms-win-*|ext-ms-win-*) return 0 ;; # API sets: names Windows maps to its own DLLs, never files
        msvcp*|vcruntime*|concrt*|d3dcompiler_*|zlib1.dll|lib*) return 1 ;;
    esac
    [ -e "$WINE_DLLS/$1" ]
}
queue=()
while IFS= read -r f; do queue+=("$f"); done < <(find "$OUT" -iname '*.exe' -o -iname '*.dll')
declare -A seen=()
while [ ${#queue[@]} -gt 0 ]; do
    f=${queue[0]}
    queue=("${queue[@]:1}")
    for dll in $(imports "$f"); do
        key=${dll,,}
        [ -n "${seen[$key]:-}" ] && continue
        seen[$key]=1
        [ -n "$(find "$OUT" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
        if src=$(find_dll "$dll"); then
            cp "$src" "$OUT/"
            queue+=("$OUT/$(basename "$src")")
            continue
        fi
        is_windows_dll "$key" || fail "$dll (imported by $(basename "$f")) not found in ${SEARCH[*]}"
    done
done

# Symbols are of no use to the user and are most of a MinGW DLL's size.
find "$OUT" \( -iname '*.exe' -o -iname '*.dll' \) -exec $MINGW-strip --strip-unneeded {} +

# The lists for the installer script: folders first on install, last on removal (a folder goes only when
# empty, so anything a user put there stays).
nsis_path() { printf '%s' "${1//\//\\}"; }
{
    while IFS= read -r d; do
        rel=${d#"$OUT"}
        printf 'SetOutPath "$INSTDIR%s"\n' "$(nsis_path "$rel")"
        find "$d" -maxdepth 1 -type f | LC_ALL=C sort | while IFS= read -r f; do
            printf 'File "%s"\n' "$f"
        done
    done < <(find "$OUT" -type d | LC_ALL=C sort)
    printf 'SetOutPath "$INSTDIR"\n'
} >"$OUT.instalar.nsh"
{
    find "$OUT" -type f | LC_ALL=C sort | while IFS= read -r f; do
        printf 'Delete "$INSTDIR%s"\n' "$(nsis_path "${f#"$OUT"}")"
    done
    find "$OUT" -mindepth 1 -type d | LC_ALL=C sort -r | while IFS= read -r d; do
        printf 'RMDir "$INSTDIR%s"\n' "$(nsis_path "${d#"$OUT"}")"
    done
} >"$OUT.remover.nsh"

printf 'stage: %s: %d files, %s\n' "$OUT" "$(find "$OUT" -type f | wc -l)" "$(du -sh "$OUT" | cut -f1)"

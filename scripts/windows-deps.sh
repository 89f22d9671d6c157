#!/usr/bin/env bash
# Builds, once per machine, every library the program needs for 64-bit Windows, from Debian's source
# packages, with Debian's MinGW-w64 cross compiler. Nothing prebuilt is downloaded: Debian packages
# (apt-get install) and Debian source packages (apt-get source) only.
#   bash scripts/windows-deps.sh          install, fetch and build what is missing; print the prefix last
#   bash scripts/windows-deps.sh prefix   print the prefix (once the sources are fetched; the build may be missing)
#   bash scripts/windows-deps.sh <step>   install, fetch, then that step only: jpeg, openssl, qtbase, qscintilla,
#                                         qpdf, translations (sources: fetch only)
# The result lands in ${CARTELIX_WIN_CACHE:-/var/cache/cartelix-critica/windows}/<key>/prefix, where the key
# holds the versions of the sources; each step leaves a stamp there, so an interrupted run resumes at the
# step it stopped in, and keeps its log beside it (logs/). A cold run takes an hour and more: qtbase is
# most of it. Builds run niced with two jobs: the machine is shared.
set -euo pipefail
shopt -s inherit_errexit

cd "$(dirname "$0")/.."
REPO=$PWD
CACHE=${CARTELIX_WIN_CACHE:-/var/cache/cartelix-critica/windows}
JOBS=${CARTELIX_WIN_JOBS:-2}
MINGW=x86_64-w64-mingw32
TOOLCHAIN=$REPO/cmake/toolchain-mingw64.cmake
# Bumped when a step's settings change, so the cache is rebuilt rather than reused.
RECIPE=1

# The installer takes the fonts of the printed outputs from Debian's font packages; icoutils makes the
# program's .ico (packaging/make-icons.sh) and reads the version resources back in the installer's test,
# which looks for the program's window with xdotool.
PACKAGES=(g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine64 nsis xvfb
          dpkg-dev perl python3 ninja-build cmake make pkg-config xz-utils
          qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
          fonts-liberation fonts-crosextra-caladea icoutils xdotool)
# Source packages, in build order, each with the -dev package of the Linux build (whose version is
# fetched first, when the mirror still has it) and its short name in the key.
SOURCES=(libjpeg-turbo:libjpeg62-turbo-dev:jpeg openssl:libssl-dev:openssl qt6-base:qt6-base-dev:qtbase
         qscintilla2:libqscintilla2-qt6-dev:qscintilla qpdf:libqpdf-dev:qpdf)
STEPS=(packages sources jpeg openssl qtbase qscintilla qpdf translations runtime)

SUDO=()
[ "$(id -u)" -eq 0 ] || SUDO=(sudo)
DEB_SRC_LIST=/etc/apt/sources.list.d/debian-src-bookworm.sources

say() { printf '%s\n' "$*"; }
die() { printf 'windows-deps: %s\n' "$*" >&2; exit 1; }

# --- Debian packages and sources ------------------------------------------------------------------------

missing_packages() {
    local p
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || printf '%s\n' "$p"
    done
}

# The deb-src twin of debian.sources: same mirrors and suites, security included.
add_deb_src() {
    [ -f "$DEB_SRC_LIST" ] && return 1
    "${SUDO[@]}" tee "$DEB_SRC_LIST" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
}

source_versions() { # source package -> the versions the deb-src indexes list, newest first
    apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -rVu
}

prepare_apt() {
    local update=0 missing
    add_deb_src && update=1
    [ -n "$(source_versions qt6-base)" ] || update=1
    missing=$(missing_packages)
    if [ -n "$missing" ]; then
        # shellcheck disable=SC2086
        apt-cache policy $missing | grep -q 'Candidate: (none)' && update=1
    fi
    if [ $update = 1 ]; then
        say "apt-get update..."
        "${SUDO[@]}" apt-get update -qq
    fi
    if [ -n "$missing" ]; then
        say "Instalando pacotes: $(echo $missing) (log: $CACHE/apt.log)"
        mkdir -p "$CACHE"
        # shellcheck disable=SC2086
        DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -q --no-install-recommends $missing \
            >"$CACHE/apt.log" 2>&1 || { tail -n 20 "$CACHE/apt.log" >&2; die "apt-get install failed"; }
    fi
}

# Sources are kept apart from the builds ($CACHE/sources/<package>/VERSION), fetched once: the version
# of the Linux build's -dev package when the mirror has it, else the newest one it serves (a security
# update can drop an older revision from the pool).
fetch_source() { # source package, -dev package
    local pkg=$1 dev=$2 dir=$CACHE/sources/$1
    [ -f "$dir/VERSION" ] && return 0
    local installed candidates v
    installed=$(dpkg-query -W -f='${source:Version}' "$dev" 2>/dev/null || true)
    candidates=$( { [ -n "$installed" ] && echo "$installed"; source_versions "$pkg"; } | awk '!seen[$0]++')
    [ -n "$candidates" ] || die "no source package $pkg (is the deb-src entry in $DEB_SRC_LIST?)"
    for v in $candidates; do
        rm -rf "$dir.part"
        mkdir -p "$dir.part"
        say "[2/${#STEPS[@]}] sources: fetching $pkg $v"
        if (cd "$dir.part" && apt-get source -qq "$pkg=$v") >>"$CACHE/sources/$pkg.log" 2>&1; then
            echo "$v" >"$dir.part/VERSION"
            rm -rf "$dir"
            mv "$dir.part" "$dir"
            return 0
        fi
        say "      $pkg $v: not on the mirror (log: $CACHE/sources/$pkg.log)"
    done
    rm -rf "$dir.part"
    die "could not fetch any version of $pkg"
}

fetch_sources() {
    local entry
    mkdir -p "$CACHE/sources"
    for entry in "${SOURCES[@]}"; do
        IFS=: read -r pkg dev _ <<<"$entry"
        fetch_source "$pkg" "$dev"
    done
}

# One folder per set of versions: a new Debian revision of any source builds a new prefix.
compute_key() {
    local key="" entry pkg short v
    for entry in "${SOURCES[@]}"; do
        IFS=: read -r pkg _ short <<<"$entry"
        v=$(cat "$CACHE/sources/$pkg/VERSION")
        key+="${short}-${v#*:}_"
    done
    KEY="${key}r${RECIPE}"
    say "[2/${#STEPS[@]}] sources: ${KEY//_/ }"
}

# --- steps ----------------------------------------------------------------------------------------------

setup_dirs() {
    ROOT=$CACHE/$KEY
    PREFIX=$ROOT/prefix
    BUILD=$ROOT/build
    LOGS=$ROOT/logs
    STAMPS=$ROOT/stamps
    mkdir -p "$PREFIX" "$BUILD" "$LOGS" "$STAMPS"
}

STEP_NUM=0
STEP_LOG=/dev/null
progress() { say "[$STEP_NUM/${#STEPS[@]}] $*"; }

# Runs a command niced, its output in the step's log.
quietly() { nice -n 10 "$@" >>"$STEP_LOG" 2>&1; }

# Builds a Ninja tree, printing its step count first and, every minute, how far it got.
ninja_build() { # name dir [targets...]
    local name=$1 dir=$2
    shift 2
    local total
    total=$(ninja -C "$dir" -n "$@" 2>/dev/null | grep -c '^\[' || true)
    progress "$name: building ($total steps)..."
    ( while sleep 60; do
          local last
          last=$(grep -o '^\[[0-9]*/[0-9]*\]' "$STEP_LOG" | tail -n 1 || true)
          [ -n "$last" ] && say "      $name: $last"
      done ) &
    local watcher=$! rc=0
    quietly ninja -C "$dir" -j "$JOBS" "$@" || rc=$?
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    return $rc
}

cross_cmake() { # src dir [args...]: configures a CMake project for Windows into the prefix
    local src=$1 dir=$2
    shift 2
    quietly cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DCARTELIX_WIN_PREFIX="$PREFIX" -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
        -DCMAKE_BUILD_TYPE=Release "$@"
}

src_dir() { # source package -> its unpacked folder
    local d
    d=$(find "$CACHE/sources/$1" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    [ -n "$d" ] || die "source of $1 missing in $CACHE/sources/$1"
    printf '%s\n' "$d"
}

step_qtbase() {
    local dir=$BUILD/qtbase
    progress "qtbase: configuring..."
    # Features are settled here once: changing one later rebuilds most of Gui and Widgets.
    # tabletevent off: Debian's source leaves out wintab.h. OpenGL on: the windows plugin of 6.4.2
    # does not compile without it. Direct2D on: Gui builds its DirectWrite font engine only with it, and
    # the Windows print engine links that engine. Left out what the program does not use.
    local src
    src=$(src_dir qt6-base)
    cross_cmake "$src" "$dir" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_androiddeployqt=OFF -DFEATURE_vulkan=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_opengl=ON -DINPUT_opengl=desktop -DFEATURE_direct2d=ON \
        -DFEATURE_directwrite=ON -DFEATURE_directwrite3=ON -DFEATURE_style_windowsvista=ON \
        -DFEATURE_printsupport=ON -DFEATURE_testlib=ON -DFEATURE_widgets=ON \
        -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_zstd=OFF -DFEATURE_system_zlib=ON \
        -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
        -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_doubleconversion=OFF
    ninja_build qtbase "$dir"
    progress "qtbase: installing..."
    quietly ninja -C "$dir" install
    [ -f "$PREFIX/bin/Qt6Core.dll" ] || die "qtbase: Qt6Core.dll not installed"
}

step_jpeg() {
    local dir=$BUILD/jpeg
    progress "jpeg: configuring..."
    # Static, without SIMD (that needs nasm): only qpdf links it, and only to read JPEG streams.
    local src
    src=$(src_dir libjpeg-turbo)
    cross_cmake "$src" "$dir" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    ninja_build jpeg "$dir"
    quietly ninja -C "$dir" install
}

# libcrypto as a DLL: the program uses its SHA-1 only. build_libs makes libssl too (install_dev wants it),
# a small part of the time.
step_openssl() {
    local dir=$BUILD/openssl
    mkdir -p "$dir"
    progress "openssl: configuring..."
    local src
    src=$(src_dir openssl)
    (cd "$dir" && quietly perl "$src/Configure" mingw64 --cross-compile-prefix=$MINGW- \
        --prefix="$PREFIX" --libdir=lib shared no-tests no-engine no-module no-legacy)
    progress "openssl: building (build_libs)..."
    (cd "$dir" && quietly make -j "$JOBS" build_libs)
    (cd "$dir" && quietly make install_dev)
    [ -f "$PREFIX/bin/libcrypto-3-x64.dll" ] || die "openssl: libcrypto-3-x64.dll not installed"
}

# Qt 6's qmake for cross builds lives in the prefix only after qtbase; a small CMake file of ours
# builds the same sources as src/qscintilla.pro.
step_qscintilla() {
    local dir=$BUILD/qscintilla
    progress "qscintilla: configuring..."
    local src
    src=$(src_dir qscintilla2)
    cross_cmake "$REPO/cmake/qscintilla" "$dir" -DQSCINTILLA_SOURCE="$src" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    ninja_build qscintilla "$dir"
    quietly ninja -C "$dir" install
}

# The library only (no tools, tests or docs), with qpdf's own crypto, zlib from Debian's MinGW package
# and the static libjpeg above. rijndael.h uses uint32_t without <cstdint>, which MinGW's headers do not
# bring in on their own.
step_qpdf() {
    local dir=$BUILD/qpdf
    progress "qpdf: configuring..."
    local src
    src=$(src_dir qpdf)
    cross_cmake "$src" "$dir" -DBUILD_STATIC_LIBS=OFF -DBUILD_SHARED_LIBS=ON -DBUILD_DOC=OFF \
        -DUSE_IMPLICIT_CRYPTO=OFF -DREQUIRE_CRYPTO_NATIVE=ON -DINSTALL_EXAMPLES=OFF -DINSTALL_MANUAL=OFF \
        "-DCMAKE_CXX_FLAGS=-include cstdint"
    ninja_build qpdf "$dir" libqpdf
    # The library's install component also copies the compiler's DLLs that qpdf.exe (not built
    # here) would need, from a folder that tool fills; step_runtime copies those DLLs instead.
    mkdir -p "$dir/qpdf/extra-dlls"
    local c
    # The DLL and its import library come under "Unspecified" in this version.
    for c in Unspecified lib dev; do quietly cmake --install "$dir" --component "$c"; done
    [ -f "$PREFIX/lib/pkgconfig/libqpdf.pc" ] && [ -f "$PREFIX/bin/qpdf29.dll" ] || die "qpdf: the library was not installed"
}

# Qt's own dialogs in Portuguese: the data of Debian's qt6-translations-l10n (architecture-independent),
# the same files the Linux build loads.
step_translations() {
    mkdir -p "$PREFIX/translations"
    local f
    for f in qt_pt_BR.qm qtbase_pt_BR.qm; do
        cp /usr/share/qt6/translations/$f "$PREFIX/translations/" || return 1
    done
    progress "translations: $(ls "$PREFIX/translations" | tr '\n' ' ')"
}

# The compiler's own DLLs (C++ runtime, SEH unwinder, atomics for qpdf, POSIX threads) and zlib's, beside
# Qt's: every program built with the prefix then runs with prefix/bin alone on its path.
step_runtime() {
    local f
    for f in /usr/lib/gcc/$MINGW/*-posix/libstdc++-6.dll /usr/lib/gcc/$MINGW/*-posix/libgcc_s_seh-1.dll \
             /usr/lib/gcc/$MINGW/*-posix/libatomic-1.dll \
             /usr/$MINGW/lib/libwinpthread-1.dll /usr/$MINGW/lib/zlib1.dll; do
        cp "$f" "$PREFIX/bin/"
    done
}

# --- driver ---------------------------------------------------------------------------------------------

run_step() { # name
    local name=$1 i
    for i in "${!STEPS[@]}"; do [ "${STEPS[$i]}" = "$name" ] && STEP_NUM=$((i + 1)); done
    local stamp=$STAMPS/$name.done
    if [ -f "$stamp" ]; then
        progress "$name: cached ($(cat "$stamp"))"
        return 0
    fi
    STEP_LOG=$LOGS/$name.log
    : >"$STEP_LOG"
    local start=$SECONDS rc=0
    # In a subshell of its own so that errexit holds inside the step (it does not under "if").
    set +e
    (set -e; "step_$name")
    rc=$?
    set -e
    if [ $rc -ne 0 ]; then
        say "[$STEP_NUM/${#STEPS[@]}] $name: FAILED; last lines of $STEP_LOG:"
        tail -n 30 "$STEP_LOG" >&2
        exit 1
    fi
    local took=$((SECONDS - start))
    printf 'built in %dm%02ds on %s\n' $((took / 60)) $((took % 60)) "$(date -u +%Y-%m-%dT%H:%MZ)" >"$stamp"
    progress "$name: done in $((took / 60))m$((took % 60))s"
}

main() {
    local what=${1:-all} start=$SECONDS s entry
    if [ "$what" = prefix ]; then
        for entry in "${SOURCES[@]}"; do
            [ -f "$CACHE/sources/${entry%%:*}/VERSION" ] || die "no toolchain yet: run scripts/windows-deps.sh"
        done
        compute_key >/dev/null
        printf '%s\n' "$CACHE/$KEY/prefix"
        return 0
    fi
    STEP_NUM=1
    progress "packages: checking"
    prepare_apt
    fetch_sources
    compute_key
    setup_dirs
    case $what in
        all) for s in "${STEPS[@]:2}"; do run_step "$s"; done ;;
        sources) ;;
        *) declare -F "step_$what" >/dev/null || die "unknown step: $what"
           run_step "$what" ;;
    esac
    [ "$what" = all ] && say "Windows toolchain ready in $((SECONDS - start))s: $PREFIX"
    return 0
}

# "exit" on the same line: bash reads a script as it runs, and this file may change meanwhile.
main "$@"; exit

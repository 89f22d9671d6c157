#!/usr/bin/env bash
# Builds, once per machine, every library the program needs for 64-bit Windows, from Debian's source
# packages, with Debian's MinGW-w64 cross compiler. Nothing prebuilt is downloaded: Debian packages
# (apt-get install) and Debian source packages (apt-get source) only.
#   bash scripts/windows-deps.sh          install, fetch and build what is missing; print the prefix last
#   bash scripts/windows-deps.sh prefix   print the prefix (the build may still be missing)
#   bash scripts/windows-deps.sh <step>   run one step (and what it needs): sources, jpeg, openssl, qtbase...
# The result lands in ${CARTELIX_WIN_CACHE:-/var/cache/cartelix-critica/windows}/<key>/prefix, where the key
# holds the versions of the sources; each step leaves a stamp there, so an interrupted run resumes at the
# step it stopped in, and keeps its log beside it (logs/). A cold run takes an hour and more: qtbase is
# most of it. Builds run niced with two jobs: the machine is shared.
set -euo pipefail

cd "$(dirname "$0")/.."
REPO=$PWD
CACHE=${CARTELIX_WIN_CACHE:-/var/cache/cartelix-critica/windows}
JOBS=${CARTELIX_WIN_JOBS:-2}
MINGW=x86_64-w64-mingw32
TOOLCHAIN=$REPO/cmake/toolchain-mingw64.cmake
# Bumped when a step's settings change, so the cache is rebuilt rather than reused.
RECIPE=1

PACKAGES=(g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine64 nsis xvfb
          dpkg-dev perl python3 ninja-build cmake make pkg-config xz-utils
          qt6-base-dev qt6-base-dev-tools qt6-translations-l10n)
# Source packages, in build order of the libraries that come from them.
SOURCES=(libjpeg-turbo openssl qt6-base qscintilla2 qpdf)
STEPS=(packages sources jpeg openssl qtbase qscintilla qpdf translations)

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

source_version() { # source package -> the version apt-get source would fetch
    apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}

prepare_apt() {
    local update=0 missing
    add_deb_src && update=1
    [ -n "$(source_version qt6-base)" ] || update=1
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
        say "Instalando pacotes: $(echo $missing)"
        # shellcheck disable=SC2086
        DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends $missing
    fi
}

# One folder per set of versions: a new Debian revision of any source builds a new prefix.
compute_key() {
    local key="" p v short
    for p in "${SOURCES[@]}"; do
        v=$(source_version "$p")
        [ -n "$v" ] || die "no source package $p (is the deb-src entry in $DEB_SRC_LIST?)"
        v=${v#*:}
        case $p in qt6-base) short=qtbase ;; libjpeg-turbo) short=jpeg ;; qscintilla2) short=qscintilla ;;
                   *) short=$p ;; esac
        key+="${short}-${v}_"
        eval "VERSION_${short//-/_}=\$v"
    done
    KEY="${key}r${RECIPE}"
}

# --- steps ----------------------------------------------------------------------------------------------

setup_dirs() {
    ROOT=$CACHE/$KEY
    PREFIX=$ROOT/prefix
    SRC=$ROOT/src
    BUILD=$ROOT/build
    LOGS=$ROOT/logs
    STAMPS=$ROOT/stamps
    mkdir -p "$PREFIX" "$SRC" "$BUILD" "$LOGS" "$STAMPS"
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
          last=$(grep -o '^\[[0-9]*/[0-9]*\]' "$STEP_LOG" | tail -n 1)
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
    d=$(find "$SRC" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1)
    [ -n "$d" ] || die "source of $1 missing in $SRC"
    printf '%s\n' "$d"
}

step_packages() { prepare_apt; }

step_sources() {
    local p v
    for p in "${SOURCES[@]}"; do
        v=$(source_version "$p")
        if [ -z "$(find "$SRC" -mindepth 1 -maxdepth 1 -type d -name "$p-*")" ]; then
            progress "sources: $p $v"
            (cd "$SRC" && quietly apt-get source -qq "$p=$v")
        fi
    done
}

step_qtbase() {
    local dir=$BUILD/qtbase
    progress "qtbase: configuring..."
    # Features are settled here once: changing one later rebuilds most of Gui and Widgets.
    # tabletevent off: Debian's source leaves out wintab.h. OpenGL on: the windows plugin of 6.4.2
    # does not compile without it. Left out what the program does not use.
    cross_cmake "$(src_dir qt6-base)" "$dir" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_androiddeployqt=OFF -DFEATURE_vulkan=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_opengl=ON -DINPUT_opengl=desktop -DFEATURE_direct2d=OFF \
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
    local start=$SECONDS
    if ! "step_$name"; then
        say "[$STEP_NUM/${#STEPS[@]}] $name: FAILED; last lines of $STEP_LOG:"
        tail -n 30 "$STEP_LOG" >&2
        exit 1
    fi
    local took=$((SECONDS - start))
    printf 'built in %dm%02ds on %s\n' $((took / 60)) $((took % 60)) "$(date -u +%Y-%m-%dT%H:%MZ)" >"$stamp"
    progress "$name: done in $((took / 60))m$((took % 60))s"
}

main() {
    local what=${1:-all} start=$SECONDS
    if [ "$what" != prefix ]; then
        STEP_NUM=1
        STEP_LOG=/dev/stderr
        progress "packages: checking"
        prepare_apt
    fi
    compute_key
    setup_dirs
    if [ "$what" = prefix ]; then
        printf '%s\n' "$PREFIX"
        return 0
    fi
    local s
    case $what in
        all) for s in "${STEPS[@]:1}"; do run_step "$s"; done ;;
        sources) run_step sources ;;
        *) declare -F "step_$what" >/dev/null || die "unknown step: $what"
           run_step sources
           run_step "$what" ;;
    esac
    say "Windows toolchain ready in $((SECONDS - start))s: $PREFIX"
}

main "$@"

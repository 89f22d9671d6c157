#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds, and runs the program or the tests.
#   bash scripts/dev.sh run    build and start the program (the batch command on a sample without a display)
#   bash scripts/dev.sh test   build and run every test through CTest, then again in one Debug build (asserts on)
#                              with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer (clang), the
#                              window tests included, then every fuzz target for FUZZ_SECONDS (30) seconds, all
#                              at once, then build the .deb and check it unpacked (CARTELIX_CHECK_DEB=0 skips
#                              that); as root also installed into a clean Debian 12 root, made once and kept
#                              outside the tree (CARTELIX_CHECK_CHROOT=0 skips that)
#   bash scripts/dev.sh build  build only
#   bash scripts/dev.sh package  build, then the .deb in build/ (cpack), as the README's Package section does
#   bash scripts/dev.sh deps   install only: what building, testing, packaging, benchmarks and fuzzing use
#   bash scripts/dev.sh windows  the Windows toolchain (scripts/windows-deps.sh, once per machine, about an
#                              hour and a half cold), then both programs and the tests cross-built with it into
#                              build-windows/ (WIN_BUILD_DIR), then the installer there:
#                              build-windows/cartelix-critica-<version>-setup.exe
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
SAN_BUILD_DIR=${SAN_BUILD_DIR:-build-san}
WIN_BUILD_DIR=${WIN_BUILD_DIR:-build-windows}
FUZZ_SECONDS=${FUZZ_SECONDS:-30}
# What building and running need.
PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-qpa-plugins libqscintilla2-qt6-dev
          libqpdf-dev qpdf libssl-dev libgl-dev fonts-dejavu-core fonts-liberation fonts-crosextra-caladea
          qt6-translations-l10n xdg-utils time ccache file dpkg-dev)
# What the tests, the sanitizer build, the package check and the screenshot scripts need besides.
TEST_PACKAGES=(poppler-utils lintian appstream desktop-file-utils librsvg2-bin xvfb x11-utils xdotool
               imagemagick openbox qt6-gtk-platformtheme debootstrap clang libclang-rt-14-dev)

install_missing() { # package...
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Instalando pacotes: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() { # [dir] [build type] [extra cmake arguments...]
    local dir=${1:-$BUILD_DIR} type=${2:-RelWithDebInfo}
    shift $(($# < 2 ? $# : 2))
    local werror=OFF
    [ "${CI:-}" = "true" ] && werror=ON
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCARTELIX_WERROR="$werror" "${launcher[@]}" "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}

run_tests() { # dir
    ctest --test-dir "$1" --output-on-failure --timeout 600 --parallel "$(nproc)"
}

# The tests again in one Debug build (Q_ASSERT live: outside Debug, Qt defines QT_NO_DEBUG) under ASan,
# UBSan and LeakSanitizer, the window tests included (offscreen); any report fails the run. -O1 keeps the
# sanitized load tests quick without dropping the asserts. Then every fuzz target at once from its corpus.
sanitizer_tests() {
    build "$SAN_BUILD_DIR" Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCARTELIX_FUZZ=ON \
        -DCARTELIX_BUILD_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        run_tests "$SAN_BUILD_DIR"
    bash fuzz/run_all.sh "$SAN_BUILD_DIR" "$FUZZ_SECONDS" -j
}

# The .deb of the build just tested, unpacked and run as a new user would (about half a minute); as
# root, also installed with apt-get into a clean Debian 12 root and run there (the first time about
# ten minutes: debootstrap and the packages come from the mirror; CARTELIX_CHECK_CHROOT=0 skips it).
chroot_check_wanted() {
    [ "${CARTELIX_CHECK_DEB:-1}" != "0" ] && [ "$(id -u)" -eq 0 ] && [ "${CARTELIX_CHECK_CHROOT:-1}" != "0" ] &&
        command -v debootstrap >/dev/null
}

# The clean root's tarball is made (when missing or a week old) beside the builds: it waits on the
# mirror, not on the processors. Its log is kept in case the package check has to make it again.
ROOT_PREP_PID=
prepare_clean_root() {
    chroot_check_wanted || return 0
    bash packaging/check-deb.sh --prepare-root >"${TMPDIR:-/tmp}/cartelix-raiz-limpa.log" 2>&1 &
    ROOT_PREP_PID=$!
}

check_package() {
    [ "${CARTELIX_CHECK_DEB:-1}" = "0" ] && return 0
    local args=()
    if chroot_check_wanted; then
        args=(--chroot)
        if [ -n "$ROOT_PREP_PID" ] && ! wait "$ROOT_PREP_PID"; then
            echo "a raiz limpa não foi preparada de antemão (${TMPDIR:-/tmp}/cartelix-raiz-limpa.log); tentando outra vez" >&2
        fi
    fi
    BUILD_DIR="$BUILD_DIR" bash packaging/check-deb.sh "${args[@]}"
}

run_program() {
    local gui="$BUILD_DIR/src/app/cartelix-critica"
    local cli="$BUILD_DIR/src/cli/cartelix-critica-cli"
    if [ -x "$gui" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
        exec "$gui"
    fi
    local sample
    sample=$(ls samples/*FALHAS*.txt 2>/dev/null | head -n 1 || true)
    if [ -x "$cli" ] && [ -n "$sample" ]; then
        local work
        work=$(mktemp -d)
        cp "$sample" "$work/"
        echo "Sem tela disponível: rodando o comando em lote sobre $(basename "$sample") (cópia em $work)"
        "$cli" "$work/$(basename "$sample")" || true
        return 0
    fi
    echo "Compilado em $BUILD_DIR."
}

# The Windows build's tests under Wine, where this machine keeps the Windows toolchain (a developer's
# machine, once bash scripts/dev.sh windows has run); elsewhere said plainly and skipped.
windows_tests() {
    local rc=0
    bash scripts/windows-tests.sh "$BUILD_DIR" || rc=$?
    [ $rc -eq 77 ] && return 0
    return $rc
}

# The toolchain first (a cache outside the tree, keyed by the versions of Debian's sources), then the
# project cross-configured with it. Ninja keeps going past a unit that fails, so one run lists them all.
build_windows() {
    bash scripts/windows-deps.sh
    local prefix
    prefix=$(bash scripts/windows-deps.sh prefix)
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # The tests run under Wine (scripts/windows-tests.sh); the benchmarks measure the Linux build.
    cmake -S . -B "$WIN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" -DCARTELIX_WIN_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCARTELIX_BUILD_BENCH=OFF "-DCMAKE_CROSSCOMPILING_EMULATOR=bash;$PWD/scripts/wine-run.sh" \
        "${launcher[@]}" >/dev/null
    # The installer needs only the programs: it is made even when a test target failed, and the
    # command still fails then.
    local rc=0
    cmake --build "$WIN_BUILD_DIR" --parallel "$(nproc)" -- -k 0 || rc=$?
    cmake --build "$WIN_BUILD_DIR" --target instalador
    local setup
    setup=$(ls -t "$WIN_BUILD_DIR"/cartelix-critica-*-setup.exe | head -n 1)
    echo "Instalador: $setup ($(du -h "$setup" | cut -f1)); teste: bash scripts/windows-installer-test.sh"
    return $rc
}

case "${1:-}" in
    run) install_missing "${PACKAGES[@]}"; build; run_program ;;
    test) install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"; prepare_clean_root; build; run_tests "$BUILD_DIR"; sanitizer_tests; check_package; windows_tests ;;
    build) install_missing "${PACKAGES[@]}"; build ;;
    deps) install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}" ;;
    package) install_missing "${PACKAGES[@]}"; build; (cd "$BUILD_DIR" && cpack -G DEB) ;;
    windows) build_windows ;;
    *) echo "uso: bash scripts/dev.sh run|test|build|package|deps|windows" >&2; exit 64 ;;
esac

#!/usr/bin/env bash
# Builds the .deb and checks it as installed on a machine that has only what it depends on:
#   - every library its programs load comes from a package named in its Depends;
#   - the desktop file, the icons and the AppStream metadata are where the desktop looks;
#   - the batch command, run from the unpacked root without a display, prints its version,
#     critiques a sample with the documented exit status and exports its listing through the
#     PDF module it finds where the package put it.
# lintian and appstreamcli run when installed.
#   bash packaging/check-deb.sh            package the build in build/ (configured as dev.sh does when new)
#   BUILD_DIR=dir bash packaging/check-deb.sh
#   bash packaging/check-deb.sh --chroot   also: apt-get install the .deb into a copy of a clean Debian 12
#                                          root and start both programs there (needs root and the Debian
#                                          mirror). The root is a debootstrap minbase tarball kept in
#                                          $CARTELIX_CACHE (made again when older than a week), and the
#                                          packages it downloads are kept there too, so later runs are quick
#   bash packaging/check-deb.sh --prepare-root   only make that tarball if it is missing or a week old (the
#                                          test run starts this at once, beside the builds)
set -euo pipefail
CHROOT=0
PREPARE_ONLY=0
[ "${1:-}" = "--chroot" ] && CHROOT=1
[ "${1:-}" = "--prepare-root" ] && PREPARE_ONLY=1
CARTELIX_CACHE=${CARTELIX_CACHE:-/var/cache/cartelix-critica}

cd "$(dirname "$0")/.."
PKG_BUILD_DIR=${BUILD_DIR:-build}

step() { printf '== %s\n' "$*"; }
fail() { printf 'FALHA: %s\n' "$*" >&2; exit 1; }

# The clean root as a tarball outside the tree, made again once a week so that it follows the mirror.
clean_root_tarball() {
    local tarball="$CARTELIX_CACHE/bookworm-minbase.tar" lock
    mkdir -p "$CARTELIX_CACHE"
    # One maker at a time: a second run waits for the first one's tarball.
    exec {lock}>"$CARTELIX_CACHE/.lock"
    flock "$lock"
    if [ -z "$(find "$tarball" -mtime -7 2>/dev/null)" ]; then
        step "criando a raiz Debian 12 limpa em $tarball (uma vez por semana)" >&2
        local fresh
        fresh=$(mktemp -d /var/tmp/cartelix-debootstrap.XXXXXX)
        debootstrap --variant=minbase bookworm "$fresh" http://deb.debian.org/debian >/dev/null
        chmod 755 "$fresh"
        tar -C "$fresh" -cf "$tarball.tmp" . && mv "$tarball.tmp" "$tarball"
        rm -rf "$fresh"
    fi
    exec {lock}>&-
    echo "$tarball"
}

if [ "$PREPARE_ONLY" -eq 1 ]; then
    clean_root_tarball >/dev/null
    exit 0
fi

if [ ! -f "$PKG_BUILD_DIR/CMakeCache.txt" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "$PKG_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
fi
step "compilando os programas em $PKG_BUILD_DIR"
cmake --build "$PKG_BUILD_DIR" --parallel "$(nproc)" --target cartelix-critica cartelix-critica-cli
rm -f "$PKG_BUILD_DIR"/cartelix-critica_*.deb
(cd "$PKG_BUILD_DIR" && cpack -G DEB >/dev/null)
deb=$(ls "$PKG_BUILD_DIR"/cartelix-critica_*.deb)
step "pacote: $deb"
dpkg-deb -I "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
chmod 755 "$root"

# The README's Package commands follow `dev.sh build` or `run`: whatever cpack's DEB generator calls has
# to come from a package those commands install, or a new user's cpack stops half way.
step "ferramentas do cpack instaladas por scripts/dev.sh build"
build_packages=" $(sed -n '/^PACKAGES=(/,/)/p' scripts/dev.sh | sed 's/^PACKAGES=(//; s/)$//' | tr -s ' \n' '  ') "
for tool in file dpkg-shlibdeps; do
    path=$(command -v "$tool") || fail "$tool não está instalado"
    owner=$(dpkg-query -S "$(readlink -f "$path")" 2>/dev/null | head -n 1 | cut -d: -f1) ||
        owner=$(dpkg-query -S "$path" | head -n 1 | cut -d: -f1)
    [[ "$build_packages" == *" $owner "* ]] || fail "o cpack usa $tool, do pacote $owner, que dev.sh build não instala"
done
echo "ok"

step "dependências"
depends=$(dpkg-deb -f "$deb" Depends)
has_dep() { grep -Eq "(^|, )$1( |,|$)" <<<"$depends"; }
for p in qt6-qpa-plugins fonts-liberation fonts-crosextra-caladea fonts-dejavu-core xdg-utils; do
    has_dep "$p" || fail "Depends não cita $p"
done
# The libraries a program names itself (NEEDED), as the loader finds them; the rest come with those.
direct_libraries() {
    local needed
    needed=$(objdump -p "$1" | awk '$1 == "NEEDED" {print $2}')
    ldd "$1" | awk -v needed="$needed" 'BEGIN {split(needed, n, "\n"); for (i in n) want[n[i]] = 1}
                                        $2 == "=>" && ($1 in want) {print $3}'
}
# The programs and the PDF module the batch command loads.
pdf_module=$(find "$root/usr/lib" -name cartelix-critica-pdf.so -path '*/cartelix-critica/*' | head -n 1)
[ -n "$pdf_module" ] || fail "falta o módulo de PDF cartelix-critica-pdf.so em /usr/lib"
for exe in "$root"/usr/bin/* "$pdf_module"; do
    while read -r lib; do
        owner=$(dpkg-query -S "$(readlink -f "$lib")" 2>/dev/null | head -n 1 | cut -d: -f1) ||
            owner=$(dpkg-query -S "$lib" 2>/dev/null | head -n 1 | cut -d: -f1) || true
        [ -n "$owner" ] || fail "$(basename "$exe"): $lib não vem de nenhum pacote"
        case "$owner" in libc6 | libgcc-s1 | libstdc++6) has_dep "$owner" || true ;; *)
            has_dep "$owner" || fail "$(basename "$exe") usa $lib, de $owner, que Depends não cita" ;;
        esac
    done < <(direct_libraries "$exe")
done
echo "ok: toda biblioteca carregada vem de um pacote citado em Depends"

step "arquivos instalados"
for f in usr/bin/cartelix-critica usr/bin/cartelix-critica-cli \
         usr/share/applications/cartelix-critica.desktop \
         usr/share/metainfo/br.cartelix.critica.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/cartelix-critica.svg \
         usr/share/icons/hicolor/16x16/apps/cartelix-critica.png \
         usr/share/icons/hicolor/256x256/apps/cartelix-critica.png \
         usr/share/doc/cartelix-critica/copyright usr/share/doc/cartelix-critica/changelog.gz \
         usr/share/cartelix-critica/LEIA-ME.txt; do
    [ -e "$root/$f" ] || fail "falta /$f"
done
echo "ok"

step "comando em lote sem tela, como um usuário novo"
home=$(mktemp -d -p "$root")
work=$(mktemp -d -p "$root")
# As root every folder is writable; a user without rights shows where an installed copy writes.
as_user=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    chown nobody "$home" "$work"
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
cli=("${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$root/usr/bin/cartelix-critica-cli")
"${cli[@]}" --version
sample=$(ls "$root"/usr/share/cartelix-critica/exemplos/*FALHAS*.txt | head -n 1)
cp "$sample" "$work/"
[ ${#as_user[@]} -eq 0 ] || chown nobody "$work"/*
status=0
"${cli[@]}" --json "$work/$(basename "$sample")" >"$work/saida.json" || status=$?
[ "$status" -eq 1 ] || fail "a amostra com falhas devia sair com 1, saiu com $status"
head -c 400 "$work/saida.json"; echo
[ -d "$home/.local/share" ] && echo "log do usuário: $(find "$home/.local/share" -type f | head -n 3 | tr '\n' ' ')"
# The listing goes through the module installed under /usr/lib, found from the command's place.
status=0
"${cli[@]}" --listagem "$work/listagem.pdf" "$work/$(basename "$sample")" >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "a listagem da amostra devia sair com 1, saiu com $status"
[ "$(head -c 5 "$work/listagem.pdf")" = "%PDF-" ] || fail "a listagem não foi gravada em PDF"
echo "ok: listagem em PDF pelo módulo ${pdf_module#"$root"}"

step "programa de janelas (offscreen), com a amostra: ainda aberto depois de 5 s"
gui=("${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen
     "$root/usr/bin/cartelix-critica" "$work/$(basename "$sample")")
status=0
timeout 5 "${gui[@]}" 2>/dev/null || status=$?
[ "$status" -eq 124 ] || fail "o programa terminou sozinho com $status"
echo "ok"

if command -v lintian >/dev/null; then
    step "lintian"
    lintian --fail-on error "$deb"
fi
if command -v desktop-file-validate >/dev/null; then
    step "desktop-file-validate"
    desktop-file-validate "$root"/usr/share/applications/cartelix-critica.desktop && echo ok
fi
if command -v appstreamcli >/dev/null; then
    step "appstreamcli"
    appstreamcli validate --no-net "$root"/usr/share/metainfo/br.cartelix.critica.metainfo.xml
fi
# A copy of a clean Debian 12 root: apt-get install ./the.deb, then both programs as a new user.
check_in_chroot() {
    local tarball croot err
    tarball=$(clean_root_tarball)
    croot=$(mktemp -d /var/tmp/cartelix-chroot.XXXXXX)
    tar -C "$croot" -xf "$tarball"
    chmod 755 "$croot" # the tarball's "." may carry mktemp's 0700, which keeps a user out of the root
    mount -t proc proc "$croot/proc"
    # What apt downloads is kept for the next run; the root itself is thrown away.
    mkdir -p "$CARTELIX_CACHE/apt-archives/partial"
    mount --bind "$CARTELIX_CACHE/apt-archives" "$croot/var/cache/apt/archives"
    # shellcheck disable=SC2064
    # --one-file-system: a mount left behind is never emptied through the root's removal.
    trap "umount '$croot/proc' '$croot/var/cache/apt/archives' 2>/dev/null; rm -rf --one-file-system '$croot' '$root'" EXIT
    cp /etc/resolv.conf "$croot/etc/resolv.conf"
    cp "$deb" "$croot/tmp/"
    step "apt-get install ./$(basename "$deb") na raiz limpa"
    chroot "$croot" apt-get update -qq
    chroot "$croot" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/tmp/$(basename "$deb")" >/dev/null
    chroot "$croot" useradd -m novo
    chroot "$croot" cp "/usr/share/cartelix-critica/exemplos/$(basename "$sample")" /home/novo/
    chroot "$croot" chown novo /home/novo/"$(basename "$sample")"
    local as_novo=(chroot --userspec=novo:novo "$croot" env -i HOME=/home/novo PATH=/usr/bin:/bin LANG=C.UTF-8)
    "${as_novo[@]}" cartelix-critica-cli --version
    status=0
    "${as_novo[@]}" cartelix-critica-cli "/home/novo/$(basename "$sample")" || status=$?
    [ "$status" -eq 1 ] || fail "na raiz limpa a amostra devia sair com 1, saiu com $status"
    status=0
    # The printed outputs' fonts come with the package: none may be missing here.
    err=$("${as_novo[@]}" cartelix-critica-cli --listagem /home/novo/listagem.pdf "/home/novo/$(basename "$sample")" \
        2>&1 >/dev/null) || status=$?
    [ "$status" -eq 1 ] || fail "na raiz limpa a listagem devia sair com 1, saiu com $status"
    case "$err" in *"Fontes ausentes"*) fail "na raiz limpa faltam fontes: $err" ;; esac
    [ "$(head -c 5 "$croot/home/novo/listagem.pdf")" = "%PDF-" ] || fail "na raiz limpa a listagem não foi gravada"
    status=0
    timeout 5 "${as_novo[@]}" QT_QPA_PLATFORM=offscreen cartelix-critica "/home/novo/$(basename "$sample")" \
        2>/dev/null || status=$?
    [ "$status" -eq 124 ] || fail "na raiz limpa o programa terminou sozinho com $status"
    echo "pastas do usuário novo: $(cd "$croot/home/novo" && find .local -maxdepth 3 -type d 2>/dev/null | tr '\n' ' ')"
    echo "ok: instalado e executado numa raiz Debian 12 limpa"
}
[ "$CHROOT" -eq 1 ] && check_in_chroot

step "pacote conferido"

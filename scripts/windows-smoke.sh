#!/usr/bin/env bash
# Checks the Windows toolchain end to end: a small Qt Core + Widgets program cross-built with
# cmake/toolchain-mingw64.cmake and the prefix of scripts/windows-deps.sh, then run under Wine.
#   bash scripts/windows-smoke.sh
# Wine needs an X display even for the offscreen platform (its window driver): without DISPLAY an
# Xvfb is started on :97. A fatal Qt error under Wine opens a message box that waits forever, so
# the run has a timeout. Its Wine prefix is kept in the cache, where the first start costs a minute.
set -euo pipefail

cd "$(dirname "$0")/.."
REPO=$PWD
PREFIX=$(bash scripts/windows-deps.sh prefix)
[ -f "$PREFIX/bin/Qt6Widgets.dll" ] || { echo "windows-smoke: no Qt in $PREFIX (bash scripts/windows-deps.sh)" >&2; exit 1; }
WINE=$(command -v wine64 || echo /usr/lib/wine/wine64)
WORK=$(mktemp -d)
XVFB_PID=
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

mkdir -p "$WORK/src"
cat >"$WORK/src/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.21)
project(smoke LANGUAGES CXX)
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
add_executable(smoke main.cpp)
target_link_libraries(smoke PRIVATE Qt6::Widgets Qt6::PrintSupport)
EOF
cat >"$WORK/src/main.cpp" <<'EOF'
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QPrinter>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

// Each line "ok|FAIL what: detail"; the exit code counts the failures.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    int failures = 0;
    auto check = [&](bool ok, const QString &what, const QString &detail) {
        out << (ok ? "ok   " : "FAIL ") << what << ": " << detail << Qt::endl;
        failures += ok ? 0 : 1;
    };
    check(true, QStringLiteral("platform"), QGuiApplication::platformName());
    check(QStyleFactory::keys().contains(QStringLiteral("windowsvista")), QStringLiteral("styles"),
          QStyleFactory::keys().join(QLatin1Char(' ')));

    const QString name = QDir::temp().filePath(QStringLiteral("smoke-ação-ç.txt"));
    QFile f(name);
    const bool written = f.open(QIODevice::WriteOnly) && f.write("ç") == 2;
    f.close();
    check(written && QFile::exists(name) && QFileInfo(name).size() == 2, QStringLiteral("file name"), name);
    QFile::remove(name);

    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    check(!appData.isEmpty(), QStringLiteral("app data"), appData);
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const QString date = br.toString(QDate(2024, 3, 5), QStringLiteral("dddd, d 'de' MMMM 'de' yyyy"));
    check(date == QStringLiteral("terça-feira, 5 de março de 2024"), QStringLiteral("pt_BR date"), date);

    QTranslator tr;
    const QString trDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    check(tr.load(br, QStringLiteral("qtbase"), QStringLiteral("_"), trDir), QStringLiteral("translations"), trDir);
    check(true, QStringLiteral("plugins"), QLibraryInfo::path(QLibraryInfo::PluginsPath));
    check(true, QStringLiteral("fonts"), QString::number(QFontDatabase::families().size()) +
          QStringLiteral(" families"));
    QPrinter printer;
    check(printer.outputFormat() == QPrinter::NativeFormat || printer.outputFormat() == QPrinter::PdfFormat,
          QStringLiteral("printer"), printer.printerName());

    QWidget w;
    w.resize(200, 100);
    w.show();
    QTimer::singleShot(200, &app, &QApplication::quit);
    app.exec();
    check(true, QStringLiteral("window"), QStringLiteral("shown and closed"));
    return failures;
}
EOF

echo "Cross-building the smoke program..."
cmake -S "$WORK/src" -B "$WORK/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$REPO/cmake/toolchain-mingw64.cmake" -DCARTELIX_WIN_PREFIX="$PREFIX" \
    -DCMAKE_PREFIX_PATH="$PREFIX" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    >"$WORK/configure.log" 2>&1 || { cat "$WORK/configure.log"; exit 1; }
cmake --build "$WORK/build" >"$WORK/build.log" 2>&1 || { cat "$WORK/build.log"; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
    Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=:97
    sleep 1
fi
export WINEPREFIX=${WINEPREFIX:-$(dirname "$PREFIX")/wine}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPATH=$("$WINE" winepath -w "$PREFIX/bin" 2>/dev/null | tr -d '\r')
export WINEPATH
echo "Running under Wine (prefix $WINEPREFIX)..."
rc=0
timeout 120 "$WINE" "$WORK/build/smoke.exe" -platform offscreen 2>&1 | tr -d '\r' || rc=$?
[ $rc -eq 0 ] && echo "windows-smoke: ok" || echo "windows-smoke: FAILED ($rc)"
exit $rc

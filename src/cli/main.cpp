#include "Lote.h"
#include "OpcoesLote.h"
#include "PdfModule.h"
#include "PdfModuleLoader.h"

#include "support/AtomicFile.h"
#include "support/os/Process.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

// The first Qt platform among those that never need a display, as its plugin name; empty when
// none is installed (the application would abort on creation).
QByteArray plataformaSemTela()
{
    for (const char *nome : {"offscreen", "minimal"}) {
        const QString arquivo = QStringLiteral("*q%1.*").arg(QLatin1String(nome));
        for (const QString &pasta : QCoreApplication::libraryPaths()) {
            if (!QDir(pasta + QStringLiteral("/platforms")).entryList({arquivo}, QDir::Files).isEmpty())
                return nome;
        }
    }
    return {};
}

// Fonts and PDF drawing need the GUI library, which comes with the export module, but the batch
// command never shows anything: whatever platform the environment names (a desktop profile's xcb
// or wayland under cron or ssh), it runs on one without a display. A module that cannot start
// fails the export alone; the reports are still written.
std::unique_ptr<QCoreApplication> aplicacaoDoPdf(const char *programa)
{
    const Resultado<const PdfModule *> modulo = PdfModuleLoader::module();
    if (!modulo)
        return nullptr;
    const PdfModule *pdf = *modulo;
    const QByteArray plataforma = plataformaSemTela();
    if (plataforma.isEmpty()) {
        PdfModuleLoader::refuse(
            QStringLiteral("Não foi possível iniciar a exportação em PDF: nenhuma plataforma sem tela "
                           "do Qt (offscreen ou minimal) foi encontrada em %1.")
                .arg(QCoreApplication::libraryPaths().join(QStringLiteral(", "))));
        return nullptr;
    }
    qputenv("QT_QPA_PLATFORM", plataforma);
    qunsetenv("QT_QPA_PLATFORMTHEME"); // a desktop theme plugin may want the display too
    qunsetenv("QT_QPA_GENERIC_PLUGINS");
    // Only the program's name: a file argument such as "-platform" is never Qt's to read.
    static int argc = 1;
    static char *argv[] = {const_cast<char *>(programa), nullptr};
    std::unique_ptr<QCoreApplication> app = pdf->aplicacao(argc, argv);
    if (const QStringList ausentes = pdf->fontesAusentes(); !ausentes.isEmpty())
#ifdef Q_OS_WIN
        std::fprintf(stderr, "Fontes ausentes (reinstale o programa, que traz as fontes livres equivalentes): %s\n",
                     ausentes.join(QStringLiteral(", ")).toUtf8().constData());
#else
        std::fprintf(stderr, "Fontes ausentes (instale fonts-liberation e fonts-crosextra-caladea): %s\n",
                     ausentes.join(QStringLiteral(", ")).toLocal8Bit().constData());
#endif
    return app;
}

int executa(int argc, char **argv)
{
    // A reader that closes the pipe must not end the run: later files still get their reports,
    // and the failed write gives exit status 74.
    Os::prepareStandardStreams();
    // Ctrl+C, SIGTERM and SIGHUP (closing the console on Windows) leave no temporary report,
    // table or PDF behind.
    AtomicFile::installSignalCleanup();
    // The arguments' bytes, untouched: the file opened is the one the user named.
    const QList<QByteArray> args = Os::commandLineArguments(argc, argv);
    const std::unique_ptr<QCoreApplication> app =
        Lote::pedePdf(args) ? aplicacaoDoPdf(argc > 0 ? argv[0] : "cartelix-critica-cli") : nullptr;
    return Lote::executa(args, stdout, stderr);
}

// What escaped everything else: told with its control characters written out, never a raw
// std::terminate.
int falhaInesperada(const char *texto)
{
    std::string linha = "Erro inesperado: ";
    for (const char *c = texto; *c; ++c) {
        const auto b = static_cast<unsigned char>(*c);
        if (b < 0x20 || b == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", b);
            linha += escape;
        } else {
            linha += *c;
        }
    }
    linha += '\n';
    std::fflush(stdout);
    std::fwrite(linha.data(), 1, linha.size(), stderr);
    return Lote::RelatorioFalhou;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return executa(argc, argv);
    } catch (const std::exception &e) {
        return falhaInesperada(e.what());
    } catch (...) {
        return falhaInesperada("exceção desconhecida");
    }
}

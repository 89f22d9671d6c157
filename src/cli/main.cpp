#include "ExportadorPdf.h"
#include "Lote.h"
#include "ModuloPdf.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    // A reader that closes the pipe must not end the run: later files still get their reports,
    // and the failed write gives exit status 74.
    std::signal(SIGPIPE, SIG_IGN);
    // The arguments' bytes, untouched: the file opened is the one the user named.
    QList<QByteArray> args;
    bool exporta = false;
    for (int i = 1; i < argc; ++i) {
        args.append(QByteArray(argv[i]));
        const QByteArray &arg = args.back();
        exporta = exporta || arg == "--listagem" || arg == "--folha-rosto" || arg.startsWith("--listagem=") ||
                  arg.startsWith("--folha-rosto=");
    }
    // Fonts and PDF drawing need the GUI library, which comes with the export module, but the
    // batch command never shows anything. A module that cannot be loaded fails the export alone.
    std::unique_ptr<QCoreApplication> app;
    if (const ExportadorPdf *pdf = exporta ? ModuloPdf::exportador() : nullptr) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = pdf->aplicacao(argc, argv);
        if (const QStringList ausentes = pdf->fontesAusentes(); !ausentes.isEmpty())
            std::fprintf(stderr, "Fontes ausentes (instale fonts-liberation e fonts-crosextra-caladea): %s\n",
                         ausentes.join(QStringLiteral(", ")).toLocal8Bit().constData());
    }
    return Lote::executa(args, stdout, stderr);
}

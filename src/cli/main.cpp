#include "Lote.h"

#include "reports/RecursosImplantacao.h"

#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <memory>

int main(int argc, char **argv)
{
    QStringList args;
    bool exporta = false;
    for (int i = 1; i < argc; ++i) {
        args.append(QString::fromLocal8Bit(argv[i]));
        exporta = exporta || args.back() == u"--listagem" || args.back() == u"--folha-rosto";
    }
    // Fonts and PDF drawing need the GUI library, but the batch command never shows anything.
    std::unique_ptr<QGuiApplication> app;
    if (exporta) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
        if (const QStringList ausentes = FontesAusentes(); !ausentes.isEmpty())
            std::fprintf(stderr, "Fontes ausentes (instale fonts-liberation e fonts-crosextra-caladea): %s\n",
                         ausentes.join(QStringLiteral(", ")).toLocal8Bit().constData());
    }
    return Lote::executa(args, stdout, stderr);
}

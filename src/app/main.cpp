#include "SisWindow.h"
#include "Tfrm_ler_arq.h"

#include "support/Log.h"
#include "support/NetworkInventory.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>

namespace {

// Qt's own dialogs (file, print, page setup, message box buttons) in Portuguese. Debian ships
// these in qt6-translations-l10n; without it they stay in English and the log says so.
void carregaTraducoesQt(QApplication &app)
{
    auto *tradutor = new QTranslator(&app);
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (tradutor->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                       QStringLiteral("_"), pasta)) {
        QApplication::installTranslator(tradutor);
        return;
    }
    delete tradutor;
    Log().w(QStringLiteral("Traduções do Qt (qtbase_pt_BR.qm) não encontradas em ") + pasta +
            QStringLiteral(": os diálogos do Qt ficam em inglês (pacote qt6-translations-l10n)."));
}

// The windows set their own light colours (grid tint, red, maroon, headers); a dark desktop
// theme would put light text on them. Fusion with its light palette keeps every window alike.
void usaAparenciaClara()
{
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
        QApplication::setPalette(fusion->standardPalette());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Counts group as the users read them: 1.234.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The adapter inventory runs before anything else; without it start-up stops with its text.
    const QString falhaInventario = NetworkInventory::startupCheck();

    TSisApplication app(argc, argv);
    TSisApplication::setTitle(QStringLiteral("Cartelix - Módulo Crítica"));
    // The desktop shell matches the windows to cartelix-critica.desktop and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("cartelix-critica"));
    usaAparenciaClara();
    carregaTraducoesQt(app);
    if (!falhaInventario.isEmpty()) {
        SisMessageBox::show(QMessageBox::Critical, TSisApplication::title(), falhaInventario);
        return 1;
    }
    Tfrm_ler_arq frm_ler_arq;
    TForm::setMainForm(&frm_ler_arq);
    frm_ler_arq.show();
    // A file given on the command line ("Abrir com" in the file manager) opens as F8 would,
    // once the window is on screen so the load shows its progress.
    const QStringList argumentos = QApplication::arguments();
    if (argumentos.size() > 1) {
        const QString caminho = argumentos.at(1);
        QTimer::singleShot(0, &frm_ler_arq, [&frm_ler_arq, caminho] { frm_ler_arq.abreArquivo(caminho); });
    }
    return app.exec();
}

#include "SisApplication.h"
#include "Tfrm_ler_arq.h"

#include "reports/RecursosImplantacao.h"
#include "support/AtomicFile.h"
#include "support/Log.h"
#include "support/NetworkInventory.h"
#include "support/ProgramLocale.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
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

// The light colours Fusion has on a light desktop. Its standardPalette() follows the desktop
// theme, so under a dark one it would be dark too.
QPalette paletaClara()
{
    const QColor fundo(239, 239, 239);
    const QColor escuro = fundo.darker(150);
    QPalette p(Qt::black, fundo, fundo.lighter(150), escuro, fundo.darker(130), Qt::black, Qt::white);
    p.setColor(QPalette::Midlight, fundo.darker(130).lighter(110));
    p.setColor(QPalette::Shadow, escuro.darker(135));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::Link, QColor(0, 0, 255));
    p.setColor(QPalette::LinkVisited, QColor(255, 0, 255));
    p.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    p.setColor(QPalette::Highlight, QColor(48, 140, 198));
    const QColor desligado(190, 190, 190);
    for (QPalette::ColorRole papel : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, papel, desligado);
    p.setColor(QPalette::Disabled, QPalette::Base, fundo);
    p.setColor(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
    p.setColor(QPalette::Disabled, QPalette::Shadow, escuro.darker(135).lighter(150));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    // Every role marked as set: unset ones would be filled from the desktop theme, now and
    // whenever the theme changes.
    QPalette explicita;
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        const auto grupo = QPalette::ColorGroup(g);
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto papel = QPalette::ColorRole(r);
            if (papel != QPalette::NoRole)
                explicita.setBrush(grupo, papel, p.brush(grupo, papel));
        }
    }
    return explicita;
}

// The windows set their own light colours (grid tint, red, maroon, headers); a dark desktop
// theme would put light text and dark scroll bars beside them. Fusion with a light palette
// keeps every window alike.
void usaAparenciaClara()
{
#ifdef Q_OS_WIN
    // There the system's own look (windowsvista), light, is the one its users know.
    return;
#endif
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QPalette clara = paletaClara();
    QApplication::setPalette(clara);
    // The theme also gives some widget classes palettes of their own: those get the light one.
    for (const char *classe : {"QAbstractItemView", "QHeaderView", "QAbstractButton", "QToolButton", "QCheckBox",
                               "QRadioButton", "QMessageBoxLabel", "QTabBar", "QLabel", "QGroupBox", "QMenu",
                               "QMenuBar", "QTextEdit", "QTextControl", "QLineEdit", "QComboBox"})
        QApplication::setPalette(clara, classe);
}

} // namespace

int main(int argc, char *argv[])
{
    // Ctrl+C, SIGTERM and SIGHUP leave no temporary report, table or PDF behind.
    AtomicFile::installSignalCleanup();
    // Counts group as the users read them: 1.234.
    QLocale::setDefault(programLocale());
    // The adapter inventory runs before anything else; without it start-up stops with its text.
    const Feito inventario = NetworkInventory::startupCheck();

    TSisApplication app(argc, argv);
    TSisApplication::setTitle(QStringLiteral("Cartelix - Módulo Crítica"));
    // The desktop shell matches the windows to cartelix-critica.desktop and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("cartelix-critica"));
    usaAparenciaClara();
    carregaTraducoesQt(app);
    if (!inventario) {
        SisMessageBox::show(QMessageBox::Critical, TSisApplication::title(), inventario.falha().mensagem);
        return 1;
    }
    VerificaFontesRelatorios();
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

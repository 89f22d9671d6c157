#include "SisWindow.h"
#include "Tfrm_ler_arq.h"

#include "reports/RecursosImplantacao.h"
#include "support/NetworkInventory.h"
#include "support/ProgramLocale.h"

#include <QLocale>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    // Counts group as the users read them: 1.234.
    QLocale::setDefault(programLocale());
    // The adapter inventory runs before anything else; without it start-up stops with its text.
    const QString falhaInventario = NetworkInventory::startupCheck();

    TSisApplication app(argc, argv);
    TSisApplication::setTitle(QStringLiteral("Cartelix - Módulo Crítica"));
    if (!falhaInventario.isEmpty()) {
        SisMessageBox::show(QMessageBox::Critical, TSisApplication::title(), falhaInventario);
        return 1;
    }
    VerificaFontesRelatorios();
    Tfrm_ler_arq frm_ler_arq;
    TForm::setMainForm(&frm_ler_arq);
    frm_ler_arq.show();
    return app.exec();
}

#pragma once

#include "reports/PreparedReport.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The window's PDF export command (frxPDFExport1) for both previews: one file name, set at each
// load to the submission's path with the extension .pdf, then to the path last chosen.
class TComandoPdf
{
public:
    QString FileName;
    // The submission shown: never offered as the PDF's target (set before each preview).
    QString ArquivoRemessa;

    // Runs before every export: the save dialog, starting at FileName. Confirming makes the
    // chosen path the new FileName; cancelling returns false and nothing is written or said. The
    // submission itself is refused with a message, and nothing is written.
    bool frxPDFExport1BeforeExport(QWidget *parent);
    // Writes the PDF to FileName without asking about an existing file, with progress, then
    // opens it. A failure is told with the path; the older file stays as it was.
    bool exporta(const report::PreparedReport &relatorio, QWidget *parent);

    // Tests: the next save dialog answers at once with this path (empty: cancelled).
    static void setProximoArquivo(std::optional<QString> caminho);
    // Tests: what opens the written file (null: the desktop's viewer).
    static void setAbridor(std::function<void(const QString &)> abridor);
};

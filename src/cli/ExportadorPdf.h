#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QCoreApplication;
class TCdsDados;

// The printed outputs of the batch command, built as a module of their own: only a run that asks
// for a PDF loads it, with Qt Gui and qpdf; every other run starts without those libraries.
class ExportadorPdf
{
public:
    enum class Tipo { Listagem, FolhaRosto };

    virtual ~ExportadorPdf() = default;
    // The GUI application that fonts and drawing need; nothing is shown (the caller picks the
    // platform). argc must outlive it.
    virtual std::unique_ptr<QCoreApplication> aplicacao(int &argc, char **argv) const = 0;
    // The report font families that do not resolve to themselves (needs the application).
    virtual QStringList fontesAusentes() const = 0;
    // One printed output of the valid-student table, written to saida: an empty text, or the
    // message to show.
    virtual QString exporta(Tipo tipo, const TCdsDados &cds_dados, const QString &digital_signature,
                            const QString &caminhoRemessa, const QString &saida) const = 0;
};

// What the module exports: a function returning its one exporter. A change to the class above
// takes a new name, so a stale module is refused rather than called wrongly.
#define CARTELIX_ENTRADA_EXPORTADOR_PDF cartelix_exportador_pdf_1
using EntradaExportadorPdf = const ExportadorPdf *();
inline constexpr char kEntradaExportadorPdf[] = QT_STRINGIFY(CARTELIX_ENTRADA_EXPORTADOR_PDF);

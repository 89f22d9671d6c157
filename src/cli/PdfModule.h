#pragma once

#include "support/Resultado.h"

#include <QString>
#include <QStringList>

#include <memory>

class QCoreApplication;
struct TAlunosImpressos;

// The interface of the batch command's PDF module: the printed outputs built as a library of
// their own, so that only a run that asks for a PDF loads Qt Gui and qpdf; every other run starts
// without those libraries. Only plain data crosses it, a failure included (a Falha): the module
// links its own copy of everything below it, and no exception crosses.
class PdfModule
{
public:
    enum class Tipo { Listagem, FolhaRosto };

    // One printed output to write.
    struct Pedido
    {
        Tipo tipo = Tipo::Listagem;
        QString digital_signature;
        QString caminhoRemessa; // the submission file, whose name and date are printed
        QString saida;
    };

    virtual ~PdfModule() = default;
    // The GUI application that fonts and drawing need; nothing is shown (the caller picks the
    // platform). argc must outlive it.
    virtual std::unique_ptr<QCoreApplication> aplicacao(int &argc, char **argv) const = 0;
    // The report font families that do not resolve to themselves (needs the application).
    virtual QStringList fontesAusentes() const = 0;
    // One printed output of the valid students, written to pedido.saida; fails with the message
    // to show. Leaves alunos.linhaAtual where the report leaves it.
    virtual Feito exporta(const Pedido &pedido, TAlunosImpressos &alunos) const = 0;
};

// What the module exports: a function returning its one instance. A change to the class above
// takes a new name, so a stale module is refused rather than called wrongly.
#define CARTELIX_PDF_MODULE_ENTRY cartelix_pdf_module_3
using PdfModuleEntry = const PdfModule *();
inline constexpr char kPdfModuleEntry[] = QT_STRINGIFY(CARTELIX_PDF_MODULE_ENTRY);

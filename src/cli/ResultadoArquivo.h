#pragma once

#include "Lote.h"

#include "pipeline/CargaRemessa.h"

#include <QString>

namespace Lote {

// What the check of one file found and wrote, for its summary and the exit status.
struct TResultadoArquivo
{
    QString arquivo;
    bool ausente = false;
    bool recusado = false;
    QString mensagem;
    QString detalhe; // where and why it was refused
    TEstadoRemessa estado;
    QString relatorio;      // path of the written report
    QString erroRelatorio;  // the report could not be written
    bool pediuCsv = false;  // a faults table to a file was asked for
    QString csv;            // path of the written faults table
    QString erroCsv;        // the faults table could not be written
    int status = SemFalhas;
    // Memory or descriptors ran short while other files were checked beside it: worth another
    // try once it runs alone.
    bool faltouRecurso = false;
};

} // namespace Lote

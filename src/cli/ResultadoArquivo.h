#pragma once

#include "Lote.h"

#include "pipeline/CargaRemessa.h"

#include <QString>

#include <memory>

namespace Lote {

class TColetaArquivo;

// Where a summary leaves room for its count of CPFs also in other files, known only after the
// last file: this byte (never in a summary otherwise: controls are escaped) and one of
// kCpfsJson, kCpfsTexto or kCpfsNenhum.
inline constexpr char kMarcaCpfs = '\x01';
inline constexpr char kCpfsJson = 'j';
inline constexpr char kCpfsTexto = 't';
inline constexpr char kCpfsNenhum = '-';

// What the check of one file found and wrote, for its summary and the exit status.
struct TResultadoArquivo
{
    QString arquivo; // the file checked: the one given, or its converted copy
    QString dado;    // the file given (absolute): what the per-file outputs in a folder are named after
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
    bool contaCpfs = false; // --entre-arquivos: the summary holds the count's place
    // What the file's check kept for the steps over every file, or null.
    std::shared_ptr<TColetaArquivo> coleta;
    int status = SemFalhas;
    // Memory or descriptors ran short while other files were checked beside it: worth another
    // try once it runs alone.
    bool faltouRecurso = false;
};

} // namespace Lote

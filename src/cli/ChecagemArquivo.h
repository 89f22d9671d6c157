#pragma once

#include "OpcoesLote.h"
#include "OutputStream.h"
#include "ResultadoArquivo.h"

#include <cstdio>

namespace Lote {

// Loads, judges and prints one file: its report beside it, its faults table and PDFs when asked,
// its summary on out (the faults table on csvOut with --csv -) and its messages on err. Whatever
// fails, the file gets its result and a status: an unexpected error is this file's alone.
TResultadoArquivo processa(const TArgumento &arquivo, const TOpcoesLote &opcoes, OutputStream &out,
                           OutputStream *csvOut, OutputStream &err);

} // namespace Lote

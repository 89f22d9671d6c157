#pragma once

#include "OpcoesLote.h"
#include "OutputStream.h"
#include "ResultadoArquivo.h"

#include <cstdio>
#include <functional>

namespace Lote {

// Every file, several at once with --jobs, each still one pass; the outputs in the order given
// and the highest status. A file that ran short of memory or descriptors beside the others is
// checked again alone, so none is ever skipped. recebe gets each file's result as its output is
// delivered, in the order given, on the calling thread.
int processaTodos(const TOpcoesLote &opcoes, OutputStream &saida, OutputStream *csvOut, OutputStream &err,
                  const std::function<void(TResultadoArquivo &)> &recebe);

} // namespace Lote

#pragma once

#include "OpcoesLote.h"
#include "OutputStream.h"

#include <cstdio>

namespace Lote {

// Every file, several at once with --jobs, each still one pass; the outputs in the order given
// and the highest status. A file that ran short of memory or descriptors beside the others is
// checked again alone, so none is ever skipped.
int processaTodos(const TOpcoesLote &opcoes, OutputStream &saida, OutputStream *csvOut, std::FILE *err);

} // namespace Lote

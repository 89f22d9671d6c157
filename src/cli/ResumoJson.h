#pragma once

#include "OutputStream.h"
#include "ResultadoArquivo.h"
#include "Spool.h"

namespace Lote {

// One file's summary as one JSON object on a line, then its cell lines (--celulas). The spools
// hold the faulty line numbers and the cell lines; null for a file refused before its load.
void imprimeJson(OutputStream &out, const TResultadoArquivo &r, Spool *linhasComErro, Spool *celulas);

} // namespace Lote

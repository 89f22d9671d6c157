#pragma once

#include "OutputStream.h"
#include "ResultadoArquivo.h"

namespace Lote {

// One file's summary as lines of text, in Portuguese, its controls escaped.
void imprimeTexto(OutputStream &out, const TResultadoArquivo &r);

} // namespace Lote

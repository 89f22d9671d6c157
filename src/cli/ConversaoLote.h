#pragma once

#include "OpcoesLote.h"
#include "ResultadoArquivo.h"

#include <QString>

#include <cstdio>

// --converter-utf8: each file converted from Windows-1252 to UTF-8 before its check, the copy
// checked in its place.
namespace Lote {

// One file for SAIDA.txt, any number for an existing folder; fails with the refusal.
Feito conversaoAceita(TOpcoesLote &opcoes);
// Where the copy of a file goes.
QString convertidoDe(const TOpcoesLote &opcoes, const QString &arquivo);
// Converts r.arquivo; on success r.arquivo names the copy. False with r filled as refused (2,
// the file missing or unreadable) or not written (3), the message told on err.
bool converte(TResultadoArquivo &r, const TOpcoesLote &opcoes, OutputStream &err);

} // namespace Lote

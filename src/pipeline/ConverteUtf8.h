#pragma once

#include "support/Resultado.h"

#include <QString>

// A file saved in Windows-1252 (or Latin-1) instead of UTF-8, converted: every byte decoded as
// Windows-1252 and written in UTF-8, line ends and all. The copy goes beside the file; the file
// itself is never written.

// "<folder>/<name>_UTF8.txt" beside the file.
QString NomeCopiaUtf8(const QString &caminho);
// Whether the detail of a refusal (DetalheRecusa) guesses Windows-1252/Latin-1.
bool RecusaPareceWin1252(const QString &detalhe);
// Writes destino whole or not at all. Refused when destino is origem under any name.
Feito ConverteWin1252ParaUtf8(const QString &origem, const QString &destino);

#pragma once

#include "EdicaoLinha.h"

#include "support/InputFile.h"
#include "support/LineIndex.h"
#include "support/Resultado.h"

#include <QString>

#include <map>
#include <string_view>
#include <vector>

// The corrected copy of a submission and the table of its changes.

// "<folder>/<name>_CORRIGIDO.txt" beside the file: the pieces of the name before it stay as they
// were, the submission number among them.
QString NomeCopiaCorrigida(const QString &caminho);
// "<copy's name>_alteracoes.csv" beside the copy.
QString NomeAlteracoes(const QString &copia);

// The line's new text and how many bytes its text had in the file (without the line end).
struct TLinhaCorrigida
{
    std::string_view texto;
    std::size_t bytesOriginais = 0;
};

// Writes destino, whole or not at all: the bytes of original (which must still carry the stamp)
// with each edited line's text in place of its own, in UTF-8. The rest stays byte for byte: the
// byte-order mark, every untouched line, each line's own line end. Refused when destino is the
// original under any name (nothing written), or when the original changed meanwhile.
Feito GravaCopiaCorrigida(const QString &original, const InputFile::Stamp &marca, const LineIndex *indice,
                          const std::map<std::size_t, TLinhaCorrigida> &linhas, const QString &destino);

// The table of changes, in the faults table's form (UTF-8 with a byte order mark, ";", RFC 4180,
// CR LF, formula-like texts after an apostrophe), with the columns linha;campo;colunas;antes;depois.
// Written whole or not at all.
Feito GravaAlteracoes(const std::vector<TAlteracao> &alteracoes, const QString &caminho);

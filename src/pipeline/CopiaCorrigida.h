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
// were, the submission number among them. A corrected copy's own name: the next round of
// corrections replaces it.
QString NomeCopiaCorrigida(const QString &caminho);
// The file is a corrected copy (named "..._CORRIGIDO.txt"): unlike the file received, it may be
// replaced by the next round of its corrections.
bool EhCopiaCorrigida(const QString &caminho);
// Why the copy cannot be written to destino, asked before anything is: on the file open (unless it
// is itself a corrected copy) or with its changes table there. Empty when it can.
QString RecusaDaCopia(const QString &original, const QString &destino);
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
// byte-order mark, every untouched line, each line's own line end. Refused as RecusaDaCopia says
// (nothing written), or when the original changed meanwhile.
Feito GravaCopiaCorrigida(const QString &original, const InputFile::Stamp &marca, const LineIndex *indice,
                          const std::map<std::size_t, TLinhaCorrigida> &linhas, const QString &destino);

// The table of changes, in the faults table's form (UTF-8 with a byte order mark, ";", RFC 4180,
// CR LF, formula-like texts after an apostrophe), with the columns linha;campo;colunas;antes;depois.
// Written whole or not at all. Continuing: the rows of the table already there (one of ours) stay
// before the new ones, so a copy corrected again keeps the changes of every round.
Feito GravaAlteracoes(const std::vector<TAlteracao> &alteracoes, const QString &caminho, bool continuando = false);

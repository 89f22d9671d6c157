#pragma once

#include "submission/Colunas.h"
#include "support/Resultado.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Edits of one line of a submission as stored (UTF-8, without its line end). Columns are
// characters, never bytes: "ç" is one column, as the load counts them.

inline constexpr std::int64_t kColunasLayout = 375;

// The line's length in characters.
std::int64_t colunasDaLinha(std::string_view utf8);
// The text of the field's columns as stored (before the load's upper-casing and folding); what
// lies past the end of a short line is missing.
QString valorNaLinha(std::string_view utf8, Coluna coluna);
// The line with the field's columns holding valor padded with blanks to the field's width (a
// longer valor is cut at the width). Every other character stays as it was; a line that ends
// before the field is first padded with blanks up to it.
std::string comValor(std::string_view utf8, Coluna coluna, QStringView valor);
// A line of the wrong length brought to the layout's: a short one padded with blanks, a long one
// cut when everything past the layout is blank. Falha::Conteudo, saying why, otherwise.
Resultado<std::string> comTamanhoDoLayout(std::string_view utf8);

// One change of the corrected copy: the line (1-based), the column, and the text before and
// after (the field's columns, or for Cols the line's length).
struct TAlteracao
{
    std::int64_t linha = 0;
    Coluna coluna = Coluna::Escola;
    QString antes;
    QString depois;
};
// What differs between a line as read and as edited, field by field, then its length.
std::vector<TAlteracao> alteracoesDaLinha(std::int64_t linha, std::string_view original, std::string_view editada);

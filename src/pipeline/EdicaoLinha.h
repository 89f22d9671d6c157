#pragma once

#include "submission/Colunas.h"
#include "support/Resultado.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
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

// Typing and pasting into a field. The file's readers take each character through Windows-1252,
// one column each, with '?' for what the code page cannot hold: a field takes only the visible
// characters of that code page. Tabs and line ends (CR LF, LF, CR, VT, FF, NEL, U+2028, U+2029)
// become one blank each, as the batch command takes the Unicode separators for line ends, and the
// text is composed (NFC), so a letter and an accent typed apart are one column.

// What an edit of the field's text became.
struct TDigitacao
{
    QString texto;        // the field's text now: as it was before when the edit was refused
    qsizetype cursor = 0; // the caret, after what went in
    QString aviso;        // what was changed, cut or refused, in the user's words; empty when nothing
    bool recusada = false;
};
// The field's text went from antes to depois, the caret at cursor right after what was typed or
// pasted. What went in is made fit for the field and cut at its width, keeping the text around it;
// a character the field cannot hold refuses the whole edit.
TDigitacao digitaNoCampo(const QString &antes, const QString &depois, qsizetype cursor, std::size_t largura);
// The value as stored, as the editor shows it: tabs and line ends as blanks, composed; aviso says
// what the editor changed.
TDigitacao valorParaEditor(const QString &armazenado);
// The first character a field cannot hold, if any.
std::optional<char32_t> caractereRecusado(QStringView texto);
// Why the field refuses the character, naming it: "U+202E (controle invisível ...) não pode ...".
QString recusaDoCaractere(char32_t c);

// One change of the corrected copy: the line (1-based), the column, and the text before and
// after as a person reads them (the field's columns without the blanks that pad them, or for Cols
// the line's length).
struct TAlteracao
{
    std::int64_t linha = 0;
    Coluna coluna = Coluna::Escola;
    QString antes;
    QString depois;
};
// What differs between a line as read and as edited, field by field, then its length. Blanks
// that only pad a field (a short line made whole) are no change.
std::vector<TAlteracao> alteracoesDaLinha(std::int64_t linha, std::string_view original, std::string_view editada);

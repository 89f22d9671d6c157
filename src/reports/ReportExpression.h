#pragma once

#include "support/Resultado.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The [expressions] of report texts. Supported: [Line] (row number within the group),
// [COUNT(Band)] (data rows of that band on the page), [Page#], [TotalPages#], [DATE]
// ("dd/MM/yyyy"), [TIME] ("HH:mm"), report variables by name and [source."field"].
namespace report {

struct Expression
{
    enum class Kind { Line, Count, Page, TotalPages, Date, Time, Variable, Field };
    Kind kind = Kind::Variable;
    QString name; // variable, field, or the counted band
};

// A text cut into literal pieces and expressions.
struct Template
{
    struct Piece
    {
        QString literal;
        std::optional<Expression> expression;
    };
    std::vector<Piece> pieces;
    bool constant() const;
};

// Parses every [..] of the text; the dataset name is the one that field expressions name.
// Fails (Conteudo) on an expression that is none of the above.
Resultado<Template> parseTemplate(const QString &text, const QString &dataSourceName);

// Evaluated pieces joined; escape is applied to each value (for HTML texts).
QString evaluate(const Template &t, const std::function<QString(const Expression &)> &value, bool escapeHtml);

} // namespace report

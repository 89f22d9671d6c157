/*
 * Cuts report texts into literal pieces and [bracketed] expressions, and joins them back with
 * their values. parseTemplate finds each bracket pair and passes its inside to parseExpression.
 * That tries the fixed keywords, then COUNT, then a field of the named data source, and last a
 * bare variable name. evaluate later asks a callback for each expression's value.
 */
#include "ReportExpression.h"

#include <QRegularExpression>

namespace report {

namespace {

Falha faultyDefinition(const QString &message)
{
    return Falha{Falha::Codigo::Conteudo, message, {}, 0};
}

Resultado<Expression> parseExpression(const QString &inner, const QString &dataSourceName)
{
    // Keywords are matched exactly, case included, and before the variable pattern, so [Line] is
    // never read as a variable.
    const QString e = inner.trimmed();
    if (e == u"Line")
        return Expression{Expression::Kind::Line, {}};
    if (e == u"Page#")
        return Expression{Expression::Kind::Page, {}};
    if (e == u"TotalPages#")
        return Expression{Expression::Kind::TotalPages, {}};
    if (e == u"DATE")
        return Expression{Expression::Kind::Date, {}};
    if (e == u"TIME")
        return Expression{Expression::Kind::Time, {}};
    static const QRegularExpression count(QStringLiteral(R"(^COUNT\((\w+)\)$)"));
    if (const auto m = count.match(e); m.hasMatch())
        return Expression{Expression::Kind::Count, m.captured(1)};
    static const QRegularExpression field(QStringLiteral(R"re(^(\w+)\."([^"]+)"$)re"));
    if (const auto m = field.match(e); m.hasMatch()) {
        // A field of any other data source is a fault, not a variable: [x."Nome"] fails when the
        // source is dados.
        if (m.captured(1) != dataSourceName)
            return faultyDefinition(QStringLiteral("Conjunto de dados desconhecido na expressão [%1]").arg(e));
        return Expression{Expression::Kind::Field, m.captured(2)};
    }
    static const QRegularExpression name(QStringLiteral(R"(^\w+$)"));
    if (name.match(e).hasMatch())
        return Expression{Expression::Kind::Variable, e};
    return faultyDefinition(QStringLiteral("Expressão inválida: [%1]").arg(e));
}

} // namespace

bool Template::constant() const
{
    // True for an empty template as well.
    for (const Piece &p : pieces) {
        if (p.expression)
            return false;
    }
    return true;
}

Resultado<Template> parseTemplate(const QString &text, const QString &dataSourceName)
{
    Template t;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(u'[', from);
        // A '[' with no ']' after it, or no '[' at all, leaves the rest as one literal: "a [b"
        // gives the single piece "a [b".
        const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open + 1);
        if (open < 0 || close < 0) {
            t.pieces.push_back({text.mid(from), std::nullopt});
            break;
        }
        if (open > from)
            t.pieces.push_back({text.mid(from, open - from), std::nullopt});
        // The inside runs to the first ']', so brackets do not nest: "[a[b]" parses "a[b", which
        // fails.
        Resultado<Expression> e = parseExpression(text.mid(open + 1, close - open - 1), dataSourceName);
        if (!e)
            return std::move(e).falha();
        t.pieces.push_back({{}, std::move(e).valor()});
        from = close + 1;
    }
    return t;
}

QString evaluate(const Template &t, const std::function<QString(const Expression &)> &value, bool escapeHtml)
{
    QString out;
    for (const Template::Piece &p : t.pieces) {
        // Literals are never escaped; only values are.
        if (!p.expression)
            out += p.literal;
        else if (escapeHtml)
            out += value(*p.expression).toHtmlEscaped();
        else
            out += value(*p.expression);
    }
    return out;
}

} // namespace report

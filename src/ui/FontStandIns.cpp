#include "FontStandIns.h"

#include <QFont>

#include <array>

std::span<const FontStandIn> fontStandIns()
{
    // Liberation has the widths of Arial and Courier New glyph for glyph; no free face has Tahoma's,
    // and Liberation Sans comes nearest.
    static const std::array<FontStandIn, 4> table{{
        {"Arial", {QStringLiteral("Liberation Sans")}},
        {"Tahoma", {QStringLiteral("Liberation Sans")}},
        {"Courier New", {QStringLiteral("Liberation Mono")}},
        {"Lucida Console", {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")}},
    }};
    return table;
}

void installFontStandIns()
{
    for (const FontStandIn &s : fontStandIns())
        QFont::insertSubstitutions(QString::fromLatin1(s.face), s.standIns);
}

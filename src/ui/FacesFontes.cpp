#include "FacesFontes.h"

#include <QFont>

#include <array>

std::span<const TFaceSubstituta> facesSubstitutas()
{
    // Liberation has the widths of Arial and Courier New glyph for glyph; no free face has Tahoma's,
    // and Liberation Sans comes nearest.
    static const std::array<TFaceSubstituta, 4> tabela{{
        {"Arial", {QStringLiteral("Liberation Sans")}},
        {"Tahoma", {QStringLiteral("Liberation Sans")}},
        {"Courier New", {QStringLiteral("Liberation Mono")}},
        {"Lucida Console", {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")}},
    }};
    return tabela;
}

void instalaFacesSubstitutas()
{
    for (const TFaceSubstituta &s : facesSubstitutas())
        QFont::insertSubstitutions(QString::fromLatin1(s.face), s.substitutas);
}

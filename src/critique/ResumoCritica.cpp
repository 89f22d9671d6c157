/*
 * Builds the rich-text critique summary: total, valid and invalid counts, the last two padded on
 * the left to the total's formatted width.
 */
#include "ResumoCritica.h"

#include "support/Fmt.h"
#include "support/Txt.h"

QString resumoCritica(std::int64_t QtdRegistros, std::int64_t QtdValidos)
{
    const QString total = Fmt.Thousands(std::int32_t(QtdRegistros));
    // Example: a total formatted in 6 characters gives a valid count of 987 three leading blanks.
    const int largura = int(total.size());
    const QString validos = Txt.PadLeft(Fmt.Thousands(std::int32_t(QtdValidos)), u' ', largura);
    const QString invalidos = Txt.PadLeft(Fmt.Thousands(std::int32_t(QtdRegistros - QtdValidos)), u' ', largura);
    return QStringLiteral("<pre><b>RESUMO DA CRÍTICA:</b><br><b>\u2022</b> Total de registros.: ") + total +
           QStringLiteral("<br>") + QStringLiteral("  <b>\u00BB</b> Estudantes OK....: ") + validos +
           QStringLiteral("<br>") + QStringLiteral("  <b>\u00BB</b> Estudantes Não OK: ") + invalidos +
           QStringLiteral("</pre>");
}

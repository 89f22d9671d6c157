#include "Numero.h"

#include <charconv>

std::optional<std::int64_t> leInteiro(std::string_view texto, std::int64_t min, std::int64_t max, int base)
{
    // from_chars takes a '-' but never a '+' nor blanks; a '-' is refused where no negative fits.
    if (texto.empty() || (texto.front() == '-' && min >= 0))
        return std::nullopt;
    std::int64_t valor = 0;
    const char *fim = texto.data() + texto.size();
    const auto [ptr, ec] = std::from_chars(texto.data(), fim, valor, base);
    if (ec != std::errc() || ptr != fim || valor < min || valor > max)
        return std::nullopt;
    return valor;
}

std::optional<std::int64_t> leInteiro(const QString &texto, std::int64_t min, std::int64_t max, int base)
{
    // Only ASCII digits count: anything else makes the Latin-1 text fail the reading above.
    for (const QChar c : texto) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    const QByteArray bytes = texto.toLatin1();
    return leInteiro(std::string_view(bytes.constData(), std::size_t(bytes.size())), min, max, base);
}

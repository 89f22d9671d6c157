#include "DateRules.h"

#include "support/Txt.h"

#include <optional>

namespace {

struct Part
{
    int value = 0;
    int digits = 0;
};

// A part of day/month/year, trimmed: ASCII digits only, at most maxDigits of them.
std::optional<Part> readPart(std::string_view text, int maxDigits)
{
    const std::string_view part = Txt.AllTrim(text);
    if (part.empty() || part.size() > std::size_t(maxDigits))
        return std::nullopt;
    Part result;
    for (const char c : part) {
        if (c < '0' || c > '9')
            return std::nullopt;
        result.value = result.value * 10 + (c - '0');
    }
    result.digits = int(part.size());
    return result;
}

// One or two digits: the first year not earlier than today's year minus 50 that ends in them.
int windowedYear(int twoDigits, int currentYear)
{
    const int pivot = currentYear - 50;
    const int century = pivot - ((pivot % 100) + 100) % 100;
    const int year = century + twoDigits;
    return year < pivot ? year + 100 : year;
}

// Day, month and year always in this order, whatever the regional settings.
QDate convert(std::string_view day, std::string_view month, std::string_view year, QDate hoje)
{
    const std::optional<Part> d = readPart(day, 2);
    const std::optional<Part> m = readPart(month, 2);
    const std::optional<Part> y = readPart(year, 4);
    if (!d || !m || !y)
        return {};
    const int fullYear = y->digits <= 2 ? windowedYear(y->value, hoje.year()) : y->value;
    if (fullYear < 1 || fullYear > 9999 || !QDate::isValid(fullYear, m->value, d->value))
        return {};
    return QDate(fullYear, m->value, d->value);
}

// The candidate date of the text; an invalid QDate when there is none.
QDate candidateDate(std::string_view text, const TContextoRegras &contexto)
{
    const QDate hoje = contexto.hoje;
    if (Txt.IsEmpty(text, contexto.separadorData))
        return {};
    if (text.size() == 8) {
        const QDate date = convert(text.substr(0, 2), text.substr(2, 2), text.substr(4, 4), hoje);
        if (date.isValid())
            return date;
        // Written with separators, as 01/02/05 whose slashes the reader made blanks.
        return convert(text.substr(0, 2), text.substr(3, 2), text.substr(6, 2), hoje);
    }
    if (text.size() == 7)
        return convert(text.substr(0, 1), text.substr(1, 2), text.substr(3, 4), hoje);
    return {};
}

} // namespace

bool Data_Invalida(std::string_view Str_Data, const TContextoRegras &contexto)
{
    Q_ASSERT(contexto.hoje.isValid());
    static const QDate lowerBound(1910, 1, 1);
    const QDate date = candidateDate(Txt.AllTrim(Str_Data), contexto);
    // No date counts as earlier than every date.
    return !date.isValid() || date < lowerBound || date > contexto.hoje;
}

bool Data_Invalida(std::string_view Str_Data, QDate hoje)
{
    return Data_Invalida(Str_Data, TContextoRegras{hoje, Txt.RegionalDateSeparator()});
}

bool Data_Invalida(std::string_view Str_Data)
{
    return Data_Invalida(Str_Data, TContextoRegras::atual());
}

void Critica_Data(std::string_view valor, int codigo, CellText &saida)
{
    saida.append(valor);
    if (Data_Invalida(valor))
        acrescentaMarcador(saida, codigo);
}

#include "FieldRules.h"

#include "support/Txt.h"

namespace {

bool isListed(std::string_view valor, std::string_view lista)
{
    while (!lista.empty()) {
        const std::size_t comma = lista.find(',');
        if (lista.substr(0, comma) == valor)
            return true;
        if (comma == std::string_view::npos)
            break;
        lista.remove_prefix(comma + 1);
    }
    return false;
}

// The series as a whole number: ASCII digits only, 0 when it is anything else.
int seriesNumber(std::string_view serie)
{
    const std::string_view digits = Txt.AllTrim(serie);
    if (digits.empty() || digits.size() > 9)
        return 0; // no number, or far beyond any list
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

// Highest series a grade allows (1 to n); 0 when the grade has no list.
int lastSeriesOf(int grade)
{
    switch (grade) {
    case 1:
        return 9;
    case 2:
        return 3;
    case 3:
        return 12;
    default:
        return 0;
    }
}

void appendValueAndMarker(std::string_view valor, int codigo, TCellText &saida)
{
    saida.append(valor);
    appendMarker(saida, codigo);
}

} // namespace

void Critica_Obrigatorio(std::string_view valor, int codigo, TCellText &saida)
{
    applyRuleSafely(valor, codigo, saida, [&] {
        if (Txt.IsEmpty(valor))
            appendMarker(saida, codigo);
        else
            saida.append(valor);
    });
}

void Critica_Nome(std::string_view valor, int codigo, TCellText &saida)
{
    applyRuleSafely(valor, codigo, saida, [&] {
        // "MARIA A" has the initials M: a single word.
        if (Txt.IsEmpty(valor) || Txt.InitialsLength(valor) == 1)
            appendValueAndMarker(valor, codigo, saida);
        else
            saida.append(valor);
    });
}

void Critica_Lista(std::string_view valor, std::string_view lista, int codigo, TCellText &saida)
{
    applyRuleSafely(valor, codigo, saida, [&] {
        if (Txt.IsEmpty(valor) || !isListed(valor, lista))
            appendValueAndMarker(valor, codigo, saida);
        else
            saida.append(valor);
    });
}

void Critica_Serie(std::string_view serie, std::string_view grau, int codigo, TCellText &saida)
{
    applyRuleSafely(serie, codigo, saida, [&] {
        const int last = lastSeriesOf(Txt.DigitsToInt(grau, 0));
        const int number = seriesNumber(serie);
        if (last != 0 && (number < 1 || number > last))
            appendValueAndMarker(serie, codigo, saida);
        else
            saida.append(serie);
    });
}

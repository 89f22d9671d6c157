#include "FieldRules.h"

#include "support/Txt.h"

#include <algorithm>

namespace {

bool isEmptyValue(const TValorCampo &valor, const TContextoRegras &contexto)
{
    return Txt.IsEmpty(valor.raw, contexto.separadorData);
}

// The mandated rules take no context: the regional separator is read at each call.
TContextoRegras regional()
{
    return {QDate(), Txt.RegionalDateSeparator()};
}

bool isListed(std::string_view valor, std::string_view lista)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i <= lista.size(); ++i) {
        if (i < lista.size() && lista[i] != ',')
            continue;
        const std::string_view item = lista.substr(start, i - start);
        // Items of a character or two: compared in place rather than through memcmp.
        if (item.size() == valor.size() && std::mismatch(item.begin(), item.end(), valor.begin()).first == item.end())
            return true;
        start = i + 1;
    }
    return false;
}

// The series as a whole number: ASCII digits only, 0 when it is anything else.
int seriesNumber(std::string_view digits)
{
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

} // namespace

std::string_view TValorCampo::trimmed() const
{
    return Txt.AllTrim(raw);
}

Veredito julgaObrigatorio(const TValorCampo &valor, const TContextoRegras &contexto)
{
    return isEmptyValue(valor, contexto) ? Veredito::SoMarcador : Veredito::Valor;
}

Veredito julgaNome(const TValorCampo &valor, const TContextoRegras &contexto)
{
    // "MARIA A" has the initials M: a single word.
    const bool single = isEmptyValue(valor, contexto) || Txt.InitialsLength(valor.raw, 2) == 1;
    return single ? Veredito::ValorMarcado : Veredito::Valor;
}

Veredito julgaLista(const TValorCampo &valor, std::string_view lista, const TContextoRegras &contexto)
{
    const bool listed = !isEmptyValue(valor, contexto) && isListed(valor.raw, lista);
    return listed ? Veredito::Valor : Veredito::ValorMarcado;
}

Veredito julgaSerie(const TValorCampo &serie, std::string_view grau)
{
    const int last = lastSeriesOf(Txt.DigitsToInt(grau, 0));
    const int number = seriesNumber(serie.trimmed());
    return last != 0 && (number < 1 || number > last) ? Veredito::ValorMarcado : Veredito::Valor;
}

void acrescentaVeredito(Veredito veredito, std::string_view valor, int codigo, CellText &saida)
{
    if (veredito != Veredito::SoMarcador)
        saida.append(valor);
    if (veredito != Veredito::Valor)
        acrescentaMarcador(saida, codigo);
}

void Critica_Obrigatorio(std::string_view valor, int codigo, CellText &saida)
{
    acrescentaVeredito(julgaSemFalhar([&] { return julgaObrigatorio(TValorCampo(valor), regional()); }), valor, codigo,
                       saida);
}

void Critica_Nome(std::string_view valor, int codigo, CellText &saida)
{
    acrescentaVeredito(julgaSemFalhar([&] { return julgaNome(TValorCampo(valor), regional()); }), valor, codigo, saida);
}

void Critica_Lista(std::string_view valor, std::string_view lista, int codigo, CellText &saida)
{
    acrescentaVeredito(julgaSemFalhar([&] { return julgaLista(TValorCampo(valor), lista, regional()); }), valor, codigo,
                       saida);
}

void Critica_Serie(std::string_view serie, std::string_view grau, int codigo, CellText &saida)
{
    acrescentaVeredito(julgaSemFalhar([&] { return julgaSerie(TValorCampo(serie), grau); }), serie, codigo, saida);
}

#pragma once

#include "critique/CellText.h"
#include "critique/ContextoRegras.h"

#include <string_view>

// Field rules of the critique. These four read the regional settings themselves; the julga*
// functions below take them from the run's context. Each appends the cell text of one field, before trimming, to
// saida: the value, the value followed by the marker of its code, or the marker alone. The
// value is the field as the record holds it (upper case, untrimmed). Rules never throw.

// Marker alone when the value is empty, else the value.
void Critica_Obrigatorio(std::string_view valor, int codigo, CellText &saida);
// Value and marker when the value is empty or a single word, else the value.
void Critica_Nome(std::string_view valor, int codigo, CellText &saida);
// Value and marker when the value is empty or not one of the comma-separated items of lista.
void Critica_Lista(std::string_view valor, std::string_view lista, int codigo, CellText &saida);
// Value and marker when the series is not a whole number other than 0 allowed for the grade;
// the value alone when the grade is not 1, 2 or 3 (the grade cell already carries its marker).
void Critica_Serie(std::string_view serie, std::string_view grau, int codigo, CellText &saida);

// What a rule makes of a value. The cell texts are built from these verdicts directly, so a
// passing value is never copied.
enum class Veredito { Valor, ValorMarcado, SoMarcador };

// A field value as the record holds it; the trimmed form is worked out only where a rule or a
// cell needs it (a passing required field needs only its first non-blank character).
struct TValorCampo
{
    explicit TValorCampo(std::string_view value) : raw(value) {}
    std::string_view trimmed() const;
    std::string_view raw;
};

Veredito julgaObrigatorio(const TValorCampo &valor, const TContextoRegras &contexto);
Veredito julgaNome(const TValorCampo &valor, const TContextoRegras &contexto);
Veredito julgaLista(const TValorCampo &valor, std::string_view lista, const TContextoRegras &contexto);
Veredito julgaSerie(const TValorCampo &serie, std::string_view grau);

// Runs a judgement; an unexpected failure marks the value instead of leaving the rule.
template <typename Julgar> Veredito julgaSemFalhar(Julgar &&julgar) noexcept
{
    try {
        return julgar();
    } catch (...) {
        return Veredito::ValorMarcado;
    }
}

// The text of a verdict before trimming, appended to saida.
void acrescentaVeredito(Veredito veredito, std::string_view valor, int codigo, CellText &saida);

#pragma once

#include "critique/CellText.h"

#include <string_view>

// Field rules of the critique. Each appends the cell text of one field, before trimming, to
// saida: the value, the value followed by the marker of its code, or the marker alone. The
// value is the field as the record holds it (upper case, untrimmed). Rules never throw.

// Marker alone when the value is empty, else the value.
void Critica_Obrigatorio(std::string_view valor, int codigo, TCellText &saida);
// Value and marker when the value is empty or a single word, else the value.
void Critica_Nome(std::string_view valor, int codigo, TCellText &saida);
// Value and marker when the value is empty or not one of the comma-separated items of lista.
void Critica_Lista(std::string_view valor, std::string_view lista, int codigo, TCellText &saida);
// Value and marker when the series is not a whole number other than 0 allowed for the grade;
// the value alone when the grade is not 1, 2 or 3 (the grade cell already carries its marker).
void Critica_Serie(std::string_view serie, std::string_view grau, int codigo, TCellText &saida);

// Runs a rule so that an unexpected failure still yields a marked cell: what the rule had
// appended is replaced by the value followed by the marker.
template <typename Rule>
void applyRuleSafely(std::string_view valor, int codigo, TCellText &saida, Rule &&rule) noexcept
{
    const std::size_t start = saida.size();
    try {
        rule();
    } catch (...) {
        saida.truncate(start);
        saida.append(valor);
        appendMarker(saida, codigo);
    }
}

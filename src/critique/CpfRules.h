#pragma once

#include "critique/CellText.h"

#include <string_view>

// True when the digits of the text (every other character dropped) form a correct CPF: eleven
// digits, not one digit repeated, both check digits right. Never throws.
bool Valida_CPF(std::string_view cpf);

// Cell text of the CPF column before trimming: a correct CPF alone, or followed by (-15-) when
// an earlier line used it; (-14-) when no usable number is there (no digit, only zeros, or one
// digit written eleven times); (-16-) for any other wrong number.
void Critica_CPF(std::string_view cpf, bool duplicado, CellText &saida);

// The code of the marker Critica_CPF appends (14, 15 or 16), or -1 when it appends none. Never throws.
int codigoMarcadorCpf(std::string_view cpf, bool duplicado);

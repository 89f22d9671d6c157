#pragma once

#include "critique/ContextoRegras.h"
#include "submission/Colunas.h"
#include "submission/Registros.h"
#include "submission/TNodeEstudante.h"

#include <array>
#include <cstdint>

// How many records carry each error code, and how many carry any: the numbers behind the
// critique report's rows, counted from the same cell verdicts.
struct TContagemFalhas
{
    std::array<std::int64_t, kQtdCodigos> porCodigo{};
    std::int64_t registrosComFalha = 0;
};

// The codes the record's cells carry, bit n for code n.
std::uint32_t codigosDoRegistro(const TNodeEstudante &registro, const TContextoRegras &contexto);

// Whether the record carries the code (only the column of that code is judged).
bool registroTemCodigo(const TNodeEstudante &registro, int codigo, const TContextoRegras &contexto);

// criticados: the records carry a critique's verdict (boo_criticado), so the others are skipped.
TContagemFalhas contaFalhas(const TRegistros &registros, const TContextoRegras &contexto, bool criticados = false);

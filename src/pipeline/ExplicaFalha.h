#pragma once

#include "critique/ContextoRegras.h"
#include "submission/Colunas.h"
#include "submission/TNodeEstudante.h"

#include <QString>

#include <cstddef>
#include <optional>

// Words that explain a cell to a person, taken from the column table and the legend the report
// prints (as the faults table does), so the window and the report never tell two stories.

// The legend line of a code 0..17 as the report prints it (without its padding); empty otherwise.
QString legendaCodigo(int codigo);

// "Nascimento (201–208)": the header of the field and its columns.
QString nomeEColunasDoCampo(Coluna coluna);

// The field that holds a character of the line (1-based column); none past the layout.
std::optional<Coluna> campoNaColuna(std::size_t coluna);

// The explanation of a marked cell: each code with its legend line, the field's columns, the
// value as read; for the line-length code, the line's length. A cell of a line whose length is
// wrong also names that code, since its field may then be out of place. Empty without a marker.
QString explicaCelula(const TNodeEstudante &registro, Coluna coluna, const TContextoRegras &contexto);

#pragma once

#include "critique/ContextoRegras.h"
#include "submission/Colunas.h"
#include "submission/TNodeEstudante.h"

#include <QString>

#include <cstdint>
#include <string_view>

// A cell text under construction: fixed capacity, no heap, Windows-1252 bytes. The longest
// cell is a 50-column field followed by one marker.
class CellText
{
public:
    void clear() { m_size = 0; }
    void append(std::string_view bytes);
    void append(char byte);
    std::string_view view() const { return {m_data, m_size}; }
    QString toString() const;

    static constexpr std::size_t capacity = 96;

private:
    char m_data[capacity];
    std::uint8_t m_size = 0;
};

// Appends the error marker of a code: "(-", two digits, "-)".
void acrescentaMarcador(CellText &saida, int codigo);

// A cell as the grid and the report see it: its text (rule applied, trimmed at both ends) and the
// code of the marker it carries, so nobody has to search the text for "(-nn-)" again. The text
// points into the buffer given or into the record.
struct TCelulaCriticada
{
    std::string_view text;
    int code = -1; // -1: no marker

    bool marcada() const { return code >= 0; }
    // The grid draws a marked cell red and bold, except for the line-length marker.
    bool mostradaComoFalha() const { return code >= 0 && code != 17; }
};

// The cell of a column, and the same as Unicode text. The context (today, date separator) is
// read once per run or paint and passed on; the forms without it read the clock at each call.
TCelulaCriticada criticaCelula(const TNodeEstudante &registro, Coluna coluna, CellText &buffer,
                               const TContextoRegras &contexto);
TCelulaCriticada criticaCelula(const TNodeEstudante &registro, Coluna coluna, CellText &buffer);
struct TValorCelula
{
    QString text;
    int code = -1;
};
TValorCelula criticaCelula(const TNodeEstudante &registro, Coluna coluna, const TContextoRegras &contexto);
TValorCelula criticaCelula(const TNodeEstudante &registro, Coluna coluna);

// The code of the marker a column's cell carries (-1 for none), without building its text.
int codigoCelula(const TNodeEstudante &registro, Coluna coluna, const TContextoRegras &contexto);

// Header text of a grid column ("Escola", "Nome", "Mãe", ... "Cols").
QString tituloColuna(Coluna coluna);
QString tituloColuna(int coluna);

// The cell text of a column: rule applied, then trimmed at both ends. Windows-1252; the returned
// view points into buffer or into the record (unjudged columns and passing values).
std::string_view textoCelula(const TNodeEstudante &registro, Coluna coluna, CellText &buffer,
                             const TContextoRegras &contexto);
std::string_view textoCelula(const TNodeEstudante &registro, Coluna coluna, CellText &buffer);
std::string_view textoCelula(const TNodeEstudante &registro, int coluna, CellText &buffer);
QString textoCelula(const TNodeEstudante &registro, int coluna);

// Code of the first marker "(-00-)" .. "(-17-)" found in the text, searched in code order; -1 when none.
int primeiroMarcador(std::string_view texto);

// True when any of the 22 cells carries a marker (a faulty record).
bool registroComErro(const TNodeEstudante &registro, const TContextoRegras &contexto);
bool registroComErro(const TNodeEstudante &registro);

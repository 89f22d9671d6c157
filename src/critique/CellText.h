#pragma once

#include "submission/TNodeEstudante.h"

#include <QString>

#include <cstdint>
#include <string_view>

// A cell text under construction: fixed capacity, no heap, Windows-1252 bytes. The longest
// cell is a 50-column field followed by one marker.
class TCellText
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
void appendMarker(TCellText &saida, int codigo);

inline constexpr int kQtdColunas = 22;

// Header text of a grid column ("Escola", "Nome", "Mãe", ... "Cols").
QString Titulo_Coluna(int coluna);

// The cell text of grid column 0..21: rule applied, then trimmed at both ends. Windows-1252; the
// returned view points into buffer or into the record (unjudged columns and passing values).
std::string_view Texto_Celula(const TNodeEstudante &registro, int coluna, TCellText &buffer);
QString Texto_Celula(const TNodeEstudante &registro, int coluna);

// Code of the first marker "(-00-)" .. "(-17-)" found in the text, searched in code order; -1 when none.
int Primeiro_Marcador(std::string_view texto);

// True when any of the 22 cell texts carries a marker (a faulty record).
bool Registro_Com_Erro(const TNodeEstudante &registro);

#pragma once

#include "submission/Colunas.h"
#include "submission/TNodeEstudante.h"

#include <string_view>

// The 375-column layout of a submission line (columns from 1, inclusive), as the column table
// places the fields.
namespace RecordLayout {

inline constexpr std::size_t kColumns = 375;

using Field = TPosicao;

// The characters of a field; fewer or none when the line ends early.
constexpr std::string_view piece(std::string_view line, Field f)
{
    const std::size_t begin = f.first - 1;
    return begin >= line.size() ? std::string_view() : line.substr(begin, f.width);
}

constexpr Field of(Coluna coluna)
{
    return definicao(coluna).posicao;
}

inline constexpr Field escola = of(Coluna::Escola), nome = of(Coluna::Nome), mae = of(Coluna::Mae),
                       pai = of(Coluna::Pai), sexo = of(Coluna::Sexo), curso = of(Coluna::Curso),
                       grau = of(Coluna::Grau), serie = of(Coluna::Serie), turno = of(Coluna::Turno),
                       turma = of(Coluna::Turma), matricula = of(Coluna::Matricula),
                       nascimento = of(Coluna::Nascimento), endereco = of(Coluna::Endereco),
                       bairro = of(Coluna::Bairro), cidade = of(Coluna::Cidade), cep = of(Coluna::Cep),
                       fone = of(Coluna::Fone), rg_num = of(Coluna::RgNum), rg_orgao = of(Coluna::RgOrgao),
                       rg_data = of(Coluna::RgData), cpf = of(Coluna::Cpf);

constexpr bool fitsTheLine()
{
    for (const TDefinicaoColuna &d : kColunas) {
        if (d.posicao.width != 0 && (d.posicao.first == 0 || d.posicao.first - 1 + d.posicao.width > kColumns))
            return false;
    }
    return true;
}
static_assert(fitsTheLine());

// Copies every field of the line into the record.
void cut(std::string_view line, TNodeEstudante &r);

} // namespace RecordLayout

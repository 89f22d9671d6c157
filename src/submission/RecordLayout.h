#pragma once

#include "submission/TNodeEstudante.h"

#include <string_view>

// The 375-column layout of a submission line (columns from 1, inclusive).
namespace RecordLayout {

inline constexpr std::size_t kColumns = 375;

struct Field
{
    std::size_t first; // 1-based column
    std::size_t width;
};

// The characters of a field; fewer or none when the line ends early.
constexpr std::string_view piece(std::string_view line, Field f)
{
    const std::size_t begin = f.first - 1;
    return begin >= line.size() ? std::string_view() : line.substr(begin, f.width);
}

inline constexpr Field escola{1, 4}, nome{5, 50}, mae{55, 50}, pai{105, 50}, sexo{155, 1}, curso{156, 25},
    grau{181, 1}, serie{182, 1}, turno{183, 1}, turma{184, 5}, matricula{189, 12}, nascimento{201, 8},
    endereco{209, 50}, bairro{259, 30}, cidade{289, 20}, cep{309, 8}, fone{317, 10}, rg_num{327, 20},
    rg_orgao{347, 10}, rg_data{357, 8}, cpf{365, 11};

inline void cut(std::string_view line, TNodeEstudante &r)
{
    r.str_escola.assign(piece(line, escola));
    r.str_nome.assign(piece(line, nome));
    r.str_mae.assign(piece(line, mae));
    r.str_pai.assign(piece(line, pai));
    r.str_sexo.assign(piece(line, sexo));
    r.str_curso.assign(piece(line, curso));
    r.str_grau.assign(piece(line, grau));
    r.str_serie.assign(piece(line, serie));
    r.str_turno.assign(piece(line, turno));
    r.str_turma.assign(piece(line, turma));
    r.str_matricula.assign(piece(line, matricula));
    r.str_nascimento.assign(piece(line, nascimento));
    r.str_endereco.assign(piece(line, endereco));
    r.str_bairro.assign(piece(line, bairro));
    r.str_cidade.assign(piece(line, cidade));
    r.str_cep.assign(piece(line, cep));
    r.str_fone.assign(piece(line, fone));
    r.str_rg_num.assign(piece(line, rg_num));
    r.str_rg_orgao.assign(piece(line, rg_orgao));
    r.str_rg_data.assign(piece(line, rg_data));
    r.str_cpf.assign(piece(line, cpf));
}

} // namespace RecordLayout

#pragma once

#include "support/BoundedText.h"

// One line of a submission file, cut into its fields. Texts are Windows-1252, upper case,
// accents folded, untrimmed; a field past the end of a short line is empty.
struct TNodeEstudante
{
    bool boo_cpf_duplicado = false; // CPF already used by an earlier line
    bool boo_criticado = false;     // the critique found a marker on this line
    bool boo_qtd_colunas = false;   // line length differs from 375
    BoundedText<30> str_bairro;    // 259-288
    BoundedText<8> str_cep;        // 309-316
    BoundedText<20> str_cidade;    // 289-308
    BoundedText<11> str_cpf;       // 365-375
    BoundedText<25> str_curso;     // 156-180
    BoundedText<50> str_endereco;  // 209-258
    BoundedText<5> str_escola;     // 1-4
    BoundedText<10> str_fone;      // 317-326
    BoundedText<1> str_grau;       // 181
    BoundedText<50> str_mae;       // 55-104
    BoundedText<12> str_matricula; // 189-200
    BoundedText<8> str_nascimento; // 201-208
    BoundedText<50> str_nome;      // 5-54
    BoundedText<50> str_pai;       // 105-154
    BoundedText<8> str_rg_data;    // 357-364
    BoundedText<20> str_rg_num;    // 327-346
    BoundedText<10> str_rg_orgao;  // 347-356
    BoundedText<1> str_serie;      // 182
    BoundedText<1> str_sexo;       // 155
    BoundedText<5> str_turma;      // 184-188
    BoundedText<1> str_turno;      // 183
    BoundedText<10> str_qtd_colunas; // line length in characters, decimal
};

static_assert(sizeof(TNodeEstudante) <= 420, "a record must stay compact");

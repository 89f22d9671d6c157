#pragma once

#include "support/BoundedText.h"

// One line of a submission file, cut into its fields. Texts are Windows-1252, upper case,
// accents folded, untrimmed; a field past the end of a short line is empty.
struct TNodeEstudante
{
    bool boo_cpf_duplicado = false; // CPF already used by an earlier line
    bool boo_criticado = false;     // the critique found a marker on this line
    bool boo_qtd_colunas = false;   // line length differs from 375
    TBoundedText<30> str_bairro;    // 259-288
    TBoundedText<8> str_cep;        // 309-316
    TBoundedText<20> str_cidade;    // 289-308
    TBoundedText<11> str_cpf;       // 365-375
    TBoundedText<25> str_curso;     // 156-180
    TBoundedText<50> str_endereco;  // 209-258
    TBoundedText<5> str_escola;     // 1-4
    TBoundedText<10> str_fone;      // 317-326
    TBoundedText<1> str_grau;       // 181
    TBoundedText<50> str_mae;       // 55-104
    TBoundedText<12> str_matricula; // 189-200
    TBoundedText<8> str_nascimento; // 201-208
    TBoundedText<50> str_nome;      // 5-54
    TBoundedText<50> str_pai;       // 105-154
    TBoundedText<8> str_rg_data;    // 357-364
    TBoundedText<20> str_rg_num;    // 327-346
    TBoundedText<10> str_rg_orgao;  // 347-356
    TBoundedText<1> str_serie;      // 182
    TBoundedText<1> str_sexo;       // 155
    TBoundedText<5> str_turma;      // 184-188
    TBoundedText<1> str_turno;      // 183
    TBoundedText<10> str_qtd_colunas; // line length in characters, decimal
};

static_assert(sizeof(TNodeEstudante) <= 420, "a record must stay compact");

#pragma once

#include <QString>

#include <vector>

class TCdsDados;

// The valid-student table as the listing and the cover sheet print it: the display texts of the
// five columns they read, in table order. Plain data, so that it can cross the PDF module's
// boundary without the table itself.
struct AlunoImpresso
{
    QString escola;
    QString nome;
    QString mae;
    QString nascimento;
    QString cpf;
};

struct AlunosImpressos
{
    std::vector<AlunoImpresso> linhas;
    // The row that texts outside the data band read (-1: none): the table's current row when
    // taken; a printed data band leaves it on the last row, as it does on the table.
    int linhaAtual = -1;
};

// The printed texts of every row (TCdsDados::Texto) and the table's current row.
AlunosImpressos AlunosImpressosDe(const TCdsDados &tabela);

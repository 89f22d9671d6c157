/*
 * Copies the display texts of the five printed columns, row by row in table order, into the packed
 * TAlunosImpressos, and keeps the table's cursor as its current row. A closed table gives an empty
 * result whose current row stays -1.
 */
#include "AlunosImpressos.h"

#include "CdsDados.h"

TAlunosImpressos AlunosImpressosDe(const TCdsDados &tabela)
{
    TAlunosImpressos alunos;
    if (!tabela.Active())
        return alunos;
    const int escola = TCdsDados::IndiceColuna(QStringLiteral("str_escola"));
    const int nome = TCdsDados::IndiceColuna(QStringLiteral("str_nome"));
    const int mae = TCdsDados::IndiceColuna(QStringLiteral("str_mae"));
    const int nascimento = TCdsDados::IndiceColuna(QStringLiteral("str_nascimento"));
    const int cpf = TCdsDados::IndiceColuna(QStringLiteral("str_cpf"));
    const std::size_t total = tabela.RecordCount();
    // Five end offsets per row; textos grows as it goes.
    alunos.fins.reserve(total * TAlunosImpressos::QtdCampos);
    for (std::size_t i = 0; i < total; ++i) {
        alunos.adiciona(tabela.Texto(i, escola), tabela.Texto(i, nome), tabela.Texto(i, mae),
                        tabela.Texto(i, nascimento), tabela.Texto(i, cpf));
    }
    alunos.linhaAtual = int(tabela.LinhaAtual());
    return alunos;
}

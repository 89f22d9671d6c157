#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class TCdsDados;

// The valid-student table as the listing and the cover sheet print it: the display texts of the
// five columns they read, in table order. Plain data, so that it can cross the PDF module's
// boundary without the table itself; the texts sit in one UTF-8 block (a hundred thousand rows
// as five hundred thousand strings would add a fifth to the export's peak memory).
struct TAlunosImpressos
{
    enum Campo { Escola, Nome, Mae, Nascimento, Cpf, QtdCampos };

    // Each row's texts one after another, in the order of Campo.
    QByteArray textos;
    // Where each text ends in textos: QtdCampos entries a row.
    std::vector<std::uint32_t> fins;
    // The row that texts outside the data band read (-1: none): the table's current row when
    // taken; a printed data band leaves it on the last row, as it does on the table.
    int linhaAtual = -1;

    std::size_t linhas() const { return fins.size() / QtdCampos; }

    QString texto(std::size_t linha, Campo campo) const
    {
        const std::size_t i = linha * QtdCampos + std::size_t(campo);
        const std::uint32_t inicio = i == 0 ? 0 : fins[i - 1];
        return QString::fromUtf8(textos.constData() + inicio, qsizetype(fins[i] - inicio));
    }

    void adiciona(const QString &escola, const QString &nome, const QString &mae, const QString &nascimento,
                  const QString &cpf)
    {
        for (const QString *t : {&escola, &nome, &mae, &nascimento, &cpf}) {
            textos += t->toUtf8();
            fins.push_back(std::uint32_t(textos.size()));
        }
    }
};

// The printed texts of every row (TCdsDados::Texto) and the table's current row.
TAlunosImpressos AlunosImpressosDe(const TCdsDados &tabela);

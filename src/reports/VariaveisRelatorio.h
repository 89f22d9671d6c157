#pragma once

#include "ReportDataSource.h"
#include "submission/AlunosImpressos.h"
#include "support/Resultado.h"

#include <QDateTime>
#include <QString>

#include <functional>

class TCdsDados;

// "fb_dados": the valid-student table as a report reads it, by display text.
class TFonteCdsDados final : public report::ReportDataSource
{
public:
    explicit TFonteCdsDados(const TCdsDados &tabela) : m_tabela(tabela) {}
    int rowCount() const override;
    bool hasField(const QString &field) const override;
    QString fieldText(int row, const QString &field) const override;
    int currentRow() const override;
    void setCurrentRow(int row) override;

private:
    const TCdsDados &m_tabela;
};

// "fb_dados" as the batch command's PDF module reads it: the printed texts of the valid students.
// The current row lives in alunos, so that one export leaves it where the next one reads it.
class TFonteAlunosImpressos final : public report::ReportDataSource
{
public:
    explicit TFonteAlunosImpressos(TAlunosImpressos &alunos) : m_alunos(alunos) {}
    int rowCount() const override { return int(m_alunos.linhas()); }
    bool hasField(const QString &field) const override;
    QString fieldText(int row, const QString &field) const override;
    int currentRow() const override { return m_alunos.linhaAtual; }
    void setCurrentRow(int row) override { m_alunos.linhaAtual = row; }

private:
    TAlunosImpressos &m_alunos;
};

// Upper case of the letters a-z only: "março" gives "MARçO".
QString MaiusculasAscii(QString texto);

// "DD DE MMMM DE YYYY" with Brazilian month names, whatever the system's locale, upper-cased
// a-z only: "05 DE MARçO DE 2019".
QString DataPorExtenso(const QDate &data);

// The file's creation time (its last-modification time where the file system keeps none),
// as "DD DE MMMM DE YYYY" with Brazilian month names, upper-cased a-z only. Fails (Ausente,
// naming the path) when no file is there.
Resultado<QString> DataExtenso(const QString &caminho);

// Sets the five variables of the listing and the cover sheet, in order: digital_signature,
// version ("VERSÃO " + versao), record_count ("1.234"), filename, data_extenso. The last one
// fails as DataExtenso, after the first four are set.
Feito PreencheVariaveis(const std::function<void(const QString &, const QString &)> &define,
                        std::int64_t qtdRegistros, const QString &digital_signature, const QString &versao,
                        const QString &caminho);

/*
 * Adapts two stores of the valid students to report::ReportDataSource, both read by field name.
 * TFonteCdsDados goes to the table's display texts and its cursor, and TFonteAlunosImpressos to
 * the packed printed texts, whose five field names map to Campo indices. PreencheVariaveis hands
 * five name and value pairs to a caller's define callback, taking the file name and the
 * spelled-out file date from the same trimmed path. It returns DataExtenso's failure when no file
 * is there.
 */
#include "VariaveisRelatorio.h"

#include "submission/CdsDados.h"
#include "support/Fmt.h"
#include "support/Resultado.h"

#include <QFileInfo>
#include <QLocale>

#include <iterator>
#include <optional>
#include <utility>

// A closed table reads as having no rows.
int TFonteCdsDados::rowCount() const { return m_tabela.Active() ? int(m_tabela.RecordCount()) : 0; }

// Every table column name counts, num_remessa included, so fieldText's call to Texto, which throws
// std::out_of_range on unknown names, only sees names that pass here.
bool TFonteCdsDados::hasField(const QString &field) const { return TCdsDados::IndiceColuna(field) >= 0; }

QString TFonteCdsDados::fieldText(int row, const QString &field) const
{
    return m_tabela.Texto(std::size_t(row), field);
}

int TFonteCdsDados::currentRow() const { return int(m_tabela.LinhaAtual()); }

// The table is held const, yet the cursor moves: SetLinhaAtual is const and sets a mutable cursor.
void TFonteCdsDados::setCurrentRow(int row) { m_tabela.SetLinhaAtual(std::size_t(row)); }

namespace {

// The printed columns, by field name (-1: not printed).
int campoImpresso(const QString &field)
{
    // Index i must name the column of Campo(i); the static_assert checks only the count, not the
    // order.
    static const QLatin1StringView campos[] = {QLatin1StringView("str_escola"), QLatin1StringView("str_nome"),
                                               QLatin1StringView("str_mae"), QLatin1StringView("str_nascimento"),
                                               QLatin1StringView("str_cpf")};
    static_assert(std::size(campos) == TAlunosImpressos::QtdCampos);
    for (int i = 0; i < TAlunosImpressos::QtdCampos; ++i) {
        if (field == campos[i])
            return i;
    }
    return -1;
}

QString MensagemSemArquivo(const QString &caminho) { return QStringLiteral("O arquivo não foi encontrado: ") + caminho; }

// The file's date as printed; none when no file is there.
std::optional<QString> DataDoArquivo(const QString &caminho)
{
    const QFileInfo info(caminho);
    if (caminho.isEmpty() || !info.exists())
        return std::nullopt;
    // Not every file system records a birth time.
    QDateTime criado = info.birthTime();
    if (!criado.isValid())
        criado = info.lastModified();
    return DataPorExtenso(criado.date());
}

} // namespace

bool TFonteAlunosImpressos::hasField(const QString &field) const { return campoImpresso(field) >= 0; }

QString TFonteAlunosImpressos::fieldText(int row, const QString &field) const
{
    // Reads the UTF-8 slice for that row and Campo; the field must be one that hasField accepts.
    return m_alunos.texto(std::size_t(row), TAlunosImpressos::Campo(campoImpresso(field)));
}

QString MaiusculasAscii(QString texto)
{
    for (QChar &c : texto) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return texto;
}

Resultado<QString> DataExtenso(const QString &caminho)
{
    std::optional<QString> data = DataDoArquivo(caminho);
    if (!data)
        return Falha{Falha::Codigo::Ausente, MensagemSemArquivo(caminho), {}, 0};
    return *std::move(data);
}

QString DataPorExtenso(const QDate &data)
{
    const QLocale ptBr(QLocale::Portuguese, QLocale::Brazil);
    // For 5 March 2019 Qt gives "05 DE março DE 2019", and only the a-z letters are raised.
    return MaiusculasAscii(ptBr.toString(data, QStringLiteral("dd 'DE' MMMM 'DE' yyyy")));
}

Feito PreencheVariaveis(const std::function<void(const QString &, const QString &)> &define,
                        std::int64_t qtdRegistros, const QString &digital_signature, const QString &versao,
                        const QString &caminho)
{
    define(QStringLiteral("digital_signature"), digital_signature);
    define(QStringLiteral("version"), QStringLiteral("VERSÃO ") + versao);
    define(QStringLiteral("record_count"), Fmt.Number(double(qtdRegistros), 0, u',', u'.'));
    define(QStringLiteral("filename"), MaiusculasAscii(QFileInfo(caminho.trimmed()).fileName()));
    // Uses the same trimmed path as the file name, so both variables describe one file.
    Resultado<QString> data = DataExtenso(caminho.trimmed());
    if (!data)
        return std::move(data).falha();
    define(QStringLiteral("data_extenso"), *data);
    return {};
}

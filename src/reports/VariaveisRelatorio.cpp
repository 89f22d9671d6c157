#include "VariaveisRelatorio.h"

#include "submission/CdsDados.h"
#include "support/Fmt.h"
#include "support/SisException.h"

#include <QFileInfo>
#include <QLocale>

int TFonteCdsDados::rowCount() const { return m_tabela.Active() ? int(m_tabela.RecordCount()) : 0; }

bool TFonteCdsDados::hasField(const QString &field) const { return TCdsDados::IndiceColuna(field) >= 0; }

QString TFonteCdsDados::fieldText(int row, const QString &field) const
{
    return m_tabela.Texto(std::size_t(row), field);
}

int TFonteCdsDados::currentRow() const { return int(m_tabela.LinhaAtual()); }

void TFonteCdsDados::setCurrentRow(int row) { m_tabela.SetLinhaAtual(std::size_t(row)); }

QString MaiusculasAscii(QString texto)
{
    for (QChar &c : texto) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return texto;
}

QString DataExtenso(const QString &caminho)
{
    const QFileInfo info(caminho);
    if (caminho.isEmpty() || !info.exists())
        throw ESisErro(QStringLiteral("O arquivo não foi encontrado: ") + caminho);
    // Not every file system records a birth time.
    QDateTime criado = info.birthTime();
    if (!criado.isValid())
        criado = info.lastModified();
    return DataPorExtenso(criado.date());
}

QString DataPorExtenso(const QDate &data)
{
    const QLocale ptBr(QLocale::Portuguese, QLocale::Brazil);
    return MaiusculasAscii(ptBr.toString(data, QStringLiteral("dd 'DE' MMMM 'DE' yyyy")));
}

void PreencheVariaveis(const std::function<void(const QString &, const QString &)> &define,
                       std::int64_t qtdRegistros, const QString &digital_signature, const QString &versao,
                       const QString &caminho)
{
    define(QStringLiteral("digital_signature"), digital_signature);
    define(QStringLiteral("version"), QStringLiteral("VERSÃO ") + versao);
    define(QStringLiteral("record_count"), Fmt.Number(double(qtdRegistros), 0, u',', u'.'));
    define(QStringLiteral("filename"), MaiusculasAscii(QFileInfo(caminho.trimmed()).fileName()));
    define(QStringLiteral("data_extenso"), DataExtenso(caminho.trimmed()));
}

/*
 * Builds the words that explain a grid cell from the code legend table, the column table and the
 * record's stored bytes. explicaCelula takes the cell's code, then adds the field's columns, its
 * value as read and, when the line's length was flagged, that code too. campoNaColuna maps a
 * column back to its field.
 */
#include "ExplicaFalha.h"

#include "critique/CellText.h"
#include "critique/FieldRules.h"
#include "pipeline/CsvFalhas.h"
#include "submission/RecordLayout.h"
#include "support/Win1252.h"

#include <QStringList>

namespace {

QString utf8(std::string_view texto)
{
    return QString::fromUtf8(texto.data(), qsizetype(texto.size()));
}

// The field as stored, without the blanks at its ends; the bytes are Windows-1252.
QString valorLido(const TNodeEstudante &registro, Coluna coluna)
{
    // Trimmed while still bytes, then converted from Windows-1252.
    return Win1252::toUnicode(TValorCampo(definicao(coluna).valor(registro)).trimmed());
}

QString comprimentoDaLinha(const TNodeEstudante &registro)
{
    // The first number is the length the load stored in the record, with its blanks trimmed.
    return QStringLiteral("A linha tem %1 caracteres; o layout tem %2")
        .arg(Win1252::toUnicode(registro.str_qtd_colunas.view()).trimmed())
        .arg(RecordLayout::kColumns);
}

} // namespace

QString legendaCodigo(int codigo)
{
    if (codigo < 0 || codigo >= kQtdCodigos)
        return {};
    return utf8(kCodigosErro[std::size_t(codigo)].legenda);
}

QString nomeEColunasDoCampo(Coluna coluna)
{
    const QString faixa = colunasDoCampo(coluna);
    // A field with no column range shows only its title.
    return faixa.isEmpty() ? tituloColuna(coluna) : QStringLiteral("%1 (%2)").arg(tituloColuna(coluna), faixa);
}

std::optional<Coluna> campoNaColuna(std::size_t coluna)
{
    for (const TDefinicaoColuna &d : kColunas) {
        // The range is half-open: first 201 and width 8 cover 201..208. Zero-width fields are
        // skipped, and the first match wins.
        if (d.posicao.width > 0 && coluna >= d.posicao.first && coluna < d.posicao.first + d.posicao.width)
            return d.coluna;
    }
    return std::nullopt;
}

QString explicaCelula(const TNodeEstudante &registro, Coluna coluna, const TContextoRegras &contexto)
{
    const int codigo = codigoCelula(registro, coluna, contexto);
    // A negative code means the cell has no marker.
    if (codigo < 0)
        return {};
    QStringList linhas{legendaCodigo(codigo)};
    // This cell is the line's length, not a field's columns, so only the length follows.
    if (coluna == Coluna::QtdColunas) {
        linhas << comprimentoDaLinha(registro) + u'.';
        return linhas.join(u'\n');
    }
    const bool umaColuna = definicao(coluna).posicao.width == 1;
    linhas << QStringLiteral("Campo %1, %2 %3")
                  .arg(tituloColuna(coluna), umaColuna ? QStringLiteral("coluna") : QStringLiteral("colunas"),
                       colunasDoCampo(coluna));
    const QString valor = valorLido(registro, coluna);
    linhas << (valor.isEmpty() ? QStringLiteral("Valor lido: (vazio)") : QStringLiteral("Valor lido: \"%1\"").arg(valor));
    if (registro.boo_qtd_colunas) {
        // The first code of the length column names the line-length fault on every cell of that
        // line.
        linhas << legendaCodigo(definicao(Coluna::QtdColunas).codigos[0]);
        linhas << comprimentoDaLinha(registro) + QStringLiteral(": o campo pode estar fora do lugar.");
    }
    return linhas.join(u'\n');
}

/*
 * Table model over a loaded submission that it points to but does not own. The row count is kept
 * apart from the submission. setRemessa attaches a submission with zero rows, publica then shows
 * as many rows as it holds, and limpa hides them again. Each data call reads one record by row and
 * runs the cell critique for the display text, the failure flag or the tooltip; alignment comes
 * from the column's definition.
 */
#include "ModeloEstudantes.h"

#include "critique/CellText.h"
#include "pipeline/ExplicaFalha.h"
#include "pipeline/RemessaCarregada.h"
#include "submission/Colunas.h"

#include <limits>

namespace {

QVariant alinhamento(int coluna)
{
    return QVariant::fromValue(definicao(Coluna(coluna)).direita ? Qt::AlignRight | Qt::AlignVCenter
                                                                 : Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

TModeloEstudantes::TModeloEstudantes(QObject *parent) : QAbstractTableModel(parent) {}

void TModeloEstudantes::setRemessa(const TRemessaCarregada *remessa)
{
    beginResetModel();
    m_remessa = remessa;
    m_linhas = 0;
    endResetModel();
}

void TModeloEstudantes::publica()
{
    beginResetModel();
    // A view counts rows in int; a file beyond that is shown up to it.
    const std::size_t total = m_remessa ? m_remessa->quantidade() : 0;
    // A file of 3,000,000,000 records shows 2,147,483,647 rows.
    m_linhas = int(std::min<std::size_t>(total, std::size_t(std::numeric_limits<int>::max())));
    endResetModel();
}

void TModeloEstudantes::limpa()
{
    // Skipping the reset when the model is already empty avoids a modelReset signal, which the
    // grid answers by restoring its initial column widths.
    if (m_linhas == 0)
        return;
    beginResetModel();
    m_linhas = 0;
    endResetModel();
}

void TModeloEstudantes::linhaMudou(int linha)
{
    // Rows outside the published range are ignored; a valid row refreshes all of its columns.
    if (linha >= 0 && linha < m_linhas)
        emit dataChanged(index(linha, 0), index(linha, kQtdColunas - 1));
}

int TModeloEstudantes::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_linhas;
}

int TModeloEstudantes::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kQtdColunas;
}

QVariant TModeloEstudantes::data(const QModelIndex &index, int role) const
{
    // Rows past the published count, or a model with no submission, give empty data.
    if (!index.isValid() || index.row() >= m_linhas || !m_remessa)
        return {};
    const TNodeEstudante &registro = m_remessa->registro(std::size_t(index.row()), m_cortado);
    switch (role) {
    case Qt::DisplayRole:
        return criticaCelula(registro, Coluna(index.column())).text;
    case PapelComFalha: {
        CellText buffer;
        // Answers whether the critique shows this cell as failed, giving it a local buffer to work
        // in.
        return criticaCelula(registro, Coluna(index.column()), buffer).mostradaComoFalha();
    }
    case Qt::TextAlignmentRole:
        return alinhamento(index.column());
    case Qt::ToolTipRole: {
        // Only on hover: a marked cell says which code, what it means and where the field lies.
        const QString explicacao = explicaCelula(registro, Coluna(index.column()), TContextoRegras::atual());
        if (explicacao.isEmpty())
            return {};
        // The text is escaped before newlines become <br>, so the inserted tags are not escaped.
        // white-space:pre keeps spacing and stops wrapping.
        return QStringLiteral("<p style='white-space:pre'>") +
               explicacao.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) + QStringLiteral("</p>");
    }
    default:
        return {};
    }
}

QVariant TModeloEstudantes::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kQtdColunas)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return tituloColuna(Coluna(section));
    case Qt::TextAlignmentRole:
        return alinhamento(section);
    default:
        return {};
    }
}

Qt::ItemFlags TModeloEstudantes::flags(const QModelIndex &index) const
{
    // No ItemIsEditable flag is set, so cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

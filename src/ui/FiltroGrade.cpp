/*
 * Maps the grid's shown rows to the model's rows. Unfiltered, each row maps to itself and nothing
 * is stored. Under filtra, m_linhas holds the accepted model rows in ascending order, and both
 * directions of the mapping go through it, the reverse one by binary search. A new source, a
 * source reset or mostraTodas drops the filter through a model reset, while refiltra moves one row
 * in or out with row insert/remove notices, so views keep their place.
 */
#include "FiltroGrade.h"

#include <algorithm>

TFiltroGrade::TFiltroGrade(QObject *parent) : QAbstractProxyModel(parent) {}

void TFiltroGrade::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    // Cuts every connection from the old source to this proxy, so its resets no longer reach it.
    if (sourceModel())
        sourceModel()->disconnect(this);
    QAbstractProxyModel::setSourceModel(source);
    m_linhas.clear();
    m_filtrada = false;
    // The model only ever resets (a load, a clear): a filter over the old rows means nothing then.
    if (source) {
        // The source's reset is mirrored: begin on its about-to-reset, and on the reset itself the
        // filter is dropped and its memory freed before the end.
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            m_linhas.clear();
            m_linhas.shrink_to_fit();
            m_filtrada = false;
            endResetModel();
        });
    }
    endResetModel();
}

void TFiltroGrade::filtra(const std::function<bool(int linha)> &aceita)
{
    beginResetModel();
    m_linhas.clear();
    const int total = sourceModel() ? sourceModel()->rowCount() : 0;
    // The ascending loop leaves m_linhas sorted, which lower_bound relies on. For example, with 5
    // rows and a test accepting 1 and 3, m_linhas is {1,3} and rowCount is 2.
    for (int linha = 0; linha < total; ++linha) {
        if (aceita(linha))
            m_linhas.push_back(linha);
    }
    m_filtrada = true;
    // Kept so refiltra can test single rows later against the same rule.
    m_aceita = aceita;
    endResetModel();
}

void TFiltroGrade::refiltra(int linha)
{
    // Ignored when unfiltered or out of range.
    if (!m_filtrada || linha < 0 || linha >= sourceModel()->rowCount())
        return;
    // A single binary search gives both whether the row is shown and where it sits or would go.
    // With {1,3,7} and row 5, onde points at 7, mostrada is 2 and estava is false; if 5 is now
    // accepted, it is inserted at shown row 2, giving {1,3,5,7}.
    const auto onde = std::lower_bound(m_linhas.begin(), m_linhas.end(), linha);
    const int mostrada = int(onde - m_linhas.begin());
    const bool estava = onde != m_linhas.end() && *onde == linha;
    // Same answer as before: the row stays where it is, and views get no notice.
    if (m_aceita(linha) == estava)
        return;
    if (estava) {
        beginRemoveRows({}, mostrada, mostrada);
        m_linhas.erase(onde);
        endRemoveRows();
    } else {
        beginInsertRows({}, mostrada, mostrada);
        m_linhas.insert(onde, linha);
        endInsertRows();
    }
}

void TFiltroGrade::mostraTodas()
{
    if (!m_filtrada)
        return;
    beginResetModel();
    m_linhas.clear();
    // Releases the vector's storage, so the unfiltered state keeps nothing per row.
    m_linhas.shrink_to_fit();
    m_filtrada = false;
    endResetModel();
}

int TFiltroGrade::linhaDoModelo(int linhaMostrada) const
{
    // Bounds come from rowCount, which is the filtered count when a filter is on.
    if (linhaMostrada < 0 || linhaMostrada >= rowCount())
        return -1;
    return m_filtrada ? m_linhas[std::size_t(linhaMostrada)] : linhaMostrada;
}

int TFiltroGrade::linhaMostrada(int linhaDoModelo) const
{
    if (!m_filtrada)
        return linhaDoModelo >= 0 && linhaDoModelo < rowCount() ? linhaDoModelo : -1;
    // With {1,3}, model row 3 gives shown row 1 and model row 2 gives -1.
    const auto it = std::lower_bound(m_linhas.begin(), m_linhas.end(), linhaDoModelo);
    return it != m_linhas.end() && *it == linhaDoModelo ? int(it - m_linhas.begin()) : -1;
}

QModelIndex TFiltroGrade::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    return sourceModel()->index(linhaDoModelo(proxyIndex.row()), proxyIndex.column());
}

QModelIndex TFiltroGrade::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int linha = linhaMostrada(sourceIndex.row());
    // A hidden row maps to an invalid index.
    return linha < 0 ? QModelIndex() : index(linha, sourceIndex.column());
}

QModelIndex TFiltroGrade::index(int row, int column, const QModelIndex &parent) const
{
    // A flat table: only the root has children, and indexes carry no internal pointer.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex TFiltroGrade::parent(const QModelIndex &) const
{
    return {};
}

int TFiltroGrade::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    return m_filtrada ? int(m_linhas.size()) : sourceModel()->rowCount();
}

int TFiltroGrade::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QVariant TFiltroGrade::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return {};
    if (orientation == Qt::Horizontal)
        return sourceModel()->headerData(section, orientation, role);
    // Rows are named by their line in the file, whatever the filter hides.
    const int linha = linhaDoModelo(section);
    if (linha < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(linha + 1);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

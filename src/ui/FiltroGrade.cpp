#include "FiltroGrade.h"

#include <algorithm>

TFiltroGrade::TFiltroGrade(QObject *parent) : QAbstractProxyModel(parent) {}

void TFiltroGrade::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    if (sourceModel())
        sourceModel()->disconnect(this);
    QAbstractProxyModel::setSourceModel(source);
    esqueceFiltro();
    // Rows are only ever added or dropped by a reset (a load, a clear): a filter over the old
    // rows means nothing then. Between resets a row's values change (an edit).
    if (source) {
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            esqueceFiltro();
            endResetModel();
        });
        connect(source, &QAbstractItemModel::dataChanged, this, &TFiltroGrade::linhasMudaram);
    }
    endResetModel();
}

void TFiltroGrade::esqueceFiltro()
{
    m_aceita = nullptr;
    m_linhas.clear();
    m_linhas.shrink_to_fit();
    m_filtrada = false;
}

void TFiltroGrade::filtra(std::function<bool(int linha)> aceita)
{
    beginResetModel();
    m_linhas.clear();
    const int total = sourceModel() ? sourceModel()->rowCount() : 0;
    for (int linha = 0; linha < total; ++linha) {
        if (aceita(linha))
            m_linhas.push_back(linha);
    }
    m_aceita = std::move(aceita);
    m_filtrada = true;
    endResetModel();
}

void TFiltroGrade::mostraTodas()
{
    if (!m_filtrada)
        return;
    beginResetModel();
    esqueceFiltro();
    endResetModel();
}

void TFiltroGrade::linhasMudaram(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    if (!m_filtrada) {
        emit dataChanged(index(topLeft.row(), topLeft.column()), index(bottomRight.row(), bottomRight.column()), roles);
        return;
    }
    for (int linha = topLeft.row(); linha <= bottomRight.row(); ++linha)
        testaDeNovo(linha, topLeft.column(), bottomRight.column(), roles);
}

// A changed row under a filter: painted anew where it stays, taken out or put in its place in
// file order where the test now answers otherwise.
void TFiltroGrade::testaDeNovo(int linha, int primeiraColuna, int ultimaColuna, const QList<int> &roles)
{
    const auto onde = std::lower_bound(m_linhas.begin(), m_linhas.end(), linha);
    const int posicao = int(onde - m_linhas.begin());
    const bool mostrada = onde != m_linhas.end() && *onde == linha;
    const bool aceita = m_aceita && m_aceita(linha);
    if (mostrada && aceita) {
        emit dataChanged(index(posicao, primeiraColuna), index(posicao, ultimaColuna), roles);
    } else if (mostrada) {
        beginRemoveRows({}, posicao, posicao);
        m_linhas.erase(onde);
        endRemoveRows();
    } else if (aceita) {
        beginInsertRows({}, posicao, posicao);
        m_linhas.insert(onde, linha);
        endInsertRows();
    }
}

int TFiltroGrade::linhaDoModelo(int linhaMostrada) const
{
    if (linhaMostrada < 0 || linhaMostrada >= rowCount())
        return -1;
    return m_filtrada ? m_linhas[std::size_t(linhaMostrada)] : linhaMostrada;
}

int TFiltroGrade::linhaMostrada(int linhaDoModelo) const
{
    if (!m_filtrada)
        return linhaDoModelo >= 0 && linhaDoModelo < rowCount() ? linhaDoModelo : -1;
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
    return linha < 0 ? QModelIndex() : index(linha, sourceIndex.column());
}

QModelIndex TFiltroGrade::index(int row, int column, const QModelIndex &parent) const
{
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

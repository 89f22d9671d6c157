#include "ModeloEstudantes.h"

#include "critique/CellText.h"
#include "submission/Registros.h"
#include "support/Win1252.h"

#include <array>
#include <limits>

namespace {

constexpr std::array<int, kQtdColunas> kLarguras = {60, 250, 250, 250, 50, 100, 50, 50, 50, 50, 80,
                                                    80, 250, 150, 150, 77, 77, 77, 77, 77, 150, 50};
constexpr int kColunaCols = 21;

} // namespace

TModeloEstudantes::TModeloEstudantes(QObject *parent) : QAbstractTableModel(parent) {}

int TModeloEstudantes::larguraColuna(int coluna)
{
    return coluna >= 0 && coluna < kQtdColunas ? kLarguras[std::size_t(coluna)] : 50;
}

void TModeloEstudantes::setRegistros(const TRegistros *registros)
{
    beginResetModel();
    m_registros = registros;
    m_linhas = 0;
    endResetModel();
}

void TModeloEstudantes::publica()
{
    beginResetModel();
    // A view counts rows in int; a file beyond that is shown up to it.
    const std::size_t total = m_registros ? m_registros->size() : 0;
    m_linhas = int(std::min<std::size_t>(total, std::size_t(std::numeric_limits<int>::max())));
    endResetModel();
}

void TModeloEstudantes::limpa()
{
    if (m_linhas == 0)
        return;
    beginResetModel();
    m_linhas = 0;
    endResetModel();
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
    if (!index.isValid() || index.row() >= m_linhas || !m_registros)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        TCellText buffer;
        return Win1252::toUnicode(Texto_Celula((*m_registros)[std::size_t(index.row())], index.column(), buffer));
    }
    case PapelComFalha: {
        TCellText buffer;
        const int codigo = Primeiro_Marcador(
            Texto_Celula((*m_registros)[std::size_t(index.row())], index.column(), buffer));
        return codigo >= 0 && codigo <= 16; // the line-length marker keeps the normal style
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(index.column() == kColunaCols ? Qt::AlignRight | Qt::AlignVCenter
                                                                 : Qt::AlignLeft | Qt::AlignVCenter);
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
        return Titulo_Coluna(section);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(section == kColunaCols ? Qt::AlignRight | Qt::AlignVCenter
                                                          : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags TModeloEstudantes::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

/*
 * Paints each grid cell by hand rather than through the style. paint asks estilo for a background,
 * a pen and boldness, based on the row's parity, the model's fault role and whether the row is the
 * view's first selected one. It then draws the text elided to the inset area. sizeHint measures
 * the same text with the same font through largura, so a column sized from it shows the text
 * whole.
 */
#include "DelegadoEstudantes.h"

#include "ModeloEstudantes.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPainter>

namespace {

// Used by both paint and largura, so the measured width and the drawn area stay in step.
constexpr int kMargem = 3; // text inset from the cell's left and right edges

// The first selected row of the view, or -1.
int primeiraSelecionada(const QStyleOptionViewItem &option)
{
    // When the option carries no item view, -1 means no row gets the selected colour.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    if (!view || !view->selectionModel())
        return -1;
    const QModelIndexList linhas = view->selectionModel()->selectedRows();
    // Only the first index in the selection model's list counts, so with several rows selected
    // just one row turns maroon.
    return linhas.isEmpty() ? -1 : linhas.first().row();
}

} // namespace

const QColor TDelegadoEstudantes::kTinta(170, 213, 255);
const QColor TDelegadoEstudantes::kFalha(255, 0, 0);
const QColor TDelegadoEstudantes::kSelecionada(128, 0, 0);

TDelegadoEstudantes::TDelegadoEstudantes(QObject *parent)
    : QStyledItemDelegate(parent), m_normal(fonte(false)), m_negrito(fonte(true))
{}

QFont TDelegadoEstudantes::fonte(bool negrito)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    font.setBold(negrito);
    return font;
}

TDelegadoEstudantes::Estilo TDelegadoEstudantes::estilo(int linha, bool comFalha, bool selecionada)
{
    // Example: row 3 with a fault gives kTinta, red and bold; row 0 without one gives an invalid
    // background and black text.
    Estilo resultado{linha % 2 == 1 ? kTinta : QColor(), comFalha ? kFalha : QColor(Qt::black), comFalha};
    if (selecionada)
        resultado.texto = kSelecionada; // faulty cells keep their bold
    return resultado;
}

void TDelegadoEstudantes::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // State_Selected alone would hold for every selected row; the row comparison keeps the maroon
    // to one row.
    const bool selecionada =
        option.state.testFlag(QStyle::State_Selected) && primeiraSelecionada(option) == index.row();
    const Estilo e = estilo(index.row(), index.data(TModeloEstudantes::PapelComFalha).toBool(), selecionada);
    // The base class never paints, so no selection band appears and an invalid background leaves
    // the view's own colour.
    if (e.fundo.isValid())
        painter->fillRect(option.rect, e.fundo);
    const QString texto = index.data(Qt::DisplayRole).toString();
    const auto alinhamento = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    const QRect area = option.rect.adjusted(kMargem, 0, -kMargem, 0);
    // Saving and restoring keeps this cell's font and pen from carrying over to the next cell
    // drawn with the same painter.
    painter->save();
    painter->setFont(e.negrito ? m_negrito : m_normal);
    painter->setPen(e.texto);
    const QString mostrado = painter->fontMetrics().elidedText(texto, Qt::ElideRight, area.width());
    painter->drawText(area, int(alinhamento) | Qt::TextSingleLine, mostrado);
    painter->restore();
}

int TDelegadoEstudantes::largura(const QString &texto, bool negrito) const
{
    // The text is cut at its inset from each edge, and the grid line takes the cell's last pixel.
    return QFontMetrics(negrito ? m_negrito : m_normal).horizontalAdvance(texto) + 2 * kMargem + 1;
}

QSize TDelegadoEstudantes::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool comFalha = index.data(TModeloEstudantes::PapelComFalha).toBool();
    // A view may ask for a hint with an empty rectangle; the normal font's line height is used
    // then.
    const int altura = option.rect.height() > 0 ? option.rect.height() : QFontMetrics(m_normal).height();
    // Faulty cells are measured in bold, which is wider, so the bold text is not elided.
    return {largura(index.data(Qt::DisplayRole).toString(), comFalha), altura};
}

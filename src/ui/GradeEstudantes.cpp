#include "GradeEstudantes.h"

#include "DelegadoEstudantes.h"
#include "FiltroGrade.h"
#include "ModeloEstudantes.h"

#include "submission/Colunas.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

const QColor TGradeEstudantes::kCorLinhas(212, 212, 212);

TGradeEstudantes::TGradeEstudantes(QWidget *parent)
    : QTableView(parent), m_modelo(new TModeloEstudantes(this)), m_filtro(new TFiltroGrade(this)),
      m_delegado(new TDelegadoEstudantes(this))
{
    m_filtro->setSourceModel(m_modelo);
    setModel(m_filtro);
    setItemDelegate(m_delegado);
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false); // drawn by paintEvent, vertical only and to the bottom of the view
    setWordWrap(false);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAutoFillBackground(true);
    QPalette cores = palette();
    cores.setColor(QPalette::Base, Qt::white);
    // The selected row shows only by its text colour: the style's row band is drawn in nothing.
    for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        cores.setColor(grupo, QPalette::Highlight, Qt::transparent);
    setPalette(cores);
    setFont(TDelegadoEstudantes::fonte(false));

    QHeaderView *linhas = verticalHeader();
    linhas->hide();
    linhas->setMinimumSectionSize(kAlturaLinha);
    linhas->setDefaultSectionSize(kAlturaLinha);
    linhas->setSectionResizeMode(QHeaderView::Fixed); // never sized to the contents: a million rows
    configuraCabecalho();
    // Each file starts as the first did: the columns at their widths, scrolled to the left. The
    // header keeps its sections through a model reset, so a column widened for one file would
    // stay so for the next.
    connect(m_modelo, &QAbstractItemModel::modelReset, this, &TGradeEstudantes::colunasIniciais);
}

void TGradeEstudantes::colunasIniciais()
{
    QHeaderView *cabecalho = horizontalHeader();
    for (const Coluna coluna : kTodasColunas)
        cabecalho->resizeSection(int(coluna), definicao(coluna).largura);
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

void TGradeEstudantes::mostraNumerosDasLinhas(bool mostra)
{
    QHeaderView *linhas = verticalHeader();
    if (mostra == linhas->isVisible())
        return;
    if (mostra) {
        linhas->setStyleSheet(horizontalHeader()->styleSheet());
        linhas->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    linhas->setVisible(mostra);
}

void TGradeEstudantes::configuraCabecalho()
{
    QHeaderView *cabecalho = horizontalHeader();
    cabecalho->setSectionsMovable(false);
    cabecalho->setSectionsClickable(false);
    cabecalho->setSortIndicatorShown(false);
    cabecalho->setHighlightSections(false);
    cabecalho->setStretchLastSection(false);
    cabecalho->setSectionResizeMode(QHeaderView::Interactive);
    cabecalho->setDefaultSectionSize(50);
    cabecalho->setMinimumSectionSize(8);
    cabecalho->setFixedHeight(kAlturaCabecalho);
    colunasIniciais();
    cabecalho->setStyleSheet(
        QStringLiteral("QHeaderView { background-color: rgb(228, 228, 228); border: none; }"
                       "QHeaderView::section { background-color: rgb(228, 228, 228); color: rgb(31, 73, 125);"
                       " font-family: Arial; font-weight: bold; font-size: 12px; border: none;"
                       " border-right: 1px solid rgb(212, 212, 212); padding: 0px 3px; }"));
}

void TGradeEstudantes::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    pintaLinhasVerticais();
}

void TGradeEstudantes::pintaLinhasVerticais()
{
    QPainter painter(viewport());
    painter.setPen(kCorLinhas);
    const QHeaderView *cabecalho = horizontalHeader();
    const int altura = viewport()->height();
    for (int coluna = 0; coluna < kQtdColunas; ++coluna) {
        const int x = cabecalho->sectionViewportPosition(coluna) + cabecalho->sectionSize(coluna) - 1;
        if (x >= 0 && x < viewport()->width())
            painter.drawLine(x, 0, x, altura);
    }
}

void TGradeEstudantes::mousePressEvent(QMouseEvent *event)
{
    // The middle button selects a row as the left one does.
    if (event->button() == Qt::MiddleButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            setCurrentIndex(index);
        return;
    }
    QTableView::mousePressEvent(event);
}

void TGradeEstudantes::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // A row brought into view comes to the middle; a row already in view stays where it is.
    const QRect area = visualRect(current);
    if (current.isValid() && (area.top() < 0 || area.bottom() >= viewport()->height()))
        scrollTo(current, QAbstractItemView::PositionAtCenter);
}

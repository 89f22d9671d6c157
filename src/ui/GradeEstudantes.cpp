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
        cabecalho->resizeSection(int(coluna), larguraInicial(int(coluna)));
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

int TGradeEstudantes::larguraInicial(int indice) const
{
    // Fields up to this many characters hold codes, dates and numbers, shown whole; longer ones
    // (names, addresses) keep their width and show the rest when widened.
    constexpr std::size_t kCampoCurto = 12;
    constexpr std::size_t kDigitosColunas = 4; // the line's length: up to 9999 columns whole
    const Coluna coluna = Coluna(indice);
    const TDefinicaoColuna &d = definicao(coluna);
    int largura = qMax(d.largura, horizontalHeader()->sectionSizeHint(indice));
    const std::size_t caracteres = coluna == Coluna::QtdColunas ? kDigitosColunas : d.posicao.width;
    if (caracteres == 0 || caracteres > kCampoCurto)
        return largura;
    const QString valor(qsizetype(caracteres), u'0');
    largura = qMax(largura, m_delegado->largura(valor, false));
    if (d.julgada()) {
        const QString marcador = QStringLiteral("(-%1-)").arg(int(d.codigos[0]), 2, 10, QChar(u'0'));
        // A required field that is blank shows the marker alone; the other rules write it after the value.
        const bool sozinho = d.regra == Regra::Obrigatorio || d.regra == Regra::Nome;
        // Code 17 is the one marker shown in the normal face.
        largura =
            qMax(largura, m_delegado->largura(sozinho ? marcador : valor + marcador, coluna != Coluna::QtdColunas));
    }
    return largura;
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
    cabecalho->setStyleSheet(
        QStringLiteral("QHeaderView { background-color: rgb(228, 228, 228); border: none; }"
                       "QHeaderView::section { background-color: rgb(228, 228, 228); color: rgb(31, 73, 125);"
                       " font-family: Arial; font-weight: bold; font-size: 12px; border: none;"
                       " border-right: 1px solid rgb(212, 212, 212); padding: 0px 3px; }"));
    colunasIniciais(); // the header's face decides how wide a title is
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

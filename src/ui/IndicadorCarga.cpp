/*
 * Builds the loading indicator, a pale yellow boxed panel with a red caption above a Cancelar link
 * and a clock panel at its right. The clock is painted with QPainter. Its position picks a code
 * from arr_relogio, horaDoRelogio turns that code into an hour, and only the hour hand moves. The
 * panel starts hidden. Callers set its text, centre it with centraliza, advance the clock and call
 * repintaJa when the event loop will not run for a while.
 */
#include "IndicadorCarga.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QtMath>

namespace {

constexpr int kLarguraRelogio = 50;
constexpr int kFaceRelogio = 43; // the glyph's size in pixels

QFont fonteLegenda()
{
    QFont font(QStringLiteral("Lucida Console")); // its stand-ins: FontStandIns.cpp
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(24);
    return font;
}

// A hand from the centre towards the hour, of the given length.
QPointF ponta(QPointF centro, double hora, double comprimento)
{
    // Each hour is 30 degrees, with sin for x and a negated cos for y because screen y grows
    // downward. Hour 0 points straight up; hour 3 with length 10 gives centro + (10, 0).
    const double angulo = qDegreesToRadians(hora * 30.0);
    return centro + QPointF(comprimento * std::sin(angulo), -comprimento * std::cos(angulo));
}

} // namespace

const QColor TRelogioCarga::kCor(0, 128, 255);

TRelogioCarga::TRelogioCarga(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("lb_Carregando"));
    setFixedWidth(kLarguraRelogio);
}

void TRelogioCarga::setPosicao(int posicao)
{
    // Out-of-range input is pinned to 0..20, so 25 becomes 20 and -1 becomes 0. An unchanged
    // position skips the repaint.
    posicao = std::clamp(posicao, 0, int(arr_relogio.size()));
    if (posicao == m_posicao)
        return;
    m_posicao = posicao;
    update();
}

void TRelogioCarga::avanca()
{
    // From 0 or from 20 the next face is 1, so advancing never returns to the blank state.
    setPosicao(m_posicao >= int(arr_relogio.size()) ? 1 : m_posicao + 1);
}

void TRelogioCarga::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_posicao == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A radius of 0.42 × 43, about 18 px, keeps the circle inside the 50 px wide panel.
    const double raio = kFaceRelogio * 0.42;
    const QPointF centro(width() / 2.0, height() / 2.0);
    QPen caneta(kCor, 2.5);
    painter.setPen(caneta);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centro, raio, raio);
    // Ticks at 0, 3, 6 and 9 only, each running from 0.78 to 0.95 of the radius.
    for (int marca = 0; marca < 12; marca += 3)
        painter.drawLine(ponta(centro, marca, raio * 0.78), ponta(centro, marca, raio * 0.95));
    caneta.setCapStyle(Qt::RoundCap);
    painter.setPen(caneta);
    painter.drawLine(centro, ponta(centro, 0, raio * 0.8)); // the minute hand stays at twelve
    caneta.setWidthF(3.5);
    painter.setPen(caneta);
    // Position 1 is the first entry. Position 0 has already returned above, and setPosicao clamps
    // to the array's size, so the index stays within arr_relogio.
    const int hora = horaDoRelogio(arr_relogio[std::size_t(m_posicao - 1)]);
    painter.drawLine(centro, ponta(centro, hora, raio * 0.55));
}

TIndicadorCarga::TIndicadorCarga(QWidget *parent)
    : QFrame(parent), m_legenda(new QLabel(this)), m_cancelar(new QLabel(this)), lb_Carregando(new TRelogioCarga(this))
{
    setObjectName(QStringLiteral("lb_Carreg"));
    setFixedSize(kLargura, kAltura);
    setAutoFillBackground(true);
    QPalette cores = palette();
    cores.setColor(QPalette::Window, QColor(254, 254, 235));
    setPalette(cores);
    setFrameShape(QFrame::Box);
    m_legenda->setFont(fonteLegenda());
    m_legenda->setAlignment(Qt::AlignCenter);
    QPalette vermelho = m_legenda->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    m_legenda->setPalette(vermelho);
    m_cancelar->setObjectName(QStringLiteral("lb_Cancelar"));
    m_cancelar->setTextFormat(Qt::RichText);
    m_cancelar->setText(QStringLiteral("<a href=\"cancelar\">Cancelar</a>"));
    m_cancelar->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    m_cancelar->setContentsMargins(0, 0, 4, 1);
    m_cancelar->setToolTip(QStringLiteral("Cancelar a carga (Esc)"));
    connect(m_cancelar, &QLabel::linkActivated, this, &TIndicadorCarga::cancelar);
    auto *coluna = new QVBoxLayout;
    coluna->setSpacing(0);
    coluna->addWidget(m_legenda, 1);
    coluna->addWidget(m_cancelar);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addLayout(coluna, 1);
    layout->addWidget(lb_Carregando);
    hide();
}

QString TIndicadorCarga::texto() const
{
    return m_legenda->text();
}

void TIndicadorCarga::setTexto(const QString &texto)
{
    m_legenda->setText(texto);
}

void TIndicadorCarga::centraliza()
{
    const QWidget *janela = parentWidget();
    if (!janela)
        return;
    // Halves of the window's outer size, as the window frame counts.
    const QSize externo = janela->frameGeometry().size();
    // For an 800 × 600 window frame: 400 − 126 = 274 and 300 − 28 = 272.
    move(externo.width() / 2 - width() / 2, externo.height() / 2 - height() / 2);
}

void TIndicadorCarga::repintaJa()
{
    // Raised so that siblings created later do not cover it. Repainting the window, the panel and
    // the clock runs at once instead of waiting for the event loop.
    raise();
    if (QWidget *janela = window())
        janela->repaint();
    repaint();
    lb_Carregando->repaint();
}

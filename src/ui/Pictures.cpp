#include "Pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap blank(int side)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void drawGlyphText(QPainter &painter, const QRectF &area, const QString &text, const QColor &colour)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(qMax(1, int(area.height() * 0.62)));
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(area, Qt::AlignCenter, text);
}

QPixmap roundBadge(int side, const QColor &fill, const QString &text)
{
    QPixmap pixmap = blank(side);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(side * 0.06, side * 0.06, side * 0.88, side * 0.88);
    painter.setPen(QPen(fill.darker(130), side / 32.0));
    painter.setBrush(fill);
    painter.drawEllipse(area);
    drawGlyphText(painter, area, text, Qt::white);
    return pixmap;
}

void drawCross(QPainter &painter, const QRectF &area, const QColor &colour, qreal width)
{
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(area.topLeft(), area.bottomRight());
    painter.drawLine(area.topRight(), area.bottomLeft());
}

} // namespace

namespace Pictures {

QPixmap info(int side)
{
    return roundBadge(side, QColor(0x1E, 0x6F, 0xC8), QStringLiteral("i"));
}

QPixmap question(int side)
{
    return roundBadge(side, QColor(0x00, 0x4E, 0x98), QStringLiteral("?"));
}

QPixmap warning(int side)
{
    QPixmap pixmap = blank(side);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(side * 0.5, side * 0.08);
    triangle.lineTo(side * 0.95, side * 0.9);
    triangle.lineTo(side * 0.05, side * 0.9);
    triangle.closeSubpath();
    painter.setPen(QPen(QColor(0xB0, 0x80, 0x00), side / 32.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0xF5, 0xC2, 0x11));
    painter.drawPath(triangle);
    drawGlyphText(painter, QRectF(0, side * 0.3, side, side * 0.6), QStringLiteral("!"), Qt::black);
    return pixmap;
}

QPixmap error(int side)
{
    QPixmap pixmap = blank(side);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor red(0xD3, 0x2F, 0x2F);
    painter.setPen(QPen(red.darker(130), side / 32.0));
    painter.setBrush(red);
    painter.drawEllipse(QRectF(side * 0.06, side * 0.06, side * 0.88, side * 0.88));
    drawCross(painter, QRectF(side * 0.32, side * 0.32, side * 0.36, side * 0.36), Qt::white, side * 0.09);
    return pixmap;
}

QPixmap close(int side)
{
    QPixmap pixmap = blank(side);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawCross(painter, QRectF(side * 0.3, side * 0.3, side * 0.4, side * 0.4), Qt::white, side / 10.0);
    return pixmap;
}

QPixmap tick(int side)
{
    QPixmap pixmap = blank(side);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x2E, 0x8B, 0x3A), side / 6.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF points[] = {{side * 0.15, side * 0.55}, {side * 0.4, side * 0.8}, {side * 0.85, side * 0.22}};
    painter.drawPolyline(points, 3);
    return pixmap;
}

QPixmap cross(int side)
{
    QPixmap pixmap = blank(side);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawCross(painter, QRectF(side * 0.2, side * 0.2, side * 0.6, side * 0.6), QColor(0xC6, 0x28, 0x28), side / 6.0);
    return pixmap;
}

} // namespace Pictures

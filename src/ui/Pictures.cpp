/*
 * Draws every picture at run time with QPainter, so nothing is loaded from disk. Each public
 * function starts from blank(), a transparent square of the requested logical side, paints on it,
 * and returns it. Every coordinate and pen width is a fraction of the side, so one drawing serves
 * any size. The file-local helpers (glyph text, round badge, diagonal cross, ruled sheet) are
 * shared by several pictures, and critique() also reuses tick().
 */
#include "Pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

// The backing store is side × ratio physical pixels but is painted in logical units. For example,
// side 32 at ratio 2 gives 64×64 pixels drawn as 32×32. Without an application object the ratio
// falls back to 1.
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
    // The text height is 62 % of the area, and at least one pixel. For the badge area of a 32 side
    // (28.16 high), that gives 17 pixels.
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
    // Insets the circle by 6 % on each side so the outline is not clipped. With side 32 the circle
    // starts at 1.92, is 28.16 wide, and has a 1-pixel pen (32/32).
    const QRectF area(side * 0.06, side * 0.06, side * 0.88, side * 0.88);
    painter.setPen(QPen(fill.darker(130), side / 32.0));
    painter.setBrush(fill);
    painter.drawEllipse(area);
    drawGlyphText(painter, area, text, Qt::white);
    return pixmap;
}

// Draws the two diagonals of the area, with round caps, in the given colour and width.
void drawCross(QPainter &painter, const QRectF &area, const QColor &colour, qreal width)
{
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(area.topLeft(), area.bottomRight());
    painter.drawLine(area.topRight(), area.bottomLeft());
}

// A sheet of paper with ruled lines, its top right corner folded.
void drawSheet(QPainter &painter, const QRectF &area, int lines)
{
    // The outline runs along the top until 30 % short of the right edge, then cuts down diagonally
    // to the right edge. That cut is the folded corner.
    const qreal fold = area.width() * 0.3;
    QPainterPath sheet;
    sheet.moveTo(area.topLeft());
    sheet.lineTo(area.right() - fold, area.top());
    sheet.lineTo(area.right(), area.top() + fold);
    sheet.lineTo(area.bottomRight());
    sheet.lineTo(area.bottomLeft());
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(0x5A, 0x6B, 0x7D), area.width() / 18.0));
    painter.setBrush(Qt::white);
    painter.drawPath(sheet);
    painter.setPen(QPen(QColor(0x9A, 0xB0, 0xC8), area.width() / 20.0));
    // The ruled lines share 70 % of the height, starting 20 % down and inset 18 % on each side.
    // With height 50 and 2 lines, the step is 35/3 ≈ 11.7, so the lines sit about 21.7 and 33.3
    // below the top.
    const qreal step = area.height() * 0.7 / (lines + 1);
    for (int i = 1; i <= lines; ++i) {
        const qreal y = area.top() + area.height() * 0.2 + step * i;
        painter.drawLine(QPointF(area.left() + area.width() * 0.18, y), QPointF(area.right() - area.width() * 0.18, y));
    }
}

} // namespace

namespace Pictures {

// The drawing order gives the depth: the folder's back with its tab first, then the sheet, then
// the front flap. The flap covers the sheet's lower part.
QPixmap openFile(int side)
{
    QPixmap pixmap = blank(side);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    painter.setPen(QPen(QColor(0xB0, 0x7A, 0x10), s / 24.0));
    painter.setBrush(QColor(0xF0, 0xC0, 0x50));
    QPainterPath back;
    back.moveTo(s * 0.08, s * 0.22);
    back.lineTo(s * 0.38, s * 0.22);
    back.lineTo(s * 0.46, s * 0.3);
    back.lineTo(s * 0.86, s * 0.3);
    back.lineTo(s * 0.86, s * 0.82);
    back.lineTo(s * 0.08, s * 0.82);
    back.closeSubpath();
    painter.drawPath(back);
    drawSheet(painter, QRectF(s * 0.26, s * 0.12, s * 0.48, s * 0.5), 2);
    // The pen and brush are set again because drawSheet() left its own pen and brush on the
    // painter.
    painter.setPen(QPen(QColor(0xB0, 0x7A, 0x10), s / 24.0));
    painter.setBrush(QColor(0xFF, 0xD8, 0x70));
    QPainterPath front;
    front.moveTo(s * 0.18, s * 0.44);
    front.lineTo(s * 0.96, s * 0.44);
    front.lineTo(s * 0.86, s * 0.82);
    front.lineTo(s * 0.08, s * 0.82);
    front.closeSubpath();
    painter.drawPath(front);
    return pixmap;
}

// A sheet with a pencil across it: the corrected copy.
QPixmap saveCopy(int side)
{
    QPixmap pixmap = blank(side);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    // The sheet is drawn first so that the pencil polygon lies over it. The thick rounded blue
    // stroke along the bottom edge is drawn last.
    drawSheet(painter, QRectF(s * 0.12, s * 0.06, s * 0.56, s * 0.78), 4);
    painter.setPen(QPen(QColor(0x8A, 0x5A, 0x00), s / 24.0));
    painter.setBrush(QColor(0xF0, 0xC0, 0x50));
    QPainterPath lapis;
    lapis.moveTo(s * 0.44, s * 0.86);
    lapis.lineTo(s * 0.48, s * 0.7);
    lapis.lineTo(s * 0.84, s * 0.34);
    lapis.lineTo(s * 0.96, s * 0.46);
    lapis.lineTo(s * 0.6, s * 0.82);
    lapis.closeSubpath();
    painter.drawPath(lapis);
    painter.setPen(QPen(QColor(0x1F, 0x49, 0x7D), s / 12.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(s * 0.08, s * 0.94), QPointF(s * 0.42, s * 0.94));
    return pixmap;
}

// A sheet under a magnifying glass. The lens brush has alpha 200, so the ruled lines still show
// faintly through it.
QPixmap viewFile(int side)
{
    QPixmap pixmap = blank(side);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    drawSheet(painter, QRectF(s * 0.12, s * 0.06, s * 0.56, s * 0.78), 4);
    painter.setPen(QPen(QColor(0x1F, 0x49, 0x7D), s / 12.0, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(QColor(0xD8, 0xEC, 0xFF, 200));
    painter.drawEllipse(QPointF(s * 0.58, s * 0.56), s * 0.18, s * 0.18);
    painter.drawLine(QPointF(s * 0.71, s * 0.69), QPointF(s * 0.9, s * 0.9));
    return pixmap;
}

QPixmap critique(int side)
{
    QPixmap pixmap = blank(side);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    drawSheet(painter, QRectF(s * 0.12, s * 0.06, s * 0.6, s * 0.84), 5);
    // Paints a full tick picture, scaled down into a square of 46 % of the side at the lower right
    // over the sheet. The source rectangle is the tick pixmap's whole size.
    painter.drawPixmap(QRectF(s * 0.5, s * 0.5, s * 0.46, s * 0.46), tick(side), QRectF(QPointF(), tick(side).size()));
    return pixmap;
}

QPixmap listing(int side)
{
    QPixmap pixmap = blank(side);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    // The small sheet is drawn first. The printer body then covers its lower half, so the sheet
    // appears to come out of the top. A white tray and a green light follow.
    drawSheet(painter, QRectF(s * 0.26, s * 0.04, s * 0.48, s * 0.5), 3);
    painter.setPen(QPen(QColor(0x3C, 0x46, 0x50), s / 24.0));
    painter.setBrush(QColor(0x8C, 0x98, 0xA4));
    painter.drawRoundedRect(QRectF(s * 0.06, s * 0.4, s * 0.88, s * 0.34), s * 0.06, s * 0.06);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(s * 0.24, s * 0.64, s * 0.52, s * 0.3));
    painter.setBrush(QColor(0x40, 0xC0, 0x40));
    painter.drawEllipse(QPointF(s * 0.82, s * 0.5), s * 0.04, s * 0.04);
    return pixmap;
}

QPixmap coverSheet(int side)
{
    QPixmap pixmap = blank(side);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    drawSheet(painter, QRectF(s * 0.16, s * 0.04, s * 0.68, s * 0.9), 4);
    painter.setPen(QPen(QColor(0x1F, 0x49, 0x7D), s / 16.0));
    painter.drawLine(QPointF(s * 0.28, s * 0.2), QPointF(s * 0.56, s * 0.2)); // the addressee's line
    painter.setPen(QPen(QColor(0xC0, 0x30, 0x30), s / 20.0));
    painter.setBrush(QColor(0xE8, 0x50, 0x50));
    painter.drawEllipse(QPointF(s * 0.66, s * 0.78), s * 0.1, s * 0.1); // the seal
    return pixmap;
}

// The info and question badges share roundBadge(). They differ only in fill colour and glyph.
QPixmap info(int side)
{
    return roundBadge(side, QColor(0x1E, 0x6F, 0xC8), QStringLiteral("i"));
}

QPixmap question(int side)
{
    return roundBadge(side, QColor(0x00, 0x4E, 0x98), QStringLiteral("?"));
}

// The triangle has round joins, so its corners are soft. The "!" is centred in the band from 30 %
// to 90 % of the height, which is the wide part of the triangle.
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
    // The cross box is 36 % of the side and starts at 32 %, so it is centred at 50 % inside the
    // red disc.
    drawCross(painter, QRectF(side * 0.32, side * 0.32, side * 0.36, side * 0.36), Qt::white, side * 0.09);
    return pixmap;
}

// Only a white cross on a transparent square; whatever lies behind it gives the contrast.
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
    // The three points make a short stroke down, then a long stroke up to the right. The pen is a
    // sixth of the side wide, with round ends.
    const QPointF points[] = {{side * 0.15, side * 0.55}, {side * 0.4, side * 0.8}, {side * 0.85, side * 0.22}};
    painter.drawPolyline(points, 3);
    return pixmap;
}

QPixmap cross(int side)
{
    QPixmap pixmap = blank(side);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The red cross spans the middle 60 % of the square.
    drawCross(painter, QRectF(side * 0.2, side * 0.2, side * 0.6, side * 0.6), QColor(0xC6, 0x28, 0x28), side / 6.0);
    return pixmap;
}

} // namespace Pictures

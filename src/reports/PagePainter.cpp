/*
 * Draws prepared pages on any QPainter. It lays out and measures everything in fixed layout units
 * of 2400 per inch and only scales to the device at the end, so text widths do not depend on the
 * device. paint runs in three passes: fills, then text, pictures and rich text in page order, then
 * lines grouped by pen. Plain text takes one of three paths: simple HTML runs, wrapped text
 * through QPainter, or a single unshaped glyph run. Faces are cached per object and per bold state
 * for the painter's lifetime.
 */
#include "PagePainter.h"

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QPainterPath>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Layout units per millimetre, 2400 / 25.4 ≈ 94.49.
constexpr double U = PagePainter::kUnitsPerMm;

// Converts a rectangle from millimetres to layout units.
QRectF units(const QRectF &mm) { return {mm.x() * U, mm.y() * U, mm.width() * U, mm.height() * U}; }

// The text's box inside the object's inner gaps.
QRectF innerBox(const Primitive &item)
{
    // The gaps are 96-dpi pixels, converted to millimetres and shrunk in from each side. For
    // example, a 2 px gap is about 0.53 mm on each side of the box.
    const ReportObject &o = *item.object;
    const double gx = o.gapXPx * kMmPerPx96;
    const double gy = o.gapYPx * kMmPerPx96;
    return units(item.rect.adjusted(gx, gy, -gx, -gy));
}

// &amp; is replaced last, so "&amp;lt;" becomes the literal text "&lt;" rather than "<". Moving it
// earlier would decode such text twice.
QString decodeEntities(QString s)
{
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    s.replace(QStringLiteral("&nbsp;"), QString(QChar(0xA0)));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

// Where a single line starts (baseline, left end) for the object's alignment.
QPointF lineOrigin(const ReportObject &o, const QRectF &box, const QRawFont &raw, double width)
{
    double x = box.left() + o.paragraphGapPx * kMmPerPx96 * U;
    if (o.alignment & Qt::AlignRight)
        x = box.right() - width;
    else if (o.alignment & Qt::AlignHCenter)
        x = box.left() + (box.width() - width) / 2;
    double baseline = box.top() + raw.ascent();
    if (o.alignment & Qt::AlignVCenter)
        baseline = box.top() + (box.height() - raw.ascent() - raw.descent()) / 2 + raw.ascent();
    else if (o.alignment & Qt::AlignBottom)
        baseline = box.bottom() - raw.descent();
    return {x, baseline};
}

} // namespace

// Splits text at <b>, <i> and <u>, each opening or closing tag starting a new run. Every other tag
// is dropped. The flags are switches, not counters, so in <b><b>x</b>y the y is already plain. A
// '<' with no matching '>' is kept as literal text. For example, "<b>A:</b> 3" gives a bold "A:"
// run and a plain " 3" run.
std::vector<TextRun> parseSimpleHtml(const QString &html)
{
    std::vector<TextRun> runs;
    TextRun current;
    const auto flush = [&] {
        if (!current.text.isEmpty())
            runs.push_back(current);
        current.text.clear();
    };
    qsizetype i = 0;
    while (i < html.size()) {
        const qsizetype open = html.indexOf(u'<', i);
        const qsizetype close = open < 0 ? -1 : html.indexOf(u'>', open);
        if (open < 0 || close < 0) {
            current.text += decodeEntities(html.mid(i));
            break;
        }
        current.text += decodeEntities(html.mid(i, open - i));
        const QString tag = html.mid(open + 1, close - open - 1).trimmed().toLower();
        const bool end = tag.startsWith(u'/');
        const QString name = end ? tag.mid(1) : tag;
        if (name == u"b" || name == u"i" || name == u"u") {
            flush();
            bool &flag = name == u"b" ? current.bold : name == u"i" ? current.italic : current.underline;
            flag = !end;
        }
        i = close + 1;
    }
    flush();
    return runs;
}

// A 1×1 image whose resolution is the layout resolution, 94.49 × 1000 rounded to 94488 dots per
// metre. Rich text laid out against it measures in the same units as everything else.
PagePainter::PagePainter() : m_layoutDevice(1, 1, QImage::Format_RGB32)
{
    m_layoutDevice.setDotsPerMeterX(int(std::lround(U * 1000)));
    m_layoutDevice.setDotsPerMeterY(int(std::lround(U * 1000)));
}

// The pixel size in units is sizePx × (25.4/96) × (2400/25.4) = sizePx × 25, so 9 gives 225 and
// 14.67 gives 367. Hinting and kerning are off so that glyph advances match drawLine's design
// metrics on every device.
QFont PagePainter::font(const FontSpec &spec, bool bold)
{
    QFont f(spec.family);
    f.setPixelSize(int(std::lround(spec.sizePx * kMmPerPx96 * U)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

// The cache is keyed by the ReportObject's address, one map per bold state. The objects must
// therefore stay alive and unmoved while this painter draws them. Each object's face is built
// once, then reused for every page it appears on.
const PagePainter::Face &PagePainter::faceOf(const ReportObject &object, bool bold)
{
    auto &cache = m_faces[bold ? 1 : 0];
    auto it = cache.find(&object);
    if (it == cache.end()) {
        QFont f = font(object.font, bold);
        QRawFont raw = QRawFont::fromFont(f);
        it = cache.emplace(&object, Face{f, raw}).first;
    }
    return it->second;
}

// Positions are running sums of design advances, with no shaping or kerning, so the width returned
// is exactly what is drawn. With draw set to false the call only measures. An empty string returns
// 0.
double PagePainter::drawLine(QPainter &painter, const Face &face, QPointF origin, const QString &text, bool draw)
{
    const QList<quint32> glyphs = face.raw.glyphIndexesForString(text);
    const QList<QPointF> advances = face.raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    double x = 0;
    for (const QPointF &advance : advances) {
        positions.append(QPointF(x, 0));
        x += advance.x();
    }
    if (draw && !glyphs.isEmpty()) {
        QGlyphRun run;
        run.setRawFont(face.raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        run.setUnderline(face.font.underline());
        painter.drawGlyphRun(origin, run);
    }
    return x;
}

void PagePainter::paint(QPainter &painter, const Page &page, double dotsPerMm)
{
    painter.save();
    painter.scale(dotsPerMm / U, dotsPerMm / U);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fills under everything, lines over the texts: grouped by kind, so a PDF page changes its
    // pen a few times instead of at every cell. Lines of one pen go out as one path.
    for (const Primitive &item : page.items) {
        if (item.kind == Primitive::Kind::Fill)
            painter.fillRect(units(item.rect), item.color);
    }
    // Text, pictures and rich text are drawn in the page's item order, so a later item covers an
    // earlier one.
    for (const Primitive &item : page.items) {
        switch (item.kind) {
        case Primitive::Kind::Text: drawText(painter, item); break;
        case Primitive::Kind::Picture: drawPicture(painter, item); break;
        case Primitive::Kind::RichText: drawRichText(painter, item); break;
        case Primitive::Kind::Fill:
        case Primitive::Kind::Line: break;
        }
    }
    drawLines(painter, page);
    painter.restore();
}

// After the stable sort, lines of one colour and width are adjacent and keep their page order.
// Each such group becomes one path and one pen change. Square caps extend each segment by half the
// pen width, so sides meeting at a corner close with no notch.
void PagePainter::drawLines(QPainter &painter, const Page &page)
{
    std::vector<const Primitive *> lines;
    for (const Primitive &item : page.items) {
        if (item.kind == Primitive::Kind::Line)
            lines.push_back(&item);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Primitive *a, const Primitive *b) {
        return std::pair(a->color.rgba(), a->widthMm) < std::pair(b->color.rgba(), b->widthMm);
    });
    painter.setBrush(Qt::NoBrush);
    for (std::size_t i = 0; i < lines.size();) {
        const Primitive &first = *lines[i];
        QPainterPath path;
        for (; i < lines.size() && lines[i]->color == first.color && lines[i]->widthMm == first.widthMm; ++i) {
            path.moveTo(lines[i]->line.p1() * U);
            path.lineTo(lines[i]->line.p2() * U);
        }
        painter.setPen(QPen(first.color, first.widthMm * U, Qt::SolidLine, Qt::SquareCap));
        painter.drawPath(path);
    }
}

// HTML text takes the run path. Wrapped text goes to QPainter::drawText, clipped only when clip is
// set. Everything else is drawn as one measured glyph run.
void PagePainter::drawText(QPainter &painter, const Primitive &item)
{
    const ReportObject &o = *item.object;
    const QRectF box = innerBox(item);
    if (o.html) {
        drawHtmlText(painter, item, box);
        return;
    }
    const Face &face = faceOf(o, o.font.bold);
    painter.setPen(item.color);
    if (o.wordWrap) {
        painter.save();
        painter.setFont(face.font);
        if (o.clip)
            painter.setClipRect(units(item.rect), Qt::IntersectClip);
        const int flags = int(o.alignment) | Qt::TextWordWrap;
        painter.drawText(box.adjusted(o.paragraphGapPx * kMmPerPx96 * U, 0, 0, 0), flags, item.text);
        painter.restore();
        return;
    }
    const double width = drawLine(painter, face, {}, item.text, false);
    const QPointF origin = lineOrigin(o, box, face.raw, width);
    // A clip region is only set when the line actually overruns the inner box by more than half a
    // unit. Text that fits costs no clip. When clipping does apply, it cuts at the object's outer
    // rect, not at the inner box.
    const bool cut = o.clip && (origin.x() < box.left() - 0.5 || origin.x() + width > box.right() + 0.5);
    if (cut) {
        painter.save();
        painter.setClipRect(units(item.rect), Qt::IntersectClip);
    }
    drawLine(painter, face, origin, item.text);
    if (cut)
        painter.restore();
}

// One line of runs; the box is never wrapped and the runs keep the object's alignment.
void PagePainter::drawHtmlText(QPainter &painter, const Primitive &item, const QRectF &box)
{
    const ReportObject &o = *item.object;
    const std::vector<TextRun> runs = parseSimpleHtml(item.text);
    std::vector<double> widths;
    double width = 0;
    for (const TextRun &run : runs) {
        // Each run is measured with the bold or regular face. The sum gives the line width used
        // for alignment.
        widths.push_back(drawLine(painter, faceOf(o, o.font.bold || run.bold), {}, run.text, false));
        width += widths.back();
    }
    // The origin is computed once for the whole line, with the object's base face metrics. Each
    // run then starts where the previous one's measured width ends.
    QPointF origin = lineOrigin(o, box, faceOf(o, o.font.bold).raw, width);
    painter.setPen(item.color);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // A copy, so setting italic or underline leaves the cached face unchanged. Such runs get a
        // fresh QRawFont on every draw.
        Face face = faceOf(o, o.font.bold || runs[i].bold);
        if (runs[i].italic || runs[i].underline) {
            face.font.setItalic(runs[i].italic);
            face.font.setUnderline(runs[i].underline);
            face.raw = QRawFont::fromFont(face.font);
        }
        drawLine(painter, face, origin, runs[i].text);
        origin.rx() += widths[i];
    }
}

// The document is laid out at the layout resolution and at the inner box's width. Its default font
// is the object's face. Anything taller than the box is clipped away.
void PagePainter::drawRichText(QPainter &painter, const Primitive &item)
{
    const QRectF box = innerBox(item);
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&m_layoutDevice);
    doc.setDocumentMargin(0);
    doc.setDefaultFont(faceOf(*item.object, item.object->font.bold).font);
    doc.setHtml(item.text);
    doc.setTextWidth(box.width());
    painter.save();
    painter.translate(box.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), box.size()), Qt::IntersectClip);
    doc.drawContents(&painter, QRectF(QPointF(0, 0), box.size()));
    painter.restore();
}

// The image is fitted inside the box keeping its aspect ratio, then centred. For example, a
// 200×100 image in a 50×15 mm box becomes 30×15 mm, with 10 mm left free on each side.
void PagePainter::drawPicture(QPainter &painter, const Primitive &item)
{
    const QImage &image = item.object->picture;
    if (image.isNull())
        return;
    const QRectF box = units(item.rect);
    QSizeF size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.drawImage(target, image);
}

} // namespace report

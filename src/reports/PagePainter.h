#pragma once

#include "PreparedReport.h"

#include <QFont>
#include <QImage>
#include <QRawFont>

#include <unordered_map>

class QPainter;

namespace report {

// Draws pages on any paint device: the preview, a printer, a PDF writer, an image. One path
// for all of them, so what is previewed is what is printed.
class PagePainter
{
public:
    PagePainter();

    // The painter draws in device units with (0, 0) at the page's top-left corner;
    // dotsPerMm is the device's resolution times the zoom.
    void paint(QPainter &painter, const Page &page, double dotsPerMm);

    // Layout units: fonts are sized and text is measured at 2400 dpi, whatever the device.
    static constexpr double kUnitsPerMm = 2400.0 / 25.4;
    static QFont font(const FontSpec &spec, bool bold);

private:
    void drawLines(QPainter &painter, const Page &page);
    void drawText(QPainter &painter, const Primitive &item);
    void drawHtmlText(QPainter &painter, const Primitive &item, const QRectF &box);
    void drawRichText(QPainter &painter, const Primitive &item);
    void drawPicture(QPainter &painter, const Primitive &item);
    struct Face
    {
        QFont font;
        QRawFont raw;
    };
    const Face &faceOf(const ReportObject &object, bool bold);
    // Draws one line of text from its baseline's left end; returns its width. Glyphs are looked up
    // directly: report text needs no shaping, and skipping it halves the cost of a PDF page.
    static double drawLine(QPainter &painter, const Face &face, QPointF origin, const QString &text, bool draw = true);

    std::unordered_map<const ReportObject *, Face> m_faces[2];
    QImage m_layoutDevice; // the resolution rich text is laid out at
};

// A run of HTML text: <b>, <i>, <u> and the usual entities.
struct TextRun
{
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};
std::vector<TextRun> parseSimpleHtml(const QString &html);

} // namespace report

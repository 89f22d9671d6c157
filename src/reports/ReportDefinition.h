#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <map>
#include <vector>

// A banded report definition. Lengths are millimetres; font heights are pixels at 96 dpi
// (1/96 inch), as the layouts are drawn. Texts may hold [expressions] (see ReportExpression.h).
namespace report {

inline constexpr double kMmPerPx96 = 25.4 / 96.0;

enum Side : unsigned { NoSide = 0, LeftSide = 1, TopSide = 2, RightSide = 4, BottomSide = 8, AllSides = 15 };

struct Frame
{
    unsigned sides = NoSide;
    QColor color = Qt::black;
    double widthMm = kMmPerPx96; // one pixel
};

struct FontSpec
{
    QString family = QStringLiteral("Liberation Sans");
    double sizePx = 13; // at 96 dpi: 9 px = 6.75 pt
    bool bold = false;
};

struct ReportObject
{
    enum class Kind { Text, Line, Picture, RichText };
    Kind kind = Kind::Text;
    QRectF rect; // relative to the band; a line runs from topLeft to bottomRight
    // Text: plain, or with <b>/<i>/<u> when html is set; RichText: Qt rich text (HTML).
    QString text;
    // Values inserted into the text are printed as they are, never evaluated again.
    FontSpec font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool html = false;
    bool wordWrap = true;
    bool clip = true;          // text is cut at the object's edges
    double gapXPx = 2;         // inner gaps
    double gapYPx = 1;
    double paragraphGapPx = 0; // first-line indent
    Frame frame;
    QColor fill; // invalid: transparent
    QImage picture; // scaled to fit, proportions kept, centred
};

struct Band
{
    enum class Type { PageHeader, GroupHeader, MasterData, PageFooter, Child };
    Type type = Type::Child;
    QString name;
    double heightMm = 0;
    Frame frame;
    QColor fill;
    std::vector<ReportObject> objects;
    // Printed right after this band, in order (each may have children of its own).
    std::vector<Band> children;
    // GroupHeader: a new group starts when this field's text changes from one row to the next.
    QString groupField;
    bool startNewPage = false; // GroupHeader: every group after the first starts a page
};

struct ReportDefinition
{
    QString name;
    QSizeF pageMm{210, 297};
    QMarginsF marginsMm{10, 10, 10, 10};
    QString dataSourceName; // as written in field expressions: [name."field"]
    // At most one of each; groups nest in the given order (outermost first).
    std::vector<Band> pageHeaders;
    std::vector<Band> groupHeaders;
    std::vector<Band> masterData;
    std::vector<Band> pageFooters;
    // Report variables and their values, printed literally.
    std::map<QString, QString> variables;
};

} // namespace report

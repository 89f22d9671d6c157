#pragma once

#include "ReportDataSource.h"
#include "ReportDefinition.h"
#include "ReportExpression.h"

#include <QDateTime>
#include <QLineF>

#include <unordered_map>
#include <vector>

namespace report {

// One drawing instruction of a page, in millimetres from the page's top-left corner.
struct Primitive
{
    enum class Kind { Fill, Line, Text, Picture, RichText };
    Kind kind = Kind::Text;
    QRectF rect;
    QLineF line;
    QColor color;
    double widthMm = 0;
    QString text;                         // Text and RichText, expressions evaluated
    const ReportObject *object = nullptr; // Text, Picture, RichText: font, alignment, picture
};

struct Page
{
    QSizeF sizeMm;
    std::vector<Primitive> items;
};

// A report laid out into pages. Only where each band lands is kept; the primitives of a page
// are made when it is asked for, so a long report costs little memory and opens at once. The
// definition and the data source must outlive it and stay unchanged.
class PreparedReport
{
public:
    // Every expression is checked first; fails (Conteudo) on a faulty definition.
    static Resultado<PreparedReport> prepare(const ReportDefinition &definition, ReportDataSource &data, const QDateTime &now);

    int pageCount() const { return int(m_pages.size()); }
    QSizeF pageSizeMm() const { return m_definition->pageMm; }
    Page page(int index) const;
    // The page's texts (rich text as plain text), for searching.
    QStringList pageTexts(int index) const;

private:
    struct Placed
    {
        const Band *band;
        double topMm;
        int row;  // -1: none
        int line; // row number within the group
    };
    struct PageLayout
    {
        std::vector<Placed> bands;
        int dataRows = 0;
    };
    class Builder;

    QString value(const Expression &e, const Placed &placed, int pageIndex) const;
    void addBand(Page &page, const Placed &placed, int pageIndex) const;
    void addObject(Page &page, const ReportObject &object, QPointF origin, const Placed &placed, int pageIndex) const;

    const ReportDefinition *m_definition = nullptr;
    const ReportDataSource *m_data = nullptr;
    QDateTime m_now;
    std::unordered_map<const ReportObject *, Template> m_templates;
    std::vector<PageLayout> m_pages;
};

} // namespace report

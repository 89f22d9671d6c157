/*
 * Lays a banded report out into pages and builds each page's drawing primitives only when it is
 * asked for. prepare first parses the Text and RichText objects of every band, checking each field
 * and variable they name, and keeps the templates by object address. The Builder then records, per
 * page, which band lands at what height, for which row and group line, and how many data rows the
 * page holds. page() walks those records later, so the definition's objects must stay at their
 * addresses and the data must stay unchanged.
 */
#include "PreparedReport.h"

#include <QTextDocument>
#include "PagePainter.h"

namespace report {

namespace {

// Tolerance for rounding in millimetre sums, so that a band ending exactly at the bottom limit
// still fits.
constexpr double kEpsilonMm = 0.001;

// Height of a band plus all its descendants: a 10 mm header with children of 5 and 3 mm gives 18.
double chainHeight(const Band &band)
{
    double h = band.heightMm;
    for (const Band &child : band.children)
        h += chainHeight(child);
    return h;
}

// As the painter shows it: blanks kept.
QString plainText(const QString &html)
{
    // Joins the run texts the simple-HTML parser yields, so only the tags are dropped.
    QString text;
    for (const TextRun &run : parseSimpleHtml(html))
        text += run.text;
    return text;
}

// Takes the first band, or null when there is none.
const Band *single(const std::vector<Band> &bands) { return bands.empty() ? nullptr : &bands.front(); }

// Adds one Line primitive for each side bit set in frame.sides, along the edges of r; sides 0 adds
// nothing.
void frameLines(Page &page, const QRectF &r, const Frame &frame)
{
    const auto add = [&](unsigned side, QPointF a, QPointF b) {
        if (frame.sides & side)
            page.items.push_back({Primitive::Kind::Line, {}, QLineF(a, b), frame.color, frame.widthMm, {}, nullptr});
    };
    add(LeftSide, r.topLeft(), r.bottomLeft());
    add(TopSide, r.topLeft(), r.topRight());
    add(RightSide, r.topRight(), r.bottomRight());
    add(BottomSide, r.bottomLeft(), r.bottomRight());
}

} // namespace

// Places the bands on pages: page header chain at the top of every page, groups in row order,
// data rows while they fit, the page footer at the bottom of every page.
class PreparedReport::Builder
{
public:
    Builder(PreparedReport &report, const ReportDefinition &d, const ReportDataSource &data)
        : m_report(report), m_def(d), m_data(data)
    {
        m_footer = single(d.pageFooters);
        // The footer's top is fixed once, e.g. 297 − 10 − 15 = 272 mm for a 15 mm footer chain,
        // and data stops above it.
        m_bottom = d.pageMm.height() - d.marginsMm.bottom() - (m_footer ? chainHeight(*m_footer) : 0);
    }

    // A page is opened before any row, so a definition without a data band still gives one page
    // with its header and footer; bands placed before the first row read currentRow.
    void run(int currentRow)
    {
        const Band *master = single(m_def.masterData);
        m_row = currentRow;
        newPage();
        if (master) {
            std::vector<QString> keys(m_def.groupHeaders.size());
            for (int row = 0; row < m_data.rowCount(); ++row) {
                m_row = row;
                startGroups(row, keys, *master);
                // Group headers are placed first, so they may turn the page before the row's own
                // fit check.
                if (!fits(master->heightMm))
                    nextPage();
                // Each starting group resets m_line to 0, so the pre-increment numbers rows 1, 2,
                // 3 within the group; the row is counted on the page where it lands.
                place(*master, ++m_line);
                ++m_report.m_pages.back().dataRows;
            }
        }
        endPage();
    }

private:
    void startGroups(int row, std::vector<QString> &keys, const Band &master)
    {
        // Once a group starts, every inner group restarts too: keys [A, x] followed by [B, x]
        // reprint both headers. Row 0 starts every group, and the keys are updated at every level
        // even when nothing starts.
        bool started = false;
        for (std::size_t g = 0; g < keys.size(); ++g) {
            const Band &header = m_def.groupHeaders[g];
            QString key = m_data.fieldText(row, header.groupField);
            started = started || row == 0 || key != keys[g];
            keys[g] = std::move(key);
            if (!started)
                continue;
            m_line = 0;
            // Only groups after the first turn the page, so the report does not open on an empty
            // page.
            if (header.startNewPage && row > 0)
                nextPage();
            // A header chain is kept with at least one data row; if both do not fit, the page
            // turns before the header.
            if (!fits(chainHeight(header) + master.heightMm))
                nextPage();
            placeChain(header);
        }
    }

    // With a 272 mm limit, a 10 mm band at 262 mm fits (272 ≤ 272.001) and one at 262.5 mm does
    // not.
    bool fits(double heightMm) const { return m_y + heightMm <= m_bottom + kEpsilonMm; }

    void place(const Band &band, int line)
    {
        // The row stored is the one being laid out at that moment, so headers and footers placed
        // on a page turn carry the row that caused the turn.
        m_report.m_pages.back().bands.push_back({&band, m_y, m_row, line});
        m_y += band.heightMm;
    }

    void placeChain(const Band &band)
    {
        // The chain is laid out depth first, one band under the other, all with the current group
        // line.
        place(band, m_line);
        for (const Band &child : band.children)
            placeChain(child);
    }

    void newPage()
    {
        m_report.m_pages.emplace_back();
        m_y = m_def.marginsMm.top();
        if (const Band *header = single(m_def.pageHeaders))
            placeChain(*header);
    }

    void endPage()
    {
        if (!m_footer)
            return;
        // The footer goes at the fixed bottom limit, not under the last band, so it sits at the
        // same height on every page.
        m_y = m_bottom;
        placeChain(*m_footer);
    }

    void nextPage()
    {
        endPage();
        newPage();
    }

    PreparedReport &m_report;
    const ReportDefinition &m_def;
    const ReportDataSource &m_data;
    const Band *m_footer = nullptr;
    double m_bottom = 0;
    double m_y = 0;
    int m_row = -1;
    int m_line = 0;
};

namespace {

Falha faultyDefinition(const QString &message)
{
    return Falha{Falha::Codigo::Conteudo, message, {}, 0};
}

// The walk covers the band and all its children depth first, and checks the group field as well;
// the first fault ends it and is returned.
Feito parseBand(const Band &band, const ReportDefinition &d, const ReportDataSource &data,
                std::unordered_map<const ReportObject *, Template> &templates)
{
    for (const ReportObject &o : band.objects) {
        if (o.kind != ReportObject::Kind::Text && o.kind != ReportObject::Kind::RichText)
            continue;
        Resultado<Template> parsed = parseTemplate(o.text, d.dataSourceName);
        if (!parsed)
            return std::move(parsed).falha();
        Template &t = *parsed;
        for (const Template::Piece &p : t.pieces) {
            if (!p.expression)
                continue;
            const Expression &e = *p.expression;
            if (e.kind == Expression::Kind::Field && !data.hasField(e.name))
                return faultyDefinition(QStringLiteral("Campo desconhecido: %1.\"%2\"").arg(d.dataSourceName, e.name));
            if (e.kind == Expression::Kind::Variable && !d.variables.contains(e.name))
                return faultyDefinition(QStringLiteral("Variável desconhecida: %1").arg(e.name));
        }
        templates.emplace(&o, std::move(t));
    }
    if (!band.groupField.isEmpty() && !data.hasField(band.groupField))
        return faultyDefinition(QStringLiteral("Campo de grupo desconhecido: %1").arg(band.groupField));
    for (const Band &child : band.children) {
        if (Feito parsed = parseBand(child, d, data, templates); !parsed)
            return parsed;
    }
    return {};
}

} // namespace

Resultado<PreparedReport> PreparedReport::prepare(const ReportDefinition &definition, ReportDataSource &data,
                                                  const QDateTime &now)
{
    PreparedReport r;
    r.m_definition = &definition;
    r.m_data = &data;
    r.m_now = now;
    // Bands are checked in this order, so the fault reported is the first one met in it.
    for (const auto *bands : {&definition.pageHeaders, &definition.groupHeaders, &definition.masterData,
                              &definition.pageFooters}) {
        for (const Band &band : *bands) {
            if (Feito parsed = parseBand(band, definition, data, r.m_templates); !parsed)
                return std::move(parsed).falha();
        }
    }
    // Layout runs only after validation, because it reads group fields by name and fieldText may
    // only be asked for fields that hasField accepted.
    Builder(r, definition, data).run(data.currentRow());
    if (!definition.masterData.empty() && data.rowCount() > 0)
        data.setCurrentRow(data.rowCount() - 1);
    return r;
}

QString PreparedReport::value(const Expression &e, const Placed &placed, int pageIndex) const
{
    // TotalPages is known here because the whole layout is finished before any page is built; page
    // numbers count from 1.
    switch (e.kind) {
    case Expression::Kind::Line: return QString::number(placed.line);
    case Expression::Kind::Count: return QString::number(m_pages[std::size_t(pageIndex)].dataRows);
    case Expression::Kind::Page: return QString::number(pageIndex + 1);
    case Expression::Kind::TotalPages: return QString::number(m_pages.size());
    case Expression::Kind::Date: return m_now.toString(QStringLiteral("dd/MM/yyyy"));
    case Expression::Kind::Time: return m_now.toString(QStringLiteral("HH:mm"));
    case Expression::Kind::Variable: return m_definition->variables.at(e.name);
    // Bands placed with no row (-1) print their fields empty.
    case Expression::Kind::Field: return placed.row < 0 ? QString() : m_data->fieldText(placed.row, e.name);
    }
    return {};
}

void PreparedReport::addObject(Page &page, const ReportObject &o, QPointF origin, const Placed &placed,
                               int pageIndex) const
{
    const QRectF r = o.rect.translated(origin);
    // The fill goes first and the frame lines last, so the frame is drawn over the content.
    if (o.fill.isValid())
        page.items.push_back({Primitive::Kind::Fill, r, {}, o.fill, 0, {}, nullptr});
    switch (o.kind) {
    case ReportObject::Kind::Line:
        page.items.push_back({Primitive::Kind::Line, {}, QLineF(r.topLeft(), r.bottomRight()), o.color,
                              o.frame.widthMm, {}, nullptr});
        break;
    case ReportObject::Kind::Picture:
        page.items.push_back({Primitive::Kind::Picture, r, {}, {}, 0, {}, &o});
        break;
    case ReportObject::Kind::Text:
    case ReportObject::Kind::RichText: {
        const Template &t = m_templates.at(&o);
        // Inserted values are escaped in HTML texts, so they print as written and not as markup.
        const bool escape = o.html || o.kind == ReportObject::Kind::RichText;
        // A text without expressions is a single literal piece and is used as it is; an empty text
        // has no pieces and evaluates to an empty string.
        QString text = t.constant() && !t.pieces.empty() ? t.pieces.front().literal
                                                         : evaluate(t, [&](const Expression &e) {
                                                               return value(e, placed, pageIndex);
                                                           }, escape);
        const auto kind = o.kind == ReportObject::Kind::Text ? Primitive::Kind::Text : Primitive::Kind::RichText;
        page.items.push_back({kind, r, {}, o.color, 0, std::move(text), &o});
        break;
    }
    }
    frameLines(page, r, o.frame);
}

void PreparedReport::addBand(Page &page, const Placed &placed, int pageIndex) const
{
    const Band &band = *placed.band;
    // The band spans the printable width, e.g. 210 − 10 − 10 = 190 mm, and its objects are placed
    // from its top-left corner.
    const QPointF origin(m_definition->marginsMm.left(), placed.topMm);
    const QRectF r(origin, QSizeF(m_definition->pageMm.width() - m_definition->marginsMm.left() -
                                      m_definition->marginsMm.right(),
                                  band.heightMm));
    if (band.fill.isValid())
        page.items.push_back({Primitive::Kind::Fill, r, {}, band.fill, 0, {}, nullptr});
    for (const ReportObject &o : band.objects)
        addObject(page, o, origin, placed, pageIndex);
    frameLines(page, r, band.frame);
}

Page PreparedReport::page(int index) const
{
    Page p;
    p.sizeMm = m_definition->pageMm;
    // An index out of range gives a page with its size and no items.
    if (index < 0 || index >= pageCount())
        return p;
    for (const Placed &placed : m_pages[std::size_t(index)].bands)
        addBand(p, placed, index);
    return p;
}

QStringList PreparedReport::pageTexts(int index) const
{
    QStringList texts;
    // Fills, lines and pictures are skipped; html Text loses its tags the way the painter does,
    // and RichText goes through QTextDocument.
    for (const Primitive &item : page(index).items) {
        if (item.kind == Primitive::Kind::Text) {
            texts.append(item.object->html ? plainText(item.text) : item.text);
        } else if (item.kind == Primitive::Kind::RichText) {
            QTextDocument doc;
            doc.setHtml(item.text);
            texts.append(doc.toPlainText());
        }
    }
    return texts;
}

} // namespace report

/*
 * Lays a report's pages one under another, each with a kGap border, in a scroll area whose
 * vertical value is a pixel offset. Page size in pixels comes from the report's millimetres ×
 * logical DPI × zoom. paintEvent works out which pages meet the exposed rectangle and paints them
 * with PagePainter. The pages come from a cache of recently used pages, held in most-recent-first
 * order. Scrolling emits currentPageChanged.
 */
#include "ReportPageView.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGap = 12;           // pixels around each page
constexpr std::size_t kCached = 6; // a screenful at the smallest zoom

} // namespace

ReportPageView::ReportPageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    viewport()->setAutoFillBackground(true);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
    viewport()->setPalette(p);
    // Emits only when the scroll moves the view to a different page index, not on every pixel.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        const int page = currentPage();
        if (page != m_lastReported) {
            m_lastReported = page;
            emit currentPageChanged(page);
        }
    });
}

void ReportPageView::setReport(const report::PreparedReport *report)
{
    m_report = report;
    // The cached pages and the highlight belong to the old report, so they are dropped.
    m_cache.clear();
    m_highlightPage = -1;
    m_lastReported = -1;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

// Converts logical DPI to pixels per millimetre, scaled by zoom. At 96 DPI and zoom 1 that is
// about 3.78.
double ReportPageView::pixelsPerMm() const { return logicalDpiX() / 25.4 * m_zoom; }

QSizeF ReportPageView::pagePixels() const
{
    return m_report ? m_report->pageSizeMm() * pixelsPerMm() : QSizeF();
}

// One step is a page height plus a gap. With 1000-pixel pages, page 2 starts at 12 + 2 × 1012 =
// 2036.
double ReportPageView::pageTop(int page) const { return kGap + page * (pagePixels().height() + kGap); }

void ReportPageView::setZoom(double zoom)
{
    // The page is read before the zoom changes, so the same page stays at the top afterwards.
    const int page = currentPage();
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    updateScrollBars();
    goToPage(page);
    viewport()->update();
}

double ReportPageView::pageWidthZoom() const
{
    if (!m_report)
        return 1;
    // Zoom at which the page width, plus a gap on each side, fills the viewport. An 800-pixel view
    // and a page about 794 pixels wide at zoom 1 give (800 − 24) / 794 ≈ 0.98.
    return (viewport()->width() - 2 * kGap) / (m_report->pageSizeMm().width() * logicalDpiX() / 25.4);
}

double ReportPageView::wholePageZoom() const
{
    if (!m_report)
        return 1;
    const double h = (viewport()->height() - 2 * kGap) / (m_report->pageSizeMm().height() * logicalDpiY() / 25.4);
    // The smaller of the two, so that the page fits both ways.
    return std::min(pageWidthZoom(), h);
}

int ReportPageView::currentPage() const
{
    if (!m_report || m_report->pageCount() == 0)
        return 0;
    const double step = pagePixels().height() + kGap;
    // Adding half a step rounds to the nearest page. With a step of 1012, value 505 gives page 0
    // and 506 gives page 1.
    const int page = int((verticalScrollBar()->value() + step / 2) / step);
    return std::clamp(page, 0, m_report->pageCount() - 1);
}

void ReportPageView::goToPage(int page)
{
    if (!m_report)
        return;
    // The upper bound never drops below 0, so std::clamp keeps lo ≤ hi even for an empty report.
    page = std::clamp(page, 0, std::max(0, m_report->pageCount() - 1));
    // pageTop − kGap equals page × step, so the gap above the page stays in view.
    verticalScrollBar()->setValue(int(pageTop(page)) - kGap);
}

void ReportPageView::setHighlight(int page, const QRectF &areaMm)
{
    m_highlightPage = page;
    m_highlight = areaMm;
    if (page >= 0) {
        const double y = pageTop(page) + areaMm.top() * pixelsPerMm();
        // Scrolls only when the mark's top is above the view or within 40 pixels of its bottom. It
        // then places the mark a third of the way down.
        if (y < verticalScrollBar()->value() || y > verticalScrollBar()->value() + viewport()->height() - 40)
            verticalScrollBar()->setValue(int(y - viewport()->height() / 3));
    }
    viewport()->update();
}

void ReportPageView::updateScrollBars()
{
    const QSizeF page = pagePixels();
    const int count = m_report ? m_report->pageCount() : 0;
    const double total = kGap + count * (page.height() + kGap);
    // Scroll bars take int: beyond that the view would need another unit, which no report reaches.
    verticalScrollBar()->setRange(0, int(std::min(2e9, std::max(0.0, total - viewport()->height()))));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setRange(0, std::max(0, int(page.width() + 2 * kGap) - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// paintEvent takes its positions straight from the scroll bar values, so a full repaint is all a
// scroll needs.
void ReportPageView::scrollContentsBy(int, int) { viewport()->update(); }

void ReportPageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // The factors 1.25 and 0.8 are reciprocals, so one notch in and one out restore the zoom.
        emit zoomRequested(event->angleDelta().y() > 0 ? 1.25 : 0.8);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// Home and End go to the first and last page; the other keys scroll.
void ReportPageView::keyPressEvent(QKeyEvent *event)
{
    if (m_report && event->key() == Qt::Key_Home)
        goToPage(0);
    else if (m_report && event->key() == Qt::Key_End)
        goToPage(m_report->pageCount() - 1);
    else
        QAbstractScrollArea::keyPressEvent(event);
}

const report::Page &ReportPageView::page(int index)
{
    // On a hit the entry moves to the front. On a miss the page is fetched from the report, placed
    // at the front, and the oldest entry beyond kCached is dropped. The returned reference is to
    // the front entry, which this call never removes.
    auto it = std::find_if(m_cache.begin(), m_cache.end(), [index](const auto &p) { return p.first == index; });
    if (it != m_cache.end()) {
        m_cache.splice(m_cache.begin(), m_cache, it);
        return m_cache.front().second;
    }
    m_cache.emplace_front(index, m_report->page(index));
    if (m_cache.size() > kCached)
        m_cache.pop_back();
    return m_cache.front().second;
}

void ReportPageView::paintEvent(QPaintEvent *event)
{
    if (!m_report || m_report->pageCount() == 0)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF size = pagePixels();
    const double step = size.height() + kGap;
    // Centres a page narrower than the viewport; otherwise it starts at the gap, shifted by the
    // horizontal scroll.
    const double x = std::max<double>(kGap, (viewport()->width() - size.width()) / 2) - horizontalScrollBar()->value();
    const double top = verticalScrollBar()->value() + event->rect().top();
    const double bottom = verticalScrollBar()->value() + event->rect().bottom();
    // Turns the exposed rectangle into content coordinates and then into a page range. With a step
    // of 1012 and exposed content from 1500 to 2100, pages 1 and 2 are painted.
    const int first = std::max(0, int((top - kGap) / step));
    const int last = std::min(m_report->pageCount() - 1, int((bottom - kGap) / step));
    for (int i = first; i <= last; ++i) {
        const QPointF origin(x, pageTop(i) - verticalScrollBar()->value());
        // A grey copy offset by 3 pixels, under the white page, gives the shadow.
        painter.fillRect(QRectF(origin + QPointF(3, 3), size), QColor(0x50, 0x50, 0x50));
        painter.fillRect(QRectF(origin, size), Qt::white);
        painter.save();
        painter.translate(origin);
        m_painter.paint(painter, page(i), pixelsPerMm());
        if (i == m_highlightPage) {
            const double k = pixelsPerMm();
            // The highlight is stored in millimetres and is scaled here into the page's pixel
            // coordinates.
            const QRectF r(m_highlight.x() * k, m_highlight.y() * k, m_highlight.width() * k, m_highlight.height() * k);
            painter.fillRect(r, QColor(255, 220, 0, 110));
            painter.setPen(QPen(QColor(230, 120, 0), 2));
            painter.drawRect(r);
        }
        painter.restore();
    }
}

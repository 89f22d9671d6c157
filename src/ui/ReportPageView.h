#pragma once

#include "reports/PagePainter.h"
#include "reports/PreparedReport.h"

#include <QAbstractScrollArea>

#include <list>

// Pages of a prepared report one under the other. Only the pages in view are made and painted,
// so a report of thousands of pages scrolls at once.
class ReportPageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit ReportPageView(QWidget *parent = nullptr);

    // The report must outlive the view or be replaced first.
    void setReport(const report::PreparedReport *report);
    void setZoom(double zoom); // 1 = 100 %
    double zoom() const { return m_zoom; }
    // Zoom at which a page fills the width or the whole view.
    double pageWidthZoom() const;
    double wholePageZoom() const;

    int currentPage() const; // 0-based: the page at the top of the view
    void goToPage(int page);
    // Marks an area of a page (millimetres) and brings it into view; page -1 removes it.
    void setHighlight(int page, const QRectF &areaMm);

signals:
    void currentPageChanged(int page);
    // Ctrl + wheel: the view asks for a zoom by this factor.
    void zoomRequested(double factor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    double pixelsPerMm() const;
    QSizeF pagePixels() const;
    double pageTop(int page) const;
    void updateScrollBars();
    const report::Page &page(int index);

    const report::PreparedReport *m_report = nullptr;
    double m_zoom = 1.0;
    int m_lastReported = -1;
    int m_highlightPage = -1;
    QRectF m_highlight;
    report::PagePainter m_painter;
    std::list<std::pair<int, report::Page>> m_cache; // the few pages last painted
};

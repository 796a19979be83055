#pragma once

#include "platform/report/preparedreport.h"

#include <QHash>
#include <QImage>
#include <QScrollArea>
#include <QSet>

#include <memory>

namespace Core {

// Shows the pages of a prepared report at a zoom: one page, or two side by side (the first on
// the right, as an Arabic book opens). The preview window drives it; it only draws, scrolls and
// keeps the current page and zoom.
class ReportPageView : public QScrollArea
{
    Q_OBJECT

public:
    enum class Fit { None, WholePage, PageWidth, TwoPages };

    explicit ReportPageView(QWidget *parent = nullptr);
    ~ReportPageView() override;

    void setReport(std::shared_ptr<const Platform::PreparedReport> report);
    const Platform::PreparedReport *report() const { return m_report.get(); }
    int pageCount() const { return m_report ? m_report->pageCount() : 0; }

    // Follows a report that gained pages since it was set (one still being prepared): the
    // current page stays; with `redraw` the pages shown are drawn again (the number of pages
    // they show is known once the last page is in).
    void pagesAdded(bool redraw);

    // 0-based; out-of-range values are cut to the pages there are.
    void setCurrentPage(int page);
    int currentPage() const { return m_page; }

    // The page keys: Page Down shows the rest of a page taller than the view a screen at a time,
    // then the top of the next page; Page Up goes back the same way, to the foot of the page
    // before. Nothing moves past the foot of the last page or the top of the first.
    void pageDown();
    void pageUp();

    // Zoom in percent (100: a unit of 1/96 inch is one pixel). Setting it ends a fit mode.
    void setZoom(double percent);
    double zoom() const { return m_zoom; }
    // Fits whole pages, the page width or two pages into the view; the zoom follows the view's
    // size until a zoom is set.
    void setFit(Fit fit);
    Fit fit() const { return m_fit; }

    // Marks a rectangle of the current page (found text); a null rectangle clears it.
    void setHighlight(const QRectF &rect);

signals:
    void currentPageChanged(int page);
    void zoomChanged(double percent);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Canvas;
    void relayout();
    double fittedZoom() const;
    // The page drawn at the current zoom. A page that cannot be read or drawn comes out blank
    // and the error is shown once, after the paint, as a message: the program goes on.
    QImage pageImage(int page);

    std::shared_ptr<const Platform::PreparedReport> m_report;
    Canvas *m_canvas = nullptr;
    int m_page = 0;
    double m_zoom = 100;
    Fit m_fit = Fit::None;
    QRectF m_highlight;
    QHash<int, QImage> m_images;   // rendered pages at the current zoom
    QSet<int> m_failedPages;       // pages whose error has been shown
};

} // namespace Core

/*
 * Shows a prepared report in a scroll area, one page or two side by side on a canvas widget. A
 * change of report, page, zoom or fit goes through relayout(), which settles the zoom and sizes
 * the canvas; painting then asks pageImage() for the pages, drawn on demand and kept in m_images.
 * A kept image holds the zoom and highlight it was drawn with, so code that changes either has to
 * drop the images concerned.
 */
#include "reportpageview.h"

#include "platform/messageservice.h"
#include "platform/report/reportpainter.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <exception>

namespace Core {

namespace {
constexpr int Gap = 12;
}

// The widget inside the scroll area: grey desk, white pages with a shadow.
class ReportPageView::Canvas : public QWidget
{
public:
    explicit Canvas(ReportPageView *view) : QWidget(view), m_view(view)
    {
        // paintEvent fills the whole widget, so Qt need not erase the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        if (!m_view->m_report || m_view->pageCount() == 0)
            return;
        const bool two = m_view->m_fit == Fit::TwoPages;
        std::vector<int> pages{m_view->m_page};
        if (two && m_view->m_page + 1 < m_view->pageCount())
            pages.push_back(m_view->m_page + 1);
        // Pages are placed from the right edge leftwards: the current page at the right, the next
        // one to its left.
        int right = width() - Gap;
        int x = right;
        for (int page : pages) {
            const QImage image = m_view->pageImage(page);
            // The size in widget units: at a pixel ratio of 2, an image 1600 pixels wide takes
            // 800.
            const QSizeF size = image.deviceIndependentSize();
            x -= int(size.width());
            const QRect target(QPoint(std::max(Gap, x), Gap), size.toSize());
            painter.fillRect(target.translated(3, 3), QColor(0x50, 0x50, 0x50));
            painter.drawImage(target, image);
            x -= Gap;
        }
    }

private:
    ReportPageView *m_view;
};

ReportPageView::ReportPageView(QWidget *parent) : QScrollArea(parent)
{
    m_canvas = new Canvas(this);
    setWidget(m_canvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
}

ReportPageView::~ReportPageView() = default;

void ReportPageView::setReport(std::shared_ptr<const Platform::PreparedReport> report)
{
    m_report = std::move(report);
    // Images are keyed by page number alone, so those of the former report would be shown for the
    // new one.
    m_images.clear();
    m_failedPages.clear();
    m_highlight = QRectF();
    m_page = 0;
    relayout();
    // A new report is read from the top of its first page, wherever the last one was left.
    verticalScrollBar()->setValue(0);
    emit currentPageChanged(m_page);
}

// The current page and highlight stay as they are. Pass `redraw` when pages already drawn may have
// changed, since their kept images are reused otherwise.
void ReportPageView::pagesAdded(bool redraw)
{
    if (redraw)
        m_images.clear();
    relayout();
}

void ReportPageView::setCurrentPage(int page)
{
    // The inner max keeps the upper bound at 0 for a report without pages; std::clamp must not get
    // a bound of -1.
    const int bounded = std::clamp(page, 0, std::max(0, pageCount() - 1));
    if (bounded == m_page)
        return;
    m_page = bounded;
    m_highlight = QRectF();
    // The page entered may be kept with the highlight of an earlier visit, so it is drawn anew.
    m_images.remove(m_page);
    relayout();
    verticalScrollBar()->setValue(0);
    emit currentPageChanged(m_page);
}

void ReportPageView::pageDown()
{
    QScrollBar *bar = verticalScrollBar();
    if (bar->value() < bar->maximum())
        bar->setValue(std::min(bar->value() + bar->pageStep(), bar->maximum()));
    else if (m_page + 1 < pageCount())
        setCurrentPage(m_page + 1);
}

void ReportPageView::pageUp()
{
    QScrollBar *bar = verticalScrollBar();
    if (bar->value() > bar->minimum()) {
        bar->setValue(std::max(bar->value() - bar->pageStep(), bar->minimum()));
    } else if (m_page > 0) {
        setCurrentPage(m_page - 1);
        // Replaces the top position set by setCurrentPage(), so that reading backwards goes on
        // from the end of the previous page.
        bar->setValue(bar->maximum());
    }
}

void ReportPageView::setZoom(double percent)
{
    // A zoom set by hand ends the fit; otherwise relayout() would replace it at once.
    m_fit = Fit::None;
    const double bounded = std::clamp(percent, 10.0, 500.0);
    if (bounded != m_zoom) {
        m_zoom = bounded;
        m_images.clear();
    }
    relayout();
    emit zoomChanged(m_zoom);
}

void ReportPageView::setFit(Fit fit)
{
    m_fit = fit;
    relayout();
    emit zoomChanged(m_zoom);
}

// Applies to the current page and is cleared when the page changes, so move to the page first.
void ReportPageView::setHighlight(const QRectF &rect)
{
    m_highlight = rect;
    m_images.remove(m_page);
    m_canvas->update();
}

double ReportPageView::fittedZoom() const
{
    if (!m_report || pageCount() == 0)
        return m_zoom;
    const QSizeF page = m_report->pageSize(m_page);
    // Takes off the same margins that relayout() adds to the canvas, 28 in each direction.
    const QSize room = viewport()->size() - QSize(2 * Gap + 4, 2 * Gap + 4);
    switch (m_fit) {
    case Fit::WholePage:
        // The tighter direction decides: a page of 800 by 1000 in a room of 400 by 600 gives 50
        // percent, not 60.
        return std::min(room.width() / page.width(), room.height() / page.height()) * 100;
    case Fit::PageWidth:
        // Leaves room for the vertical scroll bar in advance, so that its appearing does not cover
        // part of the page's width.
        return (room.width() - verticalScrollBar()->sizeHint().width()) / page.width() * 100;
    case Fit::TwoPages:
        return std::min((room.width() - Gap) / (2 * page.width()), room.height() / page.height())
            * 100;
    case Fit::None:
        break;
    }
    return m_zoom;
}

void ReportPageView::relayout()
{
    if (m_fit != Fit::None) {
        const double zoom = std::clamp(fittedZoom(), 10.0, 500.0);
        // A negligible difference keeps the zoom, and with it the images already drawn.
        if (std::abs(zoom - m_zoom) > 0.01) {
            m_zoom = zoom;
            m_images.clear();
        }
    }
    QSize size(200, 200);
    if (m_report && pageCount() > 0) {
        const QSizeF page = m_report->pageSize(m_page) * (m_zoom / 100);
        // Uses the same test as paintEvent(): the last page stands alone even in the two-page fit.
        const int count = m_fit == Fit::TwoPages && m_page + 1 < pageCount() ? 2 : 1;
        size = QSize(int(page.width()) * count + Gap * (count + 1) + 4,
                     int(page.height()) + 2 * Gap + 4);
    }
    m_canvas->resize(size);
    m_canvas->update();
}

QImage ReportPageView::pageImage(int page)
{
    auto it = m_images.constFind(page);
    if (it != m_images.constEnd())
        return *it;
    // Bounds the memory used: once nine images are kept, the next page not among them clears them
    // all.
    if (m_images.size() > 8)
        m_images.clear();
    const double ratio = devicePixelRatioF();
    QImage image;
    try {
        // Drawn in device pixels and marked with the ratio below: zoom 150 at ratio 2 draws at
        // scale 3.
        image = Platform::ReportPainter::renderPage(m_report->page(page), m_zoom / 100 * ratio,
                                                    page == m_page ? m_highlight : QRectF());
    } catch (const std::exception &error) {
        // A blank page of the same size stands in for one that fails, at least 1 by 1 pixel so
        // that the image is not null.
        image = QImage((m_report->pageSize(page) * (m_zoom / 100 * ratio)).toSize()
                           .expandedTo(QSize(1, 1)),
                       QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // Told once per page until another report is set, though a page dropped from m_images is
        // tried again.
        if (!m_failedPages.contains(page)) {
            m_failedPages.insert(page);
            // Not from inside the paint: the message box paints and takes events itself.
            const QString text = QStringLiteral("تعذر عرض الصفحة %1 من التقرير").arg(page + 1)
                + QLatin1Char('\n') + QString::fromUtf8(error.what());
            QMetaObject::invokeMethod(
                this, [text] { Platform::messages().showMessage(text); }, Qt::QueuedConnection);
        }
    }
    image.setDevicePixelRatio(ratio);
    m_images.insert(page, image);
    return image;
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Only a fitted zoom depends on the size of the view.
    if (m_fit != Fit::None) {
        relayout();
        emit zoomChanged(m_zoom);
    }
}

} // namespace Core

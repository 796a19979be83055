/*
 * Shows a prepared report page by page in a dialog, and prints, exports, reopens and searches its
 * pages. The pages live in one shared object, m_report: previewReport() lets the report engine
 * fill it while the page view already displays it, whereas prepareReport() fills it first. Both
 * routes end in showReport(), which resets the search and passes the pages to the view. While
 * m_preparing is set, window events are handled between pages, so commands that need the last page
 * queue themselves through waitForLastPage() and previewReport() replays them afterwards. The
 * view's signals keep the page and zoom boxes current.
 */
#include "tfrmpreview.h"

#include "core/reportoptions.h"
#include "core/tscicalcform.h"
#include "core/tweekcal.h"

#include "platform/displayformat.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/report/report.h"
#include "platform/report/reportexporter.h"
#include "platform/report/reportprinter.h"
#include "platform/typednumber.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <utility>

TFrmPreview *FrmPreview = nullptr;

// Replaceable from outside; an empty function is allowed, since the button tests it before
// calling.
std::function<void(QWidget *)> TFrmPreview::calculatorHandler = [](QWidget *) {
    ShowSciCalc();
};

std::function<void(QWidget *)> TFrmPreview::calendarHandler = [](QWidget *parent) {
    ShowWeekCal(parent);
};

namespace {

// saveClicked() takes a missing file suffix from the brackets of the chosen entry, so an entry
// needs one pattern of the form (*.ext).
const char *SaveFilters =
    "تقرير جاهز (*.drp);;PDF (*.pdf);;صورة BMP (*.bmp);;صورة JPEG (*.jpg);;صورة TIFF (*.tif);;"
    "صورة PNG (*.png);;صفحة HTML (*.html);;صفحة HTM (*.htm);;جدول Excel (*.xlsx);;"
    "مستند RTF (*.rtf);;ملف CSV (*.csv);;نص (*.txt)";

const char *OpenFilter = "تقرير جاهز (*.drp)";

// While a report is laid out behind its shown first pages, the window takes its keys, clicks
// and paints after each page that ends a slice this long.
constexpr qint64 PreparationSliceMilliseconds = 20;

// Thrown through the report builder when the window was closed while pages were laid out.
struct PreviewClosed
{
};

// A page of the report could not be read back or drawn while it was printed, saved or
// searched: said, and the window goes on.
void showPageError(const std::exception &error)
{
    // The pointer form of the cast gives null for a foreign exception instead of throwing. Such an
    // exception, or an AppError without a user message, is described by what(), read as UTF-8.
    const auto *ours = dynamic_cast<const Platform::AppError *>(&error);
    const QString detail = ours && !ours->userMessage().isEmpty()
        ? ours->userMessage()
        : QString::fromUtf8(error.what());
    Platform::messages().showMessage(QStringLiteral("تعذر إخراج صفحات التقرير") + QLatin1Char('\n')
                                     + detail);
}

} // namespace

TFrmPreview::TFrmPreview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPreview"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    layout->addLayout(toolbar);

    QStyle *s = style();
    BFirst = addButton(toolbar, QStringLiteral("الصفحة الأولى"), s->standardIcon(QStyle::SP_MediaSkipBackward));
    BPrior = addButton(toolbar, QStringLiteral("الصفحة السابقة"), s->standardIcon(QStyle::SP_MediaSeekBackward));
    BNext = addButton(toolbar, QStringLiteral("الصفحة التالى"), s->standardIcon(QStyle::SP_MediaSeekForward));
    BLast = addButton(toolbar, QStringLiteral("الصفحة الأخيرة"), s->standardIcon(QStyle::SP_MediaSkipForward));
    LPageCount = new QLabel(QStringLiteral("0"), this);
    LPageCount->setObjectName(QStringLiteral("LPageCount"));
    toolbar->addWidget(LPageCount);
    toolbar->addSpacing(4);
    toolbar->addWidget(new QLabel(QStringLiteral("من"), this));
    toolbar->addSpacing(4);
    EPage = new QLineEdit(this);
    EPage->setObjectName(QStringLiteral("EPage"));
    EPage->setFixedWidth(50);
    EPage->setAlignment(Qt::AlignCenter);
    // A line edit emits returnPressed only for text its validator accepts. This pattern accepts an
    // empty box, so goToTypedPage() can be called with no digits.
    EPage->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EPage));
    toolbar->addWidget(EPage);
    toolbar->addSpacing(4);
    toolbar->addWidget(new QLabel(QStringLiteral("صفحة"), this));
    toolbar->addSpacing(12);
    BZoomIn = addButton(toolbar, QStringLiteral("تكبير"), s->standardIcon(QStyle::SP_ArrowUp));
    BZoomOut = addButton(toolbar, QStringLiteral("تصغير"), s->standardIcon(QStyle::SP_ArrowDown));
    BOnePage = addButton(toolbar, QStringLiteral("صفحة واحدة"), s->standardIcon(QStyle::SP_FileIcon));
    BPageWidth = addButton(toolbar, QStringLiteral("عرض الصفحة"), s->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
    BTwoPages = addButton(toolbar, QStringLiteral("صفحتين"), s->standardIcon(QStyle::SP_FileDialogDetailedView));
    EZoom = new QLineEdit(QStringLiteral("100"), this);
    EZoom->setObjectName(QStringLiteral("EZoom"));
    EZoom->setToolTip(QStringLiteral("حجم الصفحة"));
    EZoom->setFixedWidth(50);
    EZoom->setAlignment(Qt::AlignCenter);
    // Three digits allow 0 to 999, so applyTypedZoom() has to check the range itself.
    EZoom->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), EZoom));
    toolbar->addWidget(EZoom);
    toolbar->addSpacing(12);
    BOpen = addButton(toolbar, QStringLiteral("فتح"), s->standardIcon(QStyle::SP_DialogOpenButton));
    BSave = addButton(toolbar, QStringLiteral("حفظ"), s->standardIcon(QStyle::SP_DialogSaveButton));
    BPrint = addButton(toolbar, QStringLiteral("طباعة"), s->standardIcon(QStyle::SP_ComputerIcon));
    BFind = addButton(toolbar, QStringLiteral("بحث"), s->standardIcon(QStyle::SP_FileDialogContentsView));
    BCalc = addButton(toolbar, QStringLiteral("حاسبة"), s->standardIcon(QStyle::SP_DesktopIcon));
    BCalendar = addButton(toolbar, QStringLiteral("رزنامة"), s->standardIcon(QStyle::SP_FileDialogInfoView));
    toolbar->addStretch(1);

    frPreview1 = new Core::ReportPageView(this);
    frPreview1->setObjectName(QStringLiteral("frPreview1"));
    layout->addWidget(frPreview1, 1);

    connect(BFirst, &QToolButton::clicked, this, [this] { frPreview1->setCurrentPage(0); });
    connect(BPrior, &QToolButton::clicked, this,
            [this] { frPreview1->setCurrentPage(frPreview1->currentPage() - 1); });
    connect(BNext, &QToolButton::clicked, this,
            [this] { frPreview1->setCurrentPage(frPreview1->currentPage() + 1); });
    connect(BLast, &QToolButton::clicked, this, [this] {
        // Until the layout ends, pageCount() is not final; the click is kept and repeated then.
        if (!waitForLastPage([this] { BLast->click(); }))
            frPreview1->setCurrentPage(frPreview1->pageCount() - 1);
    });
    // A fractional zoom is rounded before the step: 87.4 becomes 87, then 97.
    connect(BZoomIn, &QToolButton::clicked, this,
            [this] { frPreview1->setZoom(std::round(frPreview1->zoom()) + 10); });
    connect(BZoomOut, &QToolButton::clicked, this,
            [this] { frPreview1->setZoom(std::round(frPreview1->zoom()) - 10); });
    connect(BOnePage, &QToolButton::clicked, this,
            [this] { frPreview1->setFit(Core::ReportPageView::Fit::WholePage); });
    connect(BPageWidth, &QToolButton::clicked, this,
            [this] { frPreview1->setFit(Core::ReportPageView::Fit::PageWidth); });
    connect(BTwoPages, &QToolButton::clicked, this,
            [this] { frPreview1->setFit(Core::ReportPageView::Fit::TwoPages); });
    connect(BOpen, &QToolButton::clicked, this, &TFrmPreview::openClicked);
    connect(BSave, &QToolButton::clicked, this, &TFrmPreview::saveClicked);
    connect(BPrint, &QToolButton::clicked, this, &TFrmPreview::printClicked);
    connect(BFind, &QToolButton::clicked, this, &TFrmPreview::findClicked);
    connect(BCalc, &QToolButton::clicked, this, [this] {
        if (calculatorHandler)
            calculatorHandler(this);
    });
    connect(BCalendar, &QToolButton::clicked, this, [this] {
        if (calendarHandler)
            calendarHandler(this);
    });
    // The page keys turn the pages wherever the keyboard is in the window, the page box
    // included.
    const auto pageKey = [this](const QKeySequence &key, const std::function<void()> &act) {
        // The window owns the shortcut and deletes it. The default context of a QShortcut is the
        // whole window, not one control.
        connect(new QShortcut(key, this), &QShortcut::activated, this, act);
    };
    pageKey(QKeySequence(Qt::Key_PageDown), [this] { frPreview1->pageDown(); });
    pageKey(QKeySequence(Qt::Key_PageUp), [this] { frPreview1->pageUp(); });
    pageKey(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { BFirst->click(); });
    // Going through the button keeps one path, so Ctrl+End also waits for the last page.
    pageKey(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { BLast->click(); });
    EPage->installEventFilter(this);
    connect(EPage, &QLineEdit::returnPressed, this, &TFrmPreview::goToTypedPage);
    connect(EZoom, &QLineEdit::returnPressed, this, &TFrmPreview::applyTypedZoom);
    connect(frPreview1, &Core::ReportPageView::currentPageChanged, this, &TFrmPreview::pageChanged);
    connect(frPreview1, &Core::ReportPageView::zoomChanged, this, &TFrmPreview::zoomChanged);
    resize(900, 700);
}

TFrmPreview::~TFrmPreview()
{
    // Destroying another instance must leave the shared pointer alone; the shared instance clears
    // it so that it does not dangle.
    if (FrmPreview == this)
        FrmPreview = nullptr;
}

bool TFrmPreview::eventFilter(QObject *object, QEvent *event)
{
    // The page box would take Ctrl+Home and Ctrl+End to the ends of its one line; they show
    // the first and the last page.
    if (object == EPage && event->type() == QEvent::ShortcutOverride) {
        // Qt sends ShortcutOverride to ask whether the focused control wants a key before it tries
        // the shortcuts. Swallowing the question keeps the line edit from claiming the key, so the
        // window's shortcut runs. Ctrl must be the sole modifier: Ctrl+Shift+End still selects
        // text in the box.
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End)
            && key->modifiers() == Qt::ControlModifier)
            return true;
    }
    return QDialog::eventFilter(object, event);
}

// The button shows just an icon, so the hint also serves as its accessible name. The save, open
// and find dialogs take their titles from these hints. Without a focus policy, a click leaves the
// keyboard in the box where it was.
QToolButton *TFrmPreview::addButton(QLayout *layout, const QString &hint, const QIcon &icon)
{
    auto *button = new QToolButton(this);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button);
    return button;
}

void TFrmPreview::set_report_optn(Platform::Report &report, Platform::Dataset &groupOptions)
{
    Core::set_report_optn(report, groupOptions);
}

// Lays out the whole report before the window is touched, so if prepare() throws, the earlier
// report stays in place. AppError becomes a message; other exceptions reach the caller.
bool TFrmPreview::prepareReport(Platform::Report &report)
{
    try {
        setPreparedReport(report.prepare());
        return true;
    } catch (const Platform::AppError &error) {
        Platform::messages().showMessage(QString(QStringLiteral("خطأ : ") + error.userMessage()));
        return false;
    }
}

void TFrmPreview::setPreparedReport(Platform::PreparedReport report)
{
    showReport(std::make_shared<Platform::PreparedReport>(std::move(report)));
}

// The pointer must not be null, since the caption is read through it at once. The report may still
// be growing, as it is when previewReport() calls this on the first page.
void TFrmPreview::showReport(std::shared_ptr<Platform::PreparedReport> report)
{
    m_report = std::move(report);
    // Item -1 stands before the first item, because findText() adds one. Clearing the text as well
    // makes the next search a new one, so it cannot continue from a position in the previous
    // report.
    m_lastMatch = {0, -1};
    m_lastFind.clear();
    setWindowTitle(reportCaption(*m_report));
    showPageCount();
    frPreview1->setReport(m_report);
}

void TFrmPreview::showPageCount()
{
    const QString count = QString::number(m_report ? m_report->pageCount() : 0);
    // The ellipsis marks a count that still grows: 12 pages read "12 …" until m_preparing is
    // cleared and this runs again.
    LPageCount->setText(m_preparing ? count + QStringLiteral(" ") + QChar(0x2026) : count);
}

// A caller passes itself as the action and returns when this gives true. On the replay m_preparing
// is false, so the same call gives false and the command goes ahead.
bool TFrmPreview::waitForLastPage(std::function<void()> action)
{
    if (!m_preparing)
        return false;
    // Override cursors stack in Qt and need one restore for each set. Setting it for the first
    // waiting action alone lets a single restore undo it, however many actions are queued.
    if (m_whenPrepared.empty())
        QApplication::setOverrideCursor(Qt::BusyCursor);
    m_whenPrepared.push_back(std::move(action));
    return true;
}

// Takes the first item of page 0 that is named Title, in either letter case, and has text left
// after cleaning; an empty one does not end the search.
QString TFrmPreview::reportCaption(const Platform::PreparedReport &report)
{
    Platform::ReportPage first;
    try {
        if (report.pageCount() > 0)
            first = report.page(0);
    } catch (const std::exception &) {
        // A page that cannot be read gives no title; showing it says why.
    }
    for (const Platform::ReportItem &item : first.items) {
        if (item.name.compare(QLatin1String("Title"), Qt::CaseInsensitive) != 0)
            continue;
        // The spread letters of a printed title read plainly in a window's title.
        QString caption = item.plainText();
        // U+0640 is the stroke that stretches Arabic words. simplified() then turns line breaks
        // and runs of spaces into single spaces, giving one line fit for a window title or a
        // suggested file name.
        caption.remove(QChar(0x0640));
        caption = caption.simplified();
        if (!caption.isEmpty())
            return caption;
    }
    return QApplication::applicationDisplayName();
}

void TFrmPreview::showPreview()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

// The layout runs on this thread inside report.prepare(), and the window stays usable because
// pageReady handles its events between pages. Throwing from that callback is how the layout is
// stopped early. Closing the window early still counts as shown and returns true.
bool TFrmPreview::previewReport(Platform::Report &report)
{
    // Events handled between pages can lead back here. A second layout would share m_preparing and
    // the queue with the first, so it is refused.
    if (m_preparing)
        return false;
    auto pages = std::make_shared<Platform::PreparedReport>();
    bool shown = false;
    QElapsedTimer slice;
    m_preparing = true;
    // Runs on return and on an exception alike. Actions still queued at that point mean the layout
    // ended early: they are dropped without running and their busy cursor is taken back. After a
    // full layout the queue is already empty, so the cursor is not restored twice.
    const auto done = qScopeGuard([this] {
        m_preparing = false;
        if (!m_whenPrepared.empty())
            QApplication::restoreOverrideCursor();
        m_whenPrepared.clear();
        setWindowModality(Qt::NonModal);
    });
    // Captures locals by reference, so it must not be called after this method has returned.
    const auto pageReady = [&](const Platform::PreparedReport &) {
        if (!shown) {
            shown = true;
            // The window gets the same object that prepare() goes on filling, so later pages need
            // no copying.
            showReport(pages);
            // Qt applies a changed modality when the window is next shown, so this has to come
            // before show().
            setWindowModality(Qt::ApplicationModal);
            setWindowState(windowState() | Qt::WindowMaximized);
            show();
        } else if (slice.elapsed() < PreparationSliceMilliseconds) {
            // With pages of 5 ms each, the elapsed times 5, 10 and 15 return here, and the fourth
            // page, at 20, refreshes the window.
            return;
        } else {
            showPageCount();
            frPreview1->pagesAdded(false);
        }
        // Click and key handlers run inside this call, so an action may be queued or the window
        // closed before the next line. A minimised window still counts as visible and does not
        // stop the layout.
        QApplication::processEvents();
        // Closed meanwhile: stop laying out pages nobody will see.
        if (!isVisible())
            throw PreviewClosed();
        // Started after the events, so that the time spent on them does not use up the next slice.
        slice.start();
    };
    try {
        report.prepare(*pages, pageReady);
    } catch (const PreviewClosed &) {
        // The pages laid out so far stay in m_report; the scope guard does the rest of the
        // cleaning up.
        return true;
    } catch (const Platform::AppError &error) {
        // Hidden before the message, so that a partly laid out report does not stay on screen
        // behind it.
        hide();
        Platform::messages().showMessage(QString(QStringLiteral("خطأ : ") + error.userMessage()));
        return false;
    } catch (...) {
        hide();
        throw;
    }
    // Cleared before the steps below: showPageCount() then drops the ellipsis, and a replayed
    // action goes ahead instead of queueing itself again.
    m_preparing = false;
    if (!shown) {
        // pageReady was not called, so the window has not received the report yet.
        showReport(pages);
    } else {
        showPageCount();
        frPreview1->pagesAdded(true);
        pageChanged(frPreview1->currentPage());
    }
    if (!m_whenPrepared.empty()) {
        QApplication::restoreOverrideCursor();
        // The queue is emptied before the loop, so the scope guard finds nothing left to undo.
        // Actions run in the order they were queued and may open dialogs of their own.
        for (const std::function<void()> &action : std::exchange(m_whenPrepared, {}))
            action();
    }
    // A window closed by now is not opened again; one not shown so far is opened here.
    if (!shown || isVisible())
        showPreview();
    return true;
}

bool TFrmPreview::printReport(Platform::Report &report, Platform::Dataset &groupOptions,
                              bool printDirect, const QString &printerName)
{
    try {
        set_report_optn(report, groupOptions);
    } catch (const Platform::AppError &error) {
        Platform::messages().showMessage(error.userMessage());
        return false;
    }
    if (!printDirect) {
        // previewReport() returns after the window has closed, so printClicked() can read the name
        // for as long as the preview is open. The guard clears it on an exception too, and the
        // next report starts without it.
        m_printerName = printerName;
        const auto reset = qScopeGuard([this] { m_printerName.clear(); });
        return previewReport(report);
    }
    // A direct print needs every page first and opens no window. It still replaces m_report, from
    // which printTelling() afterwards takes the caption and page count.
    if (!prepareReport(report))
        return false;
    if (Platform::ReportPrinter::printDirect(*m_report, printerName))
        return true;
    Platform::messages().showMessage(noPrinterMessage());
    return false;
}

bool TFrmPreview::printTelling(Platform::Report &report, Platform::Dataset &groupOptions,
                               bool printDirect)
{
    if (!printReport(report, groupOptions, printDirect))
        return false;
    // printReport() was given no printer name, so the default printer is the one to report. The
    // count is capped like the print itself: with a last page of 100, a report of 130 pages is
    // told as 100.
    if (printDirect && m_report)
        tellPrinted(Platform::ReportPrinter::defaultPrinterName(),
                    std::min(m_report->pageCount(), Platform::ReportPrinter::DirectLastPage));
    return true;
}

void TFrmPreview::tellPrinted(const QString &printer, int pages) const
{
    if (m_report)
        Platform::messages().showMessage(
            printedMessage(reportCaption(*m_report), pages, printer));
}

QString TFrmPreview::noPrinterMessage()
{
    return QStringLiteral("لا توجد طابعة\n"
                          "تضاف الطابعة في إعدادات الطابعات في نظام التشغيل. ولمعاينة الصفحات "
                          "أو حفظها في ملف PDF انقر زر الطباعة بالفأرة بدل المفتاح F10.");
}

QString TFrmPreview::printedMessage(const QString &caption, int pages, const QString &printer)
{
    // The names held apart, so that a Latin printer name keeps its place in the sentence.
    const auto isolated = [](const QString &text) -> QString {
        // U+2068 and U+2069 open and close a bidirectional isolate: the text inside takes its
        // direction from its own letters and does not reorder the Arabic around it.
        return QChar(0x2068) + text + QChar(0x2069);
    };
    // One arg() call with three strings fills the places in a single pass, so a caption that
    // happens to contain "%2" is not replaced by the printer name.
    return QStringLiteral("تمت طباعة «%1» على الطابعة «%2»، عدد الصفحات: %3")
        .arg(isolated(caption), isolated(printer),
             Platform::isolatedFigure(QString::number(pages)));
}

QString TFrmPreview::documentsFolder()
{
    const QString documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The platform may name no folder or one that does not exist; both cases fall back to the home
    // folder.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

// Pages count from 1 here, while the view's currentPage() counts from 0.
bool TFrmPreview::printTo(QPrinter &printer, int fromPage, int toPage)
{
    return m_report && Platform::ReportPrinter::print(*m_report, printer, fromPage, toPage, 1);
}

bool TFrmPreview::saveTo(const QString &path)
{
    if (!m_report)
        return false;
    const auto format = Platform::ReportExporter::formatOf(path);
    // A name with an unknown suffix yields no format, and write() is then not called.
    return format && Platform::ReportExporter::write(*m_report, path, *format);
}

bool TFrmPreview::openFrom(const QString &path)
{
    auto report = Platform::PreparedReport::load(path);
    if (!report)
        return false;
    setPreparedReport(std::move(*report));
    return true;
}

bool TFrmPreview::findText(const QString &text)
{
    if (!m_report)
        return false;
    // A new text starts at the first item of the shown page. The same text goes on after the last
    // match, even if pages were turned in between.
    if (text != m_lastFind) {
        m_lastFind = text;
        m_lastMatch = {frPreview1->currentPage(), -1};
    }
    // After a match at page 2, item 5, the search resumes at page 2, item 6. If nothing is found,
    // m_lastMatch stays as it was.
    auto match = m_report->find(text, m_lastMatch.page, m_lastMatch.item + 1);
    if (!match)
        return false;
    m_lastMatch = *match;
    frPreview1->setCurrentPage(match->page);
    // The match holds positions, so the page is read again for the item's rectangle. An exception
    // from that read is left to the caller; findClicked() shows it.
    frPreview1->setHighlight(m_report->page(match->page).items[size_t(match->item)].rect);
    return true;
}

void TFrmPreview::pageChanged(int page)
{
    // The view's page 0 is shown as 1; a report without pages shows 0.
    EPage->setText(QString::number(frPreview1->pageCount() ? page + 1 : 0));
}

void TFrmPreview::zoomChanged(double zoom)
{
    EZoom->setText(QString::number(std::lround(zoom)));
}

void TFrmPreview::goToTypedPage()
{
    bool ok = false;
    const int page = Platform::typedInt(EPage->text(), &ok);
    // Unreadable text targets the page already shown, so the view stays put and the box is
    // rewritten at the end.
    const int target = ok ? page : frPreview1->currentPage() + 1;
    // With 12 pages laid out, typing 50 waits. The text is captured because pageChanged() rewrites
    // the box before the action runs. If the report ends with 80 pages, index 49 is shown; if it
    // ends with 30, the box returns to the current page.
    if (target > frPreview1->pageCount()
        && waitForLastPage([this, typed = EPage->text()] {
               EPage->setText(typed);
               goToTypedPage();
           }))
        return;
    if (target >= 1 && target <= frPreview1->pageCount())
        frPreview1->setCurrentPage(target - 1);
    pageChanged(frPreview1->currentPage());
}

void TFrmPreview::applyTypedZoom()
{
    if (EZoom->text().isEmpty())
        return;
    const int zoom = Platform::typedInt(EZoom->text());
    // The validator lets 600 through but this range does not; the box then goes back to the view's
    // actual zoom.
    if (zoom >= 10 && zoom <= 500)
        frPreview1->setZoom(zoom);
    else
        zoomChanged(frPreview1->zoom());
}

void TFrmPreview::printClicked()
{
    if (waitForLastPage([this] { printClicked(); }))
        return;
    if (!m_report || m_report->pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (!m_printerName.isEmpty())
        printer.setPrinterName(m_printerName);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, m_report->pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Without a chosen range the printer's page numbers may be 0, so the bounds come from the
    // report: 1 to 40 for 40 pages.
    const bool range = printer.printRange() == QPrinter::PageRange;
    const int from = range ? printer.fromPage() : 1;
    const int to = range ? printer.toPage() : m_report->pageCount();
    try {
        if (!printTo(printer, from, to))
            Platform::messages().showMessage(noPrinterMessage());
    } catch (const std::exception &error) {
        showPageError(error);
    }
}

void TFrmPreview::saveClicked()
{
    if (waitForLastPage([this] { saveClicked(); }))
        return;
    if (!m_report)
        return;
    QString filter;
    QString path = QFileDialog::getSaveFileName(this, BSave->toolTip(),
                                                QDir(documentsFolder())
                                                    .filePath(reportCaption(*m_report)),
                                                QString::fromUtf8(SaveFilters), &filter);
    if (path.isEmpty())
        return;
    if (!Platform::ReportExporter::formatOf(path)) {
        // Cuts the suffix out of the chosen filter. In "PDF (*.pdf)" the star is at 5 and the
        // bracket at 10, so four characters from 6 give ".pdf", and "report" becomes "report.pdf".
        const qsizetype star = filter.indexOf(QLatin1String("*."));
        path += filter.mid(star + 1, filter.indexOf(QLatin1Char(')'), star) - star - 1);
    }
    try {
        if (!saveTo(path))
            Platform::messages().showMessage(QDir::toNativeSeparators(path));
    } catch (const std::exception &error) {
        showPageError(error);
    }
}

void TFrmPreview::openClicked()
{
    // Replacing m_report during the layout would part the window from the pages still being added.
    if (waitForLastPage([this] { openClicked(); }))
        return;
    const QString path = QFileDialog::getOpenFileName(this, BOpen->toolTip(), documentsFolder(),
                                                      QString::fromUtf8(OpenFilter));
    if (path.isEmpty())
        return;
    // A report whose pictures would take too much memory says so; any other refusal is a
    // damaged file.
    QString refusal;
    // Loads directly instead of through openFrom(), which passes on no reason for a refusal. A
    // refused file leaves the current report in place.
    if (auto report = Platform::PreparedReport::load(path, &refusal))
        setPreparedReport(std::move(*report));
    else
        Platform::messages().showMessage(
            (refusal.isEmpty()
                 ? QStringLiteral("تعذر فتح التقرير: الملف تالف أو ليس تقريراً محفوظاً من البرنامج")
                 : QStringLiteral("تعذر فتح التقرير: ") + refusal)
            + QLatin1Char('\n') + QDir::toNativeSeparators(path));
}

void TFrmPreview::findClicked()
{
    if (waitForLastPage([this] { findClicked(); }))
        return;
    bool ok = false;
    // The last text is offered again; accepting it unchanged moves on to the next match.
    const QString text = QInputDialog::getText(this, BFind->toolTip(), BFind->toolTip(),
                                               QLineEdit::Normal, m_lastFind, &ok);
    if (!ok || text.isEmpty())
        return;
    try {
        if (!findText(text))
            QApplication::beep();
    } catch (const std::exception &error) {
        showPageError(error);
    }
}

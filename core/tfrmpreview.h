#pragma once

#include "core/reportpageview.h"

#include "platform/report/preparedreport.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPrinter;
class QToolButton;

namespace Platform {
class Dataset;
class Report;
} // namespace Platform

// The one shared report preview: every printing window hands its report here. The window
// shows the prepared pages (first, previous, next, last; zoom in and out by 10 points; whole
// page, page width, two pages; a page box and a zoom box), finds text, saves the prepared
// report or exports it (PDF, pictures, HTML, Excel, RTF, CSV, text), opens a saved one, prints
// it through the print dialog, and starts the calculator and the calendar. It lives for the
// whole run (instance FrmPreview) and keeps only its zoom between reports.
//
// A printing window does:
//   FrmPreview->printReport(report, Dm1F->TGroupOptions, DataModule1->PrintDirect);
// which applies the company options and either prepares the report and prints it on the
// default printer (pages 1 to 100, one copy) or shows the preview modally, opening on the first
// page while the later pages are still laid out (previewReport()).
class TFrmPreview : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmPreview(QWidget *parent = nullptr);
    ~TFrmPreview() override;

    // The company header, footer and logo options (see Core::set_report_optn).
    static void set_report_optn(Platform::Report &report, Platform::Dataset &groupOptions);

    // Prepares the report into the preview. A template mistake is shown as "خطأ : " and the
    // engine's text, and false is returned.
    bool prepareReport(Platform::Report &report);
    void setPreparedReport(Platform::PreparedReport report);
    const Platform::PreparedReport *preparedReport() const { return m_report.get(); }

    // The report's caption, which titles the window (and names a saved copy): the text of its
    // title object "Title" on the first page, or the program's name when it has none.
    static QString reportCaption(const Platform::PreparedReport &report);

    // Prepares the report while showing it: the window opens, modal and maximised, on the first
    // page as soon as that page is laid out and stays usable (keys, page moves, zoom, closing)
    // while the later pages are laid out; the page count grows until the last page is in.
    // Moving to the last page or to a page not yet there, printing, saving, opening and finding
    // wait for the last page. Closing the window stops the preparation and puts the datasets
    // back on their rows. Returns when the window closes; a template mistake closes the window,
    // is shown as prepareReport() shows it and gives false.
    bool previewReport(Platform::Report &report);
    // Whether the shown report's pages are still being laid out.
    bool isPreparing() const { return m_preparing; }

    // The printing protocol of the printing windows; returns false when nothing was shown or
    // printed (a template mistake, no printer for a direct print). `printerName` names the
    // queue the report goes to, printed directly or from the preview's print dialog; empty: the
    // default printer.
    bool printReport(Platform::Report &report, Platform::Dataset &groupOptions, bool printDirect,
                     const QString &printerName = QString());

    // F10 of the windows that print without preview: with `printDirect` the report goes
    // straight to the default printer as printReport() sends it and the person is told in one
    // message what was printed and where (tellPrinted), or that there is no printer; without it
    // the preview shows. Returns whether the report was printed or shown.
    bool printTelling(Platform::Report &report, Platform::Dataset &groupOptions,
                      bool printDirect);
    // Tells the person in one message that `pages` pages of the prepared report went to the
    // printer `printer`: the report's caption, the pages and the printer (printedMessage).
    void tellPrinted(const QString &printer, int pages) const;
    static QString printedMessage(const QString &caption, int pages, const QString &printer);
    // What a print straight to the printer says when no printer took it, with where a printer
    // is added and how the same pages are seen or kept without one.
    static QString noPrinterMessage();
    // The folder the save and open dialogs start in: the user's documents folder, else the home
    // folder (never the folder the program was started from).
    static QString documentsFolder();

    // Prints the prepared report on a printer set up by the caller (the print button does this
    // after the print dialog); the report's printed callback follows a successful print.
    bool printTo(QPrinter &printer, int fromPage = 1, int toPage = 100);
    // Saves in the format the file name asks for (.drp keeps the prepared report itself).
    bool saveTo(const QString &path);
    bool openFrom(const QString &path);
    // Finds the text after the last match (case-insensitive), shows its page and marks it.
    bool findText(const QString &text);

    // What the calculator and calendar buttons run: by default the program's own calculator
    // (ShowSciCalc) and the calendar window TWeekCal.
    static std::function<void(QWidget *parent)> calculatorHandler;
    static std::function<void(QWidget *parent)> calendarHandler;

    // Controls, named as the window's components.
    Core::ReportPageView *frPreview1 = nullptr;
    QToolButton *BFirst = nullptr;
    QToolButton *BPrior = nullptr;
    QToolButton *BNext = nullptr;
    QToolButton *BLast = nullptr;
    QLabel *LPageCount = nullptr;
    QLineEdit *EPage = nullptr;
    QToolButton *BZoomIn = nullptr;
    QToolButton *BZoomOut = nullptr;
    QToolButton *BOnePage = nullptr;
    QToolButton *BPageWidth = nullptr;
    QToolButton *BTwoPages = nullptr;
    QLineEdit *EZoom = nullptr;
    QToolButton *BOpen = nullptr;
    QToolButton *BSave = nullptr;
    QToolButton *BPrint = nullptr;
    QToolButton *BFind = nullptr;
    QToolButton *BCalc = nullptr;
    QToolButton *BCalendar = nullptr;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // Shows the prepared report modally, maximised; returns when the window closes. Windows show
    // a report through previewReport(), which opens on the first page while the later pages are
    // laid out, never after preparing every page first.
    void showPreview();
    QToolButton *addButton(QLayout *layout, const QString &hint, const QIcon &icon);
    void showReport(std::shared_ptr<Platform::PreparedReport> report);
    void showPageCount();
    // While pages are still being laid out, keeps `action` to run once the last page is in
    // (after those kept before it) and returns true; returns false when every page is there.
    bool waitForLastPage(std::function<void()> action);
    void pageChanged(int page);
    void zoomChanged(double zoom);
    void goToTypedPage();
    void applyTypedZoom();
    void printClicked();
    void saveClicked();
    void openClicked();
    void findClicked();

    std::shared_ptr<Platform::PreparedReport> m_report;
    QString m_lastFind;
    // The queue the print dialog offers first while printReport() shows a report; empty: the
    // default printer.
    QString m_printerName;
    Platform::PreparedReport::Match m_lastMatch{0, -1};
    bool m_preparing = false;
    std::vector<std::function<void()>> m_whenPrepared;
};

// The single instance, created at start.
extern TFrmPreview *FrmPreview;

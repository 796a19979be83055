#pragma once

#include "personnel/personnelreports.h"
#include "personnel/reportfilter.h"

#include "platform/report/report.h"
#include "platform/widgets/formwindow.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace Platform {
class DataGrid;
class Dataset;
class Field;
} // namespace Platform

// The personnel report window: one window behind the attendance, leave, personnel-data,
// record, advance, loan, late and monthly reports of the personnel main window, which chooses
// the report by the window's Tag (1 to 26) and sometimes a variant (the "Tag" of the marker
// components BitBtn24, BitBtn18 and QLBgDawam). A filter panel common to every report
// (employee, salary type, currency, income tax, period, project, status, job, marital status,
// salary class, signing, qualification, speciality, leave type) keeps a Personnel::ReportFilter;
// every change of it re-runs the report (DoSql) through the queries of
// Personnel::PersonnelReports. Each Tag shows its own result page (PageControl1) and its
// buttons and totals (PageControl2). Rows open the attendance, leave, employee, advance, loan
// and end-of-service windows (by their registered names) and the list returns to the row
// afterwards. The window writes only through Personnel::ReportActions: the leave delete
// (Tag 4), the time keys Space, F2, F3 and the bulk delete (Tag 8, administrators), the review
// page's edits (Tag 20, its own view of the attendance table) and the absence recording
// (Tag 23). Prints go to the shared preview, exports (Tags 2, 3, 8) to the export window.
// Keys: Esc closes, Enter moves to the next control outside the grids.
class TWNewReportF : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TWNewReportF(QWidget *parent = nullptr);
    ~TWNewReportF() override;

    // Re-runs the current report with the filters shown.
    void DoSql();
    const Personnel::ReportFilter &filter() const { return m_filter; }

    // The dataset of that name (QWDawam, QSumDawam, QFtDawam, QHolDetail, ...), created on
    // first use.
    Platform::Dataset &dataset(const QString &name);
    // The grid of that name on the current page; nullptr when the page has none.
    Platform::DataGrid *grid(const QString &name) const;
    // The button of the current page with that name (Button1, BDel, Button27, Button26 ...).
    QPushButton *pageButton(const QString &name) const;
    // The text of a totals box of the current page by the field it shows (SDays, TotalTime...).
    QString totalText(const QString &field) const;

    // --- filter panel handlers, named as the window's
    void RadioButton1Click();
    void RadioButton2Click();
    // Leaving the employee number box.
    void Edit1Exit();
    void RadioButton5Click();
    void RadioButton6Click();
    void RadioButton7Click();
    // Leaving the second picker: the period of the two pickers.
    void periodChosen();

    // --- page actions
    void Button1Click();          // Tag 1 "موافق"
    void deleteListedLeave();     // Tag 4 BDel
    void deleteListedDays();      // Tag 8 Button27
    void timeKey(int key);        // Tags 8 and 20: Qt::Key_Space, Key_F2, Key_F3
    void recordAbsences();        // Tag 23 Button26
    void openCurrentRow(const QString &gridName);
    void print(const QString &button = QString());
    // The report of the current page's print button, not yet prepared (empty when none).
    std::optional<Platform::Report> pageReport(const QString &button = QString());
    void exportList();

    // The Tag the menu wrote into a variant marker (BitBtn18, BitBtn24, QLBgDawam).
    int markerTag(const char *marker) const { return variant(marker); }

    // Opens a row's window: (window class, Tag). Replaceable in tests; by default
    // Admin::openRegisteredWindow.
    std::function<bool(const QString &window, int tag)> openWindow;

    // A page another folder adds (the salary pages, Tags 9 and 10): `build` lays out its grids,
    // buttons and totals on the page of its Tag with addGrid, addPageButton and addTotal when
    // the window opens; `run` is its part of DoSql (runQuery fills a dataset; filter() holds the
    // filters). Registered once at start, before the window opens.
    struct Page
    {
        std::function<void(TWNewReportF &window, QWidget *results)> build;
        std::function<void(TWNewReportF &window)> run;
    };
    static void addPage(int tag, Page page);
    // The payroll's salary pages (Tags 9 and 10) come through addPage under these names; the
    // window adds its Esc button after `build`. A later registration of a Tag replaces the
    // earlier one.
    using SuppliedPage = Page;
    static void supplyPage(int tag, SuppliedPage page) { addPage(tag, std::move(page)); }

    // --- for the pages: a grid over a dataset of the window with its columns (field, title),
    // in a group box with `caption`; a button of the page's button row; a totals box showing
    // `field` of `dataset` ("#count": its row count) in `format`; running a query into a dataset.
    Platform::DataGrid *addGrid(QWidget *page, const char *name, const char *dataset,
                                const QList<std::pair<const char *, const char *>> &columns,
                                const char *caption = nullptr);
    // Puts the group box of `beside` next to that of `main` (a page's first grid keeps its
    // rows in sight, the grid of the chosen row's details stands at its left); the two share
    // the width as mainShare to besideShare.
    static void placeBeside(Platform::DataGrid *main, Platform::DataGrid *beside,
                            int mainShare = 3, int besideShare = 2);
    // The rows a list under a page's main list keeps in sight: what the 1280 x 800 screen
    // leaves under the filters and the main list's eight rows.
    static constexpr int DetailRows = 2;
    QPushButton *addPageButton(const char *name, const char *caption,
                               const std::function<void()> &action);
    void addTotal(const char *caption, const char *dataset, const char *field,
                  const char *format = nullptr);
    void runQuery(const char *dataset, const Personnel::PersonnelReports::Query &query);
    // Opens a list's totals line, then the list, counted by that line where it counts the
    // list's rows.
    void runWithTotals(const char *listDataset, const Personnel::PersonnelReports::Query &list,
                       const char *totalsDataset,
                       const Personnel::PersonnelReports::Query &totals);

    // --- filter panel controls
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QRadioButton *RadioButton5 = nullptr;
    QRadioButton *RadioButton6 = nullptr;
    QRadioButton *RadioButton7 = nullptr;
    QDateEdit *wwDBDateTimePicker1 = nullptr;
    QDateEdit *wwDBDateTimePicker2 = nullptr;
    QGroupBox *dateBox = nullptr;
    QComboBox *ComboBox1 = nullptr;    // leave type
    QComboBox *ComboBox2 = nullptr;    // currency
    QComboBox *ComboBox3 = nullptr;    // project
    QComboBox *ComboBox5 = nullptr;    // job
    QComboBox *ComboBox6 = nullptr;    // qualification (late: start times or grace)
    QComboBox *ComboBox7 = nullptr;    // speciality (late: end times or grace)
    QComboBox *ComboBox8 = nullptr;    // signing
    QComboBox *ComboBox9 = nullptr;    // salary type
    QComboBox *ComboBox10 = nullptr;   // income tax
    QComboBox *ComboBox11 = nullptr;   // employee status
    QComboBox *ComboBox12 = nullptr;   // marital status
    QComboBox *ComboBox13 = nullptr;   // salary class
    QStackedWidget *PageControl1 = nullptr;
    QStackedWidget *PageControl2 = nullptr;
    Platform::DataGrid *wwDBGrid20 = nullptr;   // leave balances (Tag 11 variant 5)
    QProgressBar *ProgressBar1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Total
    {
        QLineEdit *box;
        QString dataset;
        QString field;
        QString format;
    };

    void buildFilterPanel();
    void FormShow();
    void fillLists();
    void buildPage();
    // The pages and runs of Tags 11 to 26 (twnewreportf_pages.cpp).
    void buildOtherPage(int tag, QWidget *results);
    void runOther();
    // The legend of the time keys under the totals (Tags 8 and 20).
    void addLegend();
    // Gives the column of `field` the width of `characters` figures, or of the longest line of
    // its `title` when that is wider, from now on (also before the grid's rows are read).
    static void fitColumn(Platform::DataGrid &grid, const QString &field, const QString &title,
                          int characters);
    // Lays the page's totals out in lines once they are all added.
    void layTotalsOut();
    void showTotals();
    // Shows the money total `field` of `sums` in `box` (showTotals).
    void showMoneyTotal(QLineEdit *box, Platform::Dataset &sums, const Platform::Field &field);
    void readFilters();
    void listChanged();
    void refill(const QString &master);
    // Locates `field` = `key` in the dataset, or its last row when gone.
    void locateAfter(const char *dataset, const char *field, const QVariant &key);
    void runMonthSheet();
    int variant(const char *marker) const;
    int pageIndex(bool results) const;

    Personnel::ReportFilter m_filter;
    QHash<QString, Platform::Dataset *> m_datasets;
    QHash<QString, Platform::DataGrid *> m_grids;
    QHash<QString, QPushButton *> m_buttons;
    QList<Total> m_totals;
    QHBoxLayout *m_buttonRow = nullptr;
    QHBoxLayout *m_totalsRow = nullptr;
    QGridLayout *m_totalsGrid = nullptr;   // the totals (layTotalsOut)
    QObject *m_bitBtn24 = nullptr;
    QObject *m_bitBtn18 = nullptr;
    QHash<QString, int> m_listKeys;   // "list/text" -> the first row's key
    bool m_shown = false;
    bool m_running = false;
    bool m_ready = false;
    Qt::FocusReason m_firstDateLeftBy = Qt::OtherFocusReason;   // the key that left the first date
};

// The single instance while the window is open.
extern TWNewReportF *WNewReportF;

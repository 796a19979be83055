#pragma once

#include "journalreport.h"
#include "periodbox.h"
#include "reportwindow.h"

#include "platform/report/report.h"

#include <optional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace Platform {
class DataDatePicker;
class DataGrid;
} // namespace Platform

// The journal report window "تقرير اليومية" (Reports::JournalReport). The Tag tells how it was
// opened: 0 from the menu (a double click or Enter on a row opens its source), 5 the same
// without opening sources, 6 on the entries of one document or one cheque, handed over in the
// window property "DocumentSerNo" (Fbills.Bl_SerNo) or "ChequeSerNo" (Checks.Ch_SerNo): the
// filter groups and "موافق" are hidden, the date boxes show the document's date (the cheque's
// first and last entry date) and the report is built at once. "موافق" builds the report of the
// filters chosen; F10 prints it (the key at once), "يومية تفصيلي" previews the detailed journal.
// When the books change after a run (another workstation posts, or an entry is corrected from a
// row's source), the rows read next, a print and the return from a source find it: the report
// is built again on the same filters, on the same row, and the window says so, once for each
// command of the user (a run, a print, a row's source) however often the books change. A print
// that finds the books changed three times running gives up and says what to do.
class TRAcDaly : public Reports::ReportWindow
{
    Q_OBJECT

public:
    explicit TRAcDaly(QWidget *parent = nullptr);
    ~TRAcDaly() override;

    // The filters the controls give (Tag 0 and 5).
    Reports::JournalReport::Filter filter() const;
    // "موافق": builds the report (the document's or cheque's entries under Tag 6).
    void run();
    using Reports::ReportWindow::run;
    // Opens the source of the current row (Tag 0 after a run only).
    void openSource();
    // The report of `layout` ("DalyPrint" or "DalyDetPrint") with its variables, not yet
    // prepared; nothing before the first run.
    std::optional<Platform::Report> reportOf(const QString &layout);

    Reports::JournalReport &journal() { return m_journal; }

    QGroupBox *GroupBox1 = nullptr;     // "تاريخ اليومية"
    QRadioButton *RbDateAll = nullptr;
    QRadioButton *RbDateSp = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker2 = nullptr;
    QGroupBox *GboxType = nullptr;      // "أنواع المستندات"
    QRadioButton *RbTypeAll = nullptr;
    QRadioButton *RbTypeSp = nullptr;
    QComboBox *CboxAcdaly = nullptr;
    QLineEdit *Edit4 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QGroupBox *GboxRcrd = nullptr;      // "أرقام القيود"
    QRadioButton *RbRcrdAll = nullptr;
    QRadioButton *RbRcrdSp = nullptr;
    QLineEdit *EdRcrd1 = nullptr;
    QLineEdit *EdRcrd2 = nullptr;
    QGroupBox *GboxOrder = nullptr;     // "الترتيب حسب"
    QRadioButton *RbOrdDateRcrd = nullptr;
    QRadioButton *RbOrdRcrd = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    Platform::DataGrid *DBGrid2 = nullptr;
    QLineEdit *Edit1 = nullptr;         // "عدد القيود"
    QLineEdit *DBESDbt = nullptr;
    QLineEdit *DBESCrd = nullptr;
    QPushButton *Button1 = nullptr;     // "موافق"
    QPushButton *BtnPrint = nullptr;    // F10 (named "BPrint" for the window's key map)
    QPushButton *BitBtn1 = nullptr;     // "يومية تفصيلي"
    QPushButton *BClose = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void print(const QString &layout, bool direct);
    void showRows(const Reports::JournalReport::Result &result);
    void showResult(const Reports::JournalReport::Result &result);
    void rebuildAfterChange();

    Reports::JournalReport m_journal;
    Reports::PeriodBox m_period;
    std::optional<int> m_type;            // type switch 0 with its code
    bool m_documentNumbers = false;       // document-number switch 0
    bool m_entryNumbers = false;          // entry-number switch 0
    bool m_built = false;
    bool m_printing = false;
    bool m_toldOfChange = false;          // the rebuild was said since the user's last command
};

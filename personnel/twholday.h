#pragma once

#include "platform/dataset.h"
#include "platform/report/report.h"
#include "platform/widgets/formwindow.h"

#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class QStackedWidget;

namespace Platform {
class DataDatePicker;
class DataEdit;
class DataGrid;
class DataLookupComboBox;
} // namespace Platform

// The leave window: its first page "تسجيل إجازة موظفين" records one leave of one employee at a
// time over DM_WORKERS->TWHOLDAY with the employee's balances beneath; its second page
// "تسجيل إجازة لكل الموظفين" gives one leave to every active employee of a filtered list. The
// Tag decides the page (0 the first page on the last leave, 1 the second page, 2 the first page
// on the leave whose WH_SerNo is in DM_WORKERS->OpenWorkerNo). Leaving the last day checks the
// period as the user types (hire date, active employee, overlap, balance warning, worked days);
// the saves themselves are Personnel::LeaveEntry's, one transaction each, and write the leave
// days into attendance when the payroll option RecordHolInDawam is set. Prints the leave
// (frWHoliday). Esc closes, asking to save pending changes.
//
// The personnel main window opens it modally from "تسجيل إجازة لموظف" (Tag 0) and "تسجيل إجازة
// لكل الموظفين" (Tag 1).
class Twholday : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit Twholday(QWidget *parent = nullptr);
    ~Twholday() override;

    Platform::Dataset &leaves() const;

    void BnewClick();
    void BeditClick();
    void BsaveClick();
    void BdelClick();
    void BprintClick();
    // Leaving the employee number; false when it is unknown (the focus stays).
    bool numberLeft();
    // Leaving the last day: the checks of the period as typed; false when the leave was
    // abandoned or must be corrected.
    bool lastDayLeft(Qt::FocusReason reason = Qt::OtherFocusReason);
    Platform::Report leaveReport();

    // Second page: runs the list with the filters chosen.
    void runList();
    // "BitBtn1": prepares an entry for all.
    void prepareForAll();
    // "BSaveAllHolidays": gives the leave to every employee of the list; false when refused
    // before any row.
    bool saveForAll();

    bool recordsIntoAttendance() const { return m_intoAttendance; }

    QStackedWidget *PageControl1 = nullptr;
    Platform::DataEdit *DBEdit1 = nullptr;
    Platform::DataLookupComboBox *DBLookupComboBox1 = nullptr;
    Platform::DataDatePicker *pdate1 = nullptr;
    Platform::DataDatePicker *pdate2 = nullptr;
    Platform::DataEdit *DBEdit6 = nullptr;
    Platform::DataGrid *balanceGrid = nullptr;

    QComboBox *ComboBox1 = nullptr;   // leave type
    QComboBox *ComboBox2 = nullptr;   // salary type
    QComboBox *ComboBox3 = nullptr;   // job
    QComboBox *ComboBox4 = nullptr;   // work place
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker2 = nullptr;
    QLineEdit *Edit1 = nullptr;       // employee count
    QLineEdit *Edit2 = nullptr;       // days
    QLineEdit *Edit3 = nullptr;       // note
    Platform::DataGrid *listGrid = nullptr;
    Platform::Dataset QHoldAll;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const char *action);
    void fillLists();
    void setForAllEnabled(bool enabled);
    void periodOfAllLeft();

    QList<int> m_jobCodes;
    QList<int> m_placeCodes;
    QList<int> m_typeNumbers;
    bool m_intoAttendance = false;
    bool m_shown = false;
    bool m_closing = false;
};

// The single instance while the window is open.
extern Twholday *wholday;

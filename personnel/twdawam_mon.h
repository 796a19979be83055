#pragma once

#include "platform/dataset.h"
#include "platform/report/report.h"
#include "platform/widgets/formwindow.h"

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace Platform {
class DataDatePicker;
class DataGrid;
} // namespace Platform

// The monthly attendance grid "تسجيل الدوام الشهري للموظفين": one employee's month filled in one
// step (Personnel::AttendanceEntry::fillMonth: a row a day that is no leave day, in one
// transaction) and then corrected in a grid over DM_WORKERS->Qwdawam_mon, whose post measures
// each changed day against the employee's schedule (lateness, early leaving, overtime) and
// computes its money with the attendance-day rule's money routine. Moving through the grid
// writes nothing; a changed day with no working times (00:00 to 00:00) is offered to be moved to
// leave (the absence dialog Twdaw_hol_tran); a day goes only by "حذف يوم دوام" after the
// question, or by that dialog. A month with a salary row refuses the fill and every correction.
// Prints the month (frWDawamMonth). Esc closes; Enter moves to the next box outside the grid.
//
// The personnel main window opens it.
class TWdawam_mon : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TWdawam_mon(QWidget *parent = nullptr);
    ~TWdawam_mon() override;

    Platform::Dataset &month() const;

    // Leaving the number: shows the employee (an active one, offering to re-activate a stopped
    // one); false when there is none.
    bool numberLeft();
    // Leaving the first day: the last day becomes the end of its month.
    void firstDayLeft();
    // Fills the period ("موافق"); false when refused.
    bool fill();
    // "          حذف يوم دوام": asks, then deletes the current day.
    void deleteDay();
    // The month's report, not yet prepared.
    Platform::Report monthReport();
    void print();
    // After a changed day without working times was saved: asks whether to move it to leave
    // and opens the absence dialog on Yes.
    void offerLeave();

    // The dialog the absence question opens; tests replace it. Returns whether a leave was
    // recorded.
    std::function<bool(TWdawam_mon &window)> openAbsenceDialog;

    QLineEdit *Edit1 = nullptr;   // employee number
    QLineEdit *Edit2 = nullptr;   // employee name
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker2 = nullptr;
    QLineEdit *Edit5 = nullptr;   // overtime factor
    QLineEdit *Edit4 = nullptr;   // absence factor
    QLineEdit *Edit3 = nullptr;   // foreign-currency price
    QLabel *employeeInfo = nullptr;
    QProgressBar *Gauge1 = nullptr;
    Platform::DataGrid *DBGrid1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openMonth();
    std::optional<double> typedNumber(QLineEdit *box, bool emptyAllowed) const;

    Platform::Dataset::Event m_restoreAfterPost;   // the grid's own after-post event
    qint64 m_number = 0;
    bool m_shown = false;
    bool m_closing = false;
    bool m_offering = false;
};

// The single instance while the window is open.
extern TWdawam_mon *Wdawam_mon;

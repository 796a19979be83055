#pragma once

#include "platform/dataset.h"
#include "platform/report/report.h"
#include "platform/widgets/formwindow.h"

#include <QDate>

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
// Each employee typed or picked is proposed his own factors (the overtime factor of his file, 1
// when it has none; absence 1), never those typed for the employee before, and his month is
// filled by "موافق".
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
    // one); false when there is none. Another employee than the grid's empties the grid until
    // his month is filled, and is proposed his own factors.
    bool numberLeft();
    // Leaving the first day: the last day becomes the end of its month; a month other than the
    // grid's empties the grid until it is filled.
    void firstDayLeft();
    // Fills the period ("موافق"); false when refused.
    bool fill();
    // "          حذف يوم دوام": asks, then deletes the current day.
    void deleteDay();
    // The month's report, not yet prepared.
    Platform::Report monthReport();
    void print();
    // Asks whether the current day, one without working times that no leave covers, is to be
    // moved to leave, and opens the absence dialog on Yes. The grid asks it by itself, once for
    // each stay on such a day: when the cursor comes onto it, when a typed time makes it one, and
    // for a day saved as one; a question about a day the cursor has already left is asked on
    // that day, and the cursor then comes back to where it was.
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
    // Empties the grid (a day being typed in it saved first) and turns off the buttons that work
    // on its days.
    void dropShownMonth();
    std::optional<double> typedNumber(QLineEdit *box, bool emptyAllowed) const;
    // The day of serial `serial` (WD_SerNo) is to be offered as leave once nothing is typed on
    // another day; asked from the event loop.
    void queueOffer(qint64 serial);
    void offerQueued();
    // The question of offerLeave, without following the cursor afterwards.
    void askAboutCurrentDay();
    // The cursor has come onto a day.
    void dayReached();
    // The price box of an employee shown: "1" when his days have no foreign currency, empty for
    // one that has (its price is typed), unless the person has typed a price.
    void setPriceDefault(int secondCurrency);
    // Gives the grid's dataset back its own events and drops the window's.
    void releaseMonth();

    Platform::Dataset::Event m_restoreAfterPost;     // the grid's own after-post event
    Platform::Dataset::Event m_restoreAfterCancel;   // and after-cancel event
    QList<qint64> m_queuedOffers;   // days to be asked about, in turn
    qint64 m_askedSerial = 0;       // the day under the cursor, once asked about in this stay
    qint64 m_number = 0;
    QDate m_shownFirst;             // the first day of the month the grid shows
    bool m_shown = false;
    bool m_closing = false;
    bool m_offering = false;
    bool m_hooked = false;          // the window's events are on the grid's dataset
    bool m_priceTyped = false;      // the person has typed the foreign-currency price
};

// The single instance while the window is open.
extern TWdawam_mon *Wdawam_mon;

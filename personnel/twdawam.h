#pragma once

#include "platform/report/report.h"
#include "platform/widgets/formwindow.h"

#include <QDate>

#include <optional>

class QLabel;
class QWidget;

namespace Platform {
class DataCheckBox;
class DataDatePicker;
class DataEdit;
class DataLookupComboBox;
class DataTimeEdit;
class Dataset;
} // namespace Platform

// The daily attendance window "تسجيل دوام الموظفين": one attendance day at a time of
// DM_WORKERS->TWDAWAM, entered, corrected, deleted and printed (frWDawam). The employee typed is
// checked as his number is left (unknown, stopped), and the day as its date after it is left,
// or as it is saved (Personnel::AttendanceEntry::checkEmployee: before the hire date, stopped, a
// leave day, a second day on the date), again when the date is changed after them, and, for an
// employee paid in a foreign currency, the day's price is asked when neither the day nor its
// month has one (the rate prompt; leaving it without a price drops the day); the price shown
// and used is the day's own, else its month's (a day without either says so, and where prices
// are recorded); leaving a time, the break, a factor
// or the allowance shows what the attendance-day rule computes; Save writes the day
// and, for a day without work (00:00 to 00:00), its one-day leave of the chosen type in one
// transaction. Keys: F6 new (the keyboard in the employee, and Enter goes on as the boxes read:
// the date, the work place, the hours), F7 edit, F8 save, Delete, F10 print without preview,
// Home/End/Page Up/Page Down, Esc closes.
//
// The personnel main window opens it with Tag 0; with Tag 2 it opens on the day whose WD_SerNo
// is DM_WORKERS->OpenWorkerNo.
class Twdawam : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit Twdawam(QWidget *parent = nullptr);
    ~Twdawam() override;

    Platform::Dataset &days() const;

    void BnewClick();
    void BeditClick();
    void BsaveClick();
    void BcancelClick();
    void BDelClick();
    void BprintClick();
    // Leaving the number: an unknown employee keeps the keyboard, a stopped one not re-activated
    // drops the day; the day takes his defaults (work place, wage, factors). Once the date has
    // been left (or on a day being edited) the checks of the day run too (dayChecked). False
    // when refused.
    bool numberLeft();
    // Leaving the date: when an employee number is typed and the checks have not yet run on
    // him and this date, runs them (dayChecked); false when refused.
    bool dateLeft();
    // Runs the attendance-day rule on the row being typed, to show its hours and amounts.
    void recompute();

    // The report of the current day, not yet prepared.
    Platform::Report dayReport();

    Platform::DataEdit *DBEdit2 = nullptr;               // WD_NUM
    Platform::DataDatePicker *pdate1 = nullptr;          // WD_DATE
    Platform::DataTimeEdit *wwDBDateTimePicker1 = nullptr;   // WD_BGTMH
    Platform::DataTimeEdit *wwDBDateTimePicker2 = nullptr;   // WD_UPTMH
    Platform::DataTimeEdit *wwDBDateTimePicker3 = nullptr;   // WD_RESTHR
    Platform::DataCheckBox *DBCheckBox1 = nullptr;       // WD_AllDayOvTm
    QWidget *Panel4 = nullptr;                           // leave type of a day without work
    Platform::DataLookupComboBox *DBLookupComboBox1 = nullptr;
    QLabel *priceLabel = nullptr;                        // the day's currency price

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const char *action);
    // The checks of the employee on the day's date (Personnel::AttendanceEntry::checkEmployee:
    // before the hire date, stopped, a leave day, a second day on the date; the day dropped,
    // except for a second day, which sends the keyboard to the date) and the price of a foreign
    // currency's day; false when refused.
    bool dayChecked();
    void dayShown();
    bool askPrice();

    QList<QWidget *> m_recomputing;   // the controls whose exit recomputes the day
    // The employee and date the checks ran on last, and whether they accepted the day.
    struct Checked
    {
        qint64 number = 0;
        QDate date;
        bool accepted = false;
    };
    std::optional<Checked> m_checked;
    bool m_dateLeft = false;   // the new day's date has been left (or the day is being edited)
    bool m_shown = false;
    bool m_closing = false;
};

// The single instance while the window is open.
extern Twdawam *wdawam;

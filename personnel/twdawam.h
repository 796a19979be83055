#pragma once

#include "platform/report/report.h"
#include "platform/widgets/formwindow.h"

#include <QDate>

#include <optional>

class QLabel;
class QLineEdit;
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
// DM_WORKERS->TWDAWAM, entered, corrected, deleted and printed (frWDawam). A day is typed as its
// boxes read: F6 (or F7) puts the keyboard in the date, Enter goes on to the work place and then
// to the employee number (left empty, Enter opens the employee search of the day's work place).
// Leaving the number checks the employee on the date, in order, each refusal stopping
// (Personnel::AttendanceEntry::checkEmployee): an unknown number keeps the keyboard in it, a day
// before the hire date, a stopped employee not re-activated or a day inside one of his leaves
// drops the day, a second day of his on the date sends the keyboard to the date; the checks run
// again when the date is changed after them. For an employee paid in a foreign currency the
// day's price is asked when neither the day nor its month has one (the rate prompt; leaving it
// without a price drops the day). Once he is accepted Save is enabled and the keyboard goes on
// to the day's currency price (DBEdit39: leaving it with another price keeps it as the day's),
// or, for an employee paid in a foreign currency or a company without a second currency, to
// the start time; Enter then walks the hours, the factors and the allowances to Save. Leaving a
// time, the break, a factor or the allowance shows what the attendance-day rule computes. Save
// writes the day and, for a day without work (00:00 to 00:00), its one-day leave of the chosen
// type in one transaction; it never writes a day whose employee checks have not accepted it.
// Keys: F6 new, F7 edit, F8 save, Delete, F10 print without preview, Home/End/Page Up/Page
// Down, Esc closes.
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
    // Leaving the number (an empty one opens the employee search first): the employee checks
    // on the date typed (dayChecked), unless they already accepted this employee on this date.
    // With `moveOn` (left forward by the keyboard) an accepted employee sends the keyboard on
    // to the currency price, or to the start time when the price cannot take it. False when
    // refused or nobody was picked.
    bool numberLeft(bool moveOn = true);
    // Leaving the date: when the employee has been left once and the date now differs from
    // the one he was checked on, runs the checks again (dayChecked); false when refused.
    bool dateLeft();
    // Leaving the currency price: another price above 0 is kept as the day's own (and the day
    // computed again); a text that is not such a price is refused with a message and keeps the
    // keyboard. An empty box where there was no price passes. False when refused.
    bool priceLeft();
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
    QLineEdit *DBEdit39 = nullptr;                       // the day's currency price
    QLabel *DBEdit38 = nullptr;                          // the name of its currency
    QLabel *priceLabel = nullptr;                        // the price the day's amounts take

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const char *action);
    // The checks of the employee on the day's date (Personnel::AttendanceEntry::checkEmployee:
    // unknown, before the hire date, stopped, a leave day, a second day on the date; the day
    // dropped, except for an unknown number, which keeps the keyboard in the number, and a
    // second day, which sends it to the date) and the price of a foreign currency's day; on
    // acceptance Save is enabled and, with `moveOn`, the keyboard goes on as numberLeft says.
    // False when refused.
    bool dayChecked(bool moveOn);
    void dayShown();
    bool askPrice();
    // The second currency of the day's employee (1 when none or unknown).
    int secondCurrency() const;
    // Whether the checks accepted the employee and the date the day now holds.
    bool accepted() const;
    void enableSave(bool enabled);

    QList<QWidget *> m_recomputing;   // the controls whose exit recomputes the day
    // The employee and date the checks ran on last, and whether they accepted the day.
    struct Checked
    {
        qint64 number = 0;
        QDate date;
        bool accepted = false;
    };
    std::optional<Checked> m_checked;
    double m_priceShown = 0;   // the price DBEdit39 showed as the day was shown or kept
    bool m_shown = false;
    bool m_closing = false;
};

// The single instance while the window is open.
extern Twdawam *wdawam;

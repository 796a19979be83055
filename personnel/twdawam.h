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
// DM_WORKERS->TWDAWAM, entered, corrected, deleted and printed (frWDawam). Typing the employee
// number runs the checks of Personnel::AttendanceEntry::checkEmployee (unknown, before the hire
// date, stopped, a leave day, a second day on the date), again when the date is changed after
// them, and, for an employee paid in a foreign currency, asks for the day's price when neither
// the day nor its month has one (the rate prompt; leaving it without a price drops the day); the
// price shown and used is the day's own, else its month's; leaving a time, the break, a factor
// or the allowance shows what the attendance-day rule computes; Save writes the day
// and, for a day without work (00:00 to 00:00), its one-day leave of the chosen type in one
// transaction. Keys: F6 new (the keyboard in the date, and Enter goes on to the employee),
// F7 edit, F8 save, Delete, F10 print without preview, Home/End/Page Up/Page Down, Esc closes.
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
    // Leaving the number: the employee checks; false when refused (the day is then cancelled,
    // except for an unknown number and a duplicate day, which keep the focus).
    bool numberLeft();
    // Leaving the date: when an employee number is typed and the checks have not yet run on
    // him and this date (the date was changed after them), runs them as leaving the number
    // does; false when refused.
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
    void dayShown();
    bool askPrice();

    QList<QWidget *> m_recomputing;   // the controls whose exit recomputes the day
    // The employee and date the checks ran on last, whatever they answered.
    struct Checked
    {
        qint64 number = 0;
        QDate date;
    };
    std::optional<Checked> m_checked;
    bool m_shown = false;
    bool m_closing = false;
};

// The single instance while the window is open.
extern Twdawam *wdawam;

#pragma once

#include "platform/widgets/formwindow.h"

#include <QHash>
#include <QList>

#include <memory>

class QLabel;
class QLineEdit;

namespace Platform {
class DataDatePicker;
class DataGrid;
class DataEdit;
class Dataset;
class Report;
} // namespace Platform

namespace Payroll {
class SalaryRowLists;
class SalarySlip;
}

// "إحتساب الرواتب الشهرية": the salary rows of one employee at a time, monthly (the Tag of
// DBEdit41 0) or weekly (1). New (F6) takes the month and year (or the week's first day) and
// the employee number; leaving the number checks the employee (on file, active, no row of the
// period, hired by its last day) and only then starts the row and calculates it; nothing is
// written until Save (F8), which asks, totals the row (a typed tax stays) and stores it with
// its loan re-balanced. Edit (F7) and "إعادة الاحتساب" calculate a stored row again; leaving the
// days recomputes the basic amount and leaving an amount the totals. BCancel drops the unsaved
// changes; closing with changes says "سيتم حفظ البيانات " and saves them. Delete refuses a row
// with entries. F10 prints the payslip (frWratb, or frWratb2 for a second-currency row) straight
// to the printer and says what went to which printer; its button previews it.
// Opened with the properties WorkerNo, Year and Month (the monthly attendance grid) it shows
// that employee's month, starting it when it has no row.
class Twratbcalc : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit Twratbcalc(QWidget *parent = nullptr);
    ~Twratbcalc() override;

    Platform::Dataset &rows() const;
    // 0 monthly, 1 weekly.
    int rowClass() const;

    void BNewClick();
    void BEditClick();
    void BSaveClick();
    void BCancelClick();
    void BDelClick();
    void BPrintClick();
    // Leaving the employee number of a new row.
    bool numberLeft();
    // The payslip of the current row.
    Platform::Report payslip();

    QLineEdit *DBEdit1 = nullptr;    // employee number
    QLineEdit *DBEdit41 = nullptr;   // month (week number of a weekly row)
    QLineEdit *DBEdit40 = nullptr;   // year
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;   // a week's first day
    Platform::DataDatePicker *wwDBDateTimePicker2 = nullptr;   // its last day (shown)
    QLabel *WName = nullptr;
    Platform::DataGrid *DBGrid1 = nullptr;   // attendance sums of the row's period
    Platform::DataGrid *DBGrid2 = nullptr;   // days with an absence amount
    Platform::DataGrid *DBGrid3 = nullptr;   // paid-leave records
    QLineEdit *Edit1 = nullptr;      // loan balance

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const char *action);
    void rowShown();
    // The week's last day beside its first (a week is seven days).
    void showWeekEnd();
    void setAdding(bool adding);
    void applyReadOnlyRules();
    void calculate();
    // Whether the month or the year `box` of a new monthly row holds a value it may take;
    // when not, says so and brings the keyboard back to it, its text selected.
    bool periodBoxAccepted(QLineEdit *box);
    void amountLeft(QWidget *control);
    bool saveChanges(bool ask);
    bool openFromProperties();

    QHash<QWidget *, QString> m_amountFields;
    QList<QWidget *> m_dayFields;
    QWidget *m_taxLocal = nullptr;
    QWidget *m_taxSecond = nullptr;
    QLabel *m_payCaption2 = nullptr;   // the second currency's caption of the net pay
    QLabel *m_hoursPerDay = nullptr;   // the employee's working hours a day
    std::unique_ptr<Payroll::SalaryRowLists> m_lists;   // the lists under the row
    std::unique_ptr<Payroll::SalarySlip> m_slip;   // the payslip's own reading of the row
    bool m_adding = false;
    bool m_taxTyped = false;
    bool m_shown = false;
    bool m_closing = false;
};

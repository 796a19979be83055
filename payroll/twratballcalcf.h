#pragma once

#include "platform/widgets/formwindow.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace Platform {
class DataDatePicker;
class DataGrid;
class Dataset;
} // namespace Platform

namespace Payroll {
struct SalaryRun;
}

// "إحتساب الرواتب لكل الموظفين": the salary rows of a month (or a week) for every active
// employee of a chosen project and salary type. The first day gives the period (to the month's
// end, or 7 days), and Enter on it goes on to "إبدأ إحتساب الراتب"; that button asks the rate
// of the income-tax currency first, then calculates every employee without a row in one
// transaction with a progress bar, and ends with the rows made, skipped and refused (who and
// why).
class TWRatbAllCalcF : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TWRatbAllCalcF(QWidget *parent = nullptr);
    ~TWRatbAllCalcF() override;

    // Re-reads the employee list for the filters.
    void refreshList();
    // The run; returns what it did (also shown).
    Payroll::SalaryRun start();
    void setFirstDay(const QDate &day);

    QRadioButton *RadioButton1 = nullptr;   // monthly
    QRadioButton *RadioButton2 = nullptr;   // weekly
    QRadioButton *RadioButton3 = nullptr;   // all projects
    QRadioButton *RadioButton4 = nullptr;   // one project
    QRadioButton *RadioButton8 = nullptr;   // all salary types
    QRadioButton *RadioButton9 = nullptr;   // one type
    QComboBox *ComboBox3 = nullptr;         // project names
    QLineEdit *Edit3 = nullptr;             // project code
    QComboBox *wwDBComboBox1 = nullptr;     // salary type
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    QLabel *LastDay = nullptr;
    QLineEdit *Edit1 = nullptr;             // number of employees
    Platform::DataGrid *wwDBGrid19 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // The first day left by Enter goes on to "إبدأ إحتساب الراتب", past the list; Tab goes on
    // through the count and the list.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Platform::Dataset> m_workers;
    bool m_shown = false;
    bool m_enterOnFirstDay = false;   // the last key typed on the first day was Enter
};

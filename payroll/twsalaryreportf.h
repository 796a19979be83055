#pragma once

#include "salaryreports.h"

#include "platform/widgets/formwindow.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QStackedWidget;

namespace Platform {
class DataDatePicker;
}

namespace Payroll {

class ProjectSalaryPage;
class SalaryReportPage;

// The salary reports as the personnel main window opens them: the salary page (window Tag 9, its
// variant in the Tag of BitBtn18) or the project totals (Tag 10), under the report window's
// filters that these pages use (employee, salary class, currency, income tax, period with the
// last month, project). Every filter change runs the page again (DoSql). Registered as the
// report window for these Tags while the program has no other, and always as TWSalaryReportF.
class TWSalaryReportF : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TWSalaryReportF(QWidget *parent = nullptr);
    ~TWSalaryReportF() override;

    // The filters as the pages take them.
    SalaryReportFilter filter() const;
    // Runs the page of the window's Tag with the filters.
    void DoSql();
    // "الشهر الأخير": the latest salary month (and week) as the period.
    void lastMonth();

    SalaryReportPage *salaryPage() const { return m_salary; }
    ProjectSalaryPage *projectPage() const { return m_projects; }

    QRadioButton *RadioButton1 = nullptr;   // every employee
    QRadioButton *RadioButton2 = nullptr;   // one employee
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QComboBox *ComboBox13 = nullptr;        // salary class
    QComboBox *ComboBox2 = nullptr;         // currency
    QComboBox *ComboBox10 = nullptr;        // income tax
    QComboBox *ComboBox3 = nullptr;         // project
    QRadioButton *RadioButton5 = nullptr;   // every period
    QRadioButton *RadioButton6 = nullptr;   // from .. to
    QRadioButton *RadioButton7 = nullptr;   // the last month
    Platform::DataDatePicker *wwDBDateTimePicker1 = nullptr;
    Platform::DataDatePicker *wwDBDateTimePicker2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void employeeLeft();

    QStackedWidget *m_pages = nullptr;
    SalaryReportPage *m_salary = nullptr;
    ProjectSalaryPage *m_projects = nullptr;
    bool m_shown = false;
    bool m_filling = false;
};

} // namespace Payroll

#pragma once

#include "salaryreports.h"

#include "platform/report/report.h"

#include <QWidget>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Platform {
class DataDatePicker;
class DataGrid;
} // namespace Platform

namespace Payroll {

class SalarySlip;

// The salary page of the personnel report window ("تقارير الرواتب"): the salary list of a
// variant (the Tag of its print button BitBtn18: 1 short, 2 detailed, 4 and 5 income tax, 6
// accrual and payment entries) in the grid wwDBGrid17 with the row count, the totals panel of
// variant 1, its print (F10), every listed row's payslip on the default printer, deleting the
// unposted calculations (variant 1 with the last month chosen) and, for variant 6, the posting
// buttons with the payment panel, all through the salary routines. The personnel report window
// hosts it for Tag 9 (salaryreportpages.h) and calls run() with its filters whenever they change.
class SalaryReportPage : public QWidget
{
    Q_OBJECT

public:
    explicit SalaryReportPage(QWidget *parent = nullptr);
    ~SalaryReportPage() override;

    // Lays the page out for `variant` (the Tag the menu wrote into the report window's BitBtn18;
    // the posting buttons are the hosting window's to show).
    void setUp(int variant);
    int variant() const;
    SalaryReport &report() { return *m_report; }

    // Button9Click: runs the list and its totals; the grid keeps the variant's columns.
    void run(const SalaryReportFilter &filter);
    // Whether the period is the last month ("الشهر الأخير"): only then may calculations be
    // deleted.
    void setLastMonthChosen(bool chosen);

    // The variant's printed list (its template over QWratb; "Cur_Price" for variant 5).
    Platform::Report listReport();
    // BitBtn18Click (F10): the list through the preview.
    void print();
    // BitBtn19Click: after the warning, every listed row's payslip on the default printer
    // (or through `print` when given, which tests use). Returns the number printed.
    int printAllPayslips(const std::function<void(Platform::Report &)> &print = {});
    // BitBtn42Click: asks, naming how many unposted rows go, then deletes them.
    void deleteCalculations();

    // The posting buttons and the payment panel of variant 6.
    void accrualClicked();      // BitBtn22
    void accrualsClicked();     // BitBtn51
    void paymentClicked();      // BitBtn23
    void accountLeft();         // leaving Edit13
    void confirmPayment();      // Button11
    void cancelPayment();       // Button12
    // Shows the payment panel in place of the line of buttons under the list, or the buttons
    // again in its place.
    void showPaymentPanel(bool shown);
    // Shows the captions and enabling of the posting buttons for the current row.
    void refreshButtons();

    // A double click: the row in the one-employee salary window, then the list again.
    void openRow();

    Platform::DataGrid *wwDBGrid17 = nullptr;
    QLineEdit *Edit11 = nullptr;          // row count
    QGroupBox *GroupBox4 = nullptr;       // totals of variant 1
    QPushButton *BitBtn18 = nullptr;      // print F10
    QPushButton *BitBtn19 = nullptr;      // all payslips
    QPushButton *BitBtn42 = nullptr;      // delete calculations
    QPushButton *BitBtn22 = nullptr;      // accrual of the row
    QPushButton *BitBtn51 = nullptr;      // accruals of the list
    QPushButton *BitBtn23 = nullptr;      // payment of the row
    QGroupBox *GroupBox29 = nullptr;      // payment panel
    Platform::DataDatePicker *wwDBDateTimePicker3 = nullptr;
    QLineEdit *Edit8 = nullptr;           // local amount
    QLineEdit *Edit9 = nullptr;           // salary-currency amount
    QLineEdit *Edit13 = nullptr;          // paying account
    QLabel *Label30 = nullptr;            // its name
    QPushButton *Button11 = nullptr;      // confirm
    QPushButton *Button12 = nullptr;      // cancel

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint64 currentKey();
    void nextRow();
    void showTotals();

    std::unique_ptr<SalaryReport> m_report;
    std::unique_ptr<SalarySlip> m_slip;
    QList<QLineEdit *> m_totals;
    bool m_lastMonth = false;
    bool m_paymentConfirmed = false;
    QWidget *m_buttonBar = nullptr;   // the row count, posting and printing buttons
};

// The project-totals page of the report window ("مجموع الرواتب حسب المشاريع والأقسام", Tag 10):
// one row per project with the count of salary rows and six sums, the grand totals and the
// number of projects; F10 prints frQProjWratb. A double click does nothing.
class ProjectSalaryPage : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectSalaryPage(QWidget *parent = nullptr);
    ~ProjectSalaryPage() override;

    ProjectSalaryTotals &totals() { return *m_totals; }
    // Button10Click.
    void run(const SalaryReportFilter &filter);
    Platform::Report listReport();
    void print();   // BitBtn21Click

    Platform::DataGrid *wwDBGrid18 = nullptr;
    QLineEdit *Edit12 = nullptr;
    QList<QLineEdit *> sums;   // DBEdit20 .. DBEdit25

private:
    std::unique_ptr<ProjectSalaryTotals> m_totals;
};

} // namespace Payroll

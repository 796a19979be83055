#pragma once

#include "platform/dataset.h"
#include "platform/report/report.h"

class TDM_WORKERS;

namespace Payroll {

// The payslip of one stored salary row, read by its own queries (the row, and the employee's
// project and the row's currency by theirs), so that printing many payslips never moves the
// shared personnel tables. The report reads the row from `frratb`, which the slip owns: keep the
// slip while the report is prepared.
//
//     Payroll::SalarySlip slip(*DM_WORKERS);
//     Platform::Report report = slip.report(key);
//     FrmPreview->printReport(report, Dm1F->TGroupOptions, true);
// Gives the amount fields of salary rows (`WRATB`: the daily wage, each addition and deduction,
// the totals and the net pay, in both currencies) the company's local amount format
// (TDataModule1::localAmountFormat, two decimals without a company): the one-employee salary
// window shows them so and the payslip prints them so; the overtime and
// absence hours (decimal hours) to two decimals, "##0.00". Call once the
// dataset is open; a field the dataset lacks is passed over.
void showSalaryAmounts(Platform::Dataset &salaryRows);

class SalarySlip
{
public:
    explicit SalarySlip(TDM_WORKERS &workers);

    // The payslip of salary row `key` (WR_SERNO): the template frWratb for a row in the local
    // currency (wr_curcode below 2), frWratb2 otherwise, with the variables MonWeek ("اسبوع" for
    // a weekly row, else "شهر"), Badalat ("الخدمة" for a restaurant, else "بدلات"), ProjName,
    // Period and CurName. Throws RuleError when the row is not stored.
    Platform::Report report(qint64 key);

    Platform::Dataset frratb;

private:
    TDM_WORKERS &m_workers;
};

} // namespace Payroll

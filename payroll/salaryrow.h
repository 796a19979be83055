#pragma once

#include <QDate>

class TDM_WORKERS;

namespace Payroll {

class SalaryRowValues;

// The rules of the salary dataset TWRATB, whichever window edits a salary row: every local
// amount keeps its second-currency twin (local / wr_CurPrice, 2 decimals; 0 for 0), a post or
// delete needs the salary right (Employees.Rates, the right of the salary menu), a post
// records the user and drops the time of the weekly period's days, and saving or deleting a
// row that deducts a loan instalment re-balances that loan in the save's or delete's
// transaction (a loan the row no longer names too). The dataset also gets the employee's name
// (worker_name, WName), the currency's name (wr_curancy), the employee account's balance
// (EmpAcBal) and the salary type as text (ratb_type: "شهري", "يومي", "ساعة/قطعة"). Installed once
// on the data module (bindPayrollRules); the twins are bound again whenever the company file is
// opened anew.
void bindSalaryRowRules(TDM_WORKERS &workers);

// While one exists, saving and deleting salary rows take the salary right as checked: a run
// that checked it once before writing many rows.
class SalaryRightChecked
{
public:
    SalaryRightChecked();
    ~SalaryRightChecked();
    SalaryRightChecked(const SalaryRightChecked &) = delete;
    SalaryRightChecked &operator=(const SalaryRightChecked &) = delete;

private:
    bool m_before;
};

// What saving a salary row writes besides its amounts (the post of TWRATB, and a run writing
// rows as plain values): the user, and the weekly period's days without a time.
void stampSalaryRow(TDM_WORKERS &workers, SalaryRowValues &row);

// Puts TWORKER (opened when closed) on employee `number` (W_NUM is unique): a browsed row of
// that employee stays as it is, else the employee is located. False when the file lacks him.
bool locateEmployee(TDM_WORKERS &workers, qint64 number);

// The divisor of a monthly row's daily wage: `monthWorkDays` when it is 1 or more, else the days
// of the row's calendar month: WR_MON of WR_YEAR for a monthly row, the month of the first day
// for a weekly row (whose WR_MON is a week number).
int dailyWageDivisor(int monthWorkDays, int rowClass, int month, int year,
                     const QDate &firstDay);

// The rate a salary row of the period ending on `lastDay` stores in wr_CurPrice: 1 when the
// income-tax currency (WTAX2.cur_code) is local, else its rate of that day, asked for through the
// rate prompt and stored when the day has none (Core::GetCurrencyRate). 0 when none is given:
// WratbTotals then refuses the row.
double salaryRowRate(TDM_WORKERS &workers, const QDate &lastDay);

// The totals of the current TWRATB row (it is put in edit state, not posted), in this order:
// the daily wage and the unpaid-leave deduction of a monthly-paid row; the income tax of the
// row's taxable amount when the employee file says he pays it; the additions, deductions, net
// pay (local in whole units, second currency 2 decimals) and the amounts to settle. Because
// the deduction is set before the tax reads it, a second run changes nothing.
//
// Throws RuleError (nothing changed) when the row has no rate of the income-tax currency above
// 0, or when the employee is paid in a currency that is neither local nor the income-tax
// currency (the message names him and his currency). TWORKER is left on the row's employee.
void WratbTotals(TDM_WORKERS &workers);
// The same on a row held elsewhere (salaryvalues.h), its employee's values with it.
void WratbTotals(TDM_WORKERS &workers, SalaryRowValues &row);

} // namespace Payroll

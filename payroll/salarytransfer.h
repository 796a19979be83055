#pragma once

#include <QString>

#include <optional>
#include <vector>

class TDM_WORKERS;

namespace Payroll {

// A salary month (WR_MON of WR_YEAR).
struct SalaryMonth
{
    int year = 0;
    int month = 0;
};

// The parameters of the copy statement: the year and month added to the source's.
struct MonthShift
{
    int years = 0;    // mm
    int months = 0;   // rr
};
MonthShift monthShift(const SalaryMonth &from, const SalaryMonth &to);

// The condition on the chosen employees: "" for none (every employee), " and (wr_num = 17 )"
// for one, " and (wr_num in (3,8,12) )" for several.
QString employeesCondition(const std::vector<qint64> &employees);

// What a month transfer did.
struct MonthTransfer
{
    int copied = 0;
    std::optional<double> price;   // the price the copies were re-priced at; none: not re-priced
    int repriced = 0;
};

// Copies the salary rows of `from` (all its employees, or `employees`) into `to`, in one
// transaction. Refused: a source month without rows ("التاريخ المدخل لنقل البيانات منه غير
// مسجل أصلاً الرجاء تعديله قبل التطبيق") and a target month that has any row ("هذا التاريخ
// مسجلا مسبقاً في ملف الرواتب"). The copies carry no entry marks, no amounts to settle, tax flag,
// class or weekly dates; they keep their loan (WR_QardNo) with the instalment cut to what the
// loan still owes (the totals and net follow, and the loan is re-balanced). The price of the
// income-tax currency (WTAX2.cur_code) stored for the target month's last day, when there is
// one, becomes their wr_CurPrice and re-prices them (repriceMonth); without one nothing is
// re-priced. Needs the salary right.
MonthTransfer transferSalaryMonth(TDM_WORKERS &workers, const SalaryMonth &from,
                                  const SalaryMonth &to, const std::vector<qint64> &employees);

// Re-prices the rows of `month` that have no entry at `price` (above 0), following each row's
// currency: a local employee keeps his local amounts and gets twins = local / price; one paid in
// the second currency keeps those and gets local = twin × price (net pay whole). wr_CurPrice
// becomes the price. One transaction; needs the salary right. Returns the rows re-priced.
int repriceMonth(TDM_WORKERS &workers, const SalaryMonth &month, double price);

} // namespace Payroll

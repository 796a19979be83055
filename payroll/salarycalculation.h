#pragma once

#include "salarycomponents.h"

#include <QDate>
#include <QStringList>

#include <functional>

class TDM_WORKERS;

namespace Payroll {

// The period a salary row covers: a calendar month (class 0), or a week of 7 days (class 1)
// whose WR_MON is the week number of its last day and WR_YEAR that day's year.
struct SalaryPeriod
{
    int rowClass = 0;
    int year = 0;
    int month = 0;
    QDate from;
    QDate to;

    static SalaryPeriod ofMonth(int year, int month);
    static SalaryPeriod ofWeek(const QDate &firstDay);
    // A monthly period starting on `firstDay` (any day of the month) to the month's end, or a
    // week from it: what the all-employees window takes from its first-day box.
    static SalaryPeriod startingOn(const QDate &firstDay, int rowClass);
    bool isValid() const { return from.isValid() && to.isValid() && month >= 1; }
};

// The period of the current TWRATB row (monthly: WR_MON of WR_YEAR; weekly: WR_BgDate..WR_UpDate).
SalaryPeriod rowPeriod(TDM_WORKERS &workers);

// Makes `period` the calculation period of the data module (RatbFromDate, RatbToDate,
// PeriodMonthDays).
void setSalaryPeriod(TDM_WORKERS &workers, const SalaryPeriod &period);

// Why a salary row was not started.
enum class RowStart { Started, Unknown, ServiceEnded, Inactive, Duplicate, BeforeHire, NoRate };

// Starts the salary row of employee `number` for `period` in TWRATB (appended, not posted):
// the employee must be on file, not settled by an end-of-service settlement before the period
// (servicesEndedBefore; the message says so, with the settlement's date and what to do when he
// works again), active (isactive_worker may offer to re-activate him), have no
// row of that year and WR_MON (any class) and be hired by the period's last day (check_taeen
// shows its message); the duplicate shows "تكرار .. الرقم مسجل" (title "تنبيه"). The row takes
// the employee's name, salary type, daily wages (a monthly employee's from his salary over the
// month's work days), currency, tax flag, fixed deduction, the class and the rate of the
// income-tax currency at the period's last day (asked for when missing; none given: NoRate and
// nothing started). Needs the salary right. TWORKER is left on the employee.
RowStart startSalaryRow(TDM_WORKERS &workers, qint64 number, const SalaryPeriod &period);

// Calculates the row TWRATB is editing from the employee file and the period's attendance,
// leave, penalties, rewards, loans, advances and account (salarycomponents.h), then the basic
// amount and the totals. A recalculation starts again: every computed amount is cleared first
// and the fixed deduction WR_JAZAM starts from W_KhasmTabt, so a penalty counts once. Returns
// the balance of the employee's loan (what the one-employee window shows). Nothing is posted.
double calculateSalaryRow(TDM_WORKERS &workers, Calculation calculation);
// The same over `period` (a monthly run may start after the month's first day).
double calculateSalaryRow(TDM_WORKERS &workers, Calculation calculation,
                          const SalaryPeriod &period);

// The totals of the current row without a new income tax: the additions, deductions, net pay
// (local whole, second currency 2 decimals) from the amounts as they stand, the typed tax kept.
void totalsKeepingTax(TDM_WORKERS &workers);

// Saves the row TWRATB is editing in one transaction: its totals first (WratbTotals, or
// totalsKeepingTax when `keepTypedTax`), then the post, which re-balances its loan. Refuses a
// row with an entry mark, and a second row of the employee, year and WR_MON. Needs the salary
// right.
void saveSalaryRow(TDM_WORKERS &workers, bool keepTypedTax);

// Deletes the current TWRATB row and re-balances its loan in one transaction. A row with an
// accrual or payment entry is refused: "لا يمكن حذف الراتب قبل حذف القيود المحاسبية".
void deleteSalaryRow(TDM_WORKERS &workers);

// What the all-employees calculation did.
struct SalaryRun
{
    int made = 0;
    int skipped = 0;                // already had a row (or monthly in a weekly run)
    int monthlyLeftOut = 0;         // of `skipped`: monthly employees a weekly run leaves out
    QStringList serviceEnded;       // "number name : why" of those settled before the period
    QStringList refused;            // "number name : why", one per employee
};

// The salary rows of `period` for every active employee (W_Flag 1) of project `project` (0:
// all) and salary type `salaryType` (0: all), in employee order, in one transaction: employees
// whose service a settlement ended before the period are left out (listed with the reason),
// employees with a row of the year and WR_MON (any class) are skipped, a weekly run skips monthly
// employees; each new row is calculated as calculateSalaryRow (AllEmployees) with the
// fall-back basic amount of daily, hourly and piece employees and saved as the salary rows'
// post saves it, as plain values (salaryvalues.h) written by one kept insert; the loans the
// rows deduct from are re-balanced once at the end. The rate of the
// income-tax currency is `rate` (the caller asked it first). An employee whose row a rule
// refuses is listed with the reason and the others still get theirs. `progress` is told after
// each employee. Needs the salary right; no message is shown.
SalaryRun calculateAllSalaries(TDM_WORKERS &workers, const SalaryPeriod &period, qint64 project,
                               int salaryType, double rate,
                               const std::function<void(int done, int total)> &progress = {});

} // namespace Payroll

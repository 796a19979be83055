#pragma once

#include <QDate>

class TDM_WORKERS;

namespace Payroll {

// The last day salary rows of employee `number` already cover: the end of the newest month of
// his monthly rows or the last day (WR_UpDate) of his newest weekly row, whichever is later (a
// weekly row's WR_MON is a week number, never read as a month); with no row, the day before his
// first attendance day; invalid when he has neither.
QDate lastCalculatedDate(TDM_WORKERS &workers, qint64 number);

// The first attendance day of the employee after `after` (any day when invalid); invalid when
// none.
QDate firstUncalculatedDay(TDM_WORKERS &workers, qint64 number, const QDate &after);

// The new salary of an employee from a day on.
struct SalaryChange
{
    qint64 number = 0;
    double monthlySalary = 0;
    double dailyWage = 0;
    int salaryType = 1;   // 1 monthly, 2 daily, 3 hourly or piece
    QDate from;
};

// Changes the employee's salary (w_salary), daily wage (W_RATBDY) and salary type (W_RATBTP), all
// in his salary currency, and re-prices his attendance days from `change.from` on through the
// attendance-day rule (a second-currency employee's wage goes to WD_RATBDY2 and WD_RATBDY at the
// day's price), in one transaction. Refused, with nothing written: an unknown employee ("رقم
// الموطف غير مسجل"), a daily wage above the monthly salary of a monthly employee ("لا يجوز أن
// يكون الراتب اليومي أكبر من الراتب الشهري"), no day ("يجب تسجيل التاريخ"), a day on or before
// the last calculated date ("التاريخ أقل من اول تاريخ غير محتسب"), no attendance day to re-price
// ("لا يوجد دوام للتعديل").
// Needs the salary-change right (Employees.ratbchange). Returns the days re-priced.
int changeSalary(TDM_WORKERS &workers, const SalaryChange &change);

} // namespace Payroll

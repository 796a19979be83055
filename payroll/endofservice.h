#pragma once

#include <QDate>
#include <QHash>
#include <QString>

#include <optional>

class TDM_WORKERS;

namespace Platform {
class Connection;
class Dataset;
} // namespace Platform

namespace Payroll {

// End-of-service settlements (WLAWRD, dataset TWLAWRD): the leave days still owed and the
// reward days, paid at the employee's daily wage, plus other rewards and arrears, less
// deductions, advances and loans. A stored settlement keeps its figures: only adding one, or
// editing it, recalculates (recalculateSettlement); browsing never does.
//
// A foreign-currency employee's daily wage Wa_RATBDY is in his salary currency: his leave and
// reward amounts go to the 2-columns and the local ones at the price stored for the settlement
// date; without that price the settlement is not saved.

enum class SeparationReason { Resignation = 0, Dismissal = 1, EndOfWork = 2 };

// Leave days earned by `days` counted service days when a year has `daysPerYear`: none under
// 180 days, 14 a year for five years, 21 a year beyond (2 decimals).
double earnedLeaveDays(double days, double daysPerYear);
// Reward days: none under a year or on dismissal; 30 a year on end of work; on resignation a
// third of that up to five years, two thirds up to ten, all of it beyond (2 decimals).
double earnedRewardDays(double days, double daysPerYear, SeparationReason reason);

// What the settlement of `employee` on `date` reads (part 1 of the recalculation).
struct ServiceRecord
{
    int serviceDays = 0;       // wa_wrk_days: the service periods up to the date
    int unpaidDays = 0;        // Wa_UnPayHolDays: absence and unpaid leave up to the date
    int attendedDays = 0;      // wa_RealDwmDays: whole attended hours / daily hours
    int paidLeaveDays = 0;     // Wa_PayedHolDays
    double settledLeave = 0;   // Wa_BHDays: leave days of his other settlements
    double settledReward = 0;  // Wa_BMDays
    double daysPerYear = 365;  // ratbconst.dayofyear, 365 when below 1
    double advances = 0, advances2 = 0, arrears = 0, arrears2 = 0, loans = 0;
    QDate firstAttendance, lastAttendance;
};
ServiceRecord readServiceRecord(Platform::Connection &db, qint64 employee, const QDate &date);

// The settlement rules on TWLAWRD: a new row is dated today with the reason "استقالة" and its
// creation time; the calculated totals (dis_total, dis_total2, total, total2) and the employee's
// name; a save needs the right Mostahkat, refuses a settlement of the employee on or after the
// date of another one ("سبق إحتساب راتب بنفس أو بعد التاريخ"), a foreign-currency settlement
// without a price for its date, stores empty amounts as 0 and stamps the user and time.
void bindEndOfServiceRules(TDM_WORKERS &workers);

// Leaving the employee number of a new settlement: copies his salary type, job, monthly salary,
// daily wage and hire date (the start of his first service period) and dates the row today.
// False when the employee file has no such number (nothing copied).
bool takeSettlementEmployee(TDM_WORKERS &workers, qint64 employee);

// Recalculates the settlement TWLAWRD is editing: the sources (readServiceRecord) then the
// earned days and totals (settlementTotals). Returns the warnings to show ("غير مسجل دوام
// للموظف", "تاريخ التعيين أكبر من تاريخ آخر دوام"), empty when none.
QStringList recalculateSettlement(TDM_WORKERS &workers);

// The earned leave and reward days from the counted service days and the reason (Wa_Type), then
// the payable days and amounts (part 2 of the recalculation), on the row being edited.
void settlementTotals(TDM_WORKERS &workers);

// The employees whose service an end-of-service settlement ended before `day`, each with the date
// of that settlement: his latest settlement dated before the day, unless he was hired again after
// it (his hire date W_BGWRK later than the settlement's date). No salary is calculated for them
// from that day on. `employee` 0: every employee; otherwise that one alone. One grouped query.
QHash<qint64, QDate> servicesEndedBefore(Platform::Connection &db, const QDate &day,
                                         qint64 employee = 0);
// Why an employee whose service the settlement of `settled` ended gets no salary after it.
QString serviceEndedReason(const QDate &settled);
// What to do when such an employee works again.
QString serviceEndedRemedy();

// Whether the employee of the row being added already has a settlement on or after its date.
bool hasLaterSettlement(Platform::Connection &db, qint64 employee, const QDate &date,
                        qint64 except = 0);

} // namespace Payroll

#pragma once

#include "personnel/attendanceday.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QTime>

#include <memory>
#include <optional>

namespace Platform {
class Connection;
class Dataset;
class DatasetRow;
} // namespace Platform

namespace Personnel {

class RunRow;

// The attendance-day rule of the table WDAWAM on the row a dataset is posting, with what it
// reads from the file: the employee (by the row's own number, never another row that happens to
// be current), the payroll settings, the day's currency price (its own or its month's), the duplicate-day and
// calculated-salary checks. Every writer of WDAWAM (the daily window, the month fill, the
// month grid, the absence dialog) posts through a dataset whose before-post event runs
// applyRule, so that the hours and the money of a day are always computed by one routine
// (AttendanceDay).
//
//     Personnel::AttendanceRules rules(DM_WORKERS->connection());
//     rules.applyRule(day, Personnel::AttendanceRules::Measure::Day);   // throws RuleError
//
// Inside a transaction the employees, the settings, the income-tax currency and the prices
// read are kept for the next rows of the same transaction (a run over many days reads each
// once), as long as their tables are not written meanwhile (Platform::tableChangeStamp);
// outside a transaction every call reads the file.
class AttendanceRules
{
public:
    // How the hours of a row are measured: the daily rule against the scheduled hours of the
    // day, or the month grid's rule against the employee's schedule.
    enum class Measure { Day, Schedule };

    // What the attendance rules read of an employee.
    struct Employee
    {
        qint64 number = 0;
        QString name;
        int salaryCurrency = 1;      // w_curcode
        int workPlace = 0;           // W_WRKPL
        double overtimeFactor = 1;   // W_OvTimeCalc, 1 when empty
        QTime hoursPerDayTime;       // W_HRDAY
        QDate hired;                 // W_BGWRK
        bool active = true;          // W_FLAG 1
        AttendanceDay::Pay pay;
    };

    // The payroll settings' working day (ratbconst).
    struct Settings
    {
        QTime start;
        QTime end;
        QTime hours;
    };

    explicit AttendanceRules(Platform::Connection &connection);

    static QString unknownEmployeeMessage();   // "رقم الموظف غير مسجل"
    static QString duplicateDayMessage();      // "تكرار .. الرقم مسجل"
    static QString salaryCalculatedMessage();  // the month has a salary row
    static QString longBreakMessage();         // a break longer than the span
    static QString leaveDayMessage();          // a worked day inside a leave of the employee
    // A day before the hire date, as the hire-date check words it.
    static QString hireDateMessage(const QDate &hired, qint64 number);

    std::optional<Employee> employee(qint64 number) const;
    Settings settings() const;
    // The income-tax currency WTAX2.cur_code, 1 when none.
    int taxCurrency() const;
    // The row's second currency: the salary currency when it is not local, else the income-tax
    // currency.
    int secondCurrency(const Employee &employee) const;
    // The price of `currency` a day's amounts take (1 for the local currency): the price
    // stored for `date`, else the month's: the latest price of `date`'s month before it, else
    // the first after it; 0 when the month has none. Prices not above 0 count as none.
    double dayPrice(int currency, const QDate &date) const;

    // The employee's working day: his start and end when set, else the settings'.
    QTime scheduleStart(const Employee &employee) const;
    QTime scheduleEnd(const Employee &employee) const;
    // The scheduled minutes of a day: the span of the working day across midnight; the
    // settings' working hours when it has none.
    int scheduledMinutes(const Employee &employee) const;

    // Whether employee `number` has a day on `date` other than the row `ownKey` (0: none).
    bool dayTaken(qint64 number, const QDate &date, qint64 ownKey = 0) const;
    // The days employee `number` has from `first` to `last` (both included). Inside a
    // transaction they are kept for dayTaken (and so for the rule) on the next new rows of the
    // employee in that period, as long as WDAWAM is not written meanwhile except through
    // dayWritten: a run over an employee's days reads them once.
    QSet<QDate> daysOf(qint64 number, const QDate &first, const QDate &last) const;
    // Tells the rules that exactly one row, the day of employee `number` on `date`, was just
    // written to WDAWAM (the kept days stay good); any other write drops them.
    void dayWritten(qint64 number, const QDate &date) const;
    // Whether a leave of employee `number` covers `date` (LeaveRules::leaveCovering). After
    // leavesOf, inside its transaction and while WHOLDAY is not written, a date of its period
    // that no leave of the employee touches is answered without a query.
    bool leaveOn(qint64 number, const QDate &date) const;
    // Reads once whether any leave of employee `number` touches `first` to `last` (both
    // included); when none does, kept for leaveOn (and so for the rule) on those dates.
    void leavesOf(qint64 number, const QDate &first, const QDate &last) const;
    // Whether the month of `date` has a salary row (WRATB) of the employee.
    bool salaryCalculated(qint64 number, const QDate &date) const;

    // The employee defaults of a day whose number was just typed: start and end of his working
    // day, the scheduled hours, his work place and overtime factor, absence factor 1. An
    // unknown number changes nothing. The dataset must be editing.
    void applyEmployeeDefaults(Platform::Dataset &day) const;

    // The rule on the row being posted: refuses an unknown employee, a second day of the
    // employee on the date, under Measure::Schedule a month with a salary row, a day before his
    // hire date, a worked day inside one of his leaves, and a break longer than the span
    // (RuleError with the message); then sets the hours worked, absent
    // and over, the daily wage, basic, overtime, absence and allowance amounts and the totals
    // in both currencies (AttendanceDay::money at the price stored for the day; none gives 0 in
    // the other currency), the empty factors, scheduled hours and work place from the employee.
    // A day with a start and no end (begun at a time clock, not ended yet) passes the same
    // refusals and gets no hours and no amounts (all empty).
    // Also run on a row being typed to show what a save would store.
    void applyRule(Platform::Dataset &day, Measure measure) const;
    // The same rule on a new day of WDAWAM held as plain values, for routines that write many
    // days with one prepared statement (Platform::DatasetRow::insert): the same refusals and
    // the same stored values as a post through a dataset.
    void applyRule(Platform::DatasetRow &day, Measure measure) const;
    // The same on the day of a run of new days (RunRow, which converts and binds only what
    // changed from the run's last day).
    void applyRule(RunRow &day, Measure measure) const;

private:
    struct Cache;
    std::optional<Employee> readEmployee(qint64 number) const;
    // The rule on a day reached through `day.field(name)` (a dataset, or plain values);
    // `ownKey` is the stored row's key (0: a new row).
    template<typename Day>
    void applyRuleTo(Day &day, qint64 ownKey, Measure measure) const;

    Platform::Connection &m_connection;
    std::shared_ptr<Cache> m_cache;   // what was read in the current transaction
};

} // namespace Personnel

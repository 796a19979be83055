#pragma once

#include <QDate>
#include <QTime>

#include <optional>

namespace Personnel {

// The arithmetic of one attendance day (a row of WDAWAM), without the database: the hours
// worked, short of the schedule (absence) and beyond it (overtime), and the money of the day in
// the employee's salary currency and in the other currency of the row. Durations are whole
// minutes; times of day are read on one clock that runs past midnight, so that 22:00 to 06:00
// is eight hours.
//
// Two ways of measuring the hours share one money routine:
// - dayHours, the daily rule: the worked time against the scheduled hours of the day;
// - scheduleHours, the monthly grid's rule: lateness, early leaving, late leaving and early
//   arrival against the employee's schedule.
//
//     const auto hours = AttendanceDay::dayHours(start, end, rest, scheduled);
//     const auto money = AttendanceDay::money(pay, day, *hours);
class AttendanceDay
{
public:
    // Durations of a day, in minutes.
    struct Hours
    {
        int worked = 0;
        int overtime = 0;
        int absence = 0;
    };

    // What the money of a day depends on in the employee file.
    struct Pay
    {
        int salaryType = 1;          // W_RATBTP: 1 monthly, 2 daily, 3 hourly or piece
        bool localSalary = true;     // w_curcode is the local currency (1)
        double salary = 0;           // w_salary, in the salary currency
        double dailyWage = 0;        // W_RATBDY, in the salary currency
        double hoursPerDay = 0;      // W_HRDAY2
        QTime scheduleStart;         // w_bg_hr
        QTime scheduleEnd;           // w_up_hr
    };

    // What the money of a day depends on in the day itself.
    struct Day
    {
        QDate date;
        bool noWork = false;          // start and end both 00:00: a day without work
        bool allDayOvertime = false;  // WD_AllDayOvTm
        double overtimeFactor = 1;
        double absenceFactor = 1;
        double allowance = 0;         // in the salary currency
        double price = 1;             // local units for one unit of the row's second currency
        int localDecimals = 2;
    };

    // One amount in local currency and in the row's second currency (the columns ending in 2).
    struct Amount
    {
        double local = 0;
        double second = 0;
    };

    struct Money
    {
        Amount wage;       // WD_RATBDY
        Amount basic;      // WD_BASAM
        Amount overtime;   // WD_OTAM
        Amount absence;    // WD_ABSAM
        Amount allowance;  // WD_Badlat
        Amount total;      // WD_TOTAM: basic + overtime + allowance - absence, of the stored parts
    };

    // Minutes since midnight of a time of day (seconds dropped).
    static int minutesOf(const QTime &time);
    // A duration in minutes as the time-of-day value it is stored as (below 24 hours).
    static QTime timeOf(int minutes);
    // The minutes from `from` to `to`, past midnight when `to` is earlier; 0 when they are equal.
    static int span(const QTime &from, const QTime &to);

    // The worked time of a day from its start, end and break: the span less the break, a
    // minute added when it ends in 59 or 29 (7:59 is 8:00); with start equal to end nothing is
    // worked and nothing is short or over. The shortfall against `scheduled` is absence, the
    // excess overtime. Nothing when the break is longer than the span.
    static std::optional<Hours> dayHours(const QTime &start, const QTime &end, const QTime &rest,
                                         int scheduled);

    // The hours of a day against the employee's schedule from `scheduleStart` for
    // `scheduledMinutes`: an arrival after the start less the break, and a departure before the
    // scheduled end, are absence; a departure after the scheduled end and an arrival before the
    // start are overtime. A schedule that crosses midnight is read on one clock: a time more
    // than twelve hours before the scheduled start belongs to the next morning; a departure
    // before the arrival is on the next day too. The worked time is that of dayHours. Nothing
    // when the break is longer than the span; no duration is below 0.
    static std::optional<Hours> scheduleHours(const QTime &start, const QTime &end,
                                              const QTime &rest, const QTime &scheduleStart,
                                              int scheduledMinutes);

    // The day's wage in the salary currency: a monthly salary divided by the days of the
    // date's month, else the daily wage, rounded to the salary currency's decimals (the local
    // decimals, or 2).
    static double dayWage(const Pay &pay, const Day &day);

    // The hourly rate in the salary currency: the day's wage over the hours per day, or, when
    // those are 0, over the span of the schedule; nothing when there is neither.
    static std::optional<double> hourlyRate(const Pay &pay, double wage);

    // The money of a day: basic amount (the day's wage; 0 on a day without work and, for an
    // employee who is not monthly, on an all-day-overtime day), overtime and absence at the
    // hourly rate times their factors (on an all-day-overtime day every worked hour is overtime
    // and nothing is absence), the allowance (0 on a day without work). Each amount is
    // computed in the salary currency, the basic amount and the allowance rounded to its
    // decimals (the local decimals, or 2), overtime and absence left as computed, and carried
    // into the other currency at the day's price (divided into a second currency rounded to 2
    // decimals, multiplied into local rounded to the local decimals); each total is the sum of
    // its currency's parts rounded (Platform::roundTo, so 109.375 gives 109.37). A price of 0 or
    // less gives 0 in the other currency.
    static Money money(const Pay &pay, const Day &day, const Hours &hours);

    // money() for a run of days: the last inputs and their money are kept, and a day whose
    // inputs are the same (its date only as far as money() reads it: the length of its month)
    // gets the kept money without computing it again. A run over many alike days (absence
    // recording) computes the money once per employee and month.
    class LastMoney
    {
    public:
        const Money &money(const Pay &pay, const Day &day, const Hours &hours);

    private:
        bool m_kept = false;
        Pay m_pay;
        Day m_day;
        Hours m_hours;
        Money m_money;
    };
};

} // namespace Personnel

/*
 * Works out the minutes and the money of one attendance day from plain values, with no state
 * outside LastMoney. Times become minutes since midnight; dayHours() or scheduleHours() turns them
 * into worked, overtime and absence minutes, and money() prices those with the wage from dayWage()
 * and the rate from hourlyRate(). Callers must test the optional hours before passing them on.
 * LastMoney wraps money() and compares the inputs with those of its previous call.
 */
#include "attendanceday.h"

#include "platform/rounding.h"

#include <algorithm>
#include <bit>

namespace Personnel {

namespace {

constexpr int MinutesPerDay = 24 * 60;

double hoursOf(int minutes)
{
    return minutes / 60.0;
}

} // namespace

int AttendanceDay::minutesOf(const QTime &time)
{
    // An invalid time counts as midnight, so a break that was not entered takes nothing off.
    return time.isValid() ? time.hour() * 60 + time.minute() : 0;
}

QTime AttendanceDay::timeOf(int minutes)
{
    // 1440 would make the invalid time 24:00, so it becomes 23:59; a negative duration becomes
    // 00:00.
    minutes = std::clamp(minutes, 0, MinutesPerDay - 1);
    return QTime(minutes / 60, minutes % 60);
}

int AttendanceDay::span(const QTime &from, const QTime &to)
{
    // 22:00 to 06:00 is 360 - 1320 = -960, and adding 1440 gives 480 minutes.
    const int difference = minutesOf(to) - minutesOf(from);
    return difference < 0 ? difference + MinutesPerDay : difference;
}

std::optional<AttendanceDay::Hours> AttendanceDay::dayHours(const QTime &start, const QTime &end,
                                                            const QTime &rest, int scheduled)
{
    Hours hours;
    // Returns before the schedule is looked at, so the scheduled minutes are not counted as
    // absence here.
    if (minutesOf(start) == minutesOf(end))
        return hours;
    const int worked = span(start, end) - minutesOf(rest);
    if (worked < 0)
        return std::nullopt;
    hours.worked = worked;
    // 08:00 to 16:29 with a break of 30 minutes is 509 - 30 = 479; 479 % 60 is 59, so 480 are
    // worked. Against 480 scheduled minutes, nothing is then absent.
    if (worked % 60 == 59 || worked % 60 == 29)
        ++hours.worked;
    if (scheduled > hours.worked)
        hours.absence = scheduled - hours.worked;
    else
        hours.overtime = hours.worked - scheduled;
    return hours;
}

std::optional<AttendanceDay::Hours>
AttendanceDay::scheduleHours(const QTime &start, const QTime &end, const QTime &rest,
                             const QTime &scheduleStart, int scheduledMinutes)
{
    // Called for the worked minutes and the check of the break. A schedule of 0 puts all the
    // worked time into overtime, which is why it is cleared before the comparison with the real
    // schedule.
    auto hours = dayHours(start, end, rest, 0);
    if (!hours)
        return std::nullopt;
    hours->overtime = 0;
    if (minutesOf(start) == minutesOf(end))
        return hours;

    // One clock from the scheduled start: a time long before it is the next morning's.
    const int scheduledStart = minutesOf(scheduleStart);
    auto onClock = [scheduledStart](const QTime &time) {
        const int minutes = minutesOf(time);
        // With a start at 22:00 (1320) the limit is 600: 06:00 (360) becomes 1800, while 21:50
        // (1310) stays and counts as 10 minutes early.
        return minutes < scheduledStart - MinutesPerDay / 2 ? minutes + MinutesPerDay : minutes;
    };
    const int arrival = onClock(start);
    int departure = onClock(end);
    // Needed for day schedules. With a start at 08:00 neither 20:00 (1200) nor 02:00 (120) is
    // moved by onClock, so the departure becomes 1560 here.
    if (departure < arrival)
        departure += MinutesPerDay;
    const int scheduledEnd = scheduledStart + scheduledMinutes;

    int absence = 0;
    int overtime = 0;
    // The break absorbs lateness: with a break of 30 minutes, arriving 45 late gives 15 of absence
    // and arriving 20 late gives 0.
    if (arrival > scheduledStart)
        absence = std::max(0, arrival - scheduledStart - minutesOf(rest));
    if (departure < scheduledEnd)
        absence += scheduledEnd - departure;
    // Unlike in dayHours(), absence and overtime can both be above 0. For 08:00 to 16:00
    // scheduled, 09:00 to 17:00 without a break gives 60 of each.
    if (departure > scheduledEnd)
        overtime = departure - scheduledEnd;
    if (arrival < scheduledStart)
        overtime += scheduledStart - arrival;
    hours->absence = absence;
    hours->overtime = overtime;
    return hours;
}

double AttendanceDay::dayWage(const Pay &pay, const Day &day)
{
    const int decimals = pay.localSalary ? day.localDecimals : 2;
    if (pay.salaryType == 1) {
        // A salary of 3000 gives 107.14 a day in a February of 28 days with two decimals, and 100
        // for an invalid date, which counts as 30 days.
        const int days = day.date.isValid() ? day.date.daysInMonth() : 30;
        return Platform::roundTo(pay.salary / days, decimals);
    }
    return Platform::roundTo(pay.dailyWage, decimals);
}

std::optional<double> AttendanceDay::hourlyRate(const Pay &pay, double wage)
{
    // The rate is not rounded: a wage of 100 over 8 hours is 12.5. The hours per day win over the
    // schedule when both are present.
    if (pay.hoursPerDay > 0)
        return wage / pay.hoursPerDay;
    const int scheduled = span(pay.scheduleStart, pay.scheduleEnd);
    if (scheduled > 0)
        return wage / hoursOf(scheduled);
    return std::nullopt;
}

AttendanceDay::Money AttendanceDay::money(const Pay &pay, const Day &day, const Hours &hours)
{
    const int salaryDecimals = pay.localSalary ? day.localDecimals : 2;
    auto inSalaryCurrency = [salaryDecimals](double x) {
        return Platform::roundTo(x, salaryDecimals);
    };
    // Takes x in the salary currency, stores it there unchanged and rounds just the converted
    // side. At a price of 4, a local 100 becomes 25 in the second currency and a foreign 100
    // becomes 400 in local.
    auto both = [&](double x) {
        Amount amount;
        if (pay.localSalary) {
            amount.local = x;
            amount.second = day.price > 0 ? Platform::roundTo(x / day.price, 2) : 0;
        } else {
            amount.second = x;
            amount.local = day.price > 0 ? Platform::roundTo(x * day.price, day.localDecimals) : 0;
        }
        return amount;
    };

    const double wage = dayWage(pay, day);
    const std::optional<double> rate = hourlyRate(pay, wage);
    double basic = wage;
    double overtime = 0;
    double absence = 0;
    if (day.allDayOvertime) {
        // A monthly employee keeps the basic amount and gets the overtime on top of it.
        if (pay.salaryType != 1)
            basic = 0;
        if (rate)
            overtime = hoursOf(hours.worked) * *rate * day.overtimeFactor;
    } else if (rate) {
        overtime = hoursOf(hours.overtime) * *rate * day.overtimeFactor;
        absence = hoursOf(hours.absence) * *rate * day.absenceFactor;
    }
    double allowance = day.allowance;
    // The wage is not cleared: a day without work still carries its wage, while its total is 0.
    if (day.noWork) {
        basic = overtime = absence = allowance = 0;
    }

    Money money;
    money.wage = both(wage);
    money.basic = both(inSalaryCurrency(basic));
    // Overtime and absence stay as the hours times the rate make them (9.375 for half an hour
    // at 100/8 x 1.5); only the day's totals are rounded.
    money.overtime = both(overtime);
    money.absence = both(absence);
    money.allowance = both(inSalaryCurrency(allowance));
    // Each currency adds its own rounded or converted parts, so the totals need not convert into
    // each other. A local basic and allowance of 10 each at a price of 3 give 3.33 + 3.33 = 6.66,
    // not the 6.67 of 20 / 3.
    money.total.local = Platform::roundTo(money.basic.local + money.overtime.local
                                              + money.allowance.local - money.absence.local,
                                          day.localDecimals);
    money.total.second = Platform::roundTo(money.basic.second + money.overtime.second
                                               + money.allowance.second - money.absence.second,
                                           2);
    return money;
}

namespace {

// Whether money() gives the same for both: every input alike, the dates as dayWage reads them.
bool sameMoneyInputs(const AttendanceDay::Pay &a, const AttendanceDay::Day &d,
                     const AttendanceDay::Hours &h, const AttendanceDay::Pay &b,
                     const AttendanceDay::Day &e, const AttendanceDay::Hours &i)
{
    const auto monthLength = [](const QDate &date) {
        return date.isValid() ? date.daysInMonth() : 30;
    };
    // Bit for bit (a -0 is not taken for a 0, nor a NaN for another).
    const auto same = [](double x, double y) {
        return std::bit_cast<quint64>(x) == std::bit_cast<quint64>(y);
    };
    // An input that money() starts to read has to be added here too, or LastMoney would hand out
    // another day's money.
    return a.salaryType == b.salaryType && a.localSalary == b.localSalary
        && same(a.salary, b.salary) && same(a.dailyWage, b.dailyWage)
        && same(a.hoursPerDay, b.hoursPerDay) && a.scheduleStart == b.scheduleStart
        && a.scheduleEnd == b.scheduleEnd && monthLength(d.date) == monthLength(e.date)
        && d.noWork == e.noWork && d.allDayOvertime == e.allDayOvertime
        && same(d.overtimeFactor, e.overtimeFactor) && same(d.absenceFactor, e.absenceFactor)
        && same(d.allowance, e.allowance) && same(d.price, e.price)
        && d.localDecimals == e.localDecimals && h.worked == i.worked
        && h.overtime == i.overtime && h.absence == i.absence;
}

} // namespace

const AttendanceDay::Money &AttendanceDay::LastMoney::money(const Pay &pay, const Day &day,
                                                            const Hours &hours)
{
    // The result is a reference to the kept money, which the next call may overwrite; copy it to
    // hold on to it.
    if (!m_kept || !sameMoneyInputs(pay, day, hours, m_pay, m_day, m_hours)) {
        m_money = AttendanceDay::money(pay, day, hours);
        m_pay = pay;
        m_day = day;
        m_hours = hours;
        m_kept = true;
    }
    return m_money;
}

} // namespace Personnel

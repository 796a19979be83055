/*
 * Checks how attendance days are measured, paid, refused and stored. The first tests call the hour
 * and money calculations on plain values, with no database. The rest post rows to WDAWAM and read
 * back hours and amounts, with prices, leaves and salary rows set up by the fixture's helpers. Two
 * tests follow what AttendanceRules keeps between calls inside a transaction, and another compares
 * three ways of writing the same day. The last group fills whole months through AttendanceEntry,
 * then edits single days in the month grid.
 */
#include "personnelfixture.h"

#include "personnel/attendanceday.h"
#include "personnel/attendanceentry.h"
#include "personnel/attendancerules.h"
#include "personnel/runrow.h"
#include "platform/datasetrow.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <QTime>

using Personnel::AttendanceDay;
using Personnel::AttendanceEntry;
using Personnel::AttendanceRules;

namespace {

// Turns a time into minutes, so that the tables below can state hours as plain integers.
int minutes(const QTime &time)
{
    return AttendanceDay::minutesOf(time);
}

} // namespace

// ---------------------------------------------------------------- hours without a database

TEST(AttendanceHours, ScheduleRuleOfTheMonthGrid)
{
    // Against 480 scheduled minutes, 07:30 to 17:00 is 570 worked and 90 over: 30 before the start
    // and 60 after the end. A break uses up lateness: 30 late with a break of 30 gives no absence,
    // though only 420 are worked. An arrival at 00:30 for a 22:00 start is 150 late, not early,
    // and 330 + 150 makes up the 480.
    const struct {
        const char *name;
        QTime start, end, rest, scheduleStart;
        int worked, absence, overtime;
    } cases[] = {
        {"late by 30", QTime(8, 30), QTime(16, 0), QTime(0, 0), QTime(8, 0), 450, 30, 0},
        {"early and late leaving", QTime(7, 30), QTime(17, 0), QTime(0, 0), QTime(8, 0), 570, 0, 90},
        {"lateness within the break", QTime(8, 30), QTime(16, 0), QTime(0, 30), QTime(8, 0), 420, 0, 0},
        {"left early", QTime(8, 0), QTime(15, 0), QTime(0, 0), QTime(8, 0), 420, 60, 0},
        {"night, late by 30", QTime(22, 30), QTime(6, 0), QTime(0, 0), QTime(22, 0), 450, 30, 0},
        {"night, early and late", QTime(21, 30), QTime(6, 30), QTime(0, 0), QTime(22, 0), 540, 0, 60},
        {"night, arrived after midnight", QTime(0, 30), QTime(6, 0), QTime(0, 0), QTime(22, 0), 330, 150, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto hours = AttendanceDay::scheduleHours(c.start, c.end, c.rest, c.scheduleStart, 480);
        ASSERT_TRUE(hours.has_value());
        EXPECT_EQ(hours->worked, c.worked);
        EXPECT_EQ(hours->absence, c.absence);
        EXPECT_EQ(hours->overtime, c.overtime);
    }
    // A break of two hours does not fit in a span of one, and the answer is an empty optional, not
    // negative hours.
    EXPECT_FALSE(AttendanceDay::scheduleHours(QTime(8, 0), QTime(9, 0), QTime(2, 0), QTime(8, 0), 480));
}

TEST(AttendanceHours, WorkedTimeAcrossMidnightIsTheTrueSpan)
{
    // An end before the start belongs to the next day: 22:00 to 02:10 is 2 hours plus 2:10, so 250
    // minutes worked and 230 short of the 480.
    const auto hours = AttendanceDay::dayHours(QTime(22, 0), QTime(2, 10), QTime(0, 0), 480);
    ASSERT_TRUE(hours.has_value());
    EXPECT_EQ(hours->worked, 4 * 60 + 10);
    EXPECT_EQ(hours->absence, 8 * 60 - (4 * 60 + 10));
    // Start equal to end: nothing worked, nothing short, nothing over.
    const auto none = AttendanceDay::dayHours(QTime(9, 0), QTime(9, 0), QTime(1, 0), 480);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->worked + none->absence + none->overtime, 0);
    // A break longer than the span.
    EXPECT_FALSE(AttendanceDay::dayHours(QTime(8, 0), QTime(9, 0), QTime(1, 30), 480));
}

TEST(AttendanceHours, HourlyRateFromTheScheduleWhenNoHoursPerDay)
{
    // With a daily wage of 80, an eight-hour schedule gives 10 an hour. Hours per day, when set,
    // win over the schedule: 4 hours give 20 even though start equals end. With neither there is
    // nothing to divide by, and the rate is empty, not 0.
    const struct { QTime start, end; double hoursPerDay; std::optional<double> rate; } cases[] = {
        {QTime(8, 0), QTime(16, 0), 0, 10.0},
        {QTime(22, 0), QTime(6, 0), 0, 10.0},      // the schedule's span wraps midnight
        {QTime(9, 0), QTime(9, 0), 0, std::nullopt},
        {QTime(9, 0), QTime(9, 0), 4, 20.0},
    };
    for (const auto &c : cases) {
        AttendanceDay::Pay pay;
        pay.hoursPerDay = c.hoursPerDay;
        pay.scheduleStart = c.start;
        pay.scheduleEnd = c.end;
        EXPECT_EQ(AttendanceDay::hourlyRate(pay, 80), c.rate);
    }
}

// A run of days through LastMoney gives what money() gives for each: kept money is reused only
// for alike inputs (the date only as far as the month's length goes).
TEST(AttendanceHours, LastMoneyEqualsMoneyOverARun)
{
    // On a salary of 3100 a day's basic wage depends on the length of the month: 100 for 31 days,
    // about 103.33 for 30 and 110.71 for 28. The dates in the run below are picked for that.
    AttendanceDay::Pay monthly;
    monthly.salary = 3100;
    monthly.hoursPerDay = 8;
    AttendanceDay::Pay daily = monthly;
    daily.salaryType = 2;
    daily.dailyWage = 90;
    AttendanceDay::Pay dollars = monthly;
    dollars.localSalary = false;
    AttendanceDay::Day absent;
    absent.date = QDate(2025, 3, 3);
    absent.noWork = true;
    absent.price = 3.75;
    AttendanceDay::Day worked = absent;
    worked.noWork = false;
    const AttendanceDay::Hours none;
    const AttendanceDay::Hours late{420, 0, 60};
    // The day is taken by value, so changing the copy leaves `worked` as it was for the other
    // rows.
    auto on = [](AttendanceDay::Day day, const QDate &date) {
        day.date = date;
        return day;
    };
    auto with = [](AttendanceDay::Day day, auto change) {
        change(day);
        return day;
    };
    // The order of the rows matters. Many rows change a single input from the row before, so an
    // input left out of the comparison would bring back the earlier row's money and differ from
    // the fresh result. The final row returns to the first row's inputs after many others.
    const struct {
        const char *name;
        AttendanceDay::Pay pay;
        AttendanceDay::Day day;
        AttendanceDay::Hours hours;
    } run[] = {
        {"first day", monthly, worked, late},
        {"same month, other day", monthly, on(worked, QDate(2025, 3, 20)), late},
        {"a 30-day month", monthly, on(worked, QDate(2025, 4, 2)), late},
        {"February", monthly, on(worked, QDate(2025, 2, 3)), late},
        {"other hours", monthly, on(worked, QDate(2025, 2, 4)), none},
        {"day without work", monthly, absent, none},
        {"daily wage", daily, absent, none},
        {"daily wage, worked, 28-day month", daily, on(worked, QDate(2025, 2, 5)), late},
        {"overtime factor", daily, with(worked, [](auto &d) { d.overtimeFactor = 1.5; }), late},
        {"absence factor", daily, with(worked, [](auto &d) { d.absenceFactor = 2; }), late},
        {"allowance", monthly, with(worked, [](auto &d) { d.allowance = 12.5; }), late},
        {"price", monthly, with(worked, [](auto &d) { d.price = 3.8; }), late},
        {"no price", monthly, with(worked, [](auto &d) { d.price = 0; }), late},
        {"dollars", dollars, worked, late},
        {"local decimals", dollars, with(worked, [](auto &d) { d.localDecimals = 3; }), late},
        {"all-day overtime", daily, with(worked, [](auto &d) { d.allDayOvertime = true; }), late},
        {"no date", monthly, on(worked, QDate()), late},
        {"back to the first", monthly, worked, late},
    };
    // One object serves the whole run. A new one for each row would have nothing kept and so
    // nothing to test.
    AttendanceDay::LastMoney last;
    for (const auto &c : run) {
        SCOPED_TRACE(c.name);
        const AttendanceDay::Money expected = AttendanceDay::money(c.pay, c.day, c.hours);
        const AttendanceDay::Money &kept = last.money(c.pay, c.day, c.hours);
        // Pointers to members let one loop compare the six amounts, each in both currencies. The
        // comparison is exact, because kept money must be the same numbers and not merely close
        // ones.
        const AttendanceDay::Amount AttendanceDay::Money::*amounts[] = {
            &AttendanceDay::Money::wage, &AttendanceDay::Money::basic,
            &AttendanceDay::Money::overtime, &AttendanceDay::Money::absence,
            &AttendanceDay::Money::allowance, &AttendanceDay::Money::total};
        for (const auto amount : amounts) {
            EXPECT_EQ((kept.*amount).local, (expected.*amount).local);
            EXPECT_EQ((kept.*amount).second, (expected.*amount).second);
        }
    }
}

// ---------------------------------------------------------------- the day rule on the table

class AttendanceTest : public PersonnelTest
{
protected:
    void SetUp() override
    {
        PersonnelTest::SetUp();
        // The income-tax currency, the payroll's second currency, is the dollar at 3.75.
        db().execute(s("UPDATE WTAX2 SET cur_code = 2"));
        db().execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc, Cur_Short) VALUES (2, 'دولار', '$')"));
    }

    // An employee paid monthly (type 1) or daily (type 2) in `currency`, working 08:00-16:00
    // (8 hours a day).
    void addPaidEmployee(qint64 number, int type, int currency, double salary, double dailyWage,
                         const QTime &start = QTime(8, 0), const QTime &end = QTime(16, 0))
    {
        // The hire date is fixed at 2020-01-01, and the tests that expect a refusal before hiring
        // rely on it. The hours per day stay at 8 whatever start and end are passed, so an
        // overnight schedule such as 22:00 to 06:00 should also span 8 hours.
        db().execute(s("INSERT INTO WORKER (W_NUM, W_NAME, W_FLAG, W_BGWRK, W_RATBTP, w_curcode, "
                       "w_salary, W_RATBDY, W_HRDAY, W_HRDAY2, w_bg_hr, w_up_hr, W_OvTimeCalc) "
                       "VALUES (:n, 'موظف', 1, '2020-01-01', :t, :c, :sal, :day, '08:00:00', 8, "
                       ":bg, :up, 1)"),
                     {{s("n"), number}, {s("t"), type}, {s("c"), currency}, {s("sal"), salary},
                      {s("day"), dailyWage}, {s("bg"), start}, {s("up"), end}});
    }

    void addPrice(const QDate &date, double price = 3.75)
    {
        // Prices go to currency 2, the one SetUp makes the payroll's second currency, so they
        // apply to local and dollar employees alike.
        db().execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_time, Cur_Price) "
                       "VALUES (2, :d, '12:00:00', :p)"),
                     {{s("d"), date}, {s("p"), price}});
    }

    void addLeave(qint64 number, const QDate &from, const QDate &to, int type = 1)
    {
        // Both ends are leave days, hence the + 1: 10 to 12 March is daysTo 2 and WH_DAYS 3.
        db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) "
                       "VALUES (:n, :t, :f, :u, :d)"),
                     {{s("n"), number}, {s("t"), type}, {s("f"), from}, {s("u"), to},
                      {s("d"), from.daysTo(to) + 1}});
    }

    void addSalaryRow(qint64 number, int year, int month)
    {
        // The row alone is enough to make the month count as calculated, and from then on its days
        // can be neither filled, changed nor deleted.
        db().execute(s("INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON) VALUES (:n, :y, :m)"),
                     {{s("n"), number}, {s("y"), year}, {s("m"), month}});
    }

    // Starts a new day of employee `number` on `date` in TWDAWAM.
    Platform::Dataset &newDay(qint64 number, const QDate &date)
    {
        // This is the shared dataset of the workers module, not a copy. A reference from an
        // earlier call moves on to the new row as well, so the earlier day must be posted or
        // cancelled before the next call.
        Platform::Dataset &day = workers->TWDAWAM;
        if (!day.isActive())
            day.open();
        day.append();
        day.field(s("WD_NUM")).setValue(number);
        day.field(s("WD_DATE")).setValue(date);
        return day;
    }

    void setTimes(Platform::Dataset &day, const QTime &start, const QTime &end,
                  const QTime &rest = QTime(0, 0))
    {
        // The break defaults to 00:00 and is written even then, so a time left in the row by an
        // earlier edit does not stay.
        day.field(s("WD_BGTMH")).setValue(start);
        day.field(s("WD_UPTMH")).setValue(end);
        day.field(s("WD_RESTHR")).setValue(rest);
    }

    // Posts, returning the refusal's message (empty when posted) and cancelling a refused row.
    QString tryPost(Platform::Dataset &day)
    {
        // Only a RuleError counts as a refusal; any other exception goes on and fails the test.
        // The refused row is cancelled so that the dataset is out of its insert or edit state
        // before the next day is begun.
        try {
            day.post();
            return {};
        } catch (const Platform::RuleError &error) {
            day.cancel();
            return error.userMessage();
        }
    }

    double amount(Platform::Dataset &day, const char *column)
    {
        return day.field(s(column)).asFloat();
    }

    int countDays(qint64 number)
    {
        return count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = :n"), {{s("n"), number}});
    }
};

// The worked examples of the rule, for an employee paid in local currency and one paid in
// dollars: the amounts in the salary currency, the other currency at 3.75, each total the sum
// of its stored parts.
TEST_F(AttendanceTest, WorkedExamplesInBothCurrencies)
{
    // A salary of 3100 over January's 31 days is 100 a day and 12.5 an hour, so an hour short
    // costs 12.5. An end at 16:59 counts as 17:00: the span is 539 minutes and 540 are expected.
    // Leap February gives 3100 / 29 = 106.90. On an all-day overtime day the basic wage is 0 and
    // the 5 hours pay 5 x 10 x 1.5 = 75; the 180 minutes of absence are recorded but cost nothing.
    const struct {
        const char *name;
        bool monthly;
        QDate date;
        QTime start, end, rest;
        bool allDay;
        double overtimeFactor, allowance;
        int worked, overtime, absence;   // minutes
        double basic, overtimeAmount, absenceAmount;   // in the salary currency
    } cases[] = {
        {"break of an hour", true, QDate(2024, 1, 10), QTime(8, 0), QTime(16, 0), QTime(1, 0),
         false, 1, 0, 420, 0, 60, 100, 0, 12.5},
        {"to 16:59 with an allowance", true, QDate(2024, 1, 9), QTime(8, 0), QTime(16, 59),
         QTime(0, 0), false, 1, 10, 540, 60, 0, 100, 12.5, 0},
        {"22:00 to 06:00", true, QDate(2024, 1, 11), QTime(22, 0), QTime(6, 0), QTime(0, 0),
         false, 1, 0, 480, 0, 0, 100, 0, 0},
        {"22:30 to 06:00", true, QDate(2024, 1, 12), QTime(22, 30), QTime(6, 0), QTime(0, 0),
         false, 1, 0, 450, 0, 30, 100, 0, 6.25},
        {"leap February", true, QDate(2024, 2, 12), QTime(8, 0), QTime(16, 0), QTime(0, 0),
         false, 1, 0, 480, 0, 0, 106.90, 0, 0},
        {"absence 1:30 at 80/8", false, QDate(2024, 1, 13), QTime(8, 0), QTime(14, 30),
         QTime(0, 0), false, 1, 0, 390, 0, 90, 80, 0, 15},
        {"all-day overtime", false, QDate(2024, 1, 14), QTime(8, 0), QTime(13, 0), QTime(0, 0),
         true, 1.5, 0, 300, 0, 180, 0, 75, 0},
        {"half an hour at 100/8 x 1.5, unrounded", true, QDate(2024, 1, 15), QTime(8, 0),
         QTime(16, 30), QTime(0, 0), false, 1.5, 0, 510, 30, 0, 100, 9.375, 0},
    };
    // Numbers 1 and 2 are paid in local currency, 11 and 12 in dollars; in each pair the first is
    // monthly and the second daily. The same figures in both currencies let one table serve all
    // four.
    for (const int currency : {1, 2}) {
        const qint64 monthly = currency == 1 ? 1 : 11;
        const qint64 daily = currency == 1 ? 2 : 12;
        addPaidEmployee(monthly, 1, currency, 3100, 100);
        addPaidEmployee(daily, 2, currency, 0, 80);
    }
    // The prices must be there before the days are posted, since posting is what works out the
    // amounts in the other currency.
    for (const auto &c : cases)
        addPrice(c.date);

    for (const int currency : {1, 2}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (currency == 1 ? " (local)" : " (dollar)"));
            const qint64 number = c.monthly ? (currency == 1 ? 1 : 11) : (currency == 1 ? 2 : 12);
            Platform::Dataset &day = newDay(number, c.date);
            setTimes(day, c.start, c.end, c.rest);
            // Eight scheduled hours are set on the day itself. The night rows are measured against
            // this length although the employees' own schedule starts at 08:00: 22:30 to 06:00 is
            // 450 minutes, so 30 are absence.
            day.field(s("WD_HrMinPerDay")).setValue(QTime(8, 0));
            day.field(s("WD_AllDayOvTm")).setValue(c.allDay);
            day.field(s("WD_OTCAL")).setValue(c.overtimeFactor);
            // Only the allowance in the salary currency is typed in. The rule has to fill its
            // counterpart, which the loop over the parts checks.
            day.field(s(currency == 1 ? "WD_Badlat" : "WD_Badlat2")).setValue(c.allowance);
            ASSERT_EQ(tryPost(day), QString());

            EXPECT_EQ(minutes(day.field(s("WD_DWMHR")).asTime()), c.worked);
            EXPECT_EQ(minutes(day.field(s("WD_OVTMHR")).asTime()), c.overtime);
            EXPECT_EQ(minutes(day.field(s("WD_ABSHR")).asTime()), c.absence);

            // The salary currency's columns carry the amounts, the other ones them at 3.75.
            const char *own = currency == 1 ? "" : "2";
            const char *other = currency == 1 ? "2" : "";
            // The joined name is a temporary. Its constData() is valid only to the end of the full
            // expression, so it is passed straight into amount() and not kept in a variable.
            auto col = [](const char *name, const char *suffix) -> QByteArray {
                return QByteArray(name) + suffix;
            };
            const struct { const char *column; double expected; } parts[] = {
                {"WD_BASAM", c.basic}, {"WD_OTAM", c.overtimeAmount},
                {"WD_ABSAM", c.absenceAmount}, {"WD_Badlat", c.allowance}};
            for (const auto &part : parts) {
                SCOPED_TRACE(part.column);
                const double stored = amount(day, col(part.column, own).constData());
                EXPECT_DOUBLE_EQ(stored, part.expected);
                // A price is local units to the dollar, so local amounts are divided and dollar
                // amounts multiplied. A basic wage of 100 becomes 26.67 dollars in the first case
                // and 375 local in the second.
                const double converted = currency == 1 ? Platform::roundTo(stored / 3.75, 2)
                                                       : Platform::roundTo(stored * 3.75, 2);
                EXPECT_DOUBLE_EQ(amount(day, col(part.column, other).constData()), converted);
            }
            for (const char *suffix : {"", "2"}) {
                // The total is built from the stored parts of the same currency. Converting the
                // other currency's total could differ by a cent, as each converted part is rounded
                // on its own.
                const double sum = amount(day, col("WD_BASAM", suffix).constData())
                    + amount(day, col("WD_OTAM", suffix).constData())
                    + amount(day, col("WD_Badlat", suffix).constData())
                    - amount(day, col("WD_ABSAM", suffix).constData());
                EXPECT_DOUBLE_EQ(amount(day, col("WD_TOTAM", suffix).constData()),
                                 Platform::roundTo(sum, 2));
            }
        }
    }
    // A few of them in dollars' local amounts, exactly.
    EXPECT_DOUBLE_EQ(db().scalar(s("SELECT WD_OTAM FROM WDAWAM WHERE WD_NUM = 12 AND "
                                   "WD_DATE = '2024-01-14'")).toDouble(), 281.25);
    // At 3.75 the overtime of 75 dollars above gives 281.25, these 15 dollars of absence give
    // 56.25 and the basic 100 gives 375.
    EXPECT_DOUBLE_EQ(db().scalar(s("SELECT WD_ABSAM FROM WDAWAM WHERE WD_NUM = 12 AND "
                                   "WD_DATE = '2024-01-13'")).toDouble(), 56.25);
    EXPECT_DOUBLE_EQ(db().scalar(s("SELECT WD_BASAM FROM WDAWAM WHERE WD_NUM = 11 AND "
                                   "WD_DATE = '2024-01-11'")).toDouble(), 375);
    // The overtime is stored as computed and only the day's total is rounded, by the program's
    // rounding: 109.375 over the double 0.01 lies just under 10937.5, so 109.37.
    for (const char *suffix : {"", "2"}) {
        SCOPED_TRACE(suffix);
        // Each employee is read in the salary currency: number 1 in the plain columns, number 11
        // in those ending in 2. Both must show 9.375, with no conversion in between.
        const QString where = s(" FROM WDAWAM WHERE WD_DATE = '2024-01-15' AND WD_NUM = ")
            + (*suffix ? s("11") : s("1"));
        EXPECT_DOUBLE_EQ(db().scalar(s("SELECT WD_OTAM") + s(suffix) + where).toDouble(), 9.375);
        EXPECT_DOUBLE_EQ(db().scalar(s("SELECT WD_TOTAM") + s(suffix) + where).toDouble(),
                         109.37);
    }
}

TEST_F(AttendanceTest, DayWithoutWorkCarriesNoAmounts)
{
    addPaidEmployee(1, 1, 1, 3000, 100);
    addPrice(QDate(2024, 4, 3));
    Platform::Dataset &day = newDay(1, QDate(2024, 4, 3));
    setTimes(day, QTime(0, 0), QTime(0, 0));
    // The allowance is there to show that it does not reach the total either: a day from 00:00 to
    // 00:00 pays nothing at all, while the daily wage is still recorded.
    day.field(s("WD_Badlat")).setValue(20);
    ASSERT_EQ(tryPost(day), QString());
    for (const char *column : {"WD_BASAM", "WD_BASAM2", "WD_TOTAM", "WD_TOTAM2", "WD_ABSAM"})
        EXPECT_DOUBLE_EQ(amount(day, column), 0) << column;
    EXPECT_DOUBLE_EQ(amount(day, "WD_RATBDY"), 100);   // 3000 over April's 30 days
}

// A day written as plain values (Platform::DatasetRow, the way routines writing many days go)
// is refused or stored exactly as the same day posted through a dataset, column by column, and
// what one set of rules keeps of employees, prices and the tax currency inside a transaction
// follows changes made to them meanwhile.
TEST_F(AttendanceTest, DaysWrittenAsPlainValuesEqualDaysPosted)
{
    for (const int currency : {1, 2}) {
        addPaidEmployee(currency == 1 ? 1 : 11, 1, currency, 3100, 100);
        addPaidEmployee(currency == 1 ? 2 : 12, 2, currency, 0, 80);
    }
    // Puts 11 March inside a leave, for the case that must be refused. The absent day on 13 March
    // falls just after it.
    addLeave(1, QDate(2024, 3, 10), QDate(2024, 3, 12));
    // Prices cover 1 to 20 March only, so the dollar day of 25 April has no price in its own month
    // to fall back on.
    for (int day = 1; day <= 20; ++day)
        addPrice(QDate(2024, 3, day));

    using Measure = AttendanceRules::Measure;
    // An empty QVariant leaves the column null, which is different from a time of 00:00: a day
    // begun but not ended has no end at all. The last four cases are to be refused, and they stand
    // in the same run so that a refusal is also followed by further use of the kept rules.
    const struct {
        const char *name;
        qint64 number;
        QDate date;
        QVariant start, end, rest, scheduled;
        bool allDay;
        QVariant overtimeFactor;
        double allowance;
        QVariant leaveType;
        Measure measure;
    } cases[] = {
        {"break of an hour", 1, QDate(2024, 3, 4), QTime(8, 0), QTime(16, 0), QTime(1, 0),
         QVariant(), false, QVariant(), 0, QVariant(), Measure::Day},
        {"dollar overtime, allowance", 11, QDate(2024, 3, 5), QTime(8, 0), QTime(16, 59),
         QTime(0, 0), QTime(8, 0), false, 1.5, 10, QVariant(), Measure::Day},
        {"daily, all-day overtime", 2, QDate(2024, 3, 6), QTime(8, 0), QTime(13, 0),
         QTime(0, 0), QVariant(), true, 1.5, 0, QVariant(), Measure::Day},
        {"dollar daily, absence", 12, QDate(2024, 3, 7), QTime(8, 0), QTime(14, 30),
         QVariant(), QVariant(), false, QVariant(), 0, QVariant(), Measure::Day},
        {"absent day", 1, QDate(2024, 3, 13), QTime(0, 0), QTime(0, 0), QTime(0, 0),
         QVariant(), false, QVariant(), 0, 1, Measure::Day},
        {"dollar absent day, no price", 11, QDate(2024, 4, 25), QTime(0, 0), QTime(0, 0),
         QTime(0, 0), QVariant(), false, QVariant(), 0, 1, Measure::Day},
        {"begun, not ended", 2, QDate(2024, 3, 14), QTime(7, 45), QVariant(), QVariant(),
         QVariant(), false, QVariant(), 0, QVariant(), Measure::Day},
        {"grid, overnight", 1, QDate(2024, 3, 15), QTime(22, 0), QTime(6, 0), QTime(0, 0),
         QVariant(), false, QVariant(), 0, QVariant(), Measure::Schedule},
        {"unknown employee", 99, QDate(2024, 3, 4), QTime(8, 0), QTime(16, 0), QTime(0, 0),
         QVariant(), false, QVariant(), 0, QVariant(), Measure::Day},
        {"before the hire date", 1, QDate(2019, 12, 31), QTime(8, 0), QTime(16, 0),
         QTime(0, 0), QVariant(), false, QVariant(), 0, QVariant(), Measure::Day},
        {"worked day in a leave", 1, QDate(2024, 3, 11), QTime(8, 0), QTime(16, 0),
         QTime(0, 0), QVariant(), false, QVariant(), 0, QVariant(), Measure::Day},
        {"break longer than the day", 2, QDate(2024, 3, 8), QTime(8, 0), QTime(9, 0),
         QTime(2, 0), QVariant(), false, QVariant(), 0, QVariant(), Measure::Day},
    };
    // The way of setting a column is passed in, so the three writers receive the same values in
    // the same order and a difference in the stored rows can only come from the writers. Numbers
    // above 10 are the dollar employees, whose allowance belongs in the second column.
    auto setDay = [](auto &&field, const auto &c) {
        field("WD_NUM", c.number);
        field("WD_DATE", c.date);
        field("WD_BGTMH", c.start);
        field("WD_UPTMH", c.end);
        field("WD_RESTHR", c.rest);
        field("WD_HrMinPerDay", c.scheduled);
        field("WD_AllDayOvTm", c.allDay);
        field("WD_OTCAL", c.overtimeFactor);
        field(c.number > 10 ? "WD_Badlat2" : "WD_Badlat", c.allowance);
        field("WD_HolNum", c.leaveType);
        field("WD_USER", 5);
    };
    // The row just written, every column but its key, with SQLite's type, then removed.
    auto takeWritten = [this]() {
        // The type goes into the text with the value, so 5 stored as an integer differs from 5
        // stored as a real. Column 0 is the key, which may differ between writers, and is left
        // out. When the day was refused the table is empty, max() is null and reads as 0, no row
        // matches, and the list stays empty.
        QStringList columns;
        const qint64 key = db().scalar(s("SELECT max(WD_SerNo) FROM WDAWAM")).toLongLong();
        Platform::Statement row(db(), s("SELECT * FROM WDAWAM WHERE WD_SerNo = :k"));
        row.bind({{s("k"), key}});
        if (row.next()) {
            for (int column = 1; column < row.columnCount(); ++column)
                columns.append(row.columnName(column) + QLatin1Char('=')
                               + QString::number(row.value(column).typeId()) + QLatin1Char(':')
                               + row.value(column).toString());
        }
        // Emptying the table keeps the next writer of the same day from being refused as a
        // duplicate.
        db().execute(s("DELETE FROM WDAWAM"));
        return columns;
    };

    // The rules keep what they have read only inside a transaction, so without this one the second
    // round would not test that at all.
    Platform::TransactionGuard transaction(db());
    // One set of rules lives through all cases and both rounds. The posted days make a new one
    // each time, which reads everything afresh and so serves as the measure.
    const AttendanceRules kept(db());
    // A run's row kept over all the cases: each case converts and binds only what differs
    // from the case before.
    Personnel::RunRow run(db(), s("WDAWAM"));
    for (const char *round : {"as read", "after changes"}) {
        // Everything the kept rules may have read is changed behind their back: salaries, wages,
        // the way overtime is calculated, prices and the tax currency itself. The new currency 3
        // has a price on 4 March only, so days in other months find none.
        if (QByteArray(round) == "after changes") {
            db().execute(s("UPDATE WORKER SET w_salary = 6200, W_RATBDY = 90, W_OvTimeCalc = 2"));
            db().execute(s("UPDATE CurPrice SET Cur_Price = 4"));
            db().execute(s("UPDATE WTAX2 SET cur_code = 3"));
            db().execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_time, Cur_Price) "
                           "VALUES (3, '2024-03-04', '12:00:00', 5)"));
        }
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + round);
            QString postedRefusal;
            {
                // The dataset has a scope of its own, so it is gone before the row is read back
                // and deleted. No stored key is expected to be 0, so the filter opens it without
                // rows.
                Platform::Dataset days(&db());
                days.setTableName(s("WDAWAM"));
                days.setFilter(s("WD_SerNo = 0"));
                // The rule is attached here with the case's own measure, so a day can also be
                // posted by the schedule rule that the month grid uses.
                days.beforePost = [this, &c](Platform::Dataset &d) {
                    AttendanceRules(db()).applyRule(d, c.measure);
                };
                days.open();
                days.append();
                setDay([&days](const char *column, const QVariant &value) {
                    days.field(s(column)).setValue(value);
                }, c);
                postedRefusal = tryPost(days);
            }
            const QStringList posted = takeWritten();

            QString plainRefusal;
            Platform::DatasetRow day(db(), s("WDAWAM"));
            setDay([&day](const char *column, const QVariant &value) {
                day.setValue(s(column), value);
            }, c);
            try {
                // The rule runs before insert() and throws on a refusal, so a refused day never
                // reaches the table.
                kept.applyRule(day, c.measure);
                day.insert();
            } catch (const Platform::RuleError &error) {
                plainRefusal = error.userMessage();
            }
            EXPECT_EQ(plainRefusal, postedRefusal);
            EXPECT_EQ(takeWritten(), posted);
            // Two empty lists would also be equal. This makes sure that a row was stored exactly
            // when there was no refusal.
            EXPECT_EQ(posted.isEmpty(), !postedRefusal.isEmpty());

            QString runRefusal;
            setDay([&run](const char *column, const QVariant &value) {
                run.setValue(s(column), value);
            }, c);
            try {
                kept.applyRule(run, c.measure);
                run.insert();
            } catch (const Platform::RuleError &error) {
                runRefusal = error.userMessage();
                // Unlike `day`, this row outlives the case, so after a refusal it is reset before
                // the next case sets its values.
                run.reset();
            }
            EXPECT_EQ(runRefusal, postedRefusal);
            EXPECT_EQ(takeWritten(), posted);
        }
    }
}

// The days of an employee read once for a run (daysOf) answer the duplicate-day check only while
// WDAWAM is written through the run itself (dayWritten); any other write, a rolled-back row or
// another transaction makes the rules look again.
TEST_F(AttendanceTest, KeptDaysFollowTheWrites)
{
    addPaidEmployee(1, 1, 1, 3100, 100);
    auto march = [](int day) { return QDate(2025, 3, day); };
    // Inserts straight into the table, without rules and without telling them, so each step below
    // decides for itself whether dayWritten is called.
    auto writeDay = [this](const QDate &date) {
        Platform::DatasetRow day(db(), s("WDAWAM"));
        day.setValue(s("WD_NUM"), 1);
        day.setValue(s("WD_DATE"), date);
        day.insert();
    };
    writeDay(march(3));

    Platform::TransactionGuard transaction(db());
    const AttendanceRules rules(db());
    // Reads the stored days of the period once; until something else writes to the table, dayTaken
    // can answer from this set.
    EXPECT_EQ(rules.daysOf(1, march(1), march(31)), QSet<QDate>{march(3)});
    EXPECT_TRUE(rules.dayTaken(1, march(3)));
    EXPECT_FALSE(rules.dayTaken(1, march(4)));

    writeDay(march(4));                       // told
    rules.dayWritten(1, march(4));
    EXPECT_TRUE(rules.dayTaken(1, march(4)));
    EXPECT_FALSE(rules.dayTaken(1, march(5)));

    writeDay(march(5));                       // not told
    // The rules were not told of this write, so the kept set no longer matches the table. The day
    // must still be found, which takes a new look at the table.
    EXPECT_TRUE(rules.dayTaken(1, march(5)));
    rules.dayWritten(1, march(5));            // nothing kept since the write not told
    writeDay(march(6));
    rules.dayWritten(1, march(6));
    EXPECT_TRUE(rules.dayTaken(1, march(6)));

    // Reads the period again, so that the rollback below meets a kept set and not just a plain
    // query.
    rules.daysOf(1, march(1), march(31));
    {
        // An inner guard that is left without commit(), so its row is undone at the closing brace
        // while the outer transaction goes on.
        Platform::TransactionGuard undone(db());
        writeDay(march(7));
        rules.dayWritten(1, march(7));
        EXPECT_TRUE(rules.dayTaken(1, march(7)));
    }                                         // rolled back
    // The rules had been told of this day, yet the row is gone. Going by dayWritten alone would
    // wrongly refuse the day as a duplicate.
    EXPECT_FALSE(rules.dayTaken(1, march(7)));

    rules.daysOf(1, march(1), march(31));
    // A deletion counts as a write not told, just like an insert: the day was in the set read a
    // line earlier and must now be free.
    db().execute(s("DELETE FROM WDAWAM WHERE WD_DATE = '2025-03-06'"));
    EXPECT_FALSE(rules.dayTaken(1, march(6)));
    // Another employee, a day outside the period read and a stored row's own key ask the file.
    db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE) VALUES (2, '2025-03-10'), "
                   "(1, '2025-04-01')"));
    rules.daysOf(1, march(1), march(31));
    EXPECT_TRUE(rules.dayTaken(2, march(10)));
    EXPECT_TRUE(rules.dayTaken(1, QDate(2025, 4, 1)));
    const qint64 own = db().scalar(s("SELECT WD_SerNo FROM WDAWAM WHERE WD_DATE = '2025-03-03'"))
                           .toLongLong();
    // With the row's own key passed in, the day does not collide with itself; this is what lets a
    // stored day be edited and saved again.
    EXPECT_FALSE(rules.dayTaken(1, march(3), own));
    transaction.commit();
    // Outside a transaction nothing is kept.
    rules.daysOf(1, march(1), march(31));
    // The day was in the table when daysOf ran, but with the transaction over others could write
    // too, so the answer must come from the table.
    db().execute(s("DELETE FROM WDAWAM WHERE WD_DATE = '2025-03-04'"));
    EXPECT_FALSE(rules.dayTaken(1, march(4)));
}

// A period found free of an employee's leaves (leavesOf) answers leaveOn without a query only
// while WHOLDAY is not written, inside its transaction, for that employee and period; a leave
// touching the period, before or after, is always found.
TEST_F(AttendanceTest, KeptLeaveFreePeriodFollowsTheWrites)
{
    addPaidEmployee(1, 1, 1, 3100, 100);
    addPaidEmployee(2, 1, 1, 3100, 100);
    auto march = [](int day) { return QDate(2025, 3, day); };
    // Hides the fixture's helper of the same name. It takes dates as text and writes WH_DAYS as 1
    // whatever the span, which does no harm here because only the two dates decide whether a day
    // is in a leave.
    auto addLeave = [this](int number, const char *from, const char *to) {
        db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) "
                       "VALUES (:n, 1, :f, :t, 1)"),
                     {{s("n"), number}, {s("f"), s(from)}, {s("t"), s(to)}});
    };
    addLeave(1, "2025-02-20", "2025-03-02");   // ends on the period's first day
    addLeave(2, "2025-03-10", "2025-03-10");

    Platform::TransactionGuard transaction(db());
    const AttendanceRules rules(db());
    // The period starts on the last day of the first leave, so it is not free and nothing may be
    // kept for it. Treating the end date as outside the leave would make the next check fail.
    rules.leavesOf(1, march(2), march(31));
    EXPECT_TRUE(rules.leaveOn(1, march(2)));
    EXPECT_FALSE(rules.leaveOn(1, march(3)));
    // One day later the period has no leave in it, and this is the state that may be kept.
    rules.leavesOf(1, march(3), march(31));   // free of leaves: kept
    EXPECT_FALSE(rules.leaveOn(1, march(20)));
    EXPECT_TRUE(rules.leaveOn(2, march(10)));   // another employee asks the file
    EXPECT_TRUE(rules.leaveOn(1, march(1)));    // a date outside the period too
    // Writing a leave into the period ends what was kept. Both of its days must now be found, and
    // the day after it must not.
    addLeave(1, "2025-03-20", "2025-03-21");
    EXPECT_TRUE(rules.leaveOn(1, march(20)));
    EXPECT_TRUE(rules.leaveOn(1, march(21)));
    EXPECT_FALSE(rules.leaveOn(1, march(22)));
    transaction.commit();
    // Outside a transaction nothing is kept.
    rules.leavesOf(1, QDate(2025, 4, 1), QDate(2025, 4, 30));
    addLeave(1, "2025-04-05", "2025-04-05");
    EXPECT_TRUE(rules.leaveOn(1, QDate(2025, 4, 5)));
}

TEST_F(AttendanceTest, PostRefusals)
{
    addPaidEmployee(1, 1, 1, 3000, 100);
    addLeave(1, QDate(2024, 3, 10), QDate(2024, 3, 12));
    const QDate day1(2024, 3, 5);
    Platform::Dataset &first = newDay(1, day1);
    // Posted with no times set. The two later cases on this date, the unknown number and the
    // second day, rely on this row being there.
    ASSERT_EQ(tryPost(first), QString());
    // The day itself may be saved again.
    first.edit();
    first.field(s("WD_RESTHR")).setValue(QTime(0, 30));
    EXPECT_EQ(tryPost(first), QString());

    // Each case breaks one rule, so the expected message shows which check refused it. 12 March is
    // the last day of the leave, which still counts as leave.
    const struct {
        const char *name;
        qint64 number;
        QDate date;
        QTime start, end, rest;
        QString message;
    } cases[] = {
        {"unknown number", 99, day1, QTime(8, 0), QTime(16, 0), QTime(0, 0),
         AttendanceRules::unknownEmployeeMessage()},
        {"second day on a date", 1, day1, QTime(8, 0), QTime(16, 0), QTime(0, 0),
         AttendanceRules::duplicateDayMessage()},
        {"before the hire date", 1, QDate(2019, 12, 31), QTime(8, 0), QTime(16, 0), QTime(0, 0),
         AttendanceRules::hireDateMessage(QDate(2020, 1, 1), 1)},
        {"worked day in a leave", 1, QDate(2024, 3, 12), QTime(8, 0), QTime(16, 0), QTime(0, 0),
         AttendanceRules::leaveDayMessage()},
        {"break longer than the span", 1, QDate(2024, 3, 6), QTime(8, 0), QTime(9, 0),
         QTime(2, 0), AttendanceRules::longBreakMessage()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // `first` and `day` are the same dataset. That works because tryPost has always posted or
        // cancelled the row before the next one is appended.
        Platform::Dataset &day = newDay(c.number, c.date);
        setTimes(day, c.start, c.end, c.rest);
        EXPECT_EQ(tryPost(day), c.message);
    }
    // Only the first day is left, so none of the refused rows was stored.
    EXPECT_EQ(countDays(1), 1);
}

TEST_F(AttendanceTest, DailyWindowEmployeeChecks)
{
    addPaidEmployee(1, 1, 1, 3000, 100);
    addLeave(1, QDate(2024, 3, 10), QDate(2024, 3, 12));
    Platform::Dataset &stored = newDay(1, QDate(2024, 3, 5));
    ASSERT_EQ(tryPost(stored), QString());
    // The key is needed for the last case, where the stored day is checked against itself.
    const qint64 storedKey = stored.currentKey();

    using Check = AttendanceEntry::EmployeeCheck;
    // An own key of 0 stands for a new day. With the same date and the stored key, the answer
    // turns from Duplicate to Accepted.
    const struct { const char *name; qint64 number; QDate date; qint64 own; Check check; } cases[] = {
        {"accepted", 1, QDate(2024, 3, 6), 0, Check::Accepted},
        {"unknown", 77, QDate(2024, 3, 6), 0, Check::Unknown},
        {"before hire", 1, QDate(2019, 5, 1), 0, Check::BeforeHire},
        {"first day of a leave", 1, QDate(2024, 3, 10), 0, Check::InLeave},
        {"inside a leave", 1, QDate(2024, 3, 11), 0, Check::InLeave},
        {"duplicate", 1, QDate(2024, 3, 5), 0, Check::Duplicate},
        {"the day itself", 1, QDate(2024, 3, 5), storedKey, Check::Accepted},
    };
    AttendanceEntry entry(*workers);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        EXPECT_EQ(entry.checkEmployee(c.number, c.date, c.own), c.check);
        // A refusal shows exactly one message and an accepted day none. The messages are cleared
        // before each case so that the count belongs to that case alone.
        EXPECT_EQ(m_messages.shown().size(), c.check == Check::Accepted ? 0 : 1);
    }
}

TEST_F(AttendanceTest, DayWithoutWorkKeepsItsOneDayLeave)
{
    addPaidEmployee(1, 1, 1, 3000, 100);
    addLeaveType(1, "سنوية");
    addLeaveType(3, "مرضية");
    Platform::Dataset &day = newDay(1, QDate(2024, 5, 2));
    setTimes(day, QTime(0, 0), QTime(0, 0));
    day.field(s("WD_HolNum")).setValue(3);
    AttendanceEntry entry(*workers);
    // saveDay has to store more than the day: the leave typed in WD_HolNum becomes a WHOLDAY row
    // of one day, and wt_rem for that type becomes 1.
    entry.saveDay();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY WHERE WH_NUM = 1 AND WH_TYPE = 3 "
                      "AND WH_DAYS = 1 AND WH_BGDT = '2024-05-02'")), 1);
    EXPECT_EQ(count(s("SELECT wt_rem FROM worker_holday WHERE wt_wnum = 1 AND wt_num = 3")), 1);

    day.edit();
    // Changing the type must move the leave and not add another one: one WHOLDAY row remains, now
    // of type 1, and wt_rem goes to 1 for type 1 and back to 0 for type 3.
    day.field(s("WD_HolNum")).setValue(1);
    entry.saveDay();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY")), 1);
    // count() hands back the first value of the query, so here it reads the type itself and not a
    // number of rows. The wt_rem checks use it the same way.
    EXPECT_EQ(count(s("SELECT WH_TYPE FROM WHOLDAY")), 1);
    EXPECT_EQ(count(s("SELECT wt_rem FROM worker_holday WHERE wt_wnum = 1 AND wt_num = 1")), 1);
    EXPECT_EQ(count(s("SELECT wt_rem FROM worker_holday WHERE wt_wnum = 1 AND wt_num = 3")), 0);
}

// ---------------------------------------------------------------- the month fill and grid

TEST_F(AttendanceTest, MonthFilledTwiceAroundALeave)
{
    addPaidEmployee(1, 1, 1, 3100, 100);
    addLeave(1, QDate(2024, 1, 10), QDate(2024, 1, 12));
    AttendanceEntry entry(*workers);
    const QDate first(2024, 1, 1), last(2024, 1, 31);
    // The request holds the number, the first and last day, the overtime and absence factors and
    // the price. January's 31 days less the 3 of leave give 28.
    ASSERT_EQ(entry.fillMonth({1, first, last, 1.5, 1, 3.75}), 28);
    EXPECT_EQ(countDays(1), 28);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_DATE BETWEEN '2024-01-10' AND "
                      "'2024-01-12'")), 0);
    // The price is stored for all 31 days, the leave days included, although those get no
    // attendance row.
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM CurPrice WHERE Cur_Code = 2")), 31);
    EXPECT_DOUBLE_EQ(db().scalar(s("SELECT WD_BASAM FROM WDAWAM WHERE WD_DATE = '2024-01-02'"))
                         .toDouble(), 100);

    // The second fill keeps one row a day and the first fill's factors, and rewrites the wage.
    db().execute(s("UPDATE WORKER SET w_salary = 6200 WHERE W_NUM = 1"));
    // The new factors 2 and 3 must not replace the stored 1.5 and 1, while the new salary must:
    // 6200 / 31 = 200. A price of 0 leaves the 31 stored prices alone.
    ASSERT_EQ(entry.fillMonth({1, first, last, 2, 3, 0}), 28);
    EXPECT_EQ(countDays(1), 28);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_OTCAL = 1.5 AND WD_ABSCAL = 1")), 28);
    EXPECT_DOUBLE_EQ(db().scalar(s("SELECT WD_BASAM FROM WDAWAM WHERE WD_DATE = '2024-01-02'"))
                         .toDouble(), 200);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM CurPrice WHERE Cur_Code = 2")), 31);
}

TEST_F(AttendanceTest, FillRefusalsWriteNothing)
{
    addPaidEmployee(1, 1, 1, 3100, 100);
    addPaidEmployee(2, 1, 1, 3100, 100);
    addPaidEmployee(11, 1, 2, 1000, 30);
    // Makes January count as calculated for employee 2 only, so the other cases fail for their own
    // reasons.
    addSalaryRow(2, 2024, 1);
    AttendanceEntry entry(*workers);
    const QDate first(2024, 1, 1), last(2024, 1, 31);
    // Employee 11 is paid in dollars and has no stored price for the month, so a price has to be
    // given and it has to be above 0. The other cases pass a valid price, so the price is not what
    // stops them.
    const struct { const char *name; AttendanceEntry::FillRequest request; QString message; } cases[] = {
        {"salary calculated", {2, first, last, 1, 1, 3.75}, AttendanceRules::salaryCalculatedMessage()},
        {"dollar employee, no price", {11, first, last, 1, 1, 0}, AttendanceEntry::noPriceMessage()},
        {"dollar employee, negative price", {11, first, last, 1, 1, -2},
         AttendanceEntry::noPriceMessage()},
        {"overtime factor 0", {1, first, last, 0, 1, 3.75}, AttendanceEntry::factorMessage()},
        {"absence factor below 0", {1, first, last, 1, -1, 3.75}, AttendanceEntry::factorMessage()},
        {"unknown", {5, first, last, 1, 1, 3.75}, AttendanceRules::unknownEmployeeMessage()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        EXPECT_FALSE(entry.fillMonth(c.request).has_value());
        EXPECT_EQ(m_messages.lastText(), c.message);
    }
    m_messages.clear();
    // The whole month lies before the hire date of 2020-01-01, so the fill is refused outright.
    EXPECT_FALSE(entry.fillMonth({1, QDate(2019, 12, 1), QDate(2019, 12, 31), 1, 1, 3.75}));
    EXPECT_EQ(m_messages.shown().size(), 1);   // the hire-date check's message
    // A refusal must leave no part of the month behind, neither days nor the prices that a
    // successful fill stores along with them.
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM")), 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM CurPrice")), 0);
}

// A day's amounts take the day's own price, else the month's: its latest earlier price, else its
// first later one; prices of other months and prices not above 0 count for nothing.
TEST_F(AttendanceTest, ADayWithoutItsOwnPriceTakesItsMonths)
{
    // The two prices of 9 lie just outside April, and the 0 on the 25th lies inside it. If one of
    // them were used, the result would be plainly wrong.
    addPrice(QDate(2024, 3, 31), 9);
    addPrice(QDate(2024, 4, 5), 3.7);
    addPrice(QDate(2024, 4, 10), 3.75);
    addPrice(QDate(2024, 4, 20), 3.8);
    addPrice(QDate(2024, 4, 25), 0);
    addPrice(QDate(2024, 5, 1), 9);
    const AttendanceRules rules(db());
    // Day 12 takes the 10th's 3.75. Day 27 passes over the 0 of the 25th and goes back to the
    // 20th's 3.8. Days 1 and 4 have no earlier price in April, so they take the 5th's 3.7 and not
    // the 9 of 31 March.
    const struct { int day; double price; } cases[] = {
        {10, 3.75}, {12, 3.75}, {20, 3.8}, {27, 3.8}, {1, 3.7}, {4, 3.7}, {30, 3.8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_DOUBLE_EQ(rules.dayPrice(2, QDate(2024, 4, c.day)), c.price);
    }
    // A month with no price at all gives 0, while currency 1, the local one, has the price 1 on a
    // day without any stored price.
    EXPECT_DOUBLE_EQ(rules.dayPrice(2, QDate(2024, 6, 15)), 0);
    EXPECT_DOUBLE_EQ(rules.dayPrice(1, QDate(2024, 6, 15)), 1);
}

// A local-currency employee's month fills without a price typed, storing none: a day without
// its own price takes the month's for its second-currency figures, and a month without any keeps
// them 0. A foreign-currency employee's month with the month's price needs none typed either.
TEST_F(AttendanceTest, AMonthFillsWithoutATypedPriceWhereItsDaysNeedNone)
{
    addPaidEmployee(1, 2, 1, 0, 100);
    addPaidEmployee(11, 2, 2, 0, 30);
    addPrice(QDate(2024, 4, 1), 4);
    AttendanceEntry entry(*workers);
    m_messages.clear();
    // April has a single price of 4, on the 1st, and May has none. The 15th is read back: 100 / 4
    // = 25 dollars in April and 0 in May.
    for (const int month : {4, 5}) {
        SCOPED_TRACE(month);
        const QDate first(2024, month, 1);
        ASSERT_EQ(entry.fillMonth({1, first, first.addDays(first.daysInMonth() - 1), 1, 1, 0}),
                  first.daysInMonth());
        EXPECT_DOUBLE_EQ(db().scalar(s("SELECT WD_BASAM2 FROM WDAWAM WHERE WD_NUM = 1 AND "
                                       "WD_DATE = :d"), {{s("d"), first.addDays(14)}}).toDouble(),
                         month == 4 ? 25 : 0);
    }
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM CurPrice")), 1);
    // The dollar employee is filled with no price typed, because April's own is enough: 30 dollars
    // x 4 = 120 local. Before this, the same zero price was refused for a month without any.
    ASSERT_EQ(entry.fillMonth({11, QDate(2024, 4, 1), QDate(2024, 4, 30), 1, 1, 0}), 30);
    EXPECT_DOUBLE_EQ(db().scalar(s("SELECT WD_BASAM FROM WDAWAM WHERE WD_NUM = 11 AND "
                                   "WD_DATE = '2024-04-15'")).toDouble(), 120);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM CurPrice")), 1);
}

TEST_F(AttendanceTest, GridRowRuleAgainstTheSchedule)
{
    addPaidEmployee(1, 2, 1, 0, 80);                                  // 08:00-16:00
    addPaidEmployee(2, 2, 1, 0, 80, QTime(22, 0), QTime(6, 0));       // overnight
    AttendanceEntry entry(*workers);
    const QDate first(2024, 1, 1), last(2024, 1, 31);
    // The filled month gives the grid one row for each day; without it there would be nothing to
    // edit.
    ASSERT_TRUE(entry.fillMonth({1, first, last, 1, 1, 3.75}));
    ASSERT_TRUE(entry.fillMonth({2, first, last, 1, 1, 3.75}));

    // A daily wage of 80 over 8 hours is 10 an hour, so 30 minutes are 5 and 90 minutes are 15.
    // Employee 2 has the 22:00 schedule, and an arrival at 21:30 with an end at 06:30 is 60 over.
    const struct {
        const char *name;
        qint64 number;
        int day;
        QTime start, end, rest;
        int absence, overtime;
        double absenceAmount, overtimeAmount;
    } cases[] = {
        {"late 30", 1, 2, QTime(8, 30), QTime(16, 0), QTime(0, 0), 30, 0, 5, 0},
        {"early and late", 1, 3, QTime(7, 30), QTime(17, 0), QTime(0, 0), 0, 90, 0, 15},
        {"late within the break", 1, 4, QTime(8, 30), QTime(16, 0), QTime(0, 30), 0, 0, 0, 0},
        {"night late 30", 2, 2, QTime(22, 30), QTime(6, 0), QTime(0, 0), 30, 0, 5, 0},
        {"night early and late", 2, 3, QTime(21, 30), QTime(6, 30), QTime(0, 0), 0, 60, 0, 10},
    };
    Platform::Dataset &grid = workers->Qwdawam_mon;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The employee changes between cases, so the query is closed, given its three parameters
        // and opened again before a row is chosen.
        grid.close();
        grid.setParam(s("nn"), c.number);
        grid.setParam(s("tt"), first);
        grid.setParam(s("tt1"), last);
        grid.open();
        // With 31 rows, one a day, the record number can stand for the day of the month. A gap
        // would make the next line edit another date.
        ASSERT_EQ(grid.recordCount(), 31);
        grid.setRecNo(c.day);
        grid.edit();
        setTimes(grid, c.start, c.end, c.rest);
        // An allowance of 4 lets the total show whether it was added: the first case gives 80 + 4
        // - 5 = 79.
        grid.field(s("WD_Badlat")).setValue(4);
        ASSERT_EQ(tryPost(grid), QString());
        EXPECT_EQ(minutes(grid.field(s("WD_ABSHR")).asTime()), c.absence);
        EXPECT_EQ(minutes(grid.field(s("WD_OVTMHR")).asTime()), c.overtime);
        EXPECT_DOUBLE_EQ(amount(grid, "WD_ABSAM"), c.absenceAmount);
        EXPECT_DOUBLE_EQ(amount(grid, "WD_OTAM"), c.overtimeAmount);
        // The allowance is part of the total.
        EXPECT_DOUBLE_EQ(amount(grid, "WD_TOTAM"), 80 + 4 + c.overtimeAmount - c.absenceAmount);
    }

    // Once the month has a salary row its days are neither changed nor deleted.
    addSalaryRow(1, 2024, 1);
    grid.close();
    // Only the employee is set again; the two dates still hold January from the loop above.
    grid.setParam(s("nn"), 1);
    grid.open();
    grid.edit();
    grid.field(s("WD_RESTHR")).setValue(QTime(0, 15));
    EXPECT_EQ(tryPost(grid), AttendanceRules::salaryCalculatedMessage());
    // tryPost has cancelled the refused edit, so the deletion is tried on a row at rest. It is
    // refused by a rule of its own and throws straight out of deleteRecord.
    EXPECT_THROW(grid.deleteRecord(), Platform::RuleError);
    EXPECT_EQ(countDays(1), 31);
}

TEST_F(AttendanceTest, AbsenceTurnedIntoLeave)
{
    addPaidEmployee(1, 1, 1, 3100, 100);
    addLeaveType(2, "عارضة");
    AttendanceEntry entry(*workers);
    ASSERT_TRUE(entry.fillMonth({1, QDate(2024, 1, 1), QDate(2024, 1, 31), 1, 1, 3.75}));
    Platform::Dataset &grid = workers->Qwdawam_mon;
    grid.setParam(s("nn"), 1);
    grid.setParam(s("tt"), QDate(2024, 1, 1));
    grid.setParam(s("tt1"), QDate(2024, 1, 31));
    grid.open();
    // The month has just been filled without leaves, so row 7 is 7 January, the date expected for
    // the leave.
    grid.setRecNo(7);
    grid.edit();
    // Start and end both at 00:00 make it a day without work, which is what can be turned into a
    // leave.
    setTimes(grid, QTime(0, 0), QTime(0, 0));
    ASSERT_EQ(tryPost(grid), QString());

    // The day is moved, not copied: its attendance row goes, leaving 30 both in the table and in
    // the open grid, and a leave of type 2 from that date to the same date takes its place.
    entry.recordAbsenceAsLeave(grid, 2);
    EXPECT_EQ(countDays(1), 30);
    EXPECT_EQ(grid.recordCount(), 30);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WHOLDAY WHERE WH_NUM = 1 AND WH_TYPE = 2 AND "
                      "WH_BGDT = '2024-01-07' AND WH_UPDT = '2024-01-07' AND WH_DAYS = 1")), 1);
    // The note records the start and end of the day that was moved, here 0 and 0.
    EXPECT_EQ(db().scalar(s("SELECT WH_NOTE FROM WHOLDAY")).toString(),
              s("هذا اليوم منقول من يوم دوام ساعة بدء الدوام 0 و نهاية الدوام 0"));
    EXPECT_EQ(count(s("SELECT wt_rem FROM worker_holday WHERE wt_wnum = 1 AND wt_num = 2")), 1);

    // A later fill skips the day as a leave day.
    ASSERT_EQ(entry.fillMonth({1, QDate(2024, 1, 1), QDate(2024, 1, 31), 1, 1, 3.75}), 30);
    EXPECT_EQ(countDays(1), 30);
}

/*
 * Checks how a payroll row turns its amounts into totals, tax and net pay, and what is refused
 * when the row is saved. The fixture opens the row dataset for one employee; a test appends a row,
 * fills its fields, runs Payroll::WratbTotals on the shared workers object and reads the results
 * back from the same row. The rate has to be in the row before the amounts, because setting a
 * local amount also computes its second-currency twin. Unsaved rows are cancelled before the next
 * case, while the saving tests post and then query the table itself.
 */
#include "payrollfixture.h"

#include "payroll/salaryrow.h"
#include "payroll/salaryvalues.h"
#include "tests/core/businessfixture.h"
#include "platform/errors.h"

#include <limits>
#include <span>
#include <string>

// A nonzero number of work days wins over the calendar. With 0, a row of class 0 takes the length
// of its month and year, while class 1 ignores those and takes the month holding its first day:
// month 9 is passed with 26 February 2024, and the divisor is 29.
TEST(SalaryRowDivisor, DaysOfTheMonthWhenNoneAreSet)
{
    const struct { const char *name; int workDays; int rowClass; int month; int year; QDate first;
                   int divisor; } cases[] = {
        {"set days", 30, 0, 2, 2024, {}, 30},
        {"leap February", 0, 0, 2, 2024, {}, 29},
        {"February", 0, 0, 2, 2023, {}, 28},
        {"weekly row: its first day's month", 0, 1, 9, 2024, QDate(2024, 2, 26), 29},
        {"weekly row across months", 0, 1, 5, 2024, QDate(2024, 1, 29), 31},
        {"weekly row, set days", 26, 1, 9, 2024, QDate(2024, 2, 26), 26},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Payroll::dailyWageDivisor(c.workDays, c.rowClass, c.month, c.year, c.first),
                  c.divisor);
    }
}

// Employee 5 and the example tax are in place before each test, and rows are built in the shared
// TWRATB, so a row left in edit state would be in the way of the next append.
class SalaryRowRules : public PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        setExampleTax();
        addEmployee(5, "سالم");
        workers->TWRATB.open();
        // With a fixed 30 days, daily wages do not depend on the month's length: 3000 a month
        // gives 100 a day.
        workers->MonthWorkDays = 30;
    }

    // A new monthly row of employee 5 for March 2024, in edit state.
    Platform::Dataset &newRow(int salaryType = 1, double rate = 1, int currency = 1)
    {
        // Currency and rate are set here, ahead of the amounts the tests add, so that each amount
        // finds the rate its twin is divided by.
        Platform::Dataset &row = workers->TWRATB;
        row.append();
        set("WR_NUM", 5);
        set("Wr_NAME", s("سالم"));
        set("WR_MON", 3);
        set("WR_YEAR", 2024);
        set("WR_Class", 0);
        set("WR_RATBTYP", salaryType);
        set("wr_curcode", currency);
        set("wr_CurPrice", rate);
        return row;
    }

    void set(const char *name, const QVariant &value)
    {
        // Going through the field runs its change rules: at the rate 2, setting WR_BASAM to 1000
        // also sets WR_BASAM2 to 500.
        workers->TWRATB.field(s(name)).setValue(value);
    }
    // A double cannot show null, so tests expecting an untouched total ask the field's isNull
    // instead.
    double get(const char *name) { return workers->TWRATB.field(s(name)).asFloat(); }

    void taxEmployee(bool taxed)
    {
        // The flag is written straight to the table, behind the dataset's back, so an open TWORKER
        // must be requeried to see it.
        db().execute(s("UPDATE WORKER SET W_INTAX = :t WHERE W_NUM = 5"), {{s("t"), taxed}});
        if (workers->TWORKER.isActive())
            workers->TWORKER.requery();
    }
};

// The deduction is the rounded daily wage times the days: 1000 / 30 gives 33.33, and two days give
// 66.66, where rounding only at the end would give 66.67.
TEST_F(SalaryRowRules, DailyWageAndUnpaidLeaveOfMonthlyRows)
{
    const struct { const char *name; int workDays; int month; double basic; int unpaidDays;
                   double dailyWage; double unpaid; } cases[] = {
        {"30 days", 30, 3, 1000, 0, 33.33, 0},
        {"2 unpaid days", 30, 3, 1000, 2, 33.33, 66.66},
        {"calendar days of a leap February", 0, 2, 1000, 1, 34.48, 34.48},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The 0 of the last case hands the choice to the calendar: February 2024 has 29 days, and
        // 1000 / 29 is 34.48.
        workers->MonthWorkDays = c.workDays;
        newRow();
        set("WR_MON", c.month);
        set("WR_BASAM", c.basic);
        set("wr_holdaycount", c.unpaidDays);
        Payroll::WratbTotals(*workers);
        EXPECT_DOUBLE_EQ(get("WR_RATBDAY"), c.dailyWage);
        EXPECT_DOUBLE_EQ(get("WR_UnPHolAm"), c.unpaid);
        // The row's rate is 1, so the second-currency deduction equals the local one.
        EXPECT_DOUBLE_EQ(get("WR_UnPHolAm2"), c.unpaid);
        workers->TWRATB.cancel();
    }

    // A daily employee's row keeps its daily wage and deduction.
    newRow(2);
    set("WR_BASAM", 1000);
    set("WR_RATBDAY", 40);
    set("wr_holdaycount", 2);
    // Salary type 2 is left out of the computation: two days at 40 would otherwise show a
    // deduction of 80.
    Payroll::WratbTotals(*workers);
    EXPECT_DOUBLE_EQ(get("WR_RATBDAY"), 40);
    EXPECT_DOUBLE_EQ(get("WR_UnPHolAm"), 0);
}

// Only the local net is rounded to whole units; the second-currency net keeps its decimals, even
// at the rate 1. The first case tells the rounding modes apart: 1234.50 becomes 1234, where
// rounding halves up would give 1235.
TEST_F(SalaryRowRules, NetPayInWholeUnitsTiesToEven)
{
    const struct { double basic; double net; double net2; } cases[] = {
        {1234.50, 1234, 1234.50},
        {1235.50, 1236, 1235.50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.basic);
        newRow(2);
        set("WR_BASAM", c.basic);
        set("WR_BASAM2", c.basic);
        Payroll::WratbTotals(*workers);
        EXPECT_DOUBLE_EQ(get("WR_PAYAM"), c.net);
        EXPECT_DOUBLE_EQ(get("WR_TASAM"), c.net);
        EXPECT_DOUBLE_EQ(get("WR_PAYAM2"), c.net2);
        EXPECT_DOUBLE_EQ(get("WR_TASAM2"), c.net2);
        workers->TWRATB.cancel();
    }
}

// Additions are 1000 + 100 + 50 + 20 + 30 + 10 = 1210 and deductions 8 + 40 + 60 + 12 + 6 = 126,
// which leaves 1084. The twins are half of these. The amounts are chosen so that the net is whole
// in local currency and rounding cannot disturb the comparison at the end.
TEST_F(SalaryRowRules, TotalsOfEveryAmount)
{
    newRow(2, 2.0);
    const struct { const char *name; double amount; } amounts[] = {
        {"WR_BASAM", 1000}, {"WR_BADAM", 100}, {"WR_MAKAM", 50}, {"WR_LATAM", 20},
        {"WR_OVTAM", 30}, {"wr_others", 10}, {"WR_JAZAM", 8}, {"WR_SALAM", 40},
        {"WR_GARAM", 60}, {"WR_ABSAM", 12}, {"wr_healthpay", 6}};
    for (const auto &a : amounts)
        set(a.name, a.amount);
    // Each local amount set its twin at the rate 2.
    EXPECT_DOUBLE_EQ(get("WR_BASAM2"), 500);
    EXPECT_DOUBLE_EQ(get("WR_JAZAM2"), 4);
    Payroll::WratbTotals(*workers);
    EXPECT_DOUBLE_EQ(get("WR_ADDTOT"), 1210);
    EXPECT_DOUBLE_EQ(get("WR_MINTOT"), 126);
    EXPECT_DOUBLE_EQ(get("WR_PAYAM"), 1084);
    EXPECT_DOUBLE_EQ(get("WR_ADDTOT2"), 605);
    EXPECT_DOUBLE_EQ(get("WR_MINTOT2"), 63);
    EXPECT_DOUBLE_EQ(get("WR_PAYAM2"), 542);
    // The nets agree across the currencies.
    EXPECT_DOUBLE_EQ(get("WR_PAYAM"), get("WR_PAYAM2") * get("wr_CurPrice"));
}

TEST_F(SalaryRowRules, TwinsFollowTheLocalAmount)
{
    newRow(1, 0.75);
    set("WR_OVTAM", 100);
    // The local amount is divided by the rate and rounded to two decimals: 100 / 0.75 = 133.33.
    EXPECT_DOUBLE_EQ(get("WR_OVTAM2"), 133.33);
    set("WR_OVTAM", 0);
    EXPECT_DOUBLE_EQ(get("WR_OVTAM2"), 0);
    // A typed second-currency amount leaves its local amount alone.
    set("WR_BADAM2", 40);
    EXPECT_DOUBLE_EQ(get("WR_BADAM"), 0);

    // At the rate 0 a penalty keeps its twin, and nothing is totalled.
    set("WR_JAZAM2", 7);
    set("wr_CurPrice", 0);
    set("WR_JAZAM", 30);
    // A rate of 0 cannot convert the 30, so the 7 typed earlier stays.
    EXPECT_DOUBLE_EQ(get("WR_JAZAM2"), 7);
    set("WR_SALAM", 0);
    EXPECT_DOUBLE_EQ(get("WR_SALAM2"), 0);
    m_messages.clear();
    EXPECT_THROW(Payroll::WratbTotals(*workers), Platform::RuleError);
    // The refusal comes before the net is written, so the field is still null rather than 0.
    EXPECT_TRUE(workers->TWRATB.field(s("WR_PAYAM")).isNull());
}

// The second run starts from a row that already holds the first run's tax and unpaid leave. Were
// those taken into the taxable amount again, it would drift away from 2800 with each
// recalculation.
TEST_F(SalaryRowRules, TaxAlikeAfterOneAndTwoRuns)
{
    taxEmployee(true);
    newRow();
    set("WR_BASAM", 3000);
    set("WR_BASAM2", 3000);
    set("wr_holdaycount", 2);
    // Daily wage 100, 200 of unpaid leave: taxable 2800, 24600 a year after the exemption.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        Payroll::WratbTotals(*workers);
        // 3000 less 200 is 2800 a month, or 33600 a year; the 24600 above leaves 9000 for the
        // exemption.
        EXPECT_DOUBLE_EQ(workers->TaxableAmount, 2800);
        EXPECT_DOUBLE_EQ(get("WR_TAXAM2"), 182.50);
        EXPECT_DOUBLE_EQ(get("WR_TAXAM"), 182.50);
        // 3000 - 200 - 182.50 = 2617.50.
        EXPECT_DOUBLE_EQ(get("WR_PAYAM"), 2618);   // 2617.50, ties to even
    }
}

// The row's own WR_IncTax is set to the opposite of the employee's flag in both cases, so a
// calculation that trusted the row would fail each of them.
TEST_F(SalaryRowRules, TheEmployeeFileDecidesTheTax)
{
    const struct { bool employeeTaxed; bool rowTaxed; double tax; } cases[] = {
        {false, true, 0}, {true, false, 12.50}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.employeeTaxed);
        taxEmployee(c.employeeTaxed);
        newRow(2);
        set("WR_IncTax", c.rowTaxed);
        set("WR_BASAM", 1000);
        Payroll::WratbTotals(*workers);
        EXPECT_DOUBLE_EQ(get("WR_TAXAM2"), c.tax);
        workers->TWRATB.cancel();
    }
}

TEST_F(SalaryRowRules, SecondCurrencyRowsAndAThirdCurrency)
{
    addCurrency(2, "دولار");
    addCurrency(3, "يورو");
    // The argument makes currency 2 the income-tax currency, so it is added first.
    setExampleTax(2);
    taxEmployee(true);
    // Paid in the income-tax currency at 1.5: the tax is worked out in that currency.
    newRow(1, 1.5, 2);
    set("WR_BASAM", 1500);
    set("WR_BASAM2", 1000);
    Payroll::WratbTotals(*workers);
    EXPECT_DOUBLE_EQ(get("WR_TAXAM2"), 12.50);
    // The tax is converted back at the row's rate: 12.50 * 1.5 = 18.75. The nets follow as 1000 -
    // 12.50 and 1500 - 18.75.
    EXPECT_DOUBLE_EQ(get("WR_TAXAM"), 18.75);
    EXPECT_DOUBLE_EQ(get("WR_PAYAM2"), 987.50);
    EXPECT_DOUBLE_EQ(get("WR_PAYAM"), 1481);   // 1481.25
    workers->TWRATB.cancel();

    // Currency 3 is neither the local currency nor the income-tax one, so the row is refused with
    // a message naming the employee and the currency.
    newRow(1, 1.5, 3);
    set("WR_BASAM", 1500);
    // The exception is caught by hand, as EXPECT_THROW would not give access to the message.
    try {
        Payroll::WratbTotals(*workers);
        ADD_FAILURE() << "a third currency was accepted";
    } catch (const Platform::RuleError &error) {
        EXPECT_TRUE(error.userMessage().contains(s("سالم")));
        EXPECT_TRUE(error.userMessage().contains(s("يورو")));
    }
    EXPECT_TRUE(workers->TWRATB.field(s("WR_PAYAM")).isNull());
}

// The type's text and the employee's name are not set by the test; they come from the salary type
// and the employee number. A type outside 1 to 3 shows an empty text instead of failing.
TEST_F(SalaryRowRules, SalaryTypeAndEmployeeShown)
{
    workers->TWORKER.open();
    const struct { int type; const char *text; } cases[] = {
        {1, "شهري"}, {2, "يومي"}, {3, "ساعة/قطعة"}, {4, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        newRow(c.type);
        workers->TWRATB.post();
        EXPECT_EQ(workers->TWRATB.field(s("ratb_type")).asString(), s(c.text));
        EXPECT_EQ(workers->TWRATB.field(s("worker_name")).asString(), s("سالم"));
        // The row is already stored here, so cancelling would not remove it.
        workers->TWRATB.deleteRecord();
    }
}

// Nothing here sets USER_NO, so the 1 read back comes from the post itself.
TEST_F(SalaryRowRules, APostStampsTheUserAndDropsTheTimeOfTheWeek)
{
    newRow(2);
    set("WR_Class", 1);
    set("WR_BgDate", QDateTime(QDate(2024, 3, 4), QTime(9, 30)));
    set("WR_UpDate", QDateTime(QDate(2024, 3, 10), QTime(17, 0)));
    workers->TWRATB.post();
    // Reading through SQL shows the stored form: 4 March 09:30 is kept as the bare text
    // 2024-03-04.
    Platform::Statement row(db(), s("SELECT USER_NO, WR_BgDate, WR_UpDate FROM WRATB"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toInt(), 1);
    EXPECT_EQ(row.value(1).toString(), s("2024-03-04"));
    EXPECT_EQ(row.value(2).toString(), s("2024-03-10"));
}

// The right to the employee file alone does not allow saving a salary.
TEST_F(SalaryRowRules, SavingNeedsTheSalaryRight)
{
    logInAsClerk(QStringList{s("EmplFile")});
    newRow(2);
    try {
        workers->TWRATB.post();
        ADD_FAILURE() << "saved without the salary right";
    } catch (const Platform::RuleError &error) {
        EXPECT_TRUE(error.userMessage().startsWith(s("ليس لديك صلاحيات")));
    }
    // The refused post leaves the new row pending, so it is dropped before the table is counted.
    workers->TWRATB.cancel();
    EXPECT_EQ(count(s("SELECT count(*) FROM WRATB")), 0);

    // The right is granted in the users' database without a new login, and the next post already
    // honours it.
    users().execute(s("UPDATE Employees SET Rates = 1 WHERE userno = '7'"));
    newRow(2);
    workers->TWRATB.post();
    // The count helper serves here to read a single number, the clerk's user number stamped on the
    // row.
    EXPECT_EQ(count(s("SELECT USER_NO FROM WRATB")), 7);
}

// A salary row holding an amount the books cannot hold is refused, whether a salary window
// posts it or a run over many employees inserts it; nothing is written.
TEST_F(SalaryRowRules, AnAmountTheBooksCannotHoldRefusesTheRow)
{
    // The last amount is finite but too large, so a check for infinity and NaN alone would let it
    // through.
    const struct
    {
        const char *name;
        double amount;
    } cases[] = {
        {"inf", std::numeric_limits<double>::infinity()},
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"99999999999999999999", 99999999999999999999.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        newRow(2);
        set("WR_BASAM", c.amount);
        // Setting the amount is accepted; the refusal is expected only when the row is saved.
        EXPECT_THROW(workers->TWRATB.post(), Platform::RuleError);
        workers->TWRATB.cancel();

        // This second route writes without the TWRATB dataset, so it needs the same refusal of its
        // own.
        Payroll::PlainSalaryValues plain(db());
        plain.setValue("WR_NUM", 5);
        plain.setValue("WR_MON", 3);
        plain.setValue("WR_YEAR", 2024);
        plain.setValue("WR_BASAM", c.amount);
        EXPECT_THROW(plain.insert(), Platform::RuleError);
    }
    EXPECT_EQ(count(s("SELECT count(*) FROM WRATB")), 0);
}

// A run clears each new row's computed amounts to 0 through the twin rule: the stored rows are
// those clearing column by column gives (integer and real zeros as the columns hold them),
// whatever each row held before, at a rate of 0 or another. A list that leaves a twin as it was
// (WR_JAZAM alone at rate 0) keeps each row's own twin.
TEST_F(SalaryRowRules, ClearedAmountsAreThoseClearedColumnByColumn)
{
    const char *const amounts[] = {"WR_DAYS", "WR_BASAM", "WR_BASAM2", "WR_OVTAM", "WR_OVTAM2",
                                   "WR_JAZAM", "WR_JAZAM2", "wr_healthpay", "wr_healthpay2",
                                   "WR_QardNo"};
    const char *const penaltyAlone[] = {"WR_JAZAM"};
    // Twins come after their local amounts, because setting a local amount may overwrite its twin;
    // in this order each twin ends with the value given to it.
    const char *const held[] = {"WR_DAYS", "WR_BASAM", "WR_OVTAM", "WR_JAZAM", "wr_healthpay",
                                "WR_QardNo", "WR_BASAM2", "WR_OVTAM2", "WR_JAZAM2",
                                "wr_healthpay2"};
    // Each row becomes text of the form name=type:value, so an integer 0 and a real 0 count as
    // different. WR_SERNO and WR_NUM are left out since they differ between the rows compared.
    auto stored = [this](int from, int to) {
        QStringList rows;
        Platform::Statement read(db(), s("SELECT * FROM WRATB WHERE WR_NUM BETWEEN :a AND :b "
                                         "ORDER BY WR_NUM"));
        read.bind({{s("a"), from}, {s("b"), to}});
        while (read.next()) {
            QStringList row;
            for (int i = 0; i < read.columnCount(); ++i)
                if (read.columnName(i) != s("WR_SERNO") && read.columnName(i) != s("WR_NUM"))
                    row.append(read.columnName(i) + QLatin1Char('=')
                               + QString::fromLatin1(read.value(i).typeName()) + QLatin1Char(':')
                               + read.value(i).toString());
            rows.append(row.join(QLatin1Char(' ')));
        }
        return rows;
    };
    // Numbering runs on through both rates and both lists, giving 1 to 12, so a round reads back
    // only its own three rows.
    int number = 0;
    for (const double rate : {0.0, 3.5}) {
        for (const std::span<const char *const> list :
             {std::span<const char *const>(amounts), std::span<const char *const>(penaltyAlone)}) {
            SCOPED_TRACE(std::to_string(rate) + " " + std::to_string(list.size()));
            // Both objects are reused for three rows, so a value wrongly carried over from one row
            // to the next would show.
            Payroll::PlainSalaryValues cleared(db());
            Payroll::PlainSalaryValues byColumn(db());
            const int first = number + 1;
            // The held amounts grow with k (7.25, 14.5, 21.75), which makes the rows
            // distinguishable before clearing.
            for (int k = 1; k <= 3; ++k) {
                ++number;
                for (Payroll::PlainSalaryValues *row : {&cleared, &byColumn}) {
                    // The column-by-column rows sit 1000 higher, so the two sets share the table
                    // without mixing.
                    row->setValue("WR_NUM", row == &cleared ? number : number + 1000);
                    row->setValue("WR_MON", 3);
                    row->setValue("WR_YEAR", 2024);
                    // The rate goes in before the amounts, as the twin rule reads it when they are
                    // set.
                    row->setValue("wr_CurPrice", rate);
                    for (const char *column : held)
                        row->setValue(column, 7.25 * k + (column[2] == 'r' ? 1 : 0));
                }
                // One call clears the whole list, and the loop after it gives the reference by
                // setting the same columns one at a time in list order.
                cleared.setZero(list);
                for (const char *column : list)
                    byColumn.setValue(column, 0);
                cleared.insert();
                byColumn.insert();
            }
            const QStringList rows = stored(first, number);
            // An assertion that stops the test, because the rows are indexed below.
            ASSERT_EQ(rows.size(), 3);
            EXPECT_EQ(rows.join(QLatin1Char('\n')).toStdString(),
                      stored(first + 1000, number + 1000).join(QLatin1Char('\n')).toStdString());
            // Every held column cleared: the rows are alike; else each keeps its own.
            EXPECT_EQ(rows[0] == rows[1], list.size() > 1);
        }
    }
}

TEST_F(SalaryRowRules, TheRowRateComesFromTheRatePrompt)
{
    addCurrency(2, "دولار");
    setExampleTax(2);
    ScriptedRates rates;
    // The prompt is global and points at a local object, so the previous one is kept and put back
    // before this function ends.
    Core::RatePrompt *previous = Core::setRatePrompt(&rates);
    const QDate lastDay(2024, 3, 31);

    // No rate given: the row cannot be totalled.
    EXPECT_EQ(Payroll::salaryRowRate(*workers, lastDay), 0);
    newRow(2, 0, 2);
    set("WR_BASAM", 1000);
    EXPECT_THROW(Payroll::WratbTotals(*workers), Platform::RuleError);
    workers->TWRATB.cancel();

    // A rate given is stored for the day and serves the next rows without asking again.
    rates.answer = 1.4;
    EXPECT_DOUBLE_EQ(Payroll::salaryRowRate(*workers, lastDay), 1.4);
    EXPECT_DOUBLE_EQ(Payroll::salaryRowRate(*workers, lastDay), 1.4);
    // The first call asked and got no rate, the second asked and got 1.4, and the third found the
    // stored rate.
    EXPECT_EQ(rates.asked, 2);
    Core::setRatePrompt(previous);

    setExampleTax(1);
    // With currency 1 as the income-tax currency there is nothing to convert, so the rate is 1.
    EXPECT_EQ(Payroll::salaryRowRate(*workers, lastDay), 1);
}

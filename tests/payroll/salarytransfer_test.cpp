/*
 * Exercises copying a month's salary rows to another month, recomputing rows at a new currency
 * price, and changing an employee's wage from a given day on. Each fixture seeds employees, WRATB
 * salary rows and, for wage changes, WDAWAM attendance through SQL, then opens the datasets that
 * the payroll functions reach through the shared workers object. The tests call those functions
 * and read the outcome back with SQL, so they check what was stored and not only what was
 * returned. Refusals arrive as Platform::RuleError, and the tests then confirm that rows and wages
 * stayed as they were.
 */
#include "payrollfixture.h"

#include "payroll/payrollprices.h"
#include "payroll/salarychange.h"
#include "payroll/salarytransfer.h"
#include "platform/errors.h"

TEST(SalaryMonthTransfer, ShiftsAndEmployeeConditions)
{
    // Years and months are subtracted separately and not normalised: December 2023 to January 2024
    // is one year and minus eleven months, which together make one month.
    const struct { Payroll::SalaryMonth from, to; int years, months; } shifts[] = {
        {{2024, 3}, {2024, 5}, 0, 2},
        {{2023, 12}, {2024, 1}, 1, -11},
    };
    for (const auto &c : shifts) {
        const Payroll::MonthShift shift = Payroll::monthShift(c.from, c.to);
        EXPECT_EQ(shift.years, c.years);
        EXPECT_EQ(shift.months, c.months);
    }
    // No employees means no restriction: the condition is empty, and a transfer given an empty
    // list takes the whole month.
    EXPECT_EQ(Payroll::employeesCondition({}), QString());
    EXPECT_EQ(Payroll::employeesCondition({17}), QStringLiteral(" and (wr_num = 17 )"));
    EXPECT_EQ(Payroll::employeesCondition({3, 8, 12}),
              QStringLiteral(" and (wr_num in (3,8,12) )"));
}

// December 2023 with a local employee (1) repaying a loan, a dollar one (2) and a posted row
// (3); the income tax in dollars.
class SalaryTransfer : public PayrollTest
{
protected:
    // The base fixture goes first because the inserts need its database. TWRATB is opened last,
    // once the rows it is to show exist.
    void SetUp() override
    {
        PayrollTest::SetUp();
        addCurrency(2, "دولار");
        setExampleTax(2);
        for (int n = 1; n <= 3; ++n)
            addEmployee(n, "موظف");
        // Loan 1 of employee 1: 1200, of which October repaid 800 and December 300.
        db().execute(s("INSERT INTO WQard (QNum, WNum, QDate, QAmnt, KistAm, PayedAm, StillAm) "
                       "VALUES (1, 1, '2023-01-01', 1200, 300, 1100, 100)"));
        db().execute(s("INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON, WR_GARAM, WR_QardNo) "
                       "VALUES (1, 2023, 10, 800, 1)"));
        // Employee 1 repays 300 on loan 1, so his net is 3200. Only employee 3 has an entry
        // number, 77, which makes his row a posted one.
        addRow(1, 1, 3500, 1000, 300, 1, 0);
        addRow(2, 2, 3500, 1000, 0, 0, 0);
        addRow(3, 1, 3500, 1000, 0, 0, 77);
        workers->TWRATB.open();
    }

    // Writes a December 2023 row at a price of 3.5 whose totals agree: additions equal the basic
    // amount, deductions equal the loan, and the net is their difference. Loan number 0 is stored
    // as NULL. WR_TASAM and the tax flag are filled on purpose, so that a transfer has something
    // to clear.
    void addRow(qint64 number, int currency, double basic, double basic2, double loan,
                qint64 loanNumber, qint64 entry)
    {
        db().execute(
            s("INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON, wr_curcode, wr_CurPrice, WR_BASAM, "
              "WR_BASAM2, WR_GARAM, WR_GARAM2, WR_QardNo, WR_ADDTOT, WR_ADDTOT2, WR_MINTOT, "
              "WR_MINTOT2, WR_PAYAM, WR_PAYAM2, WR_RCRD1, WR_TASAM, WR_IncTax, WR_Class) "
              "VALUES (:n, 2023, 12, :c, 3.5, :b, :b2, :g, :g2, :q, :b, :b2, :g, :g2, :p, :p2, "
              ":e, :p, 1, 0)"),
            {{s("n"), number}, {s("c"), currency}, {s("b"), basic}, {s("b2"), basic2},
             {s("g"), loan}, {s("g2"), loan / 3.5}, {s("q"), loanNumber ? QVariant(loanNumber) : QVariant()},
             {s("p"), basic - loan}, {s("p2"), basic2 - loan / 3.5}, {s("e"), entry}});
    }

    // The column name is joined into the SQL text because parameters can only stand for values.
    // The defaults point at January 2024, the month the first transfer fills.
    double value(const char *column, qint64 number, int year = 2024, int month = 1)
    {
        return db().scalar(s("SELECT ") + s(column) + s(" FROM WRATB WHERE WR_NUM = :n "
                                                         "AND WR_YEAR = :y AND WR_MON = :m"),
                           {{s("n"), number}, {s("y"), year}, {s("m"), month}})
            .toDouble();
    }
};

TEST_F(SalaryTransfer, DecemberToJanuaryAtTheNewPrice)
{
    // The price is stored for the last day of January alone, and the transfer into January still
    // finds it.
    Payroll::storePayrollPrice(db(), 2, QDate(2024, 1, 31), 4, Payroll::PriceSpan::OneDay);
    const Payroll::MonthTransfer done =
        Payroll::transferSalaryMonth(*workers, {2023, 12}, {2024, 1}, {});
    EXPECT_EQ(done.copied, 3);
    ASSERT_TRUE(done.price);
    EXPECT_DOUBLE_EQ(*done.price, 4);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_YEAR = 2024 AND WR_MON = 1")), 3);
    // No entry marks, amounts to settle, tax flag or class on the copies.
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_YEAR = 2024 AND (WR_RCRD1 <> 0 "
                      "OR WR_RCRD2 <> 0 OR WR_TASAM IS NOT NULL OR WR_IncTax <> 0)")), 0);
    // The local employee keeps his local amounts; his twins follow the price. His copy keeps
    // the loan with the instalment cut to the 100 still owed, the net growing by 200.
    EXPECT_DOUBLE_EQ(value("WR_BASAM", 1), 3500);
    // 3500 / 4 = 875: the local amount is the fixed side and the second amount is derived from it.
    EXPECT_DOUBLE_EQ(value("WR_BASAM2", 1), 875);
    EXPECT_DOUBLE_EQ(value("wr_CurPrice", 1), 4);
    EXPECT_EQ(value("WR_QardNo", 1), 1);
    // After 800 and 300 of the 1200 loan, 100 remains, so the copied instalment is 100 and not
    // December's 300.
    EXPECT_DOUBLE_EQ(value("WR_GARAM", 1), 100);
    EXPECT_DOUBLE_EQ(value("WR_GARAM2", 1), 25);
    EXPECT_DOUBLE_EQ(value("WR_MINTOT", 1), 100);
    // 3500 - 100 = 3400, and at the price of 4 the second net is 850.
    EXPECT_DOUBLE_EQ(value("WR_PAYAM", 1), 3400);
    EXPECT_DOUBLE_EQ(value("WR_PAYAM2", 1), 850);
    // The instalment on the copy counts as repaid at once, which takes the loan's remainder from
    // 100 to 0.
    EXPECT_DOUBLE_EQ(number(s("SELECT StillAm FROM WQard WHERE QNum = 1")), 0);
    // The dollar employee keeps his dollars.
    EXPECT_DOUBLE_EQ(value("WR_BASAM2", 2), 1000);
    // The derivation runs the other way for a row in currency 2: 1000 * 4 = 4000. With no
    // deductions the net is the same.
    EXPECT_DOUBLE_EQ(value("WR_BASAM", 2), 4000);
    EXPECT_DOUBLE_EQ(value("WR_PAYAM", 2), 4000);

    // A target month with one row refuses the whole transfer.
    EXPECT_THROW(Payroll::transferSalaryMonth(*workers, {2023, 12}, {2024, 1}, {2}),
                 Platform::RuleError);
    // May 2022 has no rows to copy, and June 2024 is empty, so an occupied target cannot be the
    // reason for this refusal.
    EXPECT_THROW(Payroll::transferSalaryMonth(*workers, {2022, 5}, {2024, 6}, {}),
                 Platform::RuleError);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_YEAR = 2024")), 3);
}

TEST_F(SalaryTransfer, ChosenEmployeesWithoutAPriceAreNotRepriced)
{
    // No price is stored for February 2024, so the rows are copied with their amounts as they
    // stand and the returned price stays empty.
    const Payroll::MonthTransfer done =
        Payroll::transferSalaryMonth(*workers, {2023, 12}, {2024, 2}, {1, 3});
    EXPECT_EQ(done.copied, 2);
    EXPECT_FALSE(done.price);
    // Still the 1000 of December, the second amount at the old price of 3.5.
    EXPECT_DOUBLE_EQ(value("WR_BASAM2", 1, 2024, 2), 1000);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_NUM = 2 AND WR_YEAR = 2024")), 0);
}

TEST_F(SalaryTransfer, RepricingFollowsTheCurrencyAndSkipsPostedRows)
{
    // Two of the three rows change, since employee 3's is posted. At 5, employee 1 gets 3500 / 5 =
    // 700 and a loan of 300 / 5 = 60, while employee 2 gets 1000 * 5 = 5000.
    EXPECT_EQ(Payroll::repriceMonth(*workers, {2023, 12}, 5), 2);
    EXPECT_DOUBLE_EQ(value("WR_BASAM2", 1, 2023, 12), 700);
    EXPECT_DOUBLE_EQ(value("WR_GARAM2", 1, 2023, 12), 60);
    EXPECT_DOUBLE_EQ(value("WR_BASAM", 2, 2023, 12), 5000);
    EXPECT_DOUBLE_EQ(value("WR_BASAM2", 3, 2023, 12), 1000);   // posted: untouched
    // A price of zero is refused; second amounts are found by dividing by it.
    EXPECT_THROW(Payroll::repriceMonth(*workers, {2023, 12}, 0), Platform::RuleError);
}

// An employee with salary rows and attendance after them.
class SalaryChange : public PayrollTest
{
protected:
    // March 2024 is calculated for employee 5, who is paid 40 a day. His ten attendance days run
    // from 27 March to 5 April, five on each side of the month's end, and the counts in the tests
    // below rest on that split.
    void SetUp() override
    {
        PayrollTest::SetUp();
        addEmployee(5, "سالم");
        db().execute(s("UPDATE WORKER SET W_RATBTP = 2, W_RATBDY = 40 WHERE W_NUM = 5"));
        db().execute(s("INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON, WR_Class) VALUES (5, 2024, 3, 0)"));
        for (int d = 0; d < 10; ++d)
            db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH, WD_RATBDY, "
                           "WD_BASAM) VALUES (5, :d, '08:00:00', '16:00:00', 40, 40)"),
                         {{s("d"), QDate(2024, 3, 27).addDays(d)}});
        workers->TWORKER.open();
        workers->TWDAWAM.open();
    }
};

TEST_F(SalaryChange, DaysAfterTheLastCalculatedMonthTakeTheNewWage)
{
    // A monthly row covers its month to the last day, so the first day still open to a new wage is
    // 1 April.
    EXPECT_EQ(Payroll::lastCalculatedDate(*workers, 5), QDate(2024, 3, 31));
    EXPECT_EQ(Payroll::firstUncalculatedDay(*workers, 5, QDate(2024, 3, 31)), QDate(2024, 4, 1));
    // The namespace is needed here: inside these tests the bare name SalaryChange means the
    // fixture. The values are the employee, the salary, the daily wage, the wage type and the
    // first day to change.
    Payroll::SalaryChange change{5, 0, 60, 2, QDate(2024, 3, 31)};
    // 31 March is already covered by the calculated month, so a change starting on it is refused.
    EXPECT_THROW(Payroll::changeSalary(*workers, change), Platform::RuleError);
    change.from = QDate(2024, 4, 3);
    // From 3 April on there are three attendance days, the 3rd, 4th and 5th. The five March days
    // and the first two of April keep 40, which gives the seven counted below.
    EXPECT_EQ(Payroll::changeSalary(*workers, change), 3);
    EXPECT_DOUBLE_EQ(number(s("SELECT W_RATBDY FROM WORKER WHERE W_NUM = 5")), 60);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_RATBDY = 60 AND WD_BASAM = 60")), 3);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_RATBDY = 40")), 7);
}

TEST_F(SalaryChange, AWeeklyRowCountsByItsLastDay)
{
    // Week 14 ends on the 5th of April; read as a month it would reach the end of the year.
    db().execute(s("INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON, WR_Class, WR_BgDate, WR_UpDate) "
                   "VALUES (5, 2024, 14, 1, '2024-03-30', '2024-04-05')"));
    EXPECT_EQ(Payroll::lastCalculatedDate(*workers, 5), QDate(2024, 4, 5));
    // The week's last day is itself covered, so the change may start on the 6th at the earliest.
    EXPECT_THROW(Payroll::changeSalary(*workers, {5, 0, 60, 2, QDate(2024, 4, 5)}),
                 Platform::RuleError);
    EXPECT_THROW(Payroll::changeSalary(*workers, {5, 0, 60, 2, QDate(2024, 4, 6)}),
                 Platform::RuleError);   // no day from the 6th on
    // The wage on the employee's own record is also left alone when no attendance day can take the
    // new one.
    EXPECT_DOUBLE_EQ(number(s("SELECT W_RATBDY FROM WORKER WHERE W_NUM = 5")), 40);
}

TEST_F(SalaryChange, ASecondCurrencyWageGoesToItsColumn)
{
    addCurrency(2, "دولار");
    setExampleTax(2);
    db().execute(s("UPDATE WORKER SET w_curcode = 2 WHERE W_NUM = 5"));
    Payroll::storePayrollPrice(db(), 2, QDate(2024, 4, 1), 3.5, Payroll::PriceSpan::WholeMonth);
    // For an employee in currency 2 the 20 is read in that currency and kept in WD_RATBDY2. The
    // local wage follows at the day's price, 20 * 3.5 = 70, for the five days of April.
    EXPECT_EQ(Payroll::changeSalary(*workers, {5, 0, 20, 2, QDate(2024, 4, 1)}), 5);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_RATBDY2 = 20 AND WD_RATBDY = 70")), 5);
}

TEST_F(SalaryChange, RefusalsChangeNothing)
{
    db().execute(s("UPDATE WORKER SET W_RATBTP = 1, w_salary = 1000 WHERE W_NUM = 5"));
    // The daily wage of 1200 is larger than the salary of 1000 given with it.
    EXPECT_THROW(Payroll::changeSalary(*workers, {5, 1000, 1200, 1, QDate(2024, 4, 1)}),
                 Platform::RuleError);
    EXPECT_THROW(Payroll::changeSalary(*workers, {99, 1000, 10, 1, QDate(2024, 4, 1)}),
                 Platform::RuleError);
    // The figures are acceptable here, but the date is null.
    EXPECT_THROW(Payroll::changeSalary(*workers, {5, 1500, 50, 1, QDate()}), Platform::RuleError);
    // The clerk logs in last, so that the refusals above cannot come from his rights. The call
    // after it has both a date and plausible figures, leaving the login as what differs.
    logInAsClerk(QStringList{s("Rates")});
    EXPECT_THROW(Payroll::changeSalary(*workers, {5, 1500, 50, 1, QDate(2024, 4, 1)}),
                 Platform::RuleError);
    EXPECT_DOUBLE_EQ(number(s("SELECT w_salary FROM WORKER WHERE W_NUM = 5")), 1000);
    // All ten attendance days still carry the old wage after the four refusals.
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_RATBDY = 40")), 10);
}

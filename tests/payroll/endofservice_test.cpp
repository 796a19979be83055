/*
 * Checks the figures of an end-of-service settlement against amounts worked out by hand. A test
 * first writes the sources with SQL (leave, attendance, account balances, prices), then settle()
 * appends a row to TWLAWRD, fills in employee, date and reason and has it recalculated, and
 * value() reads the result from that row. Nothing reaches the WLAWRD table until the row is
 * posted, and several tests check when the post is refused. The reason is a number: 0 resignation,
 * 1 dismissal, 2 end of work.
 */
#include "payrollfixture.h"

#include "payroll/endofservice.h"
#include "payroll/payrollprices.h"
#include "platform/errors.h"

using Payroll::SeparationReason;

// Employee 1, monthly at 100 a day, in service since 1 January 2020 (hire date of his first
// period), with his own account 1 and the loan account 1301; 365 days a year.
class EndOfService : public PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        db().execute(s("UPDATE ratbconst SET dayofyear = 365"));
        addEmployee(1, "سالم");
        // There is no WHERE, so the employee has to be added before this line for it to reach him.
        db().execute(s("UPDATE WORKER SET W_SOLAC = '1301'"));
        addPeriod(1, QDate(2020, 1, 1));
        for (double account : {1.0, 1301.0})
            db().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_CUR, MS_LBAL) "
                           "VALUES (:a, 'ح', 1, 0)"),
                         {{s("a"), account}});
        workers->TWORKER.open();
        // settle() appends to this dataset, so it has to be open before a test begins.
        workers->TWLAWRD.open();
    }

    // A new settlement of `employee` on `date`, recalculated; returns the warnings.
    QStringList settle(qint64 employee, const QDate &date, int reason = 0)
    {
        // The new row is left unsaved, and the caller has to post or cancel it before settling
        // again.
        Platform::Dataset &row = workers->TWLAWRD;
        row.append();
        EXPECT_TRUE(Payroll::takeSettlementEmployee(*workers, employee));
        row.field(s("WA_DATE")).setValue(date);
        row.field(s("Wa_Type")).setValue(reason);
        return Payroll::recalculateSettlement(*workers);
    }

    // Reads the current row, including values not yet saved.
    double value(const char *field) { return workers->TWLAWRD.field(s(field)).asFloat(); }
};

TEST_F(EndOfService, EarnedDays)
{
    // At 365 days a year, 180 days earn 180 × 14 / 365 = 6.9, while 179 earn nothing. Five years
    // (1825 days) earn 5 × 14 = 70, and the sixth adds 21 to make 91.
    const struct { double days; double leave; } leave[] = {
        {179, 0}, {180, 6.9}, {1825, 70}, {2190, 91},
    };
    for (const auto &c : leave) {
        SCOPED_TRACE(c.days);
        EXPECT_DOUBLE_EQ(Payroll::earnedLeaveDays(c.days, 365), c.leave);
    }
    // The full reward is 30 days for each year, so 1095 days at the end of work give 90.
    // Resignation cuts it by length of service: a third after 3 years (30 of 90), two thirds after
    // 7 (140 of 210) and nothing off after 12 (360). A dismissal, or service of 364 days, gives
    // none.
    const struct { double days; SeparationReason reason; double reward; } rewards[] = {
        {1095, SeparationReason::Resignation, 30}, {2555, SeparationReason::Resignation, 140},
        {4380, SeparationReason::Resignation, 360}, {1095, SeparationReason::EndOfWork, 90},
        {4380, SeparationReason::Dismissal, 0},     {364, SeparationReason::EndOfWork, 0},
        {364, SeparationReason::Resignation, 0},
    };
    for (const auto &c : rewards) {
        SCOPED_TRACE(c.days);
        EXPECT_DOUBLE_EQ(Payroll::earnedRewardDays(c.days, 365, c.reason), c.reward);
    }
}

TEST_F(EndOfService, MonthlyEmployeeCountsServiceLessUnpaidLeave)
{
    // Three years of service (1095 days), 10 unpaid days, 5 paid leave days, an account in
    // debit (advances) and a loan balance.
    db().execute(s("INSERT INTO whol_type (wht_num, wht_desc, wht_type) VALUES (1, 'سنوية', 1), "
                   "(2, 'غياب', 2)"));
    // Leave type 1 is paid and type 2 unpaid. The absence of February 2023 begins after the
    // settlement date, so it must not be counted.
    db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_DAYS) VALUES "
                   "(1, 1, '2021-05-01', 5), (1, 2, '2021-06-01', 10), (1, 2, '2023-02-01', 3)"));
    db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_DWMHR) VALUES "
                   "(1, '2020-01-02', '08:00:00'), (1, '2022-12-30', '08:00:00')"));
    db().execute(s("UPDATE Facmast SET MS_LBAL = 250 WHERE MS_NUM = 1"));
    db().execute(s("UPDATE Facmast SET MS_LBAL = 400 WHERE MS_NUM = 1301"));
    const QStringList warnings = settle(1, QDate(2022, 12, 31));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(s("|")).toStdString();
    // Days from 1 January 2020 to 31 December 2022 with one end left out: 366 + 365 + 364 = 1095.
    EXPECT_DOUBLE_EQ(value("wa_wrk_days"), 1095);
    EXPECT_DOUBLE_EQ(value("Wa_UnPayHolDays"), 10);   // the later absence not yet
    EXPECT_DOUBLE_EQ(value("all_ser_days"), 1085);
    EXPECT_DOUBLE_EQ(value("Wa_PayedHolDays"), 5);
    EXPECT_DOUBLE_EQ(value("Wa_CHDays"), 41.62);        // R2(1085 × 14 / 365)
    EXPECT_DOUBLE_EQ(value("WA_HOL"), 36.62);           // less the paid leave
    // 36.62 days at 100 a day.
    EXPECT_DOUBLE_EQ(value("WA_HOLAMNT"), 3662);
    // 1085 × 30 / 365 = 89.18 days, and a third of that is 29.73.
    EXPECT_DOUBLE_EQ(value("Wa_CMDays"), 29.73);        // resignation: a third of 30 a year
    EXPECT_DOUBLE_EQ(value("WA_Solf"), 250);
    EXPECT_DOUBLE_EQ(value("WA_Qard"), 400);
    EXPECT_EQ(workers->TWLAWRD.field(s("Wa_FirstDwm")).asDate(), QDate(2020, 1, 2));
    EXPECT_EQ(workers->TWLAWRD.field(s("Wa_LastDwm")).asDate(), QDate(2022, 12, 30));
}

TEST_F(EndOfService, DailyEmployeeCountsAttendanceAndTheStoredRowStays)
{
    // From here the service is counted from attendance and not from the calendar.
    db().execute(s("UPDATE WORKER SET W_RATBTP = 2"));
    // 400 days of 8 hours and 10 earlier days; the account in credit gives arrears.
    db().execute(s("WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < 399) "
                   "INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_DWMHR) "
                   "SELECT 1, date('2021-01-01', '+' || n || ' days'), '08:30:00' FROM d"));
    db().execute(s("UPDATE Facmast SET MS_LBAL = -120 WHERE MS_NUM = 1"));
    EXPECT_TRUE(settle(1, QDate(2022, 6, 30), 2).isEmpty());
    // Changing a field by hand is followed by settlementTotals() before the figures are read, here
    // and for the reasons below.
    workers->TWLAWRD.field(s("wa_LDawm")).setValue(10);
    Payroll::settlementTotals(*workers);
    EXPECT_DOUBLE_EQ(value("wa_RealDwmDays"), 400);
    EXPECT_DOUBLE_EQ(value("all_ser_days"), 410);
    EXPECT_DOUBLE_EQ(value("Wa_CMDays"), 33.7);         // end of work: R2(410 × 30 / 365)
    // The sign of the balance picks the field: -120 is owed to the employee and goes to WA_latam,
    // while a debit such as the 250 of the monthly employee goes to WA_Solf.
    EXPECT_DOUBLE_EQ(value("WA_latam"), 120);
    EXPECT_DOUBLE_EQ(value("WA_Solf"), 0);
    // Dismissal: no reward.
    workers->TWLAWRD.field(s("Wa_Type")).setValue(1);
    Payroll::settlementTotals(*workers);
    EXPECT_DOUBLE_EQ(value("Wa_CMDays"), 0);
    // Back to end of work before the post, since the stored reason and its 33.7 days are what the
    // rest of the test compares with.
    workers->TWLAWRD.field(s("Wa_Type")).setValue(2);
    Payroll::settlementTotals(*workers);
    workers->TWLAWRD.post();

    // Stored: browsing and reading it back changes nothing, whatever the sources do now.
    const double total = value("total");
    // Balance and attendance are wiped, so a recalculation on reading would show up as a changed
    // total.
    db().execute(s("UPDATE Facmast SET MS_LBAL = 0"));
    db().execute(s("DELETE FROM WDAWAM"));
    workers->TWLAWRD.close();
    workers->TWLAWRD.open();
    workers->TWLAWRD.last();
    EXPECT_DOUBLE_EQ(value("total"), total);
    EXPECT_DOUBLE_EQ(value("Wa_CMDays"), 33.7);
    EXPECT_EQ(workers->TWLAWRD.field(s("Wa_Type")).asInt(), 2);
    // Still browsing: reading the row back did not put it into editing.
    EXPECT_EQ(workers->TWLAWRD.state(), Platform::DatasetState::Browse);

    // A later settlement counts the settled days; one on or before it is refused at the save.
    settle(1, QDate(2022, 7, 31), 2);
    // The 33.7 reward days of the stored settlement appear here as already settled.
    EXPECT_DOUBLE_EQ(value("Wa_BMDays"), 33.7);
    workers->TWLAWRD.cancel();
    settle(1, QDate(2022, 6, 30));
    EXPECT_THROW(workers->TWLAWRD.post(), Platform::RuleError);
    workers->TWLAWRD.cancel();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WLAWRD")), 1);
}

TEST_F(EndOfService, ForeignEmployeeTakesThePriceOfTheDate)
{
    addCurrency(2, "دولار");
    db().execute(s("UPDATE WORKER SET w_curcode = 2, W_RATBDY = 30"));
    settle(1, QDate(2021, 12, 31), 2);   // 730 days of service, end of work
    // 730 × 14 / 365 = 28 days of leave, at 30 a day 840. The reward is 730 × 30 / 365 = 60 days,
    // or 1800. Fields ending in 2 hold the amounts in the employee's currency.
    EXPECT_DOUBLE_EQ(value("Wa_CHDays"), 28);
    EXPECT_DOUBLE_EQ(value("WA_HOLAMNT2"), 840);
    EXPECT_DOUBLE_EQ(value("WA_MKAAMNT2"), 1800);
    EXPECT_DOUBLE_EQ(value("WA_HOLAMNT"), 0);           // no price yet
    EXPECT_THROW(workers->TWLAWRD.post(), Platform::RuleError);
    Payroll::storePayrollPrice(db(), 2, QDate(2021, 12, 31), 3.5, Payroll::PriceSpan::OneDay);
    // The price alone changes nothing in the open row; the totals are worked out again with it:
    // 840 × 3.5 = 2940 and 1800 × 3.5 = 6300.
    Payroll::settlementTotals(*workers);
    EXPECT_DOUBLE_EQ(value("WA_HOLAMNT"), 2940);
    EXPECT_DOUBLE_EQ(value("WA_MKAAMNT"), 6300);
    // The same row that was refused above can now be saved, as the refusal left it open.
    workers->TWLAWRD.post();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WLAWRD WHERE WA_HOLAMNT = 2940")), 1);
}

TEST_F(EndOfService, SavingNeedsTheRight)
{
    logInAsClerk(QStringList{s("RatbRep1")});
    // The clerk can still have a settlement calculated; only the save is refused.
    settle(1, QDate(2022, 12, 31));
    EXPECT_THROW(workers->TWLAWRD.post(), Platform::RuleError);
    workers->TWLAWRD.cancel();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WLAWRD")), 0);
}

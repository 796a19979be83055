/*
 * Runs the steps that fill a salary row one or a few at a time and compares the amounts with
 * figures worked out by hand. Everything passes through `workers`: its period fields set the
 * dates, TWORKER stands on employee 5, and TWRATB holds a row still being edited. A test stores
 * its source records, appends a row, calls the Payroll functions on `workers`, then reads the
 * row's fields back. No test here posts the row, so loops cancel it before starting the next.
 */
#include "payrollfixture.h"

#include "payroll/salarycomponents.h"
#include "payroll/salaryrow.h"

class SalaryComponents : public PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        setExampleTax();
        addEmployee(5, "سالم");
        // Both datasets must be open before the helpers append to them, requery them or locate in
        // them.
        workers->TWRATB.open();
        workers->TWORKER.open();
        workers->MonthWorkDays = 30;
        setPeriod(QDate(2024, 4, 1), QDate(2024, 4, 30));
    }

    void setPeriod(const QDate &from, const QDate &to)
    {
        workers->RatbFromDate = from;
        workers->RatbToDate = to;
        // The length comes from the month of `from` alone: 31 for March, 30 for April.
        workers->PeriodMonthDays = from.daysInMonth();
    }

    // Changes employee 5 and puts TWORKER on him.
    void employee(const QString &assignments)
    {
        // The assignments are pasted in as SQL text, so text and date values need their own
        // quotes, as in W_BGWRK = '2024-04-10'.
        db().execute(s("UPDATE WORKER SET ") + assignments + s(" WHERE W_NUM = 5"));
        // The update goes straight to the table, so the open dataset must read it again before the
        // Payroll functions can see the new values.
        workers->TWORKER.requery();
        ASSERT_TRUE(workers->TWORKER.locate(s("W_NUM"), 5));
    }

    // A new row of employee 5 for April 2024, in edit state.
    void newRow(int salaryType, double rate = 1, int currency = 1)
    {
        // The append must come before the `set` calls, which write to the current row. The row's
        // month stays 4 even when a test moves the period to March.
        Platform::Dataset &row = workers->TWRATB;
        row.append();
        set("WR_NUM", 5);
        set("WR_MON", 4);
        set("WR_YEAR", 2024);
        set("WR_Class", 0);
        set("WR_RATBTYP", salaryType);
        set("wr_curcode", currency);
        set("wr_CurPrice", rate);
    }

    void set(const char *name, const QVariant &value)
    {
        workers->TWRATB.field(s(name)).setValue(value);
    }
    double get(const char *name) { return workers->TWRATB.field(s(name)).asFloat(); }

    void addLeave(int type, const QDate &from, int days)
    {
        // The first day counts as a leave day, so the last one is `days` - 1 later: 7 days from 28
        // March end on 3 April.
        db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) "
                       "VALUES (5, :t, :f, :u, :d)"),
                     {{s("t"), type}, {s("f"), from}, {s("u"), from.addDays(days - 1)},
                      {s("d"), days}});
    }
};

TEST_F(SalaryComponents, DailyBasicAmountWithPaidLeave)
{
    employee(s("W_RATBTP = 2, W_RATBDY = 50"));
    newRow(2);
    set("WR_DAYS", 20);
    set("WR_HPDAYS", 2);
    Payroll::CalcWRatbBasAmount(*workers);
    // 20 days worked and 2 of paid leave at 50 a day: 22 * 50 = 1100. At rate 1 the
    // second-currency amount is the same.
    EXPECT_DOUBLE_EQ(get("WR_BASAM"), 1100);
    EXPECT_DOUBLE_EQ(get("WR_BASAM2"), 1100);
}

TEST_F(SalaryComponents, PaidLeaveCountsInTheMonthItStarts)
{
    addLeaveType(1, "سنوية");
    // This type has wht_type 2, and its 2 days come back from Holdays_Count without entering
    // WR_HPDAYS.
    db().execute(s("INSERT INTO whol_type (wht_num, wht_desc, wht_type) "
                   "VALUES (2, 'بدون راتب', 2)"));
    addLeave(1, QDate(2024, 3, 28), 7);   // the 28th of March to the 3rd of April
    addLeave(2, QDate(2024, 3, 10), 2);
    // March takes all 7 paid days although 3 of them fall in April, and April takes none, so no
    // day is paid twice.
    const struct { QDate from; QDate to; int paid; int unpaid; } cases[] = {
        {QDate(2024, 3, 1), QDate(2024, 3, 31), 7, 2},
        {QDate(2024, 4, 1), QDate(2024, 4, 30), 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from.toString().toStdString());
        setPeriod(c.from, c.to);
        newRow(1);
        Payroll::CalcHPDays(*workers);
        EXPECT_EQ(get("WR_HPDAYS"), c.paid);
        EXPECT_EQ(Payroll::Holdays_Count(*workers), c.unpaid);
        workers->TWRATB.cancel();
    }
    // A monthly employee with 2 unpaid days in March: 29 salary days, 2 unpaid-leave days.
    setPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
    employee(s("W_RATBTP = 1"));
    newRow(1);
    Payroll::applySalaryDays(*workers, Payroll::attendanceSums(*workers));
    // 31 calendar days less 2 make 29, where MonthWorkDays would give 30 - 2 = 28. The 7 days of
    // paid leave take nothing off.
    EXPECT_EQ(get("WR_DAYS"), 29);
    EXPECT_EQ(get("wr_holdaycount"), 2);
}

TEST_F(SalaryComponents, AllowancesByKind)
{
    // Kind 1 is an amount for the month, 300 / 30 * 28 = 280. Kind 2 is an amount for each day,
    // 300 * 28 = 8400.
    const struct { int kind; double added; } cases[] = {{1, 280}, {2, 8400}};
    setPeriod(QDate(2024, 4, 1), QDate(2024, 4, 30));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // The other allowances are set to 0 so that WR_BADAM holds the food allowance alone.
        employee(s("w_bad_house = 0, w_bad_trans = 0, w_bad_others = 0, w_bad_food = 300, "
                   "w_bad_food_type = ") + QString::number(c.kind));
        newRow(1);
        set("WR_DAYS", 28);
        Payroll::applyAllowances(*workers, {});
        EXPECT_DOUBLE_EQ(get("WR_BADAM"), c.added);
        workers->TWRATB.cancel();
    }
}

TEST_F(SalaryComponents, EmployeeAccountAndAdvances)
{
    db().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_CUR, MS_LBAL) "
                   "VALUES (5, 'سالم', 1, -150)"));
    // Only the advance of 10 April lies in the period, so WR_SALAM is 40 and not 110. The account
    // balance of -150 reaches WR_LATAM with its sign turned, as 150.
    db().execute(s("INSERT INTO WSOLAF (Ws_NUM, Ws_Date, Ws_Amnt) VALUES "
                   "(5, '2024-04-10', 40), (5, '2024-05-01', 70)"));
    newRow(1);
    Payroll::applyEmployeeAccount(*workers, Payroll::Calculation::OneEmployee);
    EXPECT_DOUBLE_EQ(get("WR_LATAM"), 150);
    EXPECT_DOUBLE_EQ(get("WR_SALAM"), 40);
}

TEST_F(SalaryComponents, LoanInstalmentNoMoreThanOwed)
{
    // The instalment is 200 but only 1000 - 880 = 120 is still owed, so 120 is deducted.
    db().execute(s("INSERT INTO WQard (QNum, WNum, QAmnt, KistAm, PayedAm, StillAm) "
                   "VALUES (3, 5, 1000, 200, 880, 120)"));
    employee(s("W_SOLAC = NULL"));
    newRow(1);
    EXPECT_DOUBLE_EQ(Payroll::applyLoanInstalment(*workers, Payroll::Calculation::OneEmployee),
                     120);
    EXPECT_DOUBLE_EQ(get("WR_GARAM"), 120);
    EXPECT_EQ(get("WR_QardNo"), 3);
}

TEST_F(SalaryComponents, SecondCurrencyEmployeeNetsAgree)
{
    addCurrency(2, "دولار");
    setExampleTax(2);
    employee(s("w_curcode = 2, W_RATBTP = 1, w_salary = 1000, w_bad_house = 0, w_bad_trans = 0, "
               "w_bad_others = 0, w_bad_food = 300, w_bad_food_type = 1, W_INTAX = 0"));
    newRow(1, 1.5, 2);
    Payroll::CalcWRatbBasAmount(*workers);
    // This has to precede the allowances, which depend on WR_DAYS. With no leave or attendance
    // stored the month is full, and the food allowance stays at 300.
    Payroll::applySalaryDays(*workers, Payroll::attendanceSums(*workers));
    Payroll::applyAllowances(*workers, Payroll::attendanceSums(*workers));
    EXPECT_DOUBLE_EQ(get("WR_BASAM2"), 1000);
    EXPECT_DOUBLE_EQ(get("WR_BASAM"), 1500);
    EXPECT_DOUBLE_EQ(get("WR_BADAM2"), 300);
    EXPECT_DOUBLE_EQ(get("WR_BADAM"), 450);
    Payroll::WratbTotals(*workers);
    EXPECT_DOUBLE_EQ(get("WR_PAYAM2"), 1300);
    // 1000 + 300 = 1300 in the employee's currency must equal the local net at the row's rate:
    // 1300 * 1.5 = 1950.
    EXPECT_DOUBLE_EQ(get("WR_PAYAM"), get("WR_PAYAM2") * 1.5);
}

TEST_F(SalaryComponents, OnlyTheFirstPenaltyOfTheMonthAndItMustDeduct)
{
    employee(s("W_KhasmTabt = 10"));
    // The 10 enters the total once, although both W_KhasmTabt and WR_JAZAM hold it: 10 + 100 =
    // 110. The twin gets the penalty alone at rate 2, 100 / 2 = 50. A warning in first place
    // leaves both fields as they were, even with a deduction after it.
    const struct { const char *name; QStringList types; double deducted; double twin; } cases[] = {
        {"deduction", {s("خصم")}, 110, 50},
        {"warning first, deduction second", {s("إنذار"), s("خصم")}, 10, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cancelling the salary row does not remove stored penalties, and one left from the
        // previous case would be the month's first.
        db().execute(s("DELETE FROM punsh"));
        for (const QString &type : c.types)
            db().execute(s("INSERT INTO punsh (num, pyear, pmonth, type, detail) "
                           "VALUES (5, 2024, 4, :t, '100')"), {{s("t"), type}});
        newRow(1, 2.0);
        set("WR_JAZAM", 10);
        set("WR_JAZAM2", 0);
        Payroll::applyPenalty(*workers, Payroll::Calculation::OneEmployee);
        EXPECT_DOUBLE_EQ(get("WR_JAZAM"), c.deducted);
        EXPECT_DOUBLE_EQ(get("WR_JAZAM2"), c.twin);
        workers->TWRATB.cancel();
    }
}

TEST_F(SalaryComponents, RewardAndHireDate)
{
    db().execute(s("INSERT INTO MKAFAT (num, pyear, pmonth, aMNT) VALUES (5, 2024, 4, 100)"));
    employee(s("W_RATBTP = 1, W_RATBDY = 40, W_BGWRK = '2024-04-10'"));
    newRow(1, 3.0);
    Payroll::applyReward(*workers, Payroll::Calculation::OneEmployee);
    EXPECT_DOUBLE_EQ(get("WR_MAKAM"), 100);
    // 100 / 3 is rounded to two decimals.
    EXPECT_DOUBLE_EQ(get("WR_MAKAM2"), 33.33);
    // Hired on the 10th: 9 days from the 1st.
    EXPECT_EQ(Payroll::applyHireDate(*workers, Payroll::Calculation::OneEmployee), 9);
    // 9 days at the daily 40 make 360.
    EXPECT_DOUBLE_EQ(get("WR_ABSAM"), 360);
    EXPECT_EQ(Payroll::applyHireDate(*workers, Payroll::Calculation::AllEmployees), 9);
    // The count is 9 after both calls on this row, not 18.
    EXPECT_EQ(get("wr_holdaycount"), 9);
}

// The month's sources read for rows of one rate leave out the second-currency overtime and
// absence, which such rows take from the local sums; a row of another rate (or none) still
// gets the days' own sums.
TEST_F(SalaryComponents, SourcesOfOneRateServeOnlyRowsOfThatRate)
{
    // One day has only overtime and the other only absence. The times are read as hours: 01:30 is
    // 1.5 and 00:45 is 0.75.
    db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_OVTMHR, WD_ABSHR, WD_OTAM, WD_OTAM2, "
                   "WD_ABSAM, WD_ABSAM2) VALUES "
                   "(5, '2024-04-02', '01:30:00', '00:00:00', 18.75, 6, 0, 0), "
                   "(5, '2024-04-03', '00:00:00', '00:45:00', 0, 0, 9.5, 3)"));
    const struct
    {
        const char *name;
        // A rate of 0 here means the sources serve rows of any rate, whereas 0 in `rowRate` is a
        // row without one.
        double sourcesRate;
        double rowRate;
        double overtime2;
        double absence2;
    } cases[] = {
        {"sources of any rate", 0, 3.5, 6, 3},
        {"a row of the sources' rate", 3.5, 3.5, 0, 0},
        {"a row of another rate", 3.5, 2, 6, 3},
        {"a row without a rate", 3.5, 0, 6, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // attendanceSums is given only `workers`, yet its result depends on the rate passed here,
        // so this object must stay in scope until the sums are read.
        Payroll::PeriodSources sources(*workers, QDate(2024, 4, 1), QDate(2024, 4, 30), 2024, 4,
                                       c.sourcesRate);
        newRow(1, c.rowRate);
        const Payroll::AttendanceSums sums = Payroll::attendanceSums(*workers);
        workers->TWRATB.cancel();
        EXPECT_EQ(sums.days, 2);
        EXPECT_DOUBLE_EQ(sums.overtimeHours, 1.5);
        EXPECT_DOUBLE_EQ(sums.absenceHours, 0.75);
        // The local sums are the same in each case; only the second-currency ones depend on the
        // two rates.
        EXPECT_DOUBLE_EQ(sums.overtime, 18.75);
        EXPECT_DOUBLE_EQ(sums.absence, 9.5);
        EXPECT_DOUBLE_EQ(sums.overtime2, c.overtime2);
        EXPECT_DOUBLE_EQ(sums.absence2, c.absence2);
    }
}

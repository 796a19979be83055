/*
 * Exercises the salary report queries on a test database: the tax statement's arithmetic, the
 * filtered list with its sums, deletion of calculated salaries, access rights, and the totals by
 * project. The fixture lays down projects, accounts and employees, and the tests add salary rows
 * through addRow, then adjust single columns by SQL where a case needs it. A SalaryReport is built
 * with a variant number, run on a filter, and read through QWratb for the rows and QSWratb for
 * their sums. ProjectSalaryTotals takes the same kind of filter and is read through QProjWratb and
 * QTProjWratb.
 */
#include "payrollfixture.h"

#include "payroll/salaryreports.h"
#include "platform/errors.h"

using Payroll::SalaryReport;
using Payroll::SalaryReportFilter;

// Projects 1 and 2 (salary accounts 5101, 5102), employees 1..3 on project 1 with their own
// accounts, the loan account 1301 and the income tax in dollars.
class SalaryReports : public PayrollTest
{
protected:
    // The base SetUp has to come first, because the other steps write through db(). The closing
    // UPDATE has no WHERE and so reaches the employees that exist by then: one added later by a
    // test would get neither project 1 nor the loan account.
    void SetUp() override
    {
        PayrollTest::SetUp();
        addCurrency(2, "دولار");
        setExampleTax(2);
        db().execute(s("INSERT INTO WPROJ (code, desc11, acnum) VALUES (1, 'الإدارة', 5101), "
                       "(2, 'المبيعات', 5102)"));
        // Accounts 1 to 3 carry the same numbers as the employees they belong to.
        for (double account : {5101.0, 5102.0, 1.0, 2.0, 3.0, 1301.0})
            db().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_CUR) VALUES (:a, 'ح', 1)"),
                         {{s("a"), account}});
        addEmployee(1, "سالم");
        addEmployee(2, "خالد");
        addEmployee(3, "منى");
        db().execute(s("UPDATE WORKER SET W_WRKPL = 1, W_SOLAC = '1301'"));
    }

    // A monthly salary row (weekly when `weekly`, ending on `weekEnd`); returns its key.
    qint64 addRow(qint64 number, int year, int month, double pay, double tax = 0,
                  bool weekly = false, const QDate &weekEnd = QDate(), qint64 loan = 0)
    {
        // Second-currency amounts are a quarter of the local ones, so pay 1000 with tax 60 stores
        // 250 and 15, and the exchange rate to expect is 4. WR_ADDTOT is the pay plus 100. A
        // nonzero tax also sets WR_IncTax, and a loan number brings an instalment of 100 in
        // WR_GARAM; without a loan or a week end those columns get NULL for the number and the
        // date.
        db().execute(s("INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON, WR_Class, WR_BASAM, "
                       "WR_BASAM2, WR_ADDTOT, WR_PAYAM, WR_PAYAM2, WR_TAXAM, WR_TAXAM2, "
                       "WR_IncTax, wr_curcode, WR_RATBTYP, WR_UpDate, WR_QardNo, WR_GARAM) "
                       "VALUES (:n, :y, :m, :c, :p, :p / 4, :p + 100, :p, :p / 4, :t, :t / 4, "
                       ":i, 1, 1, :u, :q, :g)"),
                     {{s("n"), number}, {s("y"), year}, {s("m"), month}, {s("c"), weekly ? 1 : 0},
                      {s("p"), pay}, {s("t"), tax}, {s("i"), tax != 0 ? 1 : 0},
                      {s("u"), weekEnd.isValid() ? QVariant(weekEnd) : QVariant()},
                      {s("q"), loan > 0 ? QVariant(loan) : QVariant()},
                      {s("g"), loan > 0 ? 100 : 0}});
        // The highest key is the new row's as long as keys rise with each insert, so read it
        // before anything else adds a row.
        return db().scalar(s("SELECT MAX(WR_SERNO) FROM WRATB")).toLongLong();
    }

    // The fields other than the two dates keep their defaults and so leave the list unrestricted
    // by them.
    static SalaryReportFilter period(const QDate &from, const QDate &to)
    {
        SalaryReportFilter filter;
        filter.from = from;
        filter.to = to;
        return filter;
    }

    // The listed rows as "number/month" in the list's order.
    static QStringList listed(SalaryReport &report)
    {
        // Walking the list leaves QWratb at its end; call first() or locate() before reading a
        // field of a row afterwards.
        QStringList shown;
        for (report.QWratb.first(); !report.QWratb.eof(); report.QWratb.next())
            shown << report.QWratb.field(s("WR_NUM")).asString() + QLatin1Char('/')
                    + report.QWratb.field(s("WR_MON")).asString();
        return shown;
    }
};

// Checks the pure calculation, without any salary row. The yearly exemptions are added up and cut
// at 12000, a twelfth of that is the monthly exemption, and the taxable pay is the gross less that
// twelfth. For the resident alone: 9000 / 12 = 750, and 2000 - 750 = 1250.
TEST_F(SalaryReports, TaxStatementFigures)
{
    Payroll::TaxExemptions exemptions;
    exemptions.resident = 9000;
    exemptions.wife = 1000;
    exemptions.child = 500;
    exemptions.university = 1500;
    exemptions.houseBuy = 2000;
    Payroll::TaxExemptions smaller = exemptions;
    smaller.resident = 5000;
    using Payroll::EmployeeClaims;
    // Children at university are taken out of the plain child count, which does not fall below
    // zero: 3 children with 2 at university give 5000 + 500 + 2 * 1500 = 8500, and 1 child with 2
    // at university gives 5000 + 3000 = 8000. A house adds what was paid for it, here 1200 and
    // below the 2000 of houseBuy, so 9000 + 1200 = 10200 and 850 a month; with 12 months paid it
    // adds nothing.
    const struct { const char *name; Payroll::TaxExemptions exemptions; EmployeeClaims claims;
                   double gross, discounts, taxable, monthly; } cases[] = {
        {"resident only", exemptions, {}, 2000, 9000, 1250, 750},
        {"15000 capped at 12000, 1000 a month", exemptions,
         {.wives = 2, .children = 2, .universityChildren = 1}, 2000, 12000, 1000, 1000},
        {"3 children, 2 at university: one child, two university", smaller,
         {.children = 3, .universityChildren = 2}, 2000, 5000 + 500 + 3000, 2000 - 8500 / 12.0,
         8500 / 12.0},
        {"2 at university of 1 child: no child exemption", smaller,
         {.children = 1, .universityChildren = 2}, 2000, 8000, 2000 - 8000 / 12.0, 8000 / 12.0},
        {"house bought, 11 months paid", exemptions,
         {.buysHouse = true, .paidMonths = 11, .housePaid = 1200}, 2000, 10200, 1150, 850},
        {"house bought, 12 months paid: none", exemptions,
         {.buysHouse = true, .paidMonths = 12, .housePaid = 1200}, 2000, 9000, 1250, 750},
        {"exemptions above the gross: taxable 0, exemption whole", exemptions, {}, 500, 9000, 0,
         750},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // With a gross of 500 the monthly exemption of 750 is larger than the pay: taxable stops
        // at 0 while the exemption is still reported as 750.
        const Payroll::TaxStatementFigures figures =
            Payroll::taxStatementFigures(c.exemptions, c.claims, c.gross);
        EXPECT_NEAR(figures.discounts, c.discounts, 1e-6);
        EXPECT_NEAR(figures.taxable, c.taxable, 1e-6);
        EXPECT_NEAR(figures.monthlyExemption, c.monthly, 1e-6);
    }
}

TEST_F(SalaryReports, TheStatementCapsAt12000WhateverMaxDis)
{
    // The resident exemption of 15000 lies above the 12000 limit and max_dis of 5000 below it, so
    // a result of 12000 can come from neither of the two stored values.
    db().execute(s("UPDATE WTAX2 SET REDPC = 15000, max_dis = 5000"));
    db().execute(s("UPDATE WORKER SET W_INTAX = 1"));
    // In the second currency the row has pay 8000 / 4 = 2000 and tax 200 / 4 = 50. The monthly
    // exemption 12000 / 12 = 1000 is taken from the 2000, and the price is 200 / 50 = 4.
    addRow(1, 2024, 3, 8000, 200);
    SalaryReport report(*workers, 5);
    report.run(period(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    ASSERT_EQ(report.QWratb.recordCount(), 1);
    EXPECT_DOUBLE_EQ(report.QWratb.field(s("Discounts")).asFloat(), 12000);
    EXPECT_DOUBLE_EQ(report.QWratb.field(s("Discounts2")).asFloat(), 1000);
    EXPECT_DOUBLE_EQ(report.QWratb.field(s("Ratb_Disc")).asFloat(), 2000 - 1000);
    EXPECT_DOUBLE_EQ(report.incomeTaxPrice(), 4);
}

TEST_F(SalaryReports, PeriodsClassesAndTaxVariants)
{
    // Rows go in out of order on purpose for the check: the expected lists run by year and month,
    // then by employee number, so December 2023 comes ahead of January 2024.
    addRow(1, 2023, 12, 1000);
    addRow(2, 2024, 1, 1000, 50);
    addRow(1, 2024, 1, 1000);
    addRow(1, 2024, 2, 1000);
    addRow(3, 2024, 1, 700, 0, true, QDate(2024, 1, 20));
    addRow(3, 2024, 2, 700, 0, true, QDate(2024, 2, 3));
    // The period from 21 to 31 January still takes January's monthly rows, although the month
    // began before the 21st, while the weekly row that ended on the 20th drops out. Widening the
    // start to the 1st brings that week back. Each small lambda sets one filter field and leaves
    // the others at their defaults.
    const struct { const char *name; int variant; SalaryReportFilter filter; QStringList rows; }
        cases[] = {
        {"no period: every row", 1, {}, {s("1/12"), s("1/1"), s("2/1"), s("3/1"), s("1/2"),
                                         s("3/2")}},
        {"January: months by their first day, weeks by their last", 1,
         period(QDate(2024, 1, 21), QDate(2024, 1, 31)), {s("1/1"), s("2/1")}},
        {"the whole of January", 1, period(QDate(2024, 1, 1), QDate(2024, 1, 31)),
         {s("1/1"), s("2/1"), s("3/1")}},
        {"December to February", 2, period(QDate(2023, 12, 1), QDate(2024, 2, 29)),
         {s("1/12"), s("1/1"), s("2/1"), s("3/1"), s("1/2"), s("3/2")}},
        {"income tax: monthly taxed rows", 4, {}, {s("2/1")}},
        {"weekly only", 6, [] { SalaryReportFilter f; f.salaryClass = 1; return f; }(),
         {s("3/1"), s("3/2")}},
        {"one employee", 1, [] { SalaryReportFilter f; f.employee = 1; return f; }(),
         {s("1/12"), s("1/1"), s("1/2")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SalaryReport report(*workers, c.variant);
        report.run(c.filter);
        EXPECT_EQ(listed(report), c.rows);
    }
}

TEST_F(SalaryReports, EmployeeAndRowConditionsWithTheirTotals)
{
    // Pays of 100, 200 and 400 give a different sum for each combination of rows, so a total alone
    // tells which rows were counted: 500 can only be employees 1 and 3.
    addRow(1, 2024, 1, 100);
    addRow(2, 2024, 1, 200);
    const qint64 third = addRow(3, 2024, 1, 400);
    db().execute(s("UPDATE WRATB SET WR_RATBTYP = 2, wr_curcode = 2 WHERE WR_SERNO = :k"),
                 {{s("k"), third}});
    // Employee 2 gets values the others lack, so each of these conditions separates one employee
    // from the rest. Project 2 combined with currency 2 matches nobody, because the row in
    // currency 2 belongs to employee 3 on project 1.
    db().execute(s("UPDATE WORKER SET W_WRKPL = 2, W_FLAG = 2, W_SOC = 'متزوج', W_JOB = 5, "
                   "W_Certif = 6, W_Special = 7 WHERE W_NUM = 2"));
    using Filter = SalaryReportFilter;
    const struct { const char *name; Filter filter; QStringList rows; double pay; } cases[] = {
        {"project", [] { Filter f; f.project = 2; return f; }(), {s("2/1")}, 200},
        {"salary type", [] { Filter f; f.salaryType = 2; return f; }(), {s("3/1")}, 400},
        {"currency", [] { Filter f; f.currency = 2; return f; }(), {s("3/1")}, 400},
        {"active employees", [] { Filter f; f.employeeState = 1; return f; }(),
         {s("1/1"), s("3/1")}, 500},
        {"stopped employees", [] { Filter f; f.employeeState = 2; return f; }(), {s("2/1")}, 200},
        {"marital status", [] { Filter f; f.maritalStatus = s("متزوج"); return f; }(),
         {s("2/1")}, 200},
        {"job, certificate and speciality",
         [] { Filter f; f.job = 5; f.certificate = 6; f.speciality = 7; return f; }(),
         {s("2/1")}, 200},
        {"project and salary type together",
         [] { Filter f; f.project = 1; f.salaryType = 1; return f; }(), {s("1/1")}, 100},
        {"nothing matches", [] { Filter f; f.project = 2; f.currency = 2; return f; }(), {}, 0},
    };
    SalaryReport report(*workers, 1);
    Payroll::ProjectSalaryTotals projects(*workers);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        report.run(c.filter);   // one report run again on each filter
        EXPECT_EQ(listed(report), c.rows);
        EXPECT_DOUBLE_EQ(report.QSWratb.field(s("SPayAm")).asFloat(), c.pay);
        // The project totals must count and sum the same rows as the list for the same filter; an
        // empty result reads as 0 in both.
        projects.run(c.filter);
        EXPECT_EQ(projects.QTProjWratb.field(s("Cntr")).asInt(), c.rows.size());
        EXPECT_DOUBLE_EQ(projects.QTProjWratb.field(s("SPayAm")).asFloat(), c.pay);
    }
}

TEST_F(SalaryReports, ListFiguresAndTotals)
{
    const qint64 row = addRow(1, 2024, 1, 1000, 60);
    // The stored local tax becomes -5 while the second-currency tax stays at 60 / 4 = 15. Both
    // must be shown as 0, so a negative local tax blanks the pair.
    db().execute(s("UPDATE WRATB SET WR_TAXAM = -5, WR_BADAM = 200, WR_GARAM = 50, "
                   "WR_TASAM = 900, WR_RATBTYP = 7 WHERE WR_SERNO = :k"), {{s("k"), row}});
    addRow(2, 2024, 1, 2000);
    db().execute(s("DELETE FROM WORKER WHERE W_NUM = 2"));
    SalaryReport report(*workers, 1);
    report.run({});
    ASSERT_EQ(report.QWratb.recordCount(), 2);   // the row of the missing employee too
    report.QWratb.first();
    EXPECT_DOUBLE_EQ(report.QWratb.field(s("WR_TAXAM")).asFloat(), 0);
    EXPECT_DOUBLE_EQ(report.QWratb.field(s("WR_TaxAm2")).asFloat(), 0);
    // addRow stored 1100 in WR_ADDTOT for a pay of 1000, which leaves 100 as the addition.
    EXPECT_DOUBLE_EQ(report.QWratb.field(s("PlusAmnt")).asFloat(), 100);
    EXPECT_DOUBLE_EQ(report.QWratb.field(s("RatbUnderTax")).asFloat(), 1000 + 200 - 50);
    // Salary type 7 has no name to show, and the list puts asterisks in its place.
    EXPECT_EQ(report.QWratb.field(s("RatbTypeName")).asString(), s("*****"));
    report.QWratb.next();
    EXPECT_TRUE(report.QWratb.field(s("W_NAME")).asString().isEmpty());
    EXPECT_DOUBLE_EQ(report.QSWratb.field(s("SPayAm")).asFloat(), 3000);
    EXPECT_DOUBLE_EQ(report.QSWratb.field(s("STASAM")).asFloat(), 900);
    EXPECT_DOUBLE_EQ(report.incomeTaxPrice(), 0);   // no row taxed in both currencies
}

TEST_F(SalaryReports, DeletingCalculationsLeavesPostedRowsAndRebalancesLoans)
{
    // The loan starts with nothing paid although two instalments of 100 follow. Deleting January's
    // must leave 100 paid and 900 open, which shows that the balance is added up from the
    // remaining rows; subtracting the deleted instalment from 0 would give -100.
    db().execute(s("INSERT INTO WQard (QNum, WNum, QAmnt, PayedAm, StillAm) "
                   "VALUES (7, 1, 1000, 0, 1000)"));
    addRow(1, 2024, 1, 1000, 0, false, QDate(), 7);
    addRow(1, 2024, 2, 1000, 0, false, QDate(), 7);
    const qint64 accrued = addRow(2, 2024, 1, 1000);
    const qint64 paid = addRow(3, 2024, 1, 1000);
    // Either mark, WR_RCRD1 or WR_RCRD2, is enough on its own to protect a row, so just employee
    // 1's January row of the three listed may be deleted.
    db().execute(s("UPDATE WRATB SET WR_RCRD1 = 11 WHERE WR_SERNO = :k"), {{s("k"), accrued}});
    db().execute(s("UPDATE WRATB SET WR_RCRD2 = 12 WHERE WR_SERNO = :k"), {{s("k"), paid}});
    SalaryReport report(*workers, 1);
    report.run(period(QDate(2024, 1, 1), QDate(2024, 1, 31)));
    EXPECT_EQ(report.unpostedRows().size(), 1u);
    EXPECT_EQ(report.deleteCalculations(), 1);
    EXPECT_EQ(listed(report), (QStringList{s("2/1"), s("3/1")}));
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB")), 3);   // February and the posted rows
    EXPECT_DOUBLE_EQ(number(s("SELECT PayedAm FROM WQard WHERE QNum = 7")), 100);
    EXPECT_DOUBLE_EQ(number(s("SELECT StillAm FROM WQard WHERE QNum = 7")), 900);
}

TEST_F(SalaryReports, RightsOfThePages)
{
    addRow(1, 2024, 1, 1000);
    // The clerk holds the right to the short list alone. Viewing it must work, while deleting from
    // that same list is refused and leaves the table untouched.
    logInAsClerk(QStringList{s("RatbRep1")});
    SalaryReport shortList(*workers, 1);
    shortList.run({});
    EXPECT_EQ(shortList.QWratb.recordCount(), 1);
    EXPECT_THROW(shortList.deleteCalculations(), Platform::RuleError);   // needs Rates
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB")), 1);
    for (int variant : {2, 4, 5, 6}) {
        SCOPED_TRACE(variant);
        // The report is built outside EXPECT_THROW, so the refusal has to come from run and not
        // from the constructor.
        SalaryReport report(*workers, variant);
        EXPECT_THROW(report.run({}), Platform::RuleError);
    }
    Payroll::ProjectSalaryTotals projects(*workers);
    EXPECT_THROW(projects.run({}), Platform::RuleError);
}

TEST_F(SalaryReports, ProjectTotalsFollowTheCurrentWorkPlace)
{
    // Rows count for the project the employee is on now: both of employee 1's, 1000 + 1000, go to
    // project 2, and the one from November 2023 counts despite the January period. Employee 3 has
    // no project and is left out of the lines and of the grand total, giving 3 rows and 2500.
    // Project 3 has no salaries and gets no line.
    addRow(1, 2023, 11, 1000);
    addRow(1, 2024, 1, 1000);
    addRow(2, 2024, 1, 500);
    addRow(3, 2024, 1, 300);
    db().execute(s("UPDATE WORKER SET W_WRKPL = 2 WHERE W_NUM = 1"));   // moved, old rows too
    db().execute(s("UPDATE WORKER SET W_WRKPL = NULL WHERE W_NUM = 3"));
    db().execute(s("INSERT INTO WPROJ (code, desc11) VALUES (3, 'فارغ')"));
    Payroll::ProjectSalaryTotals totals(*workers);
    totals.run(period(QDate(2024, 1, 1), QDate(2024, 1, 31)));   // the period is not applied
    QStringList shown;
    // Each line is put together as project code, number of rows and summed pay, so one comparison
    // covers order and figures.
    for (totals.QProjWratb.first(); !totals.QProjWratb.eof(); totals.QProjWratb.next())
        shown << totals.QProjWratb.field(s("code")).asString() + QLatin1Char(':')
                + totals.QProjWratb.field(s("Cntr")).asString() + QLatin1Char(':')
                + QString::number(totals.QProjWratb.field(s("SPayAm")).asFloat());
    EXPECT_EQ(shown, (QStringList{s("1:1:500"), s("2:2:2000")}));
    EXPECT_EQ(totals.QTProjWratb.field(s("Cntr")).asInt(), 3);
    EXPECT_DOUBLE_EQ(totals.QTProjWratb.field(s("SPayAm")).asFloat(), 2500);
}

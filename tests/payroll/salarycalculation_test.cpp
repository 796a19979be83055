/*
 * Tests how salaries are calculated and stored, on a staff of seven with fixed wages, attendance
 * and leave. A row is made either for one employee, by starting, calculating and saving the row
 * under edit in TWRATB, or by one run over the staff; the tests then read WRATB back and compare
 * single figures or whole rows. The expected amounts rest on the shared set-up, a price of 3.5 and
 * a month of 30 days, so a change there moves numbers throughout. A run skips an employee who
 * already has a row for the period, so tests that compare the two ways delete the rows in between.
 * The remaining tests cover refusals, typed taxes, penalties, posted rows, loans, weeks and user
 * rights.
 */
#include "payrollfixture.h"

#include "payroll/endofservice.h"
#include "payroll/payrollprices.h"
#include "payroll/salarycalculation.h"
#include "platform/errors.h"

#include <map>
#include <vector>

namespace {

using Payroll::SalaryPeriod;

// The figures of a stored row that both calculations fill.
struct Figures
{
    // The order of the members is part of their use: stored() and the tables of expected figures
    // fill them by position, so a member added or moved here must be moved there too.
    int days = 0;
    int unpaidDays = 0;
    double basic = 0;
    // The members ending in 2 hold the amount in dollars beside the local one: at 3.5 a basic of
    // 3000 has 857.14 here.
    double basic2 = 0;
    double absence = 0;
    double unpaid = 0;
    double net = 0;
    double net2 = 0;
};

} // namespace

// April 2024, the income tax in dollars at 3.5 (a price stored for every day of the month),
// employees of every kind.
class SalaryCalculation : public PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        addCurrency(2, "دولار");
        // The tax is set in currency 2, so the price stored on the next line is needed to turn
        // amounts from one currency into the other.
        setExampleTax(2);
        Payroll::storePayrollPrice(db(), 2, QDate(2024, 4, 1), 3.5, Payroll::PriceSpan::WholeMonth);
        db().execute(s("INSERT INTO whol_type (wht_num, wht_desc, wht_type) "
                       "VALUES (1, 'سنوية', 1), (2, 'بدون راتب', 2)"));
        // 1 monthly local; 2 monthly in dollars; 3 daily 22 days at 40; 4 daily 20 days at 50
        // and 2 paid leave days; 5 hourly, 5 days of 100; 6 monthly hired on the 10th; 7
        // monthly with 2 unpaid leave days.
        for (int n = 1; n <= 7; ++n)
            addEmployee(n, "موظف", 1, n == 6 ? QDate(2024, 4, 10) : QDate(2020, 1, 1));
        // 1000 dollars at 3.5 give the 3500 local that the tests expect as this employee's basic.
        db().execute(s("UPDATE WORKER SET w_curcode = 2, w_salary = 1000 WHERE W_NUM = 2"));
        db().execute(s("UPDATE WORKER SET W_RATBTP = 2, W_RATBDY = 40 WHERE W_NUM = 3"));
        db().execute(s("UPDATE WORKER SET W_RATBTP = 2, W_RATBDY = 50 WHERE W_NUM = 4"));
        // The daily wage is set to zero, so the basic of 500 expected for this employee comes from
        // the attendance rows, 5 days of 100, and not from days times a wage.
        db().execute(s("UPDATE WORKER SET W_RATBTP = 3, W_RATBDY = 0, W_RATBMN = 10 "
                       "WHERE W_NUM = 5"));
        attend(3, 22, 40);
        attend(4, 20, 50);
        attend(5, 5, 100);
        // Leave type 1 is paid and type 2 is not. Employee 4 earns 20 x 50 + 2 x 50 = 1100 while
        // his days stay 20; employee 7 loses 2 x 100 of his 3000 and drops to 28 days.
        db().execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) VALUES "
                       "(4, 1, '2024-04-25', '2024-04-26', 2), (7, 2, '2024-04-15', '2024-04-16', 2)"));
        workers->TWRATB.open();
        workers->TWORKER.open();
        // Divides the monthly salary into days: 3000 / 30 = 100 a day, the figure behind the 900
        // for nine days missed and the 200 for two unpaid ones.
        workers->MonthWorkDays = 30;
    }

    // `days` attendance days of `number` from the 1st of April, each worth `amount`.
    void attend(qint64 number, int days, double amount)
    {
        // One row a day without gaps, so 22 days run from the 1st to the 22nd. The dollar total is
        // the amount at the set-up's price, 40 / 3.5 = 11.43, and :a is bound once for both local
        // columns.
        for (int d = 0; d < days; ++d)
            db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_TOTAM, WD_TOTAM2, WD_BASAM) "
                           "VALUES (:n, :d, :a, :a2, :a)"),
                         {{s("n"), number}, {s("d"), QDate(2024, 4, 1).addDays(d)},
                          {s("a"), amount}, {s("a2"), amount / 3.5}});
    }

    // The one-employee window's way: start, calculate, save.
    void calculateOne(qint64 number, const SalaryPeriod &period = SalaryPeriod::ofMonth(2024, 4))
    {
        // A failed ASSERT in a helper leaves only the helper, so the calling test goes on and its
        // later expectations fail as well.
        ASSERT_EQ(Payroll::startSalaryRow(*workers, number, period), Payroll::RowStart::Started);
        // Works on the row that startSalaryRow left under edit in TWRATB; nothing reaches WRATB
        // until the save, and a cancel at this point drops the row.
        Payroll::calculateSalaryRow(*workers, Payroll::Calculation::OneEmployee);
        // False is for a row saved as calculated; the test that types its own tax passes true.
        Payroll::saveSalaryRow(*workers, false);
    }

    // Every row of `sql` as "column=type:value ..." (WR_SERNO left out: keys differ).
    QStringList storedRows(const char *sql)
    {
        // The type is written beside the value, so an integer 3 and a real 3 give different text
        // and a column stored with another type counts as a difference. Rows come in the order of
        // the query, so callers that compare two lists sort in their SQL.
        QStringList all;
        Platform::Statement statement(db(), s(sql));
        while (statement.next()) {
            QStringList row;
            for (int i = 0; i < statement.columnCount(); ++i)
                if (statement.columnName(i) != s("WR_SERNO"))
                    row.append(statement.columnName(i) + QLatin1Char('=')
                               + QString::fromLatin1(statement.value(i).typeName())
                               + QLatin1Char(':') + statement.value(i).toString());
            all.append(row.join(QLatin1Char(' ')));
        }
        return all;
    }

    // Reads WRATB keyed by employee number, with null absence, unpaid leave and leave days taken
    // as zero. The map holds one entry per employee and walks them in ascending order, so it suits
    // tests where each has a single row.
    std::map<qint64, Figures> stored()
    {
        std::map<qint64, Figures> rows;
        Platform::Statement statement(
            db(), s("SELECT WR_NUM, WR_DAYS, COALESCE(wr_holdaycount, 0), WR_BASAM, WR_BASAM2, "
                    "COALESCE(WR_ABSAM, 0), COALESCE(WR_UnPHolAm, 0), WR_PAYAM, WR_PAYAM2, "
                    "WR_ADDTOT - WR_MINTOT FROM WRATB"));
        while (statement.next()) {
            // Columns 1 to 8 of the query in the order of the members. Column 9, additions less
            // deductions, is only checked against the net, with half a unit of room because the
            // local net is stored rounded: 2954.5 becomes 2954.
            Figures f{statement.value(1).toInt(),    statement.value(2).toInt(),
                      statement.value(3).toDouble(), statement.value(4).toDouble(),
                      statement.value(5).toDouble(), statement.value(6).toDouble(),
                      statement.value(7).toDouble(), statement.value(8).toDouble()};
            // The net agrees with the row's amounts.
            EXPECT_NEAR(f.net, statement.value(9).toDouble(), 0.5) << statement.value(0).toInt();
            rows[statement.value(0).toLongLong()] = f;
        }
        return rows;
    }
};

// Makes April's rows employee by employee, then again with the run, and holds both against one
// table. The two sets of figures may differ for the hourly employee and the one hired mid-month,
// and nowhere else.
TEST_F(SalaryCalculation, BothWindowsOnOneMonthDifferOnlyWhereTheyShould)
{
    for (qint64 n = 1; n <= 7; ++n)
        calculateOne(n);
    const std::map<qint64, Figures> one = stored();
    // The first figures are already copied into a map; with the rows still in place the run would
    // skip the seven and make nothing.
    db().execute(s("DELETE FROM WRATB"));
    // The two zeros ask for no particular project and no particular salary type; 3.5 is the same
    // price that the set-up stored.
    const Payroll::SalaryRun run =
        Payroll::calculateAllSalaries(*workers, SalaryPeriod::ofMonth(2024, 4), 0, 0, 3.5);
    EXPECT_EQ(run.made, 7);
    EXPECT_TRUE(run.refused.isEmpty()) << run.refused.join(s("\n")).toStdString();
    const std::map<qint64, Figures> all = stored();

    // Each group reads days, unpaid days, basic, basic in dollars, absence, unpaid leave, net, net
    // in dollars. For the employee hired on the 10th, 9 x 100 = 900 is taken off either as absence
    // or as unpaid leave, and both ways reach 3000 - 900 = 2100, or 600 dollars.
    const struct { qint64 number; const char *kind; Figures one; Figures all; } cases[] = {
        {1, "monthly local", {30, 0, 3000, 857.14, 0, 0, 3000, 857.14},
         {30, 0, 3000, 857.14, 0, 0, 3000, 857.14}},
        {2, "monthly in dollars", {30, 0, 3500, 1000, 0, 0, 3500, 1000},
         {30, 0, 3500, 1000, 0, 0, 3500, 1000}},
        {3, "daily 22 x 40", {22, 0, 880, 251.43, 0, 0, 880, 251.43},
         {22, 0, 880, 251.43, 0, 0, 880, 251.43}},
        {4, "daily 20 x 50 + 2 paid", {20, 0, 1100, 314.29, 0, 0, 1100, 314.29},
         {20, 0, 1100, 314.29, 0, 0, 1100, 314.29}},
        // The all-employees run counts the month's days for an hourly employee.
        {5, "hourly", {5, 0, 500, 142.86, 0, 0, 500, 142.86},
         {30, 0, 500, 142.86, 0, 0, 500, 142.86}},
        // Hired on the 10th: 9 days of absence, or 9 unpaid-leave days.
        {6, "hired on the 10th", {30, 0, 3000, 857.14, 900, 0, 2100, 600},
         {30, 9, 3000, 857.14, 0, 900, 2100, 600}},
        {7, "2 unpaid days", {28, 2, 3000, 857.14, 0, 200, 2800, 800},
         {28, 2, 3000, 857.14, 0, 200, 2800, 800}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // at() throws for an employee without a row, so a missing row fails the test instead of
        // passing for a row of zeros.
        for (const auto &[got, want] : {std::pair{one.at(c.number), c.one},
                                        std::pair{all.at(c.number), c.all}}) {
            EXPECT_EQ(got.days, want.days);
            EXPECT_EQ(got.unpaidDays, want.unpaidDays);
            // Half a cent of room lets the exact quotient 3000 / 3.5 = 857.142857 match the 857.14
            // of the table.
            EXPECT_NEAR(got.basic, want.basic, 0.005);
            EXPECT_NEAR(got.basic2, want.basic2, 0.005);
            EXPECT_NEAR(got.absence, want.absence, 0.005);
            EXPECT_NEAR(got.unpaid, want.unpaid, 0.005);
            EXPECT_NEAR(got.net, want.net, 0.005);
            EXPECT_NEAR(got.net2, want.net2, 0.01);
        }
    }

    // A second run makes nothing and skips everyone.
    const Payroll::SalaryRun again =
        Payroll::calculateAllSalaries(*workers, SalaryPeriod::ofMonth(2024, 4), 0, 0, 3.5);
    EXPECT_EQ(again.made, 0);
    EXPECT_EQ(again.skipped, 7);
}

// A run for one project, one salary type or both makes the rows of those employees only, and
// tells its progress out of their number.
TEST_F(SalaryCalculation, RunOfAProjectOrSalaryTypeMakesOnlyTheirRows)
{
    // Employees 1 and 3 go to project 2 and the others to project 1, so project 2 holds a monthly
    // and a daily employee, and the two daily ones, 3 and 4, are in different projects.
    db().execute(s("UPDATE WORKER SET W_WRKPL = CASE WHEN W_NUM IN (1, 3) THEN 2 ELSE 1 END"));
    // Zero leaves that filter open. With both set an employee must meet both: project 2 gives 1
    // and 3, type 2 gives 3 and 4, and together only 3 remains.
    const struct { qint64 project; int type; std::vector<qint64> made; } cases[] = {
        {2, 0, {1, 3}},
        {0, 2, {3, 4}},
        {2, 2, {3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "project " << c.project << ", type " << c.type);
        // Employee 3 belongs to each of the cases, so a row left from the one before would have
        // him skipped.
        db().execute(s("DELETE FROM WRATB"));
        int told = 0;
        // No count can be -1, so the check of the total below also fails when progress is never
        // reported.
        int total = -1;
        const Payroll::SalaryRun run = Payroll::calculateAllSalaries(
            *workers, SalaryPeriod::ofMonth(2024, 4), c.project, c.type, 3.5,
            [&](int done, int of) {
                told = done;
                total = of;
            });
        EXPECT_EQ(run.made, int(c.made.size()));
        std::vector<qint64> numbers;
        // The map yields the numbers in ascending order, which is how the expected lists are
        // written.
        for (const auto &[number, figures] : stored())
            numbers.push_back(number);
        EXPECT_EQ(numbers, c.made);
        // Only the last report is kept: it must say that all chosen employees are done, out of
        // their own number and not out of the seven.
        EXPECT_EQ(told, int(c.made.size()));
        EXPECT_EQ(total, int(c.made.size()));
    }
}

TEST_F(SalaryCalculation, RefusalsWriteNothing)
{
    // Gives employee 1 his April row, which the duplicate case needs and which is the single row
    // counted after each refusal.
    calculateOne(1);
    addEmployee(8, "موقوف", 0);
    const struct { const char *name; qint64 number; Payroll::RowStart result; } cases[] = {
        {"unknown", 99, Payroll::RowStart::Unknown},
        {"inactive, not re-activated", 8, Payroll::RowStart::Inactive},
        {"duplicate", 1, Payroll::RowStart::Duplicate},
        {"hired after the month", 6, Payroll::RowStart::BeforeHire},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Answers the question whether to make the inactive employee active again; with No the
        // start is refused as Inactive.
        m_messages.queueAnswer(Platform::MessageService::Answer::No);
        // Employee 6 was hired on 10 April 2024, so March is asked for him: the whole month lies
        // before his first day.
        const SalaryPeriod period = c.number == 6 ? SalaryPeriod::ofMonth(2024, 3)
                                                  : SalaryPeriod::ofMonth(2024, 4);
        EXPECT_EQ(Payroll::startSalaryRow(*workers, c.number, period), c.result);
        // A refusal must not leave a half-begun row under edit, or the next start or save would
        // meet it.
        EXPECT_FALSE(workers->TWRATB.isEditing());
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB")), 1);
        m_messages.clear();
    }
    // A started row that is dropped leaves nothing either.
    ASSERT_EQ(Payroll::startSalaryRow(*workers, 2, SalaryPeriod::ofMonth(2024, 4)),
              Payroll::RowStart::Started);
    // The calculation fills the row under edit only, so the cancel is enough to undo it and the
    // count stays at employee 1's row.
    Payroll::calculateSalaryRow(*workers, Payroll::Calculation::OneEmployee);
    workers->TWRATB.cancel();
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB")), 1);
    // One row per employee, year and month, also past the routines.
    EXPECT_THROW(db().execute(s("INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON, WR_Class) "
                                "VALUES (1, 2024, 4, 1)")),
                 Platform::AppError);
}

// An employee whose end-of-service settlement is dated before the month gets no salary for it,
// from either calculation, and both say why; one settled within the month, or hired again after
// his settlement, is paid.
TEST_F(SalaryCalculation, NoSalaryAfterTheEndOfServiceSettlement)
{
    const struct
    {
        qint64 number;
        QVariant settled;   // as the settlement's date is stored
        // Left invalid when he was not hired again; otherwise it becomes his new starting date in
        // W_BGWRK.
        QDate hiredAgain;
    } settlements[] = {
        {1, QDateTime(QDate(2024, 3, 31), QTime(10, 0)), {}},
        {2, QDate(2024, 4, 15), {}},                      // within April
        {3, QDate(2024, 2, 29), QDate(2024, 3, 10)},      // hired again
        {4, QDate(2023, 12, 31), QDate(2024, 1, 5)},      // hired again, then settled again
        {4, QDate(2024, 3, 20), {}},
    };
    // The entries are applied in order. Employee 4 has two: settled on 31 December, hired again on
    // 5 January and settled again on 20 March, so the later settlement is the one that counts.
    for (const auto &settlement : settlements) {
        db().execute(s("INSERT INTO WLAWRD (WA_NUM, WA_DATE) VALUES (:n, :d)"),
                     {{s("n"), settlement.number}, {s("d"), settlement.settled}});
        if (settlement.hiredAgain.isValid())
            db().execute(s("UPDATE WORKER SET W_BGWRK = :d WHERE W_NUM = :n"),
                         {{s("d"), settlement.hiredAgain}, {s("n"), settlement.number}});
    }
    // The reason names the day without the hour, although employee 1's settlement is stored with
    // the time 10:00.
    const QString first = s("انتهت خدمته بمكافأة نهاية الخدمة بتاريخ 31/03/2024");
    const QString fourth = s("انتهت خدمته بمكافأة نهاية الخدمة بتاريخ 20/03/2024");

    // The one-employee calculation refuses with the reason and what to do.
    for (qint64 number : {1, 2, 3, 4}) {
        SCOPED_TRACE(number);
        // Dropped for each employee, so that the last text read below belongs to this one.
        m_messages.clear();
        // 31 March and 20 March both lie before 1 April with no hiring after them. Employee 2 was
        // settled within the month and employee 3 came back on 10 March, after his settlement of
        // 29 February.
        const bool ended = number == 1 || number == 4;
        EXPECT_EQ(Payroll::startSalaryRow(*workers, number, SalaryPeriod::ofMonth(2024, 4)),
                  ended ? Payroll::RowStart::ServiceEnded : Payroll::RowStart::Started);
        if (ended) {
            EXPECT_FALSE(workers->TWRATB.isEditing());
            const QString shown = m_messages.lastText();
            EXPECT_TRUE(shown.startsWith(s("الموظف %1 موظف : ").arg(number)
                                         + (number == 1 ? first : fourth)))
                << shown.toStdString();
            // Besides the reason the message must name the employee file, the place where the
            // person can act on it.
            EXPECT_TRUE(shown.contains(s("«ملف الموظفين»")));
        } else {
            // The started row is given up, leaving the dataset free for the next employee and
            // WRATB empty for the count after the loop.
            workers->TWRATB.cancel();
        }
    }
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB")), 0);

    // The all-employees calculation leaves them out and lists them with the reason.
    const Payroll::SalaryRun run =
        Payroll::calculateAllSalaries(*workers, SalaryPeriod::ofMonth(2024, 4), 0, 0, 3.5);
    // Seven less the two whose service ended. Those two are listed in serviceEnded and do not
    // count as skipped, which stands for other employees the run passes over.
    EXPECT_EQ(run.made, 5);
    EXPECT_EQ(run.skipped, 0);
    EXPECT_EQ(run.serviceEnded,
              QStringList({s("1 موظف : ") + first + s("، فلا يحتسب له راتب بعد هذا التاريخ"),
                           s("4 موظف : ") + fourth + s("، فلا يحتسب له راتب بعد هذا التاريخ")}));
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB WHERE WR_NUM IN (1, 4)")), 0);
    // March was still theirs to be paid.
    EXPECT_TRUE(Payroll::servicesEndedBefore(db(), QDate(2024, 3, 1)).isEmpty());
}

TEST_F(SalaryCalculation, ATypedTaxStaysAndTheNetFollows)
{
    ASSERT_EQ(Payroll::startSalaryRow(*workers, 1, SalaryPeriod::ofMonth(2024, 4)),
              Payroll::RowStart::Started);
    Payroll::calculateSalaryRow(*workers, Payroll::Calculation::OneEmployee);
    // Typed between calculation and save, as a person would do in the window; the save must work
    // out the net from these values and not put the calculated tax back.
    workers->TWRATB.field(s("WR_TAXAM")).setValue(45.5);
    workers->TWRATB.field(s("WR_TAXAM2")).setValue(13);
    Payroll::saveSalaryRow(*workers, true);
    EXPECT_DOUBLE_EQ(number(s("SELECT WR_TAXAM FROM WRATB")), 45.5);
    // 3000 - 45.5 = 2954.5, halfway between two whole numbers, and the even one is taken.
    EXPECT_DOUBLE_EQ(number(s("SELECT WR_PAYAM FROM WRATB")), 2954);   // 2954.5, to even
    // 857.14 - 13 = 844.14. The local rounding does not carry over: 2954 / 3.5 would give 844.00.
    EXPECT_DOUBLE_EQ(number(s("SELECT WR_PAYAM2 FROM WRATB")), 844.14);
}

TEST_F(SalaryCalculation, ARecalculationCountsThePenaltyOnce)
{
    // The penalty has two sources, the fixed 50 of the employee file and the 100 recorded for
    // April, 150 together.
    db().execute(s("UPDATE WORKER SET W_KhasmTabt = 50 WHERE W_NUM = 1"));
    db().execute(s("INSERT INTO punsh (num, pyear, pmonth, type, detail) "
                   "VALUES (1, 2024, 4, 'خصم', '100')"));
    calculateOne(1);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Puts the saved row back under edit, so the calculation starts from a row that already
        // holds a penalty of 150. It has to replace the amount: adding would give 300 after the
        // first pass and 450 after the second.
        workers->TWRATB.edit();
        Payroll::calculateSalaryRow(*workers, Payroll::Calculation::OneEmployee);
        Payroll::saveSalaryRow(*workers, false);
        EXPECT_DOUBLE_EQ(number(s("SELECT WR_JAZAM FROM WRATB")), 150);
        EXPECT_DOUBLE_EQ(number(s("SELECT WR_PAYAM FROM WRATB")), 2850);
    }
}

TEST_F(SalaryCalculation, APostedRowIsNeitherCalculatedNorDeleted)
{
    calculateOne(1);
    // A number in WR_RCRD1 marks the row as posted. It is written past the dataset, so the requery
    // is needed for the routines to see it.
    db().execute(s("UPDATE WRATB SET WR_RCRD1 = 12"));
    workers->TWRATB.requery();
    EXPECT_THROW(Payroll::calculateSalaryRow(*workers, Payroll::Calculation::OneEmployee),
                 Platform::RuleError);
    EXPECT_THROW(Payroll::deleteSalaryRow(*workers), Platform::RuleError);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB")), 1);
}

// Saving takes one instalment off the loan, 1000 - 300 = 700, and off the net, 3000 - 300 = 2700;
// deleting the row must bring what is still owed back to 1000.
TEST_F(SalaryCalculation, ADeleteGivesTheInstalmentBackToTheLoan)
{
    db().execute(s("INSERT INTO WQard (QNum, WNum, QDate, QAmnt, KistAm, PayedAm, StillAm) "
                   "VALUES (1, 1, '2024-01-01', 1000, 300, 0, 1000)"));
    calculateOne(1);
    EXPECT_DOUBLE_EQ(number(s("SELECT StillAm FROM WQard")), 700);
    EXPECT_DOUBLE_EQ(number(s("SELECT WR_PAYAM FROM WRATB")), 2700);
    // The delete acts on the current row of the dataset, so the row is made current first.
    workers->TWRATB.first();
    Payroll::deleteSalaryRow(*workers);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB")), 0);
    EXPECT_DOUBLE_EQ(number(s("SELECT StillAm FROM WQard")), 1000);
}

// The loan message of a save or delete waits for the person: by then the row and the loan are
// stored and the file is free for the other workstations.
TEST_F(SalaryCalculation, TheLoanMessageComesAfterTheSaveIsStored)
{
    // What could be observed at the moment a loan message was shown: how many transactions were
    // open, and what the loan still owed.
    struct Seen
    {
        int transactions;
        double stillOwed;
    };
    // Stands in for the message service and looks at the database each time a loan message is
    // shown, then hands the text on so that it is still recorded. It keeps references, so the
    // connection and the list must outlive it.
    class Watching : public Platform::ScriptedMessageService
    {
    public:
        Watching(Platform::Connection &db, std::vector<Seen> &seen)
            : m_db(db), m_seen(seen)
        {
        }
        void showMessage(const QString &text) override
        {
            // Only messages that begin with the loan calculation text are noted. The loan is read
            // over the same connection, which would see its own unfinished changes too, so it
            // takes a depth of zero beside the amount to show that they are stored.
            if (text.startsWith(QString::fromUtf8("احتساب القرض")))
                m_seen.push_back({m_db.transactionDepth(),
                                  m_db.scalar(QStringLiteral("SELECT StillAm FROM WQard"))
                                      .toDouble()});
            ScriptedMessageService::showMessage(text);
        }

    private:
        Platform::Connection &m_db;
        std::vector<Seen> &m_seen;
    };
    std::vector<Seen> seen;
    // Declared after the list and before the scope: locals are destroyed in reverse, so the scope
    // ends while the service still exists, and the service goes before the list it writes to.
    Watching watching(db(), seen);
    Platform::MessageServiceScope scope(&watching);

    db().execute(s("INSERT INTO WQard (QNum, WNum, QDate, QAmnt, KistAm, PayedAm, StillAm) "
                   "VALUES (1, 1, '2024-01-01', 1000, 300, 0, 1000)"));
    calculateOne(1);
    workers->TWRATB.first();
    Payroll::deleteSalaryRow(*workers);
    // One message from the save and one from the delete. This is an ASSERT because the lines below
    // index both entries.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].transactions, 0);
    EXPECT_DOUBLE_EQ(seen[0].stillOwed, 700);
    EXPECT_EQ(seen[1].transactions, 0);
    EXPECT_DOUBLE_EQ(seen[1].stillOwed, 1000);
    // After the delete the paid amount in the message is back at 0.00, since the only instalment
    // was returned.
    EXPECT_TRUE(watching.shownTexts().last().endsWith(s("مبلغ مسدد 0.00")));
}

TEST_F(SalaryCalculation, WeeksEndSevenDaysOnAndTakeTheWeekNumber)
{
    // Saturday the 6th of April 2024 to Friday the 12th: week 15.
    const SalaryPeriod week = SalaryPeriod::ofWeek(QDate(2024, 4, 6));
    EXPECT_EQ(week.to, QDate(2024, 4, 12));
    // For a week the month member carries the week's number. By the ISO count Friday the 12th is
    // in week 15, while Saturday the 6th is still in week 14.
    EXPECT_EQ(week.month, 15);
    EXPECT_EQ(week.year, 2024);
    // A class of 0 means a monthly period, so the end is the last day of the month and the month
    // member is the calendar month.
    const SalaryPeriod march = SalaryPeriod::startingOn(QDate(2024, 3, 1), 0);
    EXPECT_EQ(march.to, QDate(2024, 3, 31));
    EXPECT_EQ(march.month, 3);
    calculateOne(3, week);
    EXPECT_EQ(count(s("SELECT WR_DAYS FROM WRATB")), 7);   // the 6th to the 12th attended
    // 7 x 40 = 280: only the days inside the week count, out of the 22 attended in April.
    EXPECT_DOUBLE_EQ(number(s("SELECT WR_BASAM FROM WRATB")), 280);
}

TEST_F(SalaryCalculation, TheRunNeedsTheSalaryRight)
{
    // The clerk holds one right only, and not the one for salaries. Both ways in must then throw,
    // unlike the refusals about an employee, which startSalaryRow returns as a result.
    logInAsClerk(QStringList{s("Dawam")});
    EXPECT_THROW(Payroll::calculateAllSalaries(*workers, SalaryPeriod::ofMonth(2024, 4), 0, 0, 3.5),
                 Platform::RuleError);
    EXPECT_THROW(Payroll::startSalaryRow(*workers, 1, SalaryPeriod::ofMonth(2024, 4)),
                 Platform::RuleError);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM WRATB")), 0);
}

// The run reads every employee's attendance, leave, advances, penalty, reward, loan and
// accounts once for the month; the rows it writes are those it writes reading them employee by
// employee (as it does on a file without the index by employee and date), column for column.
TEST_F(SalaryCalculation, TheMonthReadOnceGivesTheRowsReadEmployeeByEmployee)
{
    // Employee 3's row is dated 1 May and carries large amounts, so a read that went past the end
    // of April would show in his figures.
    db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_OVTMHR, WD_ABSHR, WD_OTAM, WD_OTAM2, "
                   "WD_ABSAM, WD_ABSAM2, WD_Badlat, WD_Badlat2, WD_AllDayOvTm, WD_TOTAM, "
                   "WD_TOTAM2) VALUES "
                   "(1, '2024-04-02', '01:30:00', '00:00:00', 18.75, 5.36, 0, 0, 2.5, 0.71, 0, 0, 0), "
                   "(1, '2024-04-03', '00:20:00', '00:45:00', 4.17, 1.19, 9.38, 2.68, 0, 0, 1, 0, 0), "
                   "(2, '2024-04-04', '02:10:00', '00:00:00', 7.1, 2.03, 0, 0, 1.1, 0.31, 0, 0, 0), "
                   "(3, '2024-05-01', '09:00:00', '00:00:00', 99, 28, 0, 0, 0, 0, 1, 40, 11.43)"));
    // 31 March is the day before the month and 30 April its last day, so both ways of reading must
    // draw the borders alike.
    db().execute(s("INSERT INTO WSOLAF (Ws_NUM, Ws_Date, Ws_Amnt) VALUES "
                   "(2, '2024-04-05', 60.1), (2, '2024-04-20', 0.2), (2, '2024-03-31', 500), "
                   "(6, '2024-04-30', 75)"));
    // Employee 3 has two penalties in April, so both ways of reading must treat a second record
    // alike; employee 1's belongs to May.
    db().execute(s("INSERT INTO punsh (num, pyear, pmonth, type, detail, detail2) VALUES "
                   "(3, 2024, 4, 'خصم', '25', NULL), (3, 2024, 4, 'خصم', '1000', NULL), "
                   "(2, 2024, 4, 'خصم', '35', '10'), (1, 2024, 5, 'خصم', '70', NULL)"));
    db().execute(s("INSERT INTO MKAFAT (num, pyear, pmonth, aMNT, AMNT2) VALUES "
                   "(1, 2024, 4, 120, NULL), (2, 2024, 4, 70, 20), (2, 2024, 4, 900, NULL)"));
    // Employee 6 has two open loans, entered with the newer one first; the row is expected to take
    // number 3, the older. Loan 9 is fully paid and has nothing left to deduct.
    db().execute(s("INSERT INTO WQard (QNum, WNum, QDate, QAmnt, KistAm, PayedAm, StillAm) VALUES "
                   "(7, 6, '2024-01-01', 1000, 300, 0, 1000), (3, 6, '2023-01-01', 80, 100, 0, 80), "
                   "(9, 4, '2024-01-01', 500, 50, 500, 0)"));
    db().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_CUR, MS_LBAL, MS_LBAL2) VALUES "
                   "(1, 'موظف', 1, 150.5, 0), (3, 'موظف', 1, -40, 0), (91301, 'قروض', 1, 600, 0)"));
    // Loan accounts: one of two employees, another employee's own account, one not in the chart.
    db().execute(s("UPDATE WORKER SET W_SOLAC = 91301, W_SOLKST = 250 WHERE W_NUM IN (2, 7)"));
    db().execute(s("UPDATE WORKER SET W_SOLAC = 1, W_SOLKST = 40 WHERE W_NUM = 4"));
    db().execute(s("UPDATE WORKER SET W_SOLAC = 99999, W_SOLKST = 40 WHERE W_NUM = 5"));

    // Sorted by employee number, so entry n - 1 of the list is employee n.
    auto rows = [this] { return storedRows("SELECT * FROM WRATB ORDER BY WR_NUM"); };
    auto run = [this] {
        const Payroll::SalaryRun made =
            Payroll::calculateAllSalaries(*workers, SalaryPeriod::ofMonth(2024, 4), 0, 0, 3.5);
        EXPECT_EQ(made.made, 7);
        EXPECT_TRUE(made.refused.isEmpty()) << made.refused.join(s("\n")).toStdString();
    };
    auto startAgain = [this] {
        db().execute(s("DELETE FROM WRATB"));
        // The run has deducted from employee 6's loans, so they return to their full amounts and
        // the second run starts from the same state. The limit to him keeps employee 4's loan 9
        // paid off.
        db().execute(s("UPDATE WQard SET PayedAm = 0, StillAm = QAmnt WHERE WNum = 6"));
        workers->TWRATB.requery();
    };
    // With an hourly employee the month's read sums the days' totals; without one it need not.
    for (const bool hourly : {true, false}) {
        SCOPED_TRACE(hourly ? "an hourly employee" : "no hourly employee");
        // Employee 5 becomes a daily employee at 40, which leaves nobody hourly for the second
        // pass.
        if (!hourly)
            db().execute(s("UPDATE WORKER SET W_RATBTP = 2, W_RATBDY = 40 WHERE W_NUM = 5"));
        run();
        const QStringList once = rows();
        ASSERT_EQ(once.size(), 7);
        EXPECT_TRUE(once[1].contains(s("WR_JAZAM=double:35"))) << once[1].toStdString();
        EXPECT_TRUE(once[5].contains(s("WR_QardNo=qlonglong:3"))) << once[5].toStdString();
        // The space after the number ends the value, so 400 would not pass for 40.
        EXPECT_TRUE(once[3].contains(s("WR_GARAM=double:40 "))) << once[3].toStdString();
        EXPECT_TRUE(once[6].contains(s("WR_GARAM=double:250 "))) << once[6].toStdString();
        // 500 is the sum of the days' totals, 5 x 100, and must be there only while he is paid by
        // the hour.
        EXPECT_EQ(once[4].contains(s("WR_BASAM=double:500 ")), hourly) << once[4].toStdString();
        startAgain();
        // Without this index the run reads employee by employee, which gives the second list to
        // compare with the first.
        db().execute(s("DROP INDEX WDAWAM_WD_NUM_WD_DATE"));
        run();
        const QStringList byEmployee = rows();
        ASSERT_EQ(byEmployee.size(), once.size());
        for (int i = 0; i < once.size(); ++i)
            EXPECT_EQ(byEmployee[i].toStdString(), once[i].toStdString());
        startAgain();
        // Restored under the same name, because the next pass reads by the month first and then
        // drops it again.
        db().execute(s("CREATE INDEX WDAWAM_WD_NUM_WD_DATE ON WDAWAM (WD_NUM, WD_DATE)"));
    }
}

// The run computes its rows as plain values and writes them with one kept insert; every column
// of every row, and the loans it deducts from, are what calculating and saving each employee
// through the salary window's routines gives (with the run's variant of the calculation and
// the daily wages the run copies from the employee file): local and dollar, monthly, daily
// and hourly, hired mid-month, paid and unpaid leave, loans (an employee's and a loan
// account), advances, an account balance either way, penalties, rewards, allowances, health
// insurance and income tax.
TEST_F(SalaryCalculation, TheRunWritesTheRowsTheSalaryWindowSaves)
{
    db().execute(s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_OVTMHR, WD_ABSHR, WD_OTAM, WD_OTAM2, "
                   "WD_ABSAM, WD_ABSAM2, WD_Badlat, WD_Badlat2, WD_AllDayOvTm, WD_TOTAM, "
                   "WD_TOTAM2) VALUES "
                   "(1, '2024-04-02', '01:30:00', '00:00:00', 18.75, 5.36, 0, 0, 2.5, 0.71, 0, 0, 0), "
                   "(1, '2024-04-03', '00:20:00', '00:45:00', 4.17, 1.19, 9.38, 2.68, 0, 0, 1, 0, 0), "
                   "(2, '2024-04-04', '02:10:00', '00:00:00', 7.1, 2.03, 0, 0, 1.1, 0.31, 0, 0, 0)"));
    db().execute(s("INSERT INTO WSOLAF (Ws_NUM, Ws_Date, Ws_Amnt) VALUES "
                   "(2, '2024-04-05', 60.1), (4, '2024-04-20', 0.2), (6, '2024-04-30', 75)"));
    // Employee 5's record is a warning and not a deduction, so both ways must also agree on which
    // types count.
    db().execute(s("INSERT INTO punsh (num, pyear, pmonth, type, detail, detail2) VALUES "
                   "(3, 2024, 4, 'خصم', '25', NULL), (2, 2024, 4, 'خصم', '35', '10'), "
                   "(5, 2024, 4, 'إنذار', '40', NULL)"));
    db().execute(s("INSERT INTO MKAFAT (num, pyear, pmonth, aMNT, AMNT2) VALUES "
                   "(1, 2024, 4, 120, NULL), (2, 2024, 4, 70, 20)"));
    // Loan 3 has 80 left and an instalment of 100, the case where the instalment is larger than
    // the debt.
    db().execute(s("INSERT INTO WQard (QNum, WNum, QDate, QAmnt, KistAm, PayedAm, StillAm) VALUES "
                   "(7, 6, '2024-01-01', 1000, 300, 0, 1000), (3, 2, '2023-01-01', 80, 100, 0, 80), "
                   "(9, 4, '2024-01-01', 500, 50, 0, 500)"));
    db().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_CUR, MS_LBAL, MS_LBAL2) VALUES "
                   "(1, 'موظف', 1, 150.5, 0), (3, 'موظف', 1, -40.25, 0), "
                   "(91301, 'قروض', 1, 600, 0)"));
    db().execute(s("UPDATE WORKER SET W_SOLAC = 91301, W_SOLKST = 250 WHERE W_NUM = 7"));
    // These three are the only ones marked for income tax, which is why exactly three April rows
    // are expected to carry it.
    db().execute(s("UPDATE WORKER SET W_INTAX = 1, w_wifes = 1, W_CHLD = 2 WHERE W_NUM IN (1, 2, 7)"));
    db().execute(s("UPDATE WORKER SET W_KhasmTabt = 15 WHERE W_NUM IN (2, 3)"));
    // 20.255 has a third decimal, so the two ways also have to round alike to store the same
    // value.
    db().execute(s("UPDATE WORKER SET w_bad_house = 100, w_bad_house_type = 1, w_bad_food = 5, "
                   "w_bad_food_type = 2, w_bad_trans = 60, w_bad_trans_type = 1, "
                   "w_bad_others = 3, w_bad_others_type = 2, w_healthpay = 20.255, "
                   "w_healthpay2 = 5.7 WHERE W_NUM IN (1, 2, 4)"));
    db().execute(s("UPDATE WORKER SET W_RATBDY2 = 12.5 WHERE W_NUM = 3"));
    const char *const loans = "SELECT QNum, PayedAm, StillAm, LPayDate FROM WQard ORDER BY QNum";
    // Both ways must begin from the same state: no salary rows, and loans unpaid with no last
    // payment date. The requery brings the dataset in line with the emptied table.
    auto clear = [this] {
        db().execute(s("DELETE FROM WRATB"));
        db().execute(s("UPDATE WQard SET PayedAm = 0, StillAm = QAmnt, LPayDate = NULL"));
        workers->TWRATB.requery();
    };
    // The month, and a week (whose run leaves the monthly employees out).
    const struct
    {
        SalaryPeriod period;
        std::vector<qint64> employees;
    } periods[] = {{SalaryPeriod::ofMonth(2024, 4), {1, 2, 3, 4, 5, 6, 7}},
                   {SalaryPeriod::ofWeek(QDate(2024, 4, 1)), {3, 4, 5}}};
    for (const auto &[period, employees] : periods) {
        SCOPED_TRACE(period.rowClass == 0 ? "month" : "week");
        clear();
        for (qint64 n : employees) {
            ASSERT_EQ(Payroll::startSalaryRow(*workers, n, period), Payroll::RowStart::Started);
            Platform::Dataset &row = workers->TWRATB;
            // Copied before the calculation, as the run does, so that the column and what is
            // derived from it agree in the comparison below.
            row.field(s("WR_RATBDAY")).setValue(workers->TWORKER.field(s("W_RATBDY")).asFloat());
            // The run's variant is chosen on purpose: the one-employee variant gives other days
            // for an hourly employee and books the days before hiring as absence.
            Payroll::calculateSalaryRow(*workers, Payroll::Calculation::AllEmployees, period);
            Payroll::saveSalaryRow(*workers, false);
        }
        const QStringList oneByOne = storedRows("SELECT * FROM WRATB ORDER BY WR_NUM");
        const QStringList loansOneByOne = storedRows(loans);
        ASSERT_EQ(oneByOne.size(), int(employees.size()));
        // Only the month has rows for employee 6, who owes loan 7, and for the three taxed
        // employees; the week leaves them out.
        if (period.rowClass == 0) {
            EXPECT_EQ(number(s("SELECT PayedAm FROM WQard WHERE QNum = 7")), 300);
            EXPECT_EQ(number(s("SELECT COUNT(*) FROM WRATB WHERE WR_TAXAM > 0")), 3);
        }
        // Employee 4 is paid by the day and so has a row in both periods, each taking one
        // instalment of 50.
        EXPECT_EQ(number(s("SELECT PayedAm FROM WQard WHERE QNum = 9")), 50);

        clear();
        const Payroll::SalaryRun run = Payroll::calculateAllSalaries(*workers, period, 0, 0, 3.5);
        EXPECT_EQ(run.made, int(employees.size()));
        // The employees left out are counted as skipped: none for the month, and the four monthly
        // ones for the week.
        EXPECT_EQ(run.skipped, 7 - int(employees.size()));
        EXPECT_TRUE(run.refused.isEmpty()) << run.refused.join(s("\n")).toStdString();
        const QStringList together = storedRows("SELECT * FROM WRATB ORDER BY WR_NUM");
        ASSERT_EQ(together.size(), oneByOne.size());
        for (int i = 0; i < together.size(); ++i)
            EXPECT_EQ(together[i].toStdString(), oneByOne[i].toStdString());
        // The payments and last payment dates written by the run must match as well, not only the
        // salary rows.
        EXPECT_EQ(storedRows(loans), loansOneByOne);
        // The salary rows' dataset shows what the run wrote.
        EXPECT_EQ(workers->TWRATB.recordCount(), int(employees.size()));
    }
}

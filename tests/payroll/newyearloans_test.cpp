/*
 * Carries an unpaid loan from an old year's company file into a new one and then calculates a
 * salary there. The old file is filled through its own connection, the personnel transfer runs on
 * the file paths, and the result is read through the fixture's data module. The steps depend on
 * this order: the tables must be read again after the transfer and before the salary row is
 * started.
 */
#include "payrollfixture.h"

#include "payroll/salarycalculation.h"
#include "reports/newyear.h"

#include "core/databasefiles.h"

// A loan still owed at the old year's end reaches the new year's salaries: company 1 is the new
// year, "0" the old one.
class NewYearLoans : public PayrollTest
{
protected:
    QString oldFile() const { return Core::CompanyOpening::companyFilePath(root, s("0")); }
};

// A loan of 1,200 in 6 instalments with one paid is carried as 1,000 in 5, and the new year's
// first salary deducts 200 of it.
TEST_F(NewYearLoans, TheFirstSalaryOfTheNewYearDeductsTheCarriedLoan)
{
    // The file has to exist before it is registered as company 0 and opened below.
    Core::DatabaseFiles::createCompanyFile(oldFile(), QDate(2025, 1, 1));
    users().execute(s("INSERT INTO Groups (GCode, GDesc, GPaht, GDrive) "
                      "VALUES ('0', 'سنة 2025', :p, 'C')"),
                    {{s("p"), root}});
    users().execute(s("INSERT INTO GroupsUsers (GCode, UCode) VALUES ('0', '1')"));
    {
        // The block closes this connection before the transfer opens the same file.
        Platform::Connection old(s("old year"));
        old.open(oldFile());
        old.execute(s("INSERT INTO WORKER (W_NUM, W_NAME, W_FLAG, W_BGWRK, W_RATBTP, w_curcode, "
                      "w_salary, W_RATBDY, W_INTAX) "
                      "VALUES (5, 'سالم', 1, '2020-01-01', 1, 1, 3000, 100, 0)"));
        // The amounts agree with one another and with the December salary row below: 1200 lent,
        // 200 deducted, 1000 still owed.
        old.execute(s("INSERT INTO WQard (QNum, WNum, QDate, QAmnt, KistAm, PayedAm, StillAm) "
                      "VALUES (1, 5, '2025-11-01', 1200, 200, 200, 1000)"));
        old.execute(s("INSERT INTO WRATB (WR_NUM, Wr_NAME, WR_YEAR, WR_MON, WR_Class, "
                      "wr_CurPrice, WR_GARAM, WR_QardNo) VALUES (5, 'سالم', 2025, 12, 0, 1, 200, 1)"));
    }
    const Reports::NewYear::Sides sides{{s("0"), s("سنة 2025"), oldFile()},
                                        {s("1"), s("سنة 2026"), db().path()},
                                        users().path(),
                                        s("1")};
    Reports::NewYear::run(Reports::NewYear::Transfer::Personnel, {}, sides);
    // What was still owed becomes the new amount. The instalment stays at 200, so 1000 / 200
    // leaves 5 instalments.
    EXPECT_DOUBLE_EQ(number(s("SELECT QAmnt FROM WQard WHERE QNum = 1")), 1000);
    EXPECT_DOUBLE_EQ(number(s("SELECT QAmnt / KistAm FROM WQard WHERE QNum = 1")), 5);

    // The transfer wrote to the file without going through these datasets, so one that is already
    // open would still show the rows from before it.
    for (Platform::Dataset *table : {&workers->TWORKER, &workers->TWRATB, &workers->WQard})
        table->isActive() ? table->requery() : table->open();
    workers->MonthWorkDays = 30;
    ASSERT_EQ(Payroll::startSalaryRow(*workers, 5, Payroll::SalaryPeriod::ofMonth(2026, 1)),
              Payroll::RowStart::Started);
    EXPECT_DOUBLE_EQ(Payroll::calculateSalaryRow(*workers, Payroll::Calculation::OneEmployee),
                     1000);
    Payroll::saveSalaryRow(*workers, false);
    // The salary is 3000 without income tax, so deducting the instalment of 200 leaves 2800 to
    // pay.
    EXPECT_DOUBLE_EQ(number(s("SELECT WR_GARAM FROM WRATB WHERE WR_YEAR = 2026")), 200);
    EXPECT_DOUBLE_EQ(number(s("SELECT WR_PAYAM FROM WRATB WHERE WR_YEAR = 2026")), 2800);
    // Only the new year's deduction counts as paid, 200 and not 400, because the old instalment
    // was already taken off the carried amount: 1000 - 200 = 800.
    EXPECT_DOUBLE_EQ(number(s("SELECT PayedAm FROM WQard WHERE QNum = 1")), 200);
    EXPECT_DOUBLE_EQ(number(s("SELECT StillAm FROM WQard WHERE QNum = 1")), 800);
}

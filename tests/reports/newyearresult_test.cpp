#include "reportsfixture.h"

#include "reports/finalaccounts.h"
#include "reports/newyear.h"
#include "reports/trialbalance.h"

#include "core/balances.h"
#include "core/companyopening.h"
#include "core/databasefiles.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/errors.h"

using namespace Reports::NewYear;

// The new fiscal year's steps in the order the guide gives them, on a year that closes with a
// profit and one that closes with a loss: the old year's final accounts (which keep the year's
// result with the profit-and-loss account, fixed role 9), then in the new year the accounts,
// their balances and the result. The new year's opening trial balance is out of balance by the
// result until its button carries it, and balanced after.
class NewYearResultTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        db().execute(s("UPDATE GroupOptions SET beg_econ_year = '2025-01-01', "
                       "end_econ_year = '2025-12-31'"));
    }

    QString file(const QString &code) const
    {
        return Core::CompanyOpening::companyFilePath(root, code);
    }

    // A new company of the user for the year 2026.
    void makeCompany(const QString &code)
    {
        Core::DatabaseFiles::createCompanyFile(file(code), QDate(2026, 1, 1));
        dm1f->ADOGroupsUsers.execute(s("INSERT INTO Groups (GCode, GDesc, GPaht, GDrive) "
                                       "VALUES (:c, 'سنة 2026', :p, 'C')"),
                                     {{s("c"), code}, {s("p"), root}});
        dm1f->ADOGroupsUsers.execute(s("INSERT INTO GroupsUsers (GCode, UCode) VALUES (:c, '1')"),
                                     {{s("c"), code}});
    }

    Sides sides(const QString &destination) const
    {
        return {{s("1"), s("الشركة الأولى"), file(s("1"))},
                {destination, s("سنة 2026"), file(destination)},
                dm1f->ADOGroupsUsers.path(),
                s("1")};
    }

    void sectionAccount(double number, int section, double opening, int classification = 0)
    {
        account(number, std::nullopt, opening);
        db().execute(s("UPDATE Facmast SET MS_TYPE = :t, Ms_Classif = :c WHERE MS_NUM = :n"),
                     {{s("t"), section}, {s("c"), classification}, {s("n"), number}});
    }
};

TEST_F(NewYearResultTest, TheNewYearOpensBalancedAfterAProfitAndAfterALoss)
{
    const struct
    {
        const char *name;
        const char *code;
        double expenses;
        double result;   // what the final accounts keep with role 9: minus a profit, a loss
    } cases[] = {{"profit", "2", 3000, -2000}, {"loss", "3", 7000, 2000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open("1"));
        db().execute(s("DELETE FROM AcTran"));
        db().execute(s("DELETE FROM AcDaly"));
        db().execute(s("DELETE FROM Facmast"));
        // Cash and capital open at 1,000; sales of 5,000 in cash; expenses paid in cash.
        sectionAccount(1101, 12, 1000);
        sectionAccount(3101, 21, -1000);
        sectionAccount(4101, 2, 0);
        sectionAccount(5201, 2, 0, 4);
        sectionAccount(3402, 2, 0);   // profit and loss
        entry(QDate(2025, 3, 1), {{1101, 1, 5000}, {4101, 2, 5000}});
        entry(QDate(2025, 6, 1), {{5201, 1, c.expenses}, {1101, 2, c.expenses}});
        Core::RebalanceAccountsOf(db());
        db().execute(s("UPDATE Accnts SET acno = 3402, dbbal = 0 WHERE no = 9"));

        // The old year's final accounts.
        Reports::FinalAccounts finalAccounts(*dm, *dmAc);
        Reports::FinalAccounts::Options options;
        options.from = QDate(2025, 1, 1);
        options.to = QDate(2025, 12, 31);
        finalAccounts.build(Reports::FinalAccounts::ProfitLoss, options);
        ASSERT_DOUBLE_EQ(c.result,
                         db().scalar(s("SELECT dbbal FROM Accnts WHERE no = 9")).toDouble());

        // The new year: the accounts, their balances, then the result, each with the page's
        // options as they open.
        const QString code = s(c.code);
        makeCompany(code);
        run(Transfer::Currencies, {}, sides(code));
        const Result accounts = run(Transfer::Accounts, {}, sides(code));
        ASSERT_TRUE(accounts.openings.has_value());
        EXPECT_DOUBLE_EQ(0, accounts.openings->difference());
        const Result balances = run(Transfer::AccountBalances, {}, sides(code));
        ASSERT_TRUE(balances.openings.has_value());
        EXPECT_DOUBLE_EQ(c.result, -balances.openings->difference());
        EXPECT_TRUE(resultText(balances).contains(s("الفرق 2,000.00")))
            << resultText(balances).toStdString();
        const Result result = run(Transfer::ProfitAndLoss, {}, sides(code));
        ASSERT_TRUE(result.openings.has_value());
        EXPECT_DOUBLE_EQ(0, result.openings->difference());
        EXPECT_FALSE(resultText(result).contains(s("غير متوازنة")));

        // The new year's opening trial balance, as its report sums it.
        ASSERT_TRUE(open(c.code));
        Reports::TrialBalance openings(*dm);
        openings.runOpenings({});
        const Reports::TrialBalance::Totals totals = openings.totals();
        EXPECT_GT(totals.openingDebit, 0);
        EXPECT_DOUBLE_EQ(totals.openingDebit, totals.openingCredit);
        EXPECT_DOUBLE_EQ(c.result, db().scalar(s("SELECT MS_BBAL FROM Facmast "
                                                 "WHERE MS_NUM = 3402")).toDouble());
    }
}

// The first company on the ready chart.
class ReadyChartYearTest : public NewYearResultTest
{
protected:
    ReadyChartYearTest() { firstCompany = Core::FirstCompany::ReadyChart; }
};

// A year on the ready chart with a month's salaries and a sale, carried into the next with every
// page as it opens and in the guide's order: the expenses open the new year at nothing, the year's
// loss is carried once, to the profit-and-loss account, and the new year opens balanced.
TEST_F(ReadyChartYearTest, TheNextYearOpensBalancedWithTheResultCarriedOnce)
{
    const double salaries = 10654.99;
    entry(QDate(2025, 1, 31), {{5201, 1, salaries}, {220501, 2, salaries}});
    entry(QDate(2025, 2, 10), {{120101, 1, 5800}, {4101, 2, 5000}, {2203, 2, 800}});
    Core::RebalanceAccountsOf(db());
    Reports::FinalAccounts finalAccounts(*dm, *dmAc);
    Reports::FinalAccounts::Options options;
    options.from = QDate(2025, 1, 1);
    options.to = QDate(2025, 12, 31);
    finalAccounts.build(Reports::FinalAccounts::ProfitLoss, options);
    const double loss = salaries - 5000;
    ASSERT_NEAR(loss, db().scalar(s("SELECT dbbal FROM Accnts WHERE no = 9")).toDouble(), 0.001);

    makeCompany(s("2"));
    std::optional<Openings> openings;
    for (Transfer transfer :
         {Transfer::Currencies, Transfer::FixedAccounts, Transfer::Accounts,
          Transfer::AccountBalances, Transfer::ItemTypes, Transfer::UnitTypes, Transfer::Items,
          Transfer::ItemBalances, Transfer::ClosingStock, Transfer::ProfitAndLoss}) {
        const Result result = run(transfer, {}, sides(s("2")));
        if (transfer == Transfer::AccountBalances) {
            // Out of balance by the loss, until the result button carries it.
            ASSERT_TRUE(result.openings.has_value());
            EXPECT_NEAR(loss, -result.openings->difference(), 0.001);
            EXPECT_TRUE(resultText(result).contains(s("«إظهار أرباح وخسائر/إيرادات ومصروفات »")));
        }
        if (result.openings)
            openings = result.openings;
    }
    ASSERT_TRUE(openings.has_value());
    EXPECT_DOUBLE_EQ(0, openings->difference()) << openingsWarning(*openings).toStdString();

    ASSERT_TRUE(open("2"));
    Reports::TrialBalance trial(*dm);
    trial.runOpenings({});
    const Reports::TrialBalance::Totals totals = trial.totals();
    EXPECT_NEAR(totals.openingDebit, 5800 + loss, 0.001);
    EXPECT_NEAR(totals.openingCredit, salaries + 800, 0.001);
    const struct
    {
        double account;
        double opening;
    } expected[] = {{5201, 0}, {4101, 0}, {3402, loss}, {120101, 5800}, {220501, -salaries},
                    {2203, -800}};
    for (const auto &row : expected)
        EXPECT_NEAR(row.opening, accountColumn(row.account, "MS_BBAL"), 0.001) << row.account;
}

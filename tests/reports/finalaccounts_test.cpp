#include "reportsfixture.h"
#include "tests/core/postingfixture.h"

#include "core/fixedaccounts.h"
#include "reports/finalaccounts.h"
#include "stock/itemmovements.h"
#include "platform/columninfo.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <functional>

using Reports::FinalAccounts;

class FinalAccountsTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        accounts = std::make_unique<FinalAccounts>(*dm, *dmAc);
        // The administrator may change the opening balances of accounts and items.
        dm->CanRebalAccounts = dm->CanRebalItems = true;
        options.mode = 9;
        options.from = QDate(2026, 1, 1);
        options.to = QDate(2026, 12, 31);
    }

    void TearDown() override
    {
        accounts.reset();
        ReportsTest::TearDown();
    }

    // An account of final-account `section` with a stored opening and final balance.
    void sectionAccount(double number, int section, double balance,
                        std::optional<double> parent = std::nullopt)
    {
        account(number, parent, balance);
        db().execute(s("UPDATE Facmast SET MS_TYPE = :t WHERE MS_NUM = :n"),
                     {{s("t"), section}, {s("n"), number}});
    }

    void setRole(int role, double account)
    {
        db().execute(s("UPDATE Accnts SET acno = :a WHERE no = :r"),
                     {{s("a"), account}, {s("r"), role}});
    }

    double roleAmount(int role, const char *column = "dbbal")
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Accnts WHERE no = :r")
                               .arg(QLatin1String(column)),
                           {{s("r"), role}}).toDouble();
    }

    // An item with its final quantity and prices.
    void item(double number, double quantity, double lastPurchase, double countPrice,
              double makingCharge = 0, int type = 0, double opening = 0)
    {
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_unit, M_type, M_BBAL, M_LBAL, "
                       "M_lprpr, M_slpr3, M_slpr1, Msnaeah) VALUES (:n, 'صنف', 'حبة', :t, :b, "
                       ":q, :l, :c, 0, :m)"),
                     {{s("n"), number}, {s("t"), type}, {s("b"), opening}, {s("q"), quantity},
                      {s("l"), lastPurchase}, {s("c"), countPrice}, {s("m"), makingCharge}});
    }

    // A document of `type` with one line of `item` (flag 1 in, 2 out).
    void line(int type, const QDate &date, const char *time, double item, int flag,
              double quantity, double price, bool cancelled = false)
    {
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_Time, Deleted) "
                       "VALUES (:t, 1, :d, :tm, :x)"),
                     {{s("t"), type}, {s("d"), date}, {s("tm"), s(time)}, {s("x"), cancelled}});
        const qint64 bill = db().lastInsertId();
        db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt, Or_prc2, Or_prc11, "
                       "Or_total, Or_InvNo, Or_Flag) VALUES (:b, :i, :q, :p, :p, :tot, 1, :f)"),
                     {{s("b"), bill}, {s("i"), item}, {s("q"), quantity}, {s("p"), price},
                      {s("tot"), quantity * price}, {s("f"), flag}});
    }

    // A fixed asset `asset` of cost `opening` and yearly `rate` percent, depreciated through
    // the instalment account `instalment` (MS_PRICE 2) and accumulated in `accumulated`
    // (MS_PRICE 1) whose stored balance is `accumulatedBalance`.
    void asset(double asset, double opening, double rate, double instalment, double accumulated,
               double accumulatedBalance = 0)
    {
        account(instalment, std::nullopt);
        account(accumulated, std::nullopt, accumulatedBalance);
        account(asset, std::nullopt, opening);
        db().execute(s("UPDATE Facmast SET MS_PRICE = 2 WHERE MS_NUM = :n"),
                     {{s("n"), instalment}});
        db().execute(s("UPDATE Facmast SET MS_PRICE = 1 WHERE MS_NUM = :n"),
                     {{s("n"), accumulated}});
        db().execute(s("UPDATE Facmast SET MS_DEPR = :r, MS_MASAC = :i, MS_BLNG = :a "
                       "WHERE MS_NUM = :n"),
                     {{s("r"), rate}, {s("i"), instalment}, {s("a"), accumulated},
                      {s("n"), asset}});
    }

    QVariant cell(FinalAccounts::Page page, const char *key, double number, const char *column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :n")
                               .arg(QLatin1String(column),
                                    Platform::quoteName(accounts->tableName(page)),
                                    QLatin1String(key)),
                           {{s("n"), number}});
    }

    // The trading example: sales 10,000 credit, purchases 7,000 and opening stock 1,500 debit,
    // a count of 2,000 on the closing-stock account; fixed accounts 8 and 12 set.
    void tradingExample()
    {
        sectionAccount(4101, 1, -10000);
        sectionAccount(3101, 1, 7000);
        sectionAccount(3102, 1, 1500);
        sectionAccount(3103, 1, 0);
        sectionAccount(5001, 0, 0);
        item(1, 10, 200, 0);
        setRole(12, 3103);
        setRole(8, 5001);
    }

    std::unique_ptr<FinalAccounts> accounts;
    FinalAccounts::Options options;
};

TEST_F(FinalAccountsTest, AccountsMoveBetweenDebtorsAndCreditorsInTheBuildOnly)
{
    struct Case
    {
        const char *name;
        bool moveBySign;
        bool roles;
        double debtors, creditors;   // the two groups as the sheet shows them
    } cases[] = {
        {"50 under the creditors and -20 under the debtors move, 0 stays", true, true, 50, 20},
        {"without fixed account 26 nothing moves", true, false, -20, -50},
        {"opened for the count (Tag 0 or 1) nothing moves", false, true, -20, -50},
    };
    sectionAccount(1201, 12, 0);
    sectionAccount(2201, 22, 0);
    account(12011, 1201.0, -20);
    account(12012, 1201.0, 0);
    account(22011, 2201.0, 50);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setRole(25, 1201);
        setRole(26, c.roles ? 2201 : 0);
        options.moveBySign = c.moveBySign;
        options.oneColumn = true;
        const FinalAccounts::Result sheet = accounts->build(FinalAccounts::BalanceSheet, options);
        // A moved account counts in the section of the group it moved under.
        EXPECT_DOUBLE_EQ(sheet.assets, c.debtors);
        EXPECT_DOUBLE_EQ(sheet.liabilities, c.creditors);
        EXPECT_DOUBLE_EQ(cell(FinalAccounts::BalanceSheet, "MsNum", 1201, "DbBal").toDouble(),
                         c.debtors);
        EXPECT_DOUBLE_EQ(cell(FinalAccounts::BalanceSheet, "MsNum", 2201, "DbBal").toDouble(),
                         c.creditors);
        EXPECT_EQ(value("SELECT group_concat(MS_FLW) FROM (SELECT MS_FLW FROM Facmast "
                        "WHERE MS_NUM IN (12011, 12012, 22011) ORDER BY MS_NUM)").toString(),
                  s("1201.0,1201.0,2201.0"));
    }
}

TEST_F(FinalAccountsTest, PriceBases)
{
    struct Case
    {
        const char *name;
        double quantity, lastPurchase, countPrice, makingCharge;
        bool foreign;
        double total;
    } cases[] = {
        {"the lower of the last purchase and count prices", 10, 4, 5, 0, false, 40},
        {"a lower count price", 10, 4, 3, 0, false, 30},
        {"no count price", 10, 4, 0, 0, false, 40},
        {"no price at all", 10, 0, 0, 0, false, 0},
        {"a making charge per unit", 10, 4, 0, 2, false, 60},
        {"a negative quantity lowers nothing", -10, 4, 0, 0, false, 0},
        {"rate 4: a price of 20 counts as 5", 10, 20, 0, 0, true, 50},
    };
    setRole(12, 3103);
    setRole(13, 1301);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(s("DELETE FROM Finmast"));
        db().execute(s("UPDATE Accnts SET dbbal = 0, crbal = 0"));
        item(1, c.quantity, c.lastPurchase, c.countPrice, c.makingCharge);
        options.foreign = c.foreign;
        options.rate = c.foreign ? 4 : 1;
        const FinalAccounts::Result result = accounts->build(FinalAccounts::Count, options);
        EXPECT_DOUBLE_EQ(result.total, c.total);
        for (int role : {12, 13}) {
            EXPECT_DOUBLE_EQ(roleAmount(role, c.foreign ? "crbal" : "dbbal"), c.total);
            EXPECT_DOUBLE_EQ(roleAmount(role, c.foreign ? "dbbal" : "crbal"), 0);
        }
    }
}

TEST_F(FinalAccountsTest, DatedCountCountsMovementsUpToItsDayAndNoCancelledDocument)
{
    item(1, 99, 0, 0, 0, 0, 5);
    line(3, QDate(2026, 3, 1), "10:00:00", 1, 1, 10, 6);
    line(3, QDate(2026, 5, 1), "10:00:00", 1, 1, 50, 9, true);    // cancelled
    line(1, QDate(2026, 6, 30), "18:00:00", 1, 2, 4, 12);
    line(3, QDate(2026, 7, 1), "09:00:00", 1, 1, 100, 7);
    options.count.mode = FinalAccounts::CountMode::Dated;
    options.count.date = QDate(2026, 6, 30);
    options.count.priceBasis = 2;   // the last purchase price only
    setRole(12, 3103);
    db().execute(s("UPDATE Accnts SET dbbal = 123 WHERE no = 12"));

    const FinalAccounts::Result result = accounts->build(FinalAccounts::Count, options);
    EXPECT_DOUBLE_EQ(cell(FinalAccounts::Count, "Num3", 1, "SnfBal").toDouble(), 11);
    EXPECT_DOUBLE_EQ(cell(FinalAccounts::Count, "Num3", 1, "LPurBlPrc").toDouble(), 6);
    EXPECT_DOUBLE_EQ(result.total, 66);
    EXPECT_DOUBLE_EQ(roleAmount(12), 123) << "a dated count is stored by its button only";

    // The filter applies to the dated quantity.
    options.count.balanceFilter = 3;   // below 0 only
    EXPECT_EQ(accounts->build(FinalAccounts::Count, options).rows, 0);
}

TEST_F(FinalAccountsTest, LastIncomingPriceIsThatOfTheLatestDocument)
{
    item(1, 10, 0, 0);
    line(3, QDate(2026, 8, 1), "08:00:00", 1, 1, 1, 7);   // read first, dated last
    line(3, QDate(2026, 2, 1), "08:00:00", 1, 1, 1, 3);
    line(3, QDate(2026, 8, 1), "07:00:00", 1, 1, 1, 5);   // same day, earlier
    options.count.priceBasis = 2;
    EXPECT_DOUBLE_EQ(accounts->build(FinalAccounts::Count, options).total, 70);
}

TEST_F(FinalAccountsTest, ANarrowedCountIsShownButStoresTheWholeCount)
{
    item(1, 10, 4, 0);
    item(2, 5, 2, 0);
    setRole(12, 3103);
    setRole(13, 1301);
    options.count.itemFrom = 2;
    options.count.itemTo = 2;
    const FinalAccounts::Result result = accounts->build(FinalAccounts::Count, options);
    EXPECT_DOUBLE_EQ(result.total, 10);
    EXPECT_DOUBLE_EQ(roleAmount(12), 50);
    EXPECT_DOUBLE_EQ(roleAmount(13), 50);
    EXPECT_TRUE(accounts->transferToClosingStock(result.total, false));
    EXPECT_DOUBLE_EQ(roleAmount(13), 10);
}

TEST_F(FinalAccountsTest, TradingGrossProfit)
{
    tradingExample();
    const FinalAccounts::Result result = accounts->build(FinalAccounts::Trading, options);
    EXPECT_DOUBLE_EQ(result.debit, 8500);
    EXPECT_DOUBLE_EQ(result.credit, 12000);
    ASSERT_TRUE(result.profit);
    EXPECT_DOUBLE_EQ(*result.profit, 3500);
    EXPECT_FALSE(result.loss);
    EXPECT_DOUBLE_EQ(cell(FinalAccounts::Trading, "MS_NUM", 3103, "CrdBal").toDouble(), 2000);
    EXPECT_DOUBLE_EQ(roleAmount(8), -3500);
    EXPECT_EQ(value("SELECT MS_TYPE FROM Facmast WHERE MS_NUM = 5001").toInt(), 0);
}

TEST_F(FinalAccountsTest, ProfitAndLoss)
{
    struct Case
    {
        const char *name;
        double expenses;
        std::optional<double> profit, loss;
        double stored;
    } cases[] = {
        {"net profit 1,300", 2000, 1300, std::nullopt, -1300},
        {"deficit 700", 4000, std::nullopt, 700, 700},
    };
    tradingExample();
    sectionAccount(6001, 2, 0);
    sectionAccount(4201, 2, -300);
    sectionAccount(6100, 2, 0);   // the depreciation instalments account (role 16)
    sectionAccount(3901, 2, 0);   // the profit and loss account, listed in current liabilities
    asset(1501, 5000, 10, 6101, 1591);
    setRole(16, 6100);
    setRole(9, 3901);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(s("UPDATE Facmast SET MS_LBAL = :e WHERE MS_NUM = 6001"),
                     {{s("e"), c.expenses}});
        const FinalAccounts::Result result = accounts->build(FinalAccounts::ProfitLoss, options);
        EXPECT_EQ(result.profit, c.profit);
        EXPECT_EQ(result.loss, c.loss);
        EXPECT_DOUBLE_EQ(roleAmount(9), c.stored);
        EXPECT_EQ(cell(FinalAccounts::ProfitLoss, "MS_NUM", 5001, "MS_DESC").toString(),
                  s("مجمل ربح"));
        EXPECT_DOUBLE_EQ(cell(FinalAccounts::ProfitLoss, "MS_NUM", 5001, "CrdBal").toDouble(),
                         3500);
        EXPECT_DOUBLE_EQ(cell(FinalAccounts::ProfitLoss, "MS_NUM", 6100, "DbtBal").toDouble(),
                         500);
        EXPECT_FALSE(cell(FinalAccounts::ProfitLoss, "MS_NUM", 3901, "MS_NUM").isValid());
        // The results it worked out are stored as their own pages store them.
        EXPECT_DOUBLE_EQ(roleAmount(8), -3500);
        EXPECT_DOUBLE_EQ(roleAmount(16), 500);
        EXPECT_DOUBLE_EQ(roleAmount(12), 2000);
    }
    EXPECT_EQ(value("SELECT group_concat(MS_TYPE) FROM (SELECT MS_TYPE FROM Facmast "
                    "WHERE MS_NUM IN (3901, 5001) ORDER BY MS_NUM)").toString(),
              s("2,0"));
}

TEST_F(FinalAccountsTest, AGroupWithListedChildrenCountsOnce)
{
    sectionAccount(6000, 2, 0);
    sectionAccount(6001, 2, 400, 6000.0);
    sectionAccount(6002, 2, 600, 6000.0);
    const FinalAccounts::Result result = accounts->build(FinalAccounts::ProfitLoss, options);
    EXPECT_DOUBLE_EQ(cell(FinalAccounts::ProfitLoss, "MS_NUM", 6000, "DbtBal").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(result.debit, 1000);
}

// Sections set at several levels, as users set them: a leaf without a section under a group
// with one, a leaf given another section than its group, a group of current liabilities under
// an expenses group, with a leaf of its own and a leaf the user put back among the expenses.
// Every leaf counts once, in the section it has; a group's row shows the leaves below it in its
// own section and stays out of the totals.
TEST_F(FinalAccountsTest, EveryAccountCountsOnceInTheSectionItHas)
{
    sectionAccount(60, 2, 0);
    account(6001, 60.0, 400);
    sectionAccount(6002, 2, 600, 60.0);
    sectionAccount(61, 2, 0);
    sectionAccount(6101, 22, -300, 61.0);
    account(6102, 61.0, 50);
    sectionAccount(62, 22, 0, 61.0);
    account(6201, 62.0, -70);
    sectionAccount(6202, 2, 30, 62.0);

    const FinalAccounts::Result profitLoss = accounts->build(FinalAccounts::ProfitLoss, options);
    EXPECT_DOUBLE_EQ(profitLoss.debit, 1080);
    EXPECT_DOUBLE_EQ(profitLoss.credit, 0);
    EXPECT_EQ(profitLoss.loss, 1080);
    const struct
    {
        double account;
        double shown;
        bool inTotal;
    } rows[] = {
        {60, 1000, false}, {6001, 400, true}, {6002, 600, true},
        {61, 80, false},   {6102, 50, true},  {6202, 30, true},
    };
    EXPECT_EQ(db().scalar(s("SELECT count(*) FROM ")
                          + Platform::quoteName(accounts->tableName(FinalAccounts::ProfitLoss)))
                  .toInt(),
              int(std::size(rows)));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.account);
        EXPECT_DOUBLE_EQ(cell(FinalAccounts::ProfitLoss, "MS_NUM", row.account, "DbtBal")
                             .toDouble(),
                         row.shown);
        EXPECT_EQ(cell(FinalAccounts::ProfitLoss, "MS_NUM", row.account, "InTotal").toInt(),
                  row.inTotal ? 1 : 0);
    }

    // Current liabilities: the leaf moved there (300) and the group with its own leaf (70),
    // each once.
    options.oneColumn = true;
    const FinalAccounts::Result sheet = accounts->build(FinalAccounts::BalanceSheet, options);
    EXPECT_DOUBLE_EQ(sheet.liabilities, 370);
    EXPECT_DOUBLE_EQ(sheet.assets, 0);
    EXPECT_DOUBLE_EQ(cell(FinalAccounts::BalanceSheet, "MsNum", 62, "DbBal").toDouble(), 70);
}

TEST_F(FinalAccountsTest, BalanceSheetBalances)
{
    // Fixed asset 50,000 with 5,000 of this year's depreciation and 7,000 accumulated before.
    sectionAccount(1101, 11, 50000);
    sectionAccount(1190, 11, 0);
    account(1191, 1190.0, -7000);
    db().execute(s("UPDATE Facmast SET MS_PRICE = 1 WHERE MS_NUM = 1191"));
    db().execute(s("UPDATE Facmast SET MS_DEPR = 10, MS_BLNG = 1191 WHERE MS_NUM = 1101"));
    setRole(15, 1190);
    sectionAccount(1201, 12, 3000);
    sectionAccount(1301, 12, 0);
    item(1, 100, 80, 0);
    setRole(13, 1301);
    sectionAccount(2101, 21, -45000);
    sectionAccount(2201, 22, -1000);
    sectionAccount(2290, 2, 0);
    sectionAccount(4201, 2, -3000);
    setRole(9, 2290);

    for (bool oneColumn : {true, false}) {
        SCOPED_TRACE(oneColumn ? "one column" : "two columns");
        options.oneColumn = oneColumn;
        const FinalAccounts::Result result =
            accounts->build(FinalAccounts::BalanceSheet, options);
        EXPECT_DOUBLE_EQ(result.assets, 49000);
        EXPECT_DOUBLE_EQ(result.liabilities, 49000);
        EXPECT_DOUBLE_EQ(roleAmount(15), 12000);
        EXPECT_DOUBLE_EQ(roleAmount(9), -3000);
        EXPECT_DOUBLE_EQ(roleAmount(13), 8000);
    }
    EXPECT_DOUBLE_EQ(cell(FinalAccounts::BalanceSheet, "MsNum2", 2290, "CrBal").toDouble(), 3000);
    EXPECT_EQ(value("SELECT count(*) FROM Facmast WHERE MS_NUM = 2290 AND MS_TYPE = 2").toInt(),
              1);
}

TEST_F(FinalAccountsTest, PagesBuiltInAnyOrderGiveTheSameFigures)
{
    tradingExample();
    sectionAccount(6001, 2, 2000);
    sectionAccount(3901, 22, 0);
    sectionAccount(1301, 12, 0);
    sectionAccount(1201, 12, 9000);
    setRole(9, 3901);
    setRole(13, 1301);
    options.oneColumn = true;

    const FinalAccounts::Result first = accounts->build(FinalAccounts::BalanceSheet, options);
    const QString sheet = s("SELECT group_concat(ifnull(DbBal, ''), ';') FROM ")
        + Platform::quoteName(accounts->tableName(FinalAccounts::BalanceSheet));
    const QVariant lines = db().scalar(sheet);
    db().execute(s("UPDATE Accnts SET dbbal = 0"));
    for (int page = 0; page < 6; ++page)
        accounts->build(FinalAccounts::Page(page), options);
    const FinalAccounts::Result inOrder = accounts->build(FinalAccounts::BalanceSheet, options);
    EXPECT_DOUBLE_EQ(first.assets, inOrder.assets);
    EXPECT_DOUBLE_EQ(first.liabilities, inOrder.liabilities);
    EXPECT_DOUBLE_EQ(first.assets, 11000);   // cash 9,000 and the count 2,000
    EXPECT_EQ(db().scalar(sheet), lines);
}

TEST_F(FinalAccountsTest, Depreciation)
{
    struct Case
    {
        const char *name;
        QDate to;
        double amount;
    } cases[] = {
        {"a whole year", QDate(2026, 12, 31), 1000},
        // A period without movements: 10,000 x 0.10 / 364 x 180 (493.15 while it was / 365).
        {"1 January to 30 June", QDate(2026, 6, 30), 494.51},
    };
    asset(1501, 10000, 10, 6101, 1591);
    setRole(16, 6101);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        options.mode = 2;
        options.to = c.to;
        const FinalAccounts::Result result = accounts->build(FinalAccounts::Depreciation, options);
        EXPECT_DOUBLE_EQ(result.depreciation, c.amount);
        EXPECT_DOUBLE_EQ(cell(FinalAccounts::Depreciation, "MS_NUM", 6101, "DbtBal").toDouble(),
                         0.10);
        EXPECT_DOUBLE_EQ(roleAmount(16), c.amount);
    }
}

TEST_F(FinalAccountsTest, AccumulatedDepreciationAndItsSave)
{
    struct Case
    {
        const char *name;
        double cost, rate;
        double period, book, saved;
    } cases[] = {
        {"book value 6,000", 10000, 10, 1000, 6000, -4000},
        // 25 is a quarter a year (875), more than the 500 left: the remaining value. The rate
        // was 100 while it read as a percent; 100 now reads as 0.10.
        {"a cost of 3,500 leaves nothing", 3500, 25, 500, 0, -3500},
        {"100 reads as 0.10", 3500, 100, 350, 150, -3350},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(s("DELETE FROM Facmast"));
        asset(1501, c.cost, c.rate, 6101, 1591, -3000);
        const FinalAccounts::Result result = accounts->build(FinalAccounts::Accumulated, options);
        EXPECT_DOUBLE_EQ(result.depreciation, c.period);
        EXPECT_DOUBLE_EQ(result.accumulated, 3000);
        EXPECT_DOUBLE_EQ(result.bookValue, c.book);
        EXPECT_DOUBLE_EQ(roleAmount(15), c.period + 3000);
        EXPECT_EQ(accounts->saveAccumulated(false), 1);
        EXPECT_DOUBLE_EQ(accountColumn(1591, "MS_DEPTOT"), c.saved);
    }
}

TEST_F(FinalAccountsTest, OpeningStockTransferRebalancesTheAccount)
{
    account(1110, std::nullopt, 0);
    entry(QDate(2026, 3, 1), {{1110, 1, 250}, {9999, 2, 250}});
    setRole(6, 1110);
    EXPECT_TRUE(accounts->transferToOpeningStock(1000.456, false));
    EXPECT_DOUBLE_EQ(accountColumn(1110, "MS_BBAL"), 1000.46);
    EXPECT_DOUBLE_EQ(accountColumn(1110, "MS_LBAL"), 1250.46);
    setRole(6, 0);
    EXPECT_FALSE(accounts->transferToOpeningStock(5, false));
}

// The two transfer buttons of the count page say what they did, and when there is nothing to
// move, why, with where the missing fixed account is set.
TEST_F(FinalAccountsTest, TheCountButtonsSayWhatTheyDid)
{
    account(1110, std::nullopt, 0);
    account(3103, std::nullopt, 0);
    item(1, 10, 4, 0);
    const QString place = s("\nيحدد الحساب في خصائص المجموعة ← الحسابات الثابتة ← «");
    const FinalAccounts::Result count = accounts->build(FinalAccounts::Count, options);
    ASSERT_EQ(count.rows, 1);
    const struct
    {
        const char *name;
        std::vector<std::pair<int, double>> roles;
        bool closing;   // which button
        QString said;
        double stored;   // role 12's amount, or the opening balance of 1110, afterwards
    } cases[] = {
        {"closing stock moved", {{12, 3103}, {13, 0}}, true,
         s("تم نقل الرصيد إلى ح/بضاعة آخر المدة"), 40},
        {"no closing-stock nor count account", {{12, 0}, {13, 0}}, true,
         s("رقم ح/بضاعة آخر المدة غير مسجل") + place + s("بضاعة آخر المدة»"), 0},
        {"opening stock moved", {{6, 1110}}, false, s("تم نقل الرصيد إلى ح/بضاعة اول المدة  "),
         40},
        {"no opening-stock account", {{6, 0}}, false,
         s("رقم ح/بضاعة اول المدة غير مسجل") + place + s("بضاعة أول المدة»"), 0},
        {"an opening-stock account the chart lacks", {{6, 9876}}, false,
         s("رقم ح/بضاعة اول المدة غير مسجل في ملف الحسابات") + place + s("بضاعة أول المدة»"),
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(s("UPDATE Accnts SET dbbal = 0"));
        db().execute(s("UPDATE Facmast SET MS_BBAL = 0 WHERE MS_NUM = 1110"));
        for (const auto &[role, account] : c.roles)
            setRole(role, account);
        const QString said = c.closing ? accounts->moveToClosingStock(count, false)
                                       : accounts->moveToOpeningStock(count, false);
        EXPECT_EQ(said, c.said);
        EXPECT_DOUBLE_EQ(c.closing ? roleAmount(12) : accountColumn(1110, "MS_BBAL"), c.stored);
    }
    // A count that found no item moves nothing.
    setRole(12, 3103);
    setRole(6, 1110);
    db().execute(s("UPDATE Accnts SET dbbal = 0"));
    FinalAccounts::Result empty;
    EXPECT_EQ(accounts->moveToClosingStock(empty, false), s("لا توجد أصناف في الجرد لنقل رصيدها"));
    EXPECT_EQ(accounts->moveToOpeningStock(empty, false), s("لا توجد أصناف في الجرد لنقل رصيدها"));
    EXPECT_DOUBLE_EQ(roleAmount(12), 0);
    EXPECT_DOUBLE_EQ(accountColumn(1110, "MS_BBAL"), 0);
}

// A page whose fixed account is missing says so beside its field, with where it is set.
TEST_F(FinalAccountsTest, AMissingResultAccountSaysWhereItIsSet)
{
    tradingExample();
    setRole(8, 0);
    EXPECT_EQ(accounts->build(FinalAccounts::Trading, options).note,
              s("رقم ح/المتاجرة غير مسجل\nيحدد الحساب في خصائص المجموعة ← الحسابات الثابتة ← "
                "«المتاجرة»"));
    setRole(9, 9876);
    EXPECT_EQ(accounts->build(FinalAccounts::ProfitLoss, options).note,
              s("خطأ قراءة : ح/ارباح وخسائر/الإيرادات والمصروفات غير مسجل\nيحدد الحساب في "
                "خصائص المجموعة ← الحسابات الثابتة ← «الأرباح والخسائر»"));
}

TEST_F(FinalAccountsTest, Refusals)
{
    options.foreign = true;
    options.rate = 0;
    EXPECT_TRUE(FinalAccounts::refusal(options));
    EXPECT_THROW(accounts->build(FinalAccounts::Trading, options), Platform::RuleError);
    options.rate = 3.5;
    EXPECT_FALSE(FinalAccounts::refusal(options));
}

TEST_F(FinalAccountsTest, ItemEditRebalancesTheItem)
{
    item(1, 0, 4, 0);
    line(3, QDate(2026, 3, 1), "10:00:00", 1, 1, 10, 6);
    EXPECT_TRUE(accounts->saveItem(1, 5, 7.5));
    EXPECT_DOUBLE_EQ(value("SELECT M_BBAL FROM Finmast WHERE M_NUM = 1").toDouble(), 5);
    EXPECT_DOUBLE_EQ(value("SELECT M_slpr3 FROM Finmast WHERE M_NUM = 1").toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(value("SELECT M_LBAL FROM Finmast WHERE M_NUM = 1").toDouble(), 15);
    EXPECT_FALSE(accounts->saveItem(99, 1, 1));
}

// The count page's saves ask the rights of the item card and the account card themselves,
// whatever the window showed: a clerk who may only view items and accounts changes neither the
// items' opening quantities and count prices, nor the opening-stock account's opening balance,
// nor the accumulated depreciation; one who may edit items but not their opening balances
// changes the count price only.
TEST_F(FinalAccountsTest, TheCountsSavesNeedTheCardsRights)
{
    account(1110, std::nullopt, 0);
    setRole(6, 1110);
    item(1, 10, 4, 4, 0, 0, 10);
    asset(1501, 10000, 10, 6101, 1591, -3000);
    accounts->build(FinalAccounts::Accumulated, options);
    const auto stored = [this]() -> QString {
        return value("SELECT M_BBAL || '/' || M_slpr3 || '/' || M_LBAL FROM Finmast "
                     "WHERE M_NUM = 1").toString()
            + s("|") + QString::number(accountColumn(1110, "MS_BBAL"))
            + s("|") + QString::number(accountColumn(1591, "MS_DEPTOT"));
    };
    const QString before = stored();
    addUser("2", {{40, Right::Preview}, {240, Right::Preview}});
    addUser("3", {{40, Right::Edit}, {240, Right::Edit}});
    dm->CanRebalAccounts = dm->CanRebalItems = false;
    const QString rebalItems = s("ليس لديك صلاحية تعديل الرصيد الافتتاحي للأصناف");
    const QString rebalAccounts = s("ليس لديك صلاحية تعديل الرصيد الافتتاحي للحسابات");
    const struct
    {
        const char *name;
        const char *user;
        std::function<void()> save;
        QString refusal;
    } cases[] = {
        {"a viewer's item", "2", [&] { accounts->saveItem(1, 15, 150); }, noRightsMessage()},
        {"a viewer's count price alone", "2", [&] { accounts->saveItem(1, 10, 150); },
         noRightsMessage()},
        {"a viewer's opening stock", "2", [&] { accounts->transferToOpeningStock(40, false); },
         noRightsMessage()},
        {"a viewer's accumulated depreciation", "2", [&] { accounts->saveAccumulated(false); },
         noRightsMessage()},
        {"an item's opening without its right", "3", [&] { accounts->saveItem(1, 15, 150); },
         rebalItems},
        {"the opening stock without its right", "3",
         [&] { accounts->transferToOpeningStock(40, false); }, rebalAccounts},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logInAs(c.user);
        try {
            c.save();
            ADD_FAILURE() << "saved";
        } catch (const Platform::RuleError &error) {
            EXPECT_EQ(error.userMessage(), c.refusal);
        }
        EXPECT_EQ(stored(), before);
    }
    // With the Edit right the count price changes; the opening quantity as it was.
    logInAs("3");
    EXPECT_TRUE(accounts->saveItem(1, 10, 150));
    EXPECT_DOUBLE_EQ(value("SELECT M_slpr3 FROM Finmast WHERE M_NUM = 1").toDouble(), 150);
    accounts->build(FinalAccounts::Accumulated, options);
    EXPECT_EQ(accounts->saveAccumulated(false), 1);
}

TEST_F(FinalAccountsTest, OneStoreCountKeepsItemsWithoutAType)
{
    item(1, 50, 3, 0);
    item(2, 50, 3, 0);
    db().execute(s("UPDATE Finmast SET M_type = NULL WHERE M_NUM = 1"));
    db().execute(s("INSERT INTO INVMAST (INV_NO, INV_NUM, INV_BBAL, INV_LBAL) "
                   "VALUES (2, 1, 0, 7), (1, 2, 0, 50)"));
    options.count.store = 2;
    const FinalAccounts::Result result = accounts->build(FinalAccounts::Count, options);
    EXPECT_EQ(result.rows, 1);
    EXPECT_DOUBLE_EQ(result.total, 21);
    EXPECT_EQ(cell(FinalAccounts::Count, "Num3", 1, "TName"), QVariant());
}

TEST_F(FinalAccountsTest, EveryPageExportsUnderItsTitles)
{
    tradingExample();
    accounts->buildAll(options);
    const int columns[] = {11, 6, 6, 5, 6, 7};
    for (int page = 0; page < 6; ++page) {
        SCOPED_TRACE(page);
        Platform::Statement rows(db(), accounts->exportSql(FinalAccounts::Page(page)));
        EXPECT_EQ(rows.columnCount(), columns[page]);
        while (rows.next()) {
        }
    }
    Platform::Statement count(db(), accounts->exportSql(FinalAccounts::Count));
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.columnName(0), s("رقم الصنف"));
    EXPECT_EQ(count.value(0).toLongLong(), 1);
}

TEST_F(FinalAccountsTest, AnEmptyCountWritesNothing)
{
    setRole(12, 3103);
    db().execute(s("UPDATE Accnts SET dbbal = 77 WHERE no = 12"));
    const FinalAccounts::Result result = accounts->build(FinalAccounts::Count, options);
    EXPECT_EQ(result.rows, 0);
    EXPECT_DOUBLE_EQ(roleAmount(12), 77);
}

TEST_F(FinalAccountsTest, AnInstalmentAccountWithoutAssetStopsThePage)
{
    account(6101, std::nullopt);
    db().execute(s("UPDATE Facmast SET MS_PRICE = 2 WHERE MS_NUM = 6101"));
    EXPECT_THROW(accounts->build(FinalAccounts::Depreciation, options), Platform::Abort);
    EXPECT_TRUE(m_messages.lastText().startsWith(s("لم أجد رقم ح/الأصل 6101")));
}

TEST_F(FinalAccountsTest, TheGeneralAccumulatedAccountListsOnlyItsChildren)
{
    asset(1501, 10000, 10, 6101, 1591);
    asset(1502, 10000, 10, 6102, 1592);
    account(1590, std::nullopt);
    db().execute(s("UPDATE Facmast SET MS_FLW = 1590 WHERE MS_NUM = 1591"));
    struct Case
    {
        double general;
        int rows;
    } cases[] = {{0, 2}, {1590, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.general);
        setRole(15, c.general);
        EXPECT_EQ(accounts->build(FinalAccounts::Accumulated, options).rows, c.rows);
    }
}

// A shop's month in the company the first run makes, with nothing set in its options: a purchase
// of 10 at 30 and a sale of 4 at 50 (with 16 % VAT), saved as their windows save them, leave 6 in
// stock at the last purchase price. The final accounts carry that closing stock in (fixed
// accounts 12 and 13 of the ready chart) and show the month's profit on every page.
class FirstCompanyMonth : public PostingTest
{
protected:
    FirstCompanyMonth() { firstCompany = Core::FirstCompany::ReadyChart; }

    void SetUp() override
    {
        BusinessTest::SetUp();   // the company as the first run left it
        dmAc = std::make_unique<TDmAc>(*dm1f);
        DmAc = dmAc.get();
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_FLW, M_BBAL, M_LBAL) "
                       "VALUES (2, 'قلم', 0, 1, 0, 0)"));
    }

    void TearDown() override
    {
        dmAc.reset();
        BusinessTest::TearDown();
    }

    void bill(int type, double account, double quantity, double price)
    {
        const double net = quantity * price;
        startDocument(type, account);
        addLine(quantity, price, type == 3 ? 1 : 2, 2);
        setAmounts({{"Bl_total", net}, {"Bl_ntotal", net}, {"Bl_vatpc", 16},
                    {"Bl_vatam", net * 0.16}, {"Bl_pay", net * 1.16}});
        save();
    }

    // The final accounts of the company's fiscal year, with every account.
    FinalAccounts::Options year()
    {
        FinalAccounts::Options options;
        options.mode = 9;
        options.from = value("SELECT beg_econ_year FROM GroupOptions").toDate();
        options.to = value("SELECT end_econ_year FROM GroupOptions").toDate();
        return options;
    }

    std::unique_ptr<TDmAc> dmAc;
};

TEST_F(FirstCompanyMonth, TheFinalAccountsShowTheMonthsProfit)
{
    bill(3, 220101, 10, 30);   // from "موردون متفرقون"
    bill(1, 120101, 4, 50);    // for cash
    FinalAccounts accounts(*dm, *dmAc);
    const FinalAccounts::Options options = year();

    EXPECT_DOUBLE_EQ(accounts.build(FinalAccounts::Count, options).total, 180);
    for (int role : {12, 13})
        EXPECT_DOUBLE_EQ(value("SELECT dbbal FROM Accnts WHERE no = :r", {{s("r"), role}})
                             .toDouble(),
                         180) << role;

    // Purchases 300 against sales 200 and the closing stock 180.
    const FinalAccounts::Result trading = accounts.build(FinalAccounts::Trading, options);
    EXPECT_DOUBLE_EQ(trading.debit, 300);
    EXPECT_DOUBLE_EQ(trading.credit, 380);
    EXPECT_EQ(trading.profit, 80);
    EXPECT_TRUE(trading.note.isEmpty()) << trading.note.toStdString();

    const FinalAccounts::Result profitLoss = accounts.build(FinalAccounts::ProfitLoss, options);
    EXPECT_EQ(profitLoss.profit, 80);
    EXPECT_TRUE(profitLoss.note.isEmpty()) << profitLoss.note.toStdString();

    // Cash 232 and stock 180 against the supplier's 348, the VAT paid over collected (16) and
    // the profit.
    const FinalAccounts::Result sheet = accounts.build(FinalAccounts::BalanceSheet, options);
    EXPECT_DOUBLE_EQ(sheet.assets, 412);
    EXPECT_DOUBLE_EQ(sheet.liabilities, 412);
    const QString table = Platform::quoteName(accounts.tableName(FinalAccounts::BalanceSheet));
    EXPECT_DOUBLE_EQ(db().scalar(s("SELECT DbBal FROM ") + table + s(" WHERE MsNum = 1205"))
                         .toDouble(),
                     180);
    EXPECT_DOUBLE_EQ(db().scalar(s("SELECT CrBal FROM ") + table + s(" WHERE MsNum2 = 3402"))
                         .toDouble(),
                     80);
}

// The firm opens its own accounts under the ready chart's groups, as companies in use have them:
// without a section of their own. A customer and a supplier on credit, a cash sale, an expense
// of its own paid in cash and a payment to the supplier: each account counts once, in its
// group's section, so the balance sheet balances and the profit is the month's.
TEST_F(FirstCompanyMonth, TheFirmsOwnAccountsCountOnceInTheirGroupsSections)
{
    const struct
    {
        double number, group;
        const char *name;
    } opened[] = {
        {120302, 1203, "زبون المحل"}, {220102, 2201, "مورد المحل"}, {5305, 53, "نظافة المحل"},
    };
    Platform::Dataset &chart = dm->facmast;
    if (!chart.isActive())
        chart.open();
    for (const auto &account : opened) {
        chart.append();
        chart.field(s("MS_NUM")).setValue(account.number);
        chart.field(s("MS_FLW")).setValue(account.group);
        chart.field(s("MS_DESC")).setValue(s(account.name));
        chart.post();
    }
    ASSERT_EQ(value("SELECT count(*) FROM Facmast WHERE MS_NUM IN (120302, 220102, 5305) "
                    "AND MS_TYPE IS NULL").toInt(),
              3);

    bill(3, 220102, 10, 30);   // 348 owed to the supplier
    bill(1, 120302, 4, 50);    // 232 owed by the customer
    bill(1, 120101, 2, 50);    // 116 in cash
    startDocument(50, 120101);  // the firm's own expense, 25 in cash
    addExtraLine(5305, 25);
    setAmounts({{"Bl_total", 25}, {"Bl_ntotal", 25}, {"Bl_pay", 25}});
    save();
    startDocument(58, 220102);  // 50 paid to the supplier in cash
    setAmounts({{"Bl_vatam", 50}});
    dm->fbills.field(s("Bl_AcNext")).setValue(Core::GetCashAccount());
    dm->fbills.post();
    save();
    ASSERT_DOUBLE_EQ(value("SELECT MS_LBAL FROM Facmast WHERE MS_NUM = 120101").toDouble(), 41);

    FinalAccounts accounts(*dm, *dmAc);
    const FinalAccounts::Options options = year();
    EXPECT_DOUBLE_EQ(accounts.build(FinalAccounts::Count, options).total, 120);
    // Purchases 300 against sales 300 and the closing stock 120.
    EXPECT_EQ(accounts.build(FinalAccounts::Trading, options).profit, 120);
    // The gross profit less the firm's own expense, counted once (its group 53 shows it too).
    const FinalAccounts::Result profitLoss = accounts.build(FinalAccounts::ProfitLoss, options);
    EXPECT_DOUBLE_EQ(profitLoss.debit, 25);
    EXPECT_EQ(profitLoss.profit, 95);
    // Cash 41, the customer's 232 and the stock 120 against the supplier's 298 and the profit.
    const FinalAccounts::Result sheet = accounts.build(FinalAccounts::BalanceSheet, options);
    EXPECT_DOUBLE_EQ(sheet.assets, 393);
    EXPECT_DOUBLE_EQ(sheet.liabilities, 393);
    const QString table = Platform::quoteName(accounts.tableName(FinalAccounts::BalanceSheet));
    auto line = [&](const char *amount, const char *number, double account) {
        return db()
            .scalar(s("SELECT ") + s(amount) + s(" FROM ") + table + s(" WHERE ") + s(number)
                        + s(" = :n"),
                    {{s("n"), account}})
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(line("DbBal", "MsNum", 120302), 232);
    EXPECT_DOUBLE_EQ(line("DbBal", "MsNum", 1203), 232);
    EXPECT_DOUBLE_EQ(line("CrBal", "MsNum2", 220102), 298);
    EXPECT_DOUBLE_EQ(line("CrBal", "MsNum2", 2201), 298);
    EXPECT_DOUBLE_EQ(line("CrBal", "MsNum2", 3402), 95);
}

// Prices in three decimals beside amounts in two: a purchase of 10 at 0.245 and a sale of 4 at
// 0.375 keep their third decimal in the item's cost and last sale price (the item card), in the
// movement card's prices and in the count, whose 6 left value 1.47 (not 6 x 0.24 = 1.44); the
// profit counts the closing stock at that cost. Amounts stay in two decimals.
TEST_F(FirstCompanyMonth, AThirdPriceDecimalIsKeptInTheCostTheCardsAndTheClosingStock)
{
    dm->PriceDecimals = 3;
    bill(3, 220101, 10, 0.245);
    bill(1, 120101, 4, 0.375);
    auto itemColumn = [this](const char *column) {
        return value(QStringLiteral("SELECT %1 FROM Finmast WHERE M_NUM = 2")
                         .arg(QLatin1String(column)).toUtf8().constData())
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(itemColumn("M_lprpr"), 0.245);
    EXPECT_DOUBLE_EQ(itemColumn("M_SALPRS"), 0.375);
    EXPECT_DOUBLE_EQ(itemColumn("M_putot"), 2.45);

    Stock::ItemMovementCard card(db(), s("1"));
    Stock::MovementCardOptions movements;
    movements.item = 2;
    card.build(movements);
    std::vector<double> prices;
    for (card.rows().first(); !card.rows().eof(); card.rows().next())
        prices.push_back(card.rows().field(s("Or_prc11")).asFloat());
    EXPECT_EQ(prices, (std::vector<double>{0.245, 0.375}));

    FinalAccounts accounts(*dm, *dmAc);
    const FinalAccounts::Options options = year();
    EXPECT_DOUBLE_EQ(accounts.build(FinalAccounts::Count, options).total, 1.47);
    Platform::Dataset &count = accounts.rows(FinalAccounts::Count);
    ASSERT_TRUE(count.locate(s("Num3"), 2.0));
    EXPECT_EQ(count.field(s("JPrice")).displayText(), s("0.245"));
    EXPECT_EQ(count.field(s("SnfTot")).displayText(), s("1.47"));
    EXPECT_DOUBLE_EQ(value("SELECT dbbal FROM Accnts WHERE no = 12").toDouble(), 1.47);
    // Purchases 2.45 against sales 1.50 and the closing stock 1.47.
    const FinalAccounts::Result trading = accounts.build(FinalAccounts::Trading, options);
    ASSERT_TRUE(trading.profit);
    EXPECT_NEAR(*trading.profit, 0.52, 1e-9);
}

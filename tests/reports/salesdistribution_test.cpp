/*
 * Runs SalesDistribution on a small set of accounts, items and sales lines and compares its rows,
 * totals and stored account columns with figures worked out by hand. SetUp() lays down a group of
 * accounts and the items, and a test adds its documents with sale() before calling run() with a
 * mode number and options. run() fills rows() and totals(), and the store calls then copy the last
 * result into Facmast. The tests share the cursor of rows(), which column() moves to the account
 * asked for.
 */
#include "reportsfixture.h"

#include "reports/salesdistribution.h"
#include "platform/errors.h"

using Reports::SalesDistribution;

// Gives each test group 1200 with the members 1201 to 1204, the account 2201 outside that group,
// and three items of which item 2 alone has a weight.
class SalesDistributionTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        account(1200, std::nullopt);
        for (double number : {1201.0, 1202.0, 1203.0, 1204.0})
            account(number, 1200.0);
        account(2201, std::nullopt);
        item(1, "غاز سائب", 0);
        item(2, "جرة غاز", 12.5);
        item(3, "سلعة", 0);
        // MK_SANF 2 and MK_KHAM 1 are the numbers of items added just above, and 12.5 repeats the
        // weight of item 2.
        db().execute(s("INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) "
                       "VALUES (2, 1, 1, 12.5)"));
    }

    void item(double number, const char *name, double weight)
    {
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_Weight) VALUES (:n, :m, :w)"),
                     {{s("n"), number}, {s("m"), s(name)}, {s("w"), weight}});
    }

    // A document of `type` with one line of `item`.
    void sale(int type, double account, const QDate &date, double amount, double item = 3,
              double quantity = 1)
    {
        // Documents here all carry the number 1, so they differ by type, account and date.
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_ntotal2) "
                       "VALUES (:t, 1, :d, :a, :am)"),
                     {{s("t"), type}, {s("d"), date}, {s("a"), account}, {s("am"), amount}});
        // lastInsertId() must still be that of the document just added, so nothing may be inserted
        // between the two statements.
        db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt, Or_Flag) "
                       "VALUES (:b, :i, :q, 2)"),
                     {{s("b"), db().lastInsertId()}, {s("i"), item}, {s("q"), quantity}});
    }

    // Moves the shared cursor to the account's row and reads one field there. A missing account is
    // reported with EXPECT, because ASSERT cannot be used in a function that returns a value.
    QVariant column(SalesDistribution &run, double account, const char *field)
    {
        Platform::Dataset &rows = run.rows();
        // The account column is named differently from mode to mode, so the key is taken from the
        // fields the current result has.
        const char *key = rows.findField(s("MS_NUM")) ? "MS_NUM" : "Bl_AcNo";
        EXPECT_TRUE(rows.locate(s(key), account)) << account;
        return rows.field(s(field)).value();
    }

    static SalesDistribution::Options inGroup()
    {
        SalesDistribution::Options options;
        options.group = 1200;
        return options;
    }
};

// Mode 0 without an item shares by amount: 333 of 1000 is 33.3 %.
TEST_F(SalesDistributionTest, SharesBySalesAmountAllotAQuantity)
{
    sale(20, 1201, QDate(2026, 1, 5), 333);
    sale(20, 1202, QDate(2026, 1, 5), 333);
    sale(20, 1203, QDate(2026, 1, 5), 334);
    sale(1, 1201, QDate(2026, 1, 5), 5000);   // a bill: another kind
    SalesDistribution run(*dm);
    SalesDistribution::Options options = inGroup();
    options.quantity = 100;
    run.run(0, options);
    EXPECT_DOUBLE_EQ(run.totals().periodTotal, 1000);
    // Allotted quantities are whole: 33.3 and 33.4 of 100 both give 33, so 99 are handed out in
    // all. An account without sales keeps a row of zeros.
    const struct { double account, sales, percent, quantity; } rows[] = {
        {1201, 333, 33.3, 33}, {1202, 333, 33.3, 33}, {1203, 334, 33.4, 33}, {1204, 0, 0, 0}};
    for (const auto &row : rows) {
        EXPECT_DOUBLE_EQ(column(run, row.account, "SalesAm").toDouble(), row.sales);
        EXPECT_NEAR(column(run, row.account, "LBal").toDouble(), row.percent, 1e-9);
        EXPECT_DOUBLE_EQ(column(run, row.account, "Qnt").toDouble(), row.quantity);
    }
    EXPECT_EQ(run.rows().recordCount(), 4);
    EXPECT_NEAR(run.totals().percent, 100, 1e-9);

    run.storeShares();
    EXPECT_DOUBLE_EQ(accountColumn(1203, "Ms_SalesPC"), 33.4);
    EXPECT_DOUBLE_EQ(accountColumn(1204, "Ms_SalesPC"), 0);
    EXPECT_DOUBLE_EQ(accountColumn(2201, "Ms_SalesPC"), 0);
}

// With an item chosen, the share comes from quantities: 3 of 4 is 75 %, where the amounts 900 and
// 100 would give 90 %.
TEST_F(SalesDistributionTest, OneItemsSharesAreItsQuantities)
{
    sale(20, 1201, QDate(2026, 1, 5), 900, 3, 3);
    sale(20, 1202, QDate(2026, 1, 5), 100, 3, 1);
    sale(20, 1202, QDate(2026, 1, 5), 700, 2, 9);   // another item
    SalesDistribution run(*dm);
    SalesDistribution::Options options = inGroup();
    options.item = 3;
    run.run(0, options);
    EXPECT_DOUBLE_EQ(run.totals().periodTotal, 4);
    EXPECT_DOUBLE_EQ(column(run, 1201, "LBal").toDouble(), 75);
    EXPECT_TRUE(column(run, 1201, "Qnt").isNull());   // no quantity to distribute
}

TEST_F(SalesDistributionTest, SharesOfANullPeriodAreNotStored)
{
    sale(20, 1201, QDate(2026, 1, 5), 100);
    // A share of 7 set beforehand shows whether the refused store left the column alone; a written
    // zero would be noticed.
    db().execute(s("UPDATE Facmast SET Ms_SalesPC = 7"));
    SalesDistribution run(*dm);
    for (int mode : {0, 3}) {
        SalesDistribution::Options options = inGroup();
        // The one sale is in January, so May sums to zero and there is nothing to divide by.
        options.period = std::pair{QDate(2026, 5, 1), QDate(2026, 5, 31)};
        run.run(mode, options);
        EXPECT_EQ(run.totals().periodTotal, 0) << mode;
        EXPECT_THROW(run.storeShares(), Platform::RuleError) << mode;
        EXPECT_DOUBLE_EQ(accountColumn(1201, "Ms_SalesPC"), 7) << mode;
    }
}

TEST_F(SalesDistributionTest, StoringNeedsTheRightToEditAccounts)
{
    sale(20, 1201, QDate(2026, 1, 5), 100);
    addUser("clerk", {{240, Right::Add}});
    logInAs("clerk");
    SalesDistribution run(*dm);
    run.run(0, inGroup());
    // The message is compared as well as the type, hence the catch block; FAIL() covers the case
    // that nothing is thrown.
    try {
        run.storeShares();
        FAIL() << "stored without the right";
    } catch (const Platform::RuleError &error) {
        EXPECT_EQ(error.userMessage(), noRightsMessage());
    }
    EXPECT_EQ(accountColumn(1201, "Ms_SalesPC"), 0);
}

TEST_F(SalesDistributionTest, GasCylindersByTheCarriedShare)
{
    // The gas mode reads the shares already stored on the accounts, so they are set before the
    // run.
    db().execute(s("UPDATE Facmast SET Ms_SalesPC = 40 WHERE MS_NUM = 1201"));
    db().execute(s("UPDATE Facmast SET Ms_SalesPC = 60 WHERE MS_NUM = 1202"));
    sale(20, 1201, QDate(2026, 1, 5), 0, 2, 20);     // 20 cylinders of 12.5: 250 kg
    sale(20, 1202, QDate(2025, 1, 5), 0, 2, 4);      // bought before the period
    sale(21, 2201, QDate(2026, 1, 2), 0, 1, 1000);   // raw gas bought: 80 cylinders
    SalesDistribution run(*dm);
    SalesDistribution::Options options = inGroup();
    options.quantity = 100;
    options.rawGasItem = 1;
    options.period = std::pair{QDate(2026, 1, 1), QDate(2026, 1, 31)};
    run.run(1, options);
    // 1202 has a row although its purchase lies before the period; 1203 and 1204, with neither
    // share nor purchase, have none.
    EXPECT_EQ(run.rows().recordCount(), 2);
    EXPECT_DOUBLE_EQ(column(run, 1201, "Qnt").toDouble(), 250);
    EXPECT_DOUBLE_EQ(column(run, 1201, "JarSales").toDouble(), 20);
    // 40 % of the quantity 100 is 40. Less the 20 cylinders sold this leaves 20 in SalesPc, while
    // InQnt has nothing received to start from and ends at 0 - 20 = -20.
    EXPECT_DOUBLE_EQ(column(run, 1201, "SalesAm").toDouble(), 40);
    EXPECT_DOUBLE_EQ(column(run, 1201, "InQnt").toDouble(), -20);
    EXPECT_DOUBLE_EQ(column(run, 1201, "SalesPc").toDouble(), 20);
    EXPECT_EQ(run.totals().cylinders, 80);

    options.byCarriedShare = true;
    run.run(1, options);
    // (80 + 100) × 40 % = 72 received, less the 20 sold.
    EXPECT_DOUBLE_EQ(column(run, 1201, "InQntPc").toDouble(), 72);
    EXPECT_DOUBLE_EQ(column(run, 1201, "InQnt").toDouble(), 52);
    // (80 + 100) × 60 % = 108. The 4 cylinders sold before the period are not taken off.
    EXPECT_DOUBLE_EQ(column(run, 1202, "InQnt").toDouble(), 108);
    EXPECT_DOUBLE_EQ(run.totals().netQuantity, 160);
    run.storeQuantities();
    EXPECT_DOUBLE_EQ(accountColumn(1202, "Ms_Qnt"), 108);

    // Without a period nothing was sold: the balance is the quantity by percentage.
    options.byCarriedShare = false;
    options.period.reset();
    run.run(1, options);
    EXPECT_TRUE(column(run, 1201, "Qnt").isNull());
    EXPECT_TRUE(column(run, 1201, "JarSales").isNull());
    EXPECT_DOUBLE_EQ(column(run, 1201, "InQnt").toDouble(), 0);
    EXPECT_DOUBLE_EQ(column(run, 1201, "SalesPc").toDouble(), 40);
}

TEST_F(SalesDistributionTest, RefusedGasRuns)
{
    // The first two cases ask for the carried share without the raw-gas item or without a period;
    // the third has a cylinder weight of zero, which is refused even without the carried share.
    const struct { bool byShare; std::optional<double> gas; bool period; double weight; } cases[] = {
        {true, std::nullopt, true, 12.5}, {true, 1.0, false, 12.5}, {false, std::nullopt, true, 0}};
    SalesDistribution run(*dm);
    for (const auto &one : cases) {
        SalesDistribution::Options options = inGroup();
        // A quantity is given in each case, so its absence cannot be the reason for the refusal.
        options.quantity = 100;
        options.byCarriedShare = one.byShare;
        options.rawGasItem = one.gas;
        if (one.period)
            options.period = std::pair{QDate(2026, 1, 1), QDate(2026, 1, 31)};
        options.cylinderWeight = one.weight;
        EXPECT_THROW(run.run(1, options), Platform::RuleError);
    }
}

TEST_F(SalesDistributionTest, ReportItemsPerAccount)
{
    // The row number in TabtInvnt decides the column: row 1 puts item 3 in Item1, row 2 puts item
    // 2 in Item2.
    db().execute(s("UPDATE TabtInvnt SET InNum = 3 WHERE No = 1"));
    db().execute(s("UPDATE TabtInvnt SET InNum = 2 WHERE No = 2"));
    // Lines are rounded before they are summed: 2.4 and 2.5 both become 2 and give 4, while their
    // sum of 4.9 would round to 5.
    sale(20, 1201, QDate(2026, 1, 5), 0, 3, 2.4);
    sale(20, 1201, QDate(2026, 1, 6), 0, 3, 2.5);
    sale(20, 1202, QDate(2026, 1, 5), 0, 2, 7);
    sale(20, 1203, QDate(2026, 1, 5), 0, 1, 9);      // not a report item
    SalesDistribution run(*dm);
    run.run(2, inGroup());
    EXPECT_EQ(run.itemNames(), (QStringList{s("سلعة"), s("جرة غاز")}));
    EXPECT_EQ(run.rows().recordCount(), 2);
    EXPECT_DOUBLE_EQ(column(run, 1201, "Item1").toDouble(), 4);   // 2 + 2, halves to even
    EXPECT_DOUBLE_EQ(column(run, 1202, "Item2").toDouble(), 7);
    for (const char *rest : {"Item3", "Item4", "Item5"})
        EXPECT_DOUBLE_EQ(column(run, 1202, rest).toDouble(), 0);
}

// Mode 3 weighs the quantities: 37.5 of 50 kg is 75 %. The 50 pieces of item 3 weigh nothing and
// leave the total as it is.
TEST_F(SalesDistributionTest, SharesByWeightedQuantity)
{
    sale(20, 1201, QDate(2026, 1, 5), 0, 2, 3);      // 37.5 kg
    sale(20, 1202, QDate(2026, 1, 5), 0, 2, 1);      // 12.5 kg
    sale(20, 1203, QDate(2026, 1, 5), 0, 3, 50);     // no weight
    SalesDistribution run(*dm);
    run.run(3, inGroup());
    EXPECT_DOUBLE_EQ(run.totals().periodTotal, 50);
    EXPECT_DOUBLE_EQ(column(run, 1201, "PCent").toDouble(), 75);
    EXPECT_DOUBLE_EQ(run.totals().percent, 100);
    run.storeShares();
    EXPECT_DOUBLE_EQ(accountColumn(1202, "Ms_SalesPC"), 25);
}

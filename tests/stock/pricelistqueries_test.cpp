/*
 * Builds a small price list of dated discounts for three accounts and compares what
 * Stock::PriceListQueries returns with figures worked out by hand. SetUp stores the accounts,
 * items and price rows; the discount test adds its own sale lines, while the other test needs only
 * the price rows. summary() turns one filter into a list of text rows, so a whole result can be
 * compared at once. The lists are compared in order, so the sorting of the rows is checked along
 * with their content.
 */
#include "stockfixture.h"

#include "stock/pricelistqueries.h"

using Stock::PriceListQueries;

class PriceListQueriesTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        addAccount(2100, "العملاء");
        addAccount(2101, "زبون أول");
        addAccount(2102, "زبون ثان");
        addAccount(3101, "زبون خارج المجموعة");
        // 3101 stays outside group 2100, so a filter on the group has a discounted sale to leave
        // out.
        db().execute(s("UPDATE Facmast SET MS_FLW = 2100 WHERE MS_NUM IN (2101, 2102)"));
        addItem(10, "سولار");
        addItem(11, "بنزين");
        addItem(12, "زيت بلا وزن");
        // Item 12 gets no weight, so its price row for 2102 must never turn into a discount.
        db().execute(s("UPDATE Finmast SET M_Weight = 1 WHERE M_NUM IN (10, 11)"));
        price(2101, 10, "2026-01-01", 2);
        price(2101, 10, "2026-03-01", 3);   // in force from March
        price(2101, 11, "2026-01-01", 0);   // no discount
        price(2102, 10, "2026-01-01", 1);
        price(2102, 12, "2026-01-01", 5);   // item without weight
        price(3101, 10, "2026-01-01", 4);
    }

    void price(double account, double item, const char *date, double discount)
    {
        // SPrice is the same in every row because the expected amounts come from the discount
        // alone: quantity times Discount.
        db().execute(s("INSERT INTO SalePrice (AcNum, InNum, SDate, SPrice, Discount) "
                       "VALUES (:a, :i, :d, 10, :x)"),
                     {{s("a"), account}, {s("i"), item}, {s("d"), s(date)}, {s("x"), discount}});
    }

    void sale(double account, const QDate &date, double item, double quantity,
              bool cancelled = false, int type = 1)
    {
        // The number is raised before use, so each document of a test gets its own. Direction 2
        // marks the line as outgoing.
        addLine(addBill(type, ++m_number, date, account, cancelled), item, 2, quantity);
    }

    // "account:quantity:amount" per summary row.
    QStringList summary(const PriceListQueries::DiscountFilter &filter)
    {
        Platform::Dataset query(&db());
        PriceListQueries::prepareDiscountSummary(query, filter);
        query.open();
        QStringList rows;
        for (query.first(); !query.eof(); query.next())
            rows.append(QStringLiteral("%1:%2:%3")
                            .arg(query.field(s("Bl_acno")).asFloat())
                            .arg(query.field(s("Qnt")).asFloat())
                            .arg(query.field(s("Amnt")).asFloat()));
        return rows;
    }

    int m_number = 0;
};

TEST_F(PriceListQueriesTest, DiscountsTakeTheRowInForceAndCountEachLineOnce)
{
    sale(2101, QDate(2026, 2, 10), 10, 100);    // January's row: 2 a unit
    sale(2101, QDate(2026, 3, 1), 10, 10);      // March's row from its own day: 3
    sale(2101, QDate(2026, 3, 5), 10, 1, true); // cancelled: nothing
    sale(2101, QDate(2026, 3, 5), 11, 50);      // discount 0: nothing
    sale(2102, QDate(2026, 2, 1), 10, 7);
    sale(2102, QDate(2026, 2, 1), 12, 7);       // no weight: nothing
    sale(3101, QDate(2026, 2, 1), 10, 1);
    sale(2101, QDate(2026, 2, 1), 10, 1000, false, 20);   // a dispatch

    PriceListQueries::DiscountFilter all;
    // 2101 has 100 x 2 from February and 10 x 3 from 1 March: 110 units, 230. If the March line
    // were paired with both price rows it would count twice and give 120 units and 250.
    EXPECT_EQ(summary(all), (QStringList{s("2101:110:230"), s("2102:7:7"), s("3101:1:4")}));

    PriceListQueries::DiscountFilter group;
    group.groupAccount = 2100;
    EXPECT_EQ(summary(group), (QStringList{s("2101:110:230"), s("2102:7:7")}));

    PriceListQueries::DiscountFilter period;
    period.from = QDate(2026, 3, 1);
    period.to = QDate(2026, 3, 31);
    // The sale dated 1 March lies on the first day of the period and must be included: 10 x 3 =
    // 30. The February sales drop out, and with them accounts 2102 and 3101.
    EXPECT_EQ(summary(period), (QStringList{s("2101:10:30")}));

    PriceListQueries::DiscountFilter dispatches;
    dispatches.documentType = 20;
    // The 1000 units of type 20 were absent from the default filter's result and now stand alone,
    // at January's 2 a unit.
    EXPECT_EQ(summary(dispatches), (QStringList{s("2101:1000:2000")}));

    Platform::Dataset details(&db());
    PriceListQueries::prepareDiscountDetails(details, all);
    details.open();
    QStringList rows;
    for (details.first(); !details.eof(); details.next())
        rows.append(QStringLiteral("%1/%2:%3x%4=%5")
                        .arg(details.field(s("Bl_acno")).asFloat())
                        .arg(details.field(s("Or_InvNum")).asFloat())
                        .arg(details.field(s("Qnt")).asFloat())
                        .arg(details.field(s("Discount")).asFloat())
                        .arg(details.field(s("Amnt")).asFloat()));
    // One row per sale line, with the discount that applied on its date; the two rows of 2101 add
    // up to the 230 of the summary.
    EXPECT_EQ(rows, (QStringList{s("2101/10:100x2=200"), s("2101/10:10x3=30"),
                                 s("2102/10:7x1=7"), s("3101/10:1x4=4")}));
}

TEST_F(PriceListQueriesTest, AccountsRowsAndDuplicateDates)
{
    Platform::Dataset accounts(&db());
    PriceListQueries::prepareAccounts(accounts);
    accounts.open();
    // 2100 has no price row and is not listed, while 2101 is listed once despite its three rows.
    EXPECT_EQ(accounts.recordCount(), 3);
    EXPECT_EQ(accounts.field(s("MS_DESC")).asString(), s("زبون أول"));

    Platform::Dataset rows(&db());
    PriceListQueries::prepareAccountRows(rows, 2101);
    rows.open();
    ASSERT_EQ(rows.recordCount(), 3);
    EXPECT_EQ(rows.field(s("M_name")).asString(), s("سولار"));

    // The serial of the March row, passed below as the row that the duplicate check has to ignore.
    const qint64 march = db().scalar(s("SELECT SerNo FROM SalePrice WHERE AcNum = 2101 "
                                       "AND InNum = 10 AND SDate = '2026-03-01'")).toLongLong();
    EXPECT_TRUE(PriceListQueries::isDuplicate(db(), 2101, 10, QDate(2026, 3, 1)));
    EXPECT_FALSE(PriceListQueries::isDuplicate(db(), 2101, 10, QDate(2026, 3, 1), march))
        << "the row itself is no duplicate";
    // The match is on the exact date: the March row is in force on 2 March, yet a new row for that
    // day is allowed.
    EXPECT_FALSE(PriceListQueries::isDuplicate(db(), 2101, 10, QDate(2026, 3, 2)));
    // Item 11 is priced for 2101 but not for 2102, so another account's row does not count.
    EXPECT_FALSE(PriceListQueries::isDuplicate(db(), 2102, 11, QDate(2026, 3, 1)));
}

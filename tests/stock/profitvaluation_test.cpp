/*
 * Checks the profit valuation query against one item whose stock and amounts can be worked out by
 * hand. SetUp stores cards with misleading totals, then the document lines that give the real
 * ones. The test runs the query once for each price basis and finally checks that the stored card
 * and the position of the open item dataset are unchanged.
 */
#include "stockfixture.h"

#include "stock/profitvaluation.h"

using Stock::ProfitValuation;

class ProfitValuationTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        addItem(1, "بضاعة");
        addItem(2, "خدمة", 0, 1);
        addItem(3, "بلا رصيد");
        addItem(4, "مادة خام", 0, 3);
        // The 999 totals are wrong on purpose, so a query that read them instead of the lines
        // would fail. This update covers every card and must come before item 3 is set back to 0.
        db().execute(s("UPDATE Finmast SET M_BBAL = 2, M_LBAL = 999, M_lprpr = 6, "
                       "M_satot = 999, M_putot = 999"));
        db().execute(s("UPDATE Finmast SET M_BBAL = 0 WHERE M_NUM = 3"));
        const qint64 cheap = addBill(3, 1, QDate(2026, 1, 5));
        addLine(cheap, 1, 1, 10, 4);      // 10 in at 4: the least purchase price
        const qint64 dear = addBill(3, 2, QDate(2026, 2, 5));
        addLine(dear, 1, 1, 5, 6);        // 5 in at 6
        const qint64 sale = addBill(1, 1, QDate(2026, 3, 5));
        addLine(sale, 1, 2, 12, 9);       // 12 out at 9
        const qint64 cancelled = addBill(3, 3, QDate(2026, 3, 6), 0, true);
        addLine(cancelled, 1, 1, 100, 1); // cancelled: neither amount nor least price
        const qint64 inAndOut = addBill(1, 2, QDate(2026, 3, 7));
        addLine(inAndOut, 3, 1, 1, 1);
        addLine(inAndOut, 3, 2, 1, 1);    // item 3 ends at 0 from 0: not valued
    }
};

TEST_F(ProfitValuationTest, ValuesTheGoodsWithStockFromLiveFigures)
{
    // Item 1: opening 2, final 2 + 15 - 12 = 5, purchases 40 + 30 = 70, sales 108.
    const struct
    {
        const char *name;
        bool leastPrice;
        double price;
        // Final stock at the price plus sales, less opening stock at the price plus purchases: 138
        // - 82 = 56 at 6, and 128 - 78 = 50 at 4.
        double profit;
    } cases[] = {
        {"last purchase price", false, 6, (5 * 6 + 108) - (2 * 6 + 70)},
        {"least purchase price", true, 4, (5 * 4 + 108) - (2 * 4 + 70)},
    };
    dm->finmast.open();
    // Parked on an item other than the valued one, so that any move of the dataset shows at the
    // end.
    dm->finmast.locate(s("M_NUM"), 3);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Platform::Dataset query(&db());
        ProfitValuation::prepare(query, c.leastPrice, false);
        query.open();
        // Items 2 and 4 also open with 2 in stock, so it is their type that keeps them out.
        ASSERT_EQ(query.recordCount(), 1) << "only goods with stock";
        EXPECT_EQ(query.field(s("M_NUM")).asInt(), 1);
        EXPECT_DOUBLE_EQ(query.field(s("M_BBAL")).asFloat(), 2);
        EXPECT_DOUBLE_EQ(query.field(s("M_LBAL")).asFloat(), 5);
        EXPECT_DOUBLE_EQ(query.field(s("Price")).asFloat(), c.price);
        EXPECT_DOUBLE_EQ(query.field(s("Profit")).asFloat(), c.profit);
    }
    EXPECT_DOUBLE_EQ(itemColumn(1, "M_LBAL"), 999) << "the valuation writes nothing";
    EXPECT_EQ(dm->finmast.field(s("M_NUM")).asInt(), 3) << "the card stays on its item";
}

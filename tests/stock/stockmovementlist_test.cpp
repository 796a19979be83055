/*
 * Checks the stock movement list against a few documents whose results can be added up by hand.
 * SetUp writes the same lines for each test; a test then calls build() with a filter and a flag
 * that turns on the bonus report, and reads rows(), totals() or exportRows() from that build. The
 * expected item lists follow the document dates given in SetUp, so changing a date, a line or a
 * direction there moves the numbers in several tests.
 */
#include "stockfixture.h"

#include "stock/stockmovementlist.h"

#include <functional>

// The stock movement list over a small company: items 10 and 11 under group 500, item 20
// alone; accounts 1201 and 1202 under 1200, and 2101; a purchase, a sale, a transfer, a stock
// document without account, a cancelled sale and a line without direction.
class StockMovementListTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        addItem(500, "مجموعة");
        addItem(10, "صنف أ", 500);
        addItem(11, "صنف ب", 500);
        addItem(20, "صنف ج");
        addAccount(1200, "الزبائن");
        addAccount(1201, "زبون أ");
        addAccount(1202, "زبون ب");
        addAccount(2101, "مورد");
        // addAccount writes 0 into MS_FLW, so the parent is set afterwards; the accountParent
        // filter needs it to find the lines of 1201 and 1202.
        db().execute(s("UPDATE Facmast SET MS_FLW = 1200 WHERE MS_NUM IN (1201, 1202)"));
        const qint64 purchase = addBill(3, 1, QDate(2026, 1, 5), 2101);
        addLine(purchase, 10, 1, 10, 5);
        addLine(purchase, 20, 1, 4, 8);
        const qint64 sale = addBill(1, 1, QDate(2026, 2, 3), 1201);
        addLine(sale, 10, 2, 3, 9);
        // Gives the sale's first line a bonus of 1 beside its quantity of 3. It must run before
        // the next addLine, because lastInsertId() names the row inserted last.
        db().execute(s("UPDATE Fborder SET Or_qnt2 = 1 WHERE Or_SerNo = :s"),
                     {{s("s"), db().lastInsertId()}});
        addLine(sale, 11, 2, 2, 7, 2);
        addLine(addBill(30, 1, QDate(2026, 2, 10)), 20, 2, 1, 8);
        addLine(addBill(41, 1, QDate(2026, 3, 1)), 11, 1, 6, 7, 2);
        addLine(addBill(1, 2, QDate(2026, 3, 2), 1202, true), 20, 2, 1, 8);
        addLine(addBill(1, 3, QDate(2026, 3, 3), 1202), 20, 0, 1, 8);
        // Runs once the lines are in, so that they get their amounts: 10 pieces at 5 make 50. The
        // bonus in Or_qnt2 adds nothing to the amount.
        db().execute(s("UPDATE Fborder SET Or_total2 = Or_qnt * Or_prc11"));
    }

    void addAccount(double number, const char *name)
    {
        db().execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_FLW) VALUES (:n, :d, 0)"),
                     {{s("n"), number}, {s("d"), s(name)}});
    }

    // Keeps the order and the repeats of the rows, so a comparison also catches a wrong sort or a
    // doubled line. It leaves the list's cursor past the last row.
    QList<double> listedItems(Stock::StockMovementList &list)
    {
        QList<double> items;
        Platform::Dataset &rows = list.rows();
        for (rows.first(); !rows.eof(); rows.next())
            items << rows.field(s("Or_InvNum")).asFloat();
        return items;
    }
};

TEST_F(StockMovementListTest, FiltersAsATable)
{
    using Filter = Stock::StockMovementFilter;
    // The expected items stand in date order. The item range includes both its ends: 11 to 20
    // gives 20 from the purchase, 11 from the sale, 20 from the transfer, 11 from the stock-in and
    // 20 from the cancelled sale.
    const struct Case
    {
        const char *name;
        std::function<void(Filter &)> set;
        QList<double> items;
    } cases[] = {
        {"nothing: every line with a direction, cancelled ones too", [](Filter &) {},
         {10, 20, 10, 11, 20, 11, 20}},
        {"one item", [](Filter &f) { f.item = 10; }, {10, 10}},
        {"items of a group", [](Filter &f) { f.itemGroup = 500; }, {10, 10, 11, 11}},
        {"an item range", [](Filter &f) { f.itemRange = std::make_pair(11.0, 20.0); },
         {20, 11, 20, 11, 20}},
        {"one account", [](Filter &f) { f.account = 1201; }, {10, 11}},
        {"accounts under a parent", [](Filter &f) { f.accountParent = 1200; }, {10, 11, 20}},
        {"an account range", [](Filter &f) { f.accountRange = std::make_pair(2000.0, 3000.0); },
         {10, 20}},
        {"a period", [](Filter &f) {
             f.period = std::make_pair(QDate(2026, 2, 1), QDate(2026, 2, 28));
         }, {10, 11, 20}},
        {"a type", [](Filter &f) { f.type = 41; }, {11}},
        {"a store", [](Filter &f) { f.store = 2; }, {11, 11}},
        {"transfers left out", [](Filter &f) { f.excludeTransfers = true; },
         {10, 20, 10, 11, 11, 20}},
        {"in only", [](Filter &f) { f.direction = 1; }, {10, 20, 11}},
        {"out only", [](Filter &f) { f.direction = 2; }, {10, 11, 20, 20}},
        {"two filters", [](Filter &f) { f.itemGroup = 500; f.direction = 2; }, {10, 11}},
    };
    // One list is rebuilt for the whole table, so a filter or total left over from the case before
    // would show.
    Stock::StockMovementList list(db(), s("1"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Filter filter;
        c.set(filter);
        list.build(filter, false);
        EXPECT_EQ(listedItems(list), c.items);
        EXPECT_EQ(list.totals().lines, c.items.size());
    }
}

TEST_F(StockMovementListTest, TotalsByDirection)
{
    Stock::StockMovementList list(db(), s("1"));
    list.build({}, false);
    const Stock::StockMovementTotals &totals = list.totals();
    // In: 10 + 4 + 6. The outgoing quantity counts the bonus, 3 + 1 for item 10, while its amount
    // stays 3 × 9 = 27.
    EXPECT_DOUBLE_EQ(*totals.inQuantity, 20);
    EXPECT_DOUBLE_EQ(*totals.inAmount, 50 + 32 + 42);
    EXPECT_DOUBLE_EQ(*totals.outQuantity, 3 + 1 + 2 + 1 + 1);
    EXPECT_DOUBLE_EQ(*totals.outAmount, 27 + 14 + 8 + 8);
    // The first row is the purchase of item 10: its quantity stands in Wared, and Sader is null,
    // not zero.
    list.rows().first();
    EXPECT_DOUBLE_EQ(list.rows().field(s("Wared")).asFloat(), 10);
    EXPECT_TRUE(list.rows().field(s("Sader")).isNull());

    Stock::StockMovementFilter incoming;
    incoming.direction = 1;
    list.build(incoming, false);
    // With incoming lines only, the outgoing totals hold no value at all, which differs from a
    // total of 0.
    EXPECT_FALSE(list.totals().outAmount.has_value());
    EXPECT_FALSE(list.totals().outQuantity.has_value());
}

TEST_F(StockMovementListTest, TheBonusReportShowsTheBonusAndExportsTheWholeQuantity)
{
    Stock::StockMovementList list(db(), s("1"));
    list.build({}, true);
    ASSERT_EQ(list.rows().recordCount(), 1);
    list.rows().first();
    // Only the sale of item 10 has a bonus. Sader shows that bonus, 1, while Qnt and the exported
    // column hold 3 + 1 = 4.
    EXPECT_DOUBLE_EQ(list.rows().field(s("Sader")).asFloat(), 1);
    EXPECT_DOUBLE_EQ(list.rows().field(s("Qnt")).asFloat(), 4);

    Platform::Dataset exported;
    const QString table = list.exportRows(exported);
    ASSERT_EQ(exported.recordCount(), 1);
    exported.first();
    EXPECT_DOUBLE_EQ(exported.field(s("صادر")).asFloat(), 4);
    EXPECT_EQ(value("SELECT count(*) FROM sqlite_temp_master WHERE name = :t",
                    {{s("t"), table}}).toInt(), 1);
    // The list reads the lines themselves: only the export writes a table.
    EXPECT_EQ(value("SELECT count(*) FROM sqlite_temp_master WHERE name = '1InvTranRows'")
                  .toInt(), 0);
    // Temporary tables are named in sqlite_temp_master, so this second look shows that the export
    // left no table in the database itself.
    EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE name LIKE '1InvTran%'").toInt(), 0);
    exported.close();
}

TEST_F(StockMovementListTest, ALongListIsCountedByItsTotalsAndReadInOrder)
{
    // 5,000 more lines of item 20 in one document dated after the others: more than the list
    // reads at once.
    const qint64 bill = addBill(3, 9, QDate(2026, 4, 1), 2101);
    addIncomingLines(bill, 20, 5000);
    Stock::StockMovementList list(db(), s("1"));
    list.build({}, false);
    Platform::Dataset &rows = list.rows();
    EXPECT_EQ(list.totals().lines, 5007);
    EXPECT_EQ(rows.recordCount(), 5007);
    // The added lines carry the quantities 1 to 5000, which sum to 12,502,500; the 20 comes from
    // the lines of SetUp.
    EXPECT_DOUBLE_EQ(*list.totals().inQuantity, 20 + 5000.0 * 5001 / 2);
    rows.first();
    EXPECT_DOUBLE_EQ(rows.field(s("Or_InvNum")).asFloat(), 10);
    rows.last();
    EXPECT_DOUBLE_EQ(rows.field(s("Wared")).asFloat(), 5000);
    EXPECT_EQ(rows.field(s("Bl_SerNo")).asLongLong(), bill);
    // From row 5007, 4999 rows back is row 8: the first added line, of quantity 1, right after the
    // seven earlier ones.
    rows.moveBy(-4999);
    EXPECT_DOUBLE_EQ(rows.field(s("Qnt")).asFloat(), 1);
}

TEST_F(StockMovementListTest, TheDefaultPeriodFollowsTheStockInType)
{
    Stock::StockMovementList list(db(), s("1"));
    // ListPer 0 gives no period, 1 the whole month and 2 the single day.
    const struct { int choice; std::optional<std::pair<QDate, QDate>> period; } cases[] = {
        {0, std::nullopt},
        {1, std::make_pair(QDate(2026, 3, 1), QDate(2026, 3, 31))},
        {2, std::make_pair(QDate(2026, 3, 2), QDate(2026, 3, 2))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choice);
        db().execute(s("UPDATE Counters SET ListPer = :c WHERE Counter_No = 41"),
                     {{s("c"), c.choice}});
        // The list was made before the setting changed, so the choice has to be read from Counters
        // at each call.
        EXPECT_EQ(list.defaultPeriod(), c.period);
    }
}

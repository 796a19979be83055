/*
 * Checks the item list query against a test database: its balances, filters, store view, sums,
 * statement count and query plan. A test stores items with an opening and a deliberately wrong
 * stored balance, adds document lines through the line helper, then prepares a Dataset from a
 * Filter, opens it and compares the rows in order. Because the stored figure is 999, a query that
 * read it instead of adding up the documents would show at once. The last two tests leave the
 * figures aside and guard the cost, by counting traced statements and reading SQLite's plan.
 */
#include "stockfixture.h"

#include "stock/itemlistquery.h"

#include <sqlite3.h>

#include <QMap>

using Stock::ItemListQuery;

namespace {

// Trace callback for sqlite3_trace_v2: the second argument is the context pointer given at
// registration, so that pointer must be an int that outlives the tracing. SQLite calls it as a
// statement starts to run.
int countStatement(unsigned, void *counter, void *, void *)
{
    ++*static_cast<int *>(counter);
    return 0;
}

} // namespace

class ItemListQueryTest : public StockTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs before the insert, which needs its database and tables.
        StockTest::SetUp();
        db().execute(s("INSERT INTO INVENTORY (INVN_NO, INVN_DESC) VALUES (2, 'الفرع')"));
    }

    // An item with a stale stored balance (999), its opening and minimum / maximum.
    void item(double number, double opening, double minimum = 0, double maximum = 0,
              int type = 0)
    {
        addItem(number, "صنف", 0, type);
        db().execute(s("UPDATE Finmast SET M_BBAL = :b, M_LBAL = 999, M_min = :mn, M_max = :mx "
                       "WHERE M_NUM = :n"),
                     {{s("n"), number}, {s("b"), opening}, {s("mn"), minimum},
                      {s("mx"), maximum}});
    }

    // Stores one line in a bill of its own, of type 3 when the direction is 1 (in) and type 1
    // otherwise (out). Cancelling is a mark on the bill, not on the line, so a cancelled line is
    // still present in Fborder and the query has to look at its document to leave it out.
    void line(double item, int direction, double quantity, double bonus = 0,
              bool cancelled = false, int store = 1)
    {
        const qint64 bill = addBill(direction == 1 ? 3 : 1, ++m_bills, QDate(2026, 3, 1), 0,
                                    cancelled);
        db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_Flag, Or_qnt, Or_qnt2, "
                       "Or_InvNo) VALUES (:b, :i, :f, :q, :q2, :st)"),
                     {{s("b"), bill}, {s("i"), item}, {s("f"), direction}, {s("q"), quantity},
                      {s("q2"), bonus}, {s("st"), store}});
    }

    // Item number -> LBal of the rows the filter lists, in their order.
    QList<QPair<int, double>> listed(const ItemListQuery::Filter &filter)
    {
        Platform::Dataset query(&db());
        ItemListQuery::prepare(query, filter);
        query.open();
        QList<QPair<int, double>> rows;
        // Columns are found by name once, after the open, and the rows are then read by index. The
        // result keeps the query's order, so comparing lists checks the sorting as well as the
        // contents.
        const int number = query.field(s("M_NUM")).index();
        const int balance = query.field(s("LBal")).index();
        for (int row = 0; row < query.recordCount(); ++row)
            rows.append({query.valueAt(row, number).toInt(),
                         query.valueAt(row, balance).toDouble()});
        return rows;
    }

    // Number of the last bill added. GoogleTest builds a new fixture object for each test, so the
    // numbering starts again at 1.
    int m_bills = 0;
};

TEST_F(ItemListQueryTest, BalancesComeFromTheDocumentsNotTheStoredFigure)
{
    item(1, 4);          // 4 + 10 in + 2 bonus - 3 out; a cancelled sale of 5 counts nothing
    line(1, 1, 10, 2);
    line(1, 2, 3);
    line(1, 2, 5, 0, true);
    item(2, 0);          // no line: its opening
    item(3, 1.0004);     // rounded to 3 decimals
    // 1.0004 - 0.0001 is 1.0003, listed as 1. The lists are compared by exact equality, so a
    // balance left unrounded would fail.
    line(3, 2, 0.0001);
    item(4, 5, 0, 0, 77);   // type 77 has no InvTypes row: never listed
    const QList<QPair<int, double>> expected{{1, 13}, {2, 0}, {3, 1}};
    EXPECT_EQ(listed({}), expected);

    Platform::Dataset query(&db());
    ItemListQuery::prepare(query, {});
    query.open();
    ASSERT_TRUE(query.locate(s("M_NUM"), 1));
    // The bonus belongs to the incoming total: 10 + 2 = 12. The outgoing total is 3, without the
    // cancelled 5.
    EXPECT_DOUBLE_EQ(query.field(s("m_wtot")).asFloat(), 12);
    EXPECT_DOUBLE_EQ(query.field(s("m_stot")).asFloat(), 3);
    // The query gives the live balance under the stored column's name too, 13 here, while the
    // table still holds 999 afterwards.
    EXPECT_DOUBLE_EQ(query.field(s("M_LBAL")).asFloat(), 13);
    EXPECT_DOUBLE_EQ(query.field(s("BBal")).asFloat(), 4);
    EXPECT_DOUBLE_EQ(itemColumn(1, "M_LBAL"), 999) << "listing writes nothing";
}

TEST_F(ItemListQueryTest, BalanceAndLimitModesTestTheLiveBalance)
{
    item(1, 0, 5, 0);    // live -2 (stored 999): below its minimum
    line(1, 2, 2);
    item(2, 5, 5, 4);    // live 5: equal to its minimum, above its maximum
    item(3, 0, 0, 0);    // live 0
    item(4, 7, 0, 6);    // live 7: above its maximum
    using B = ItemListQuery::Balance;
    using L = ItemListQuery::Limits;
    // The four live balances are -2, 5, 0 and 7, placed on or across the borders the filters test.
    // Both limits are strict: item 2 at 5 is not below its minimum of 5 but is above its maximum
    // of 4. Had the stored 999 been tested, all four would count as above zero and item 1 would
    // not be below its minimum.
    const struct
    {
        const char *name;
        B balance;
        L limits;
        QList<int> numbers;
    } cases[] = {
        {"every balance", B::All, L::All, {1, 2, 3, 4}},
        {"not zero", B::NotZero, L::All, {1, 2, 4}},
        {"above zero", B::AboveZero, L::All, {2, 4}},
        {"below zero", B::BelowZero, L::All, {1}},
        {"zero", B::Zero, L::All, {3}},
        {"below the minimum (equal is not)", B::All, L::BelowMinimum, {1}},
        {"above the maximum (0 is no maximum above 0)", B::All, L::AboveMaximum, {2, 4}},
        {"both filters", B::AboveZero, L::AboveMaximum, {2, 4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each case, so that no choice carries over from the one before.
        ItemListQuery::Filter filter;
        filter.balance = c.balance;
        filter.limits = c.limits;
        QList<int> numbers;
        for (const auto &row : listed(filter))
            numbers.append(row.first);
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST_F(ItemListQueryTest, SubStoresGiveTheOpeningAndTheStoreList)
{
    item(1, 100);   // M_BBAL stale: the stores' openings count
    item(2, 0);
    // Values are store, item, opening and stored balance. Item 1 opens with 3 in store 1 and 4 in
    // store 2; item 2 opens with 1 in store 2 and has no row in store 1.
    db().execute(s("INSERT INTO INVMAST (INV_NO, INV_NUM, INV_BBAL, INV_LBAL) VALUES "
                   "(1, 1, 3, 999), (2, 1, 4, 999), (2, 2, 1, 999)"));
    line(1, 1, 10, 0, false, 1);
    line(1, 2, 6, 0, false, 2);
    line(1, 2, 1, 0, true, 2);
    line(2, 2, 2, 0, false, 2);

    ItemListQuery::Filter general;
    general.subStores = true;
    // With sub-stores on and no store chosen, item 1 opens with 3 + 4 = 7 instead of its own 100,
    // giving 7 + 10 - 6 = 11. Item 2 gives 1 - 2 = -1.
    const QList<QPair<int, double>> all{{1, 3 + 4 + 10 - 6}, {2, 1 - 2}};
    EXPECT_EQ(listed(general), all);

    ItemListQuery::Filter store = general;
    store.store = 2;
    // One store counts its own opening and lines: 4 - 6 = -2 for item 1. The 10 received in store
    // 1 and the cancelled line in store 2 stay out.
    const QList<QPair<int, double>> inStore{{1, 4 - 6}, {2, 1 - 2}};
    EXPECT_EQ(listed(store), inStore);
    store.store = 1;
    // Item 2 drops out of the list, having neither an INVMAST row nor a line in store 1.
    const QList<QPair<int, double>> inFirst{{1, 3 + 10}};
    EXPECT_EQ(listed(store), inFirst);

    // The store list: the balance filter tests the store's balance; limits do not apply.
    store.store = 2;
    // The balances in store 2 are -2 and -1, so nothing is left above zero.
    store.balance = ItemListQuery::Balance::AboveZero;
    EXPECT_TRUE(listed(store).isEmpty());
    // The balance choice goes back to All first; otherwise it would still empty the list.
    store.balance = ItemListQuery::Balance::All;
    store.limits = ItemListQuery::Limits::BelowMinimum;
    EXPECT_EQ(listed(store).size(), 2);

    Platform::Dataset query(&db());
    ItemListQuery::prepare(query, store);
    query.open();
    ASSERT_TRUE(query.locate(s("M_NUM"), 1));
    EXPECT_DOUBLE_EQ(query.field(s("INV_BBal")).asFloat(), 4);
    // The store's balance is worked out as 4 - 6, not taken from the 999 stored in INVMAST.
    EXPECT_DOUBLE_EQ(query.field(s("INV_LBal")).asFloat(), -2);
}

TEST_F(ItemListQueryTest, ItemFiltersAndGroupMark)
{
    addItem(10, "مواد غذائية");
    addItem(11, "زيت ذرة", 10);
    addItem(12, "زيت_زيتون", 10);
    addItem(20, "أدوات", 0, 3);
    db().execute(s("UPDATE Finmast SET M_ldate = '2026-01-10', M_SALEAC = 401, M_CUR = 2 "
                   "WHERE M_NUM = 11"));
    using F = ItemListQuery::Filter;
    auto numbers = [this](const F &filter) {
        QList<int> result;
        for (const auto &row : listed(filter))
            result.append(row.first);
        return result;
    };
    F members;
    // The group filter lists the items filed under item 10 and leaves out item 10 itself.
    members.groupItem = 10;
    EXPECT_EQ(numbers(members), (QList<int>{11, 12}));
    F range;
    range.fromNumber = 11;
    range.toNumber = 19;
    EXPECT_EQ(numbers(range), (QList<int>{11, 12}));
    F name;
    // An underscore matches any one character in SQL LIKE. Taken as a pattern it would list all
    // four items; taken literally it finds just item 12.
    name.namePart = s("_");
    EXPECT_EQ(numbers(name), (QList<int>{12}));
    F type;
    type.itemType = 3;
    EXPECT_EQ(numbers(type), (QList<int>{20}));
    F dates;
    dates.lastMoveFrom = QDate(2026, 1, 1);
    dates.lastMoveTo = QDate(2026, 1, 31);
    EXPECT_EQ(numbers(dates), (QList<int>{11}));
    F account;
    account.salesAccount = 401;
    account.currency = 2;
    EXPECT_EQ(numbers(account), (QList<int>{11}));

    F today;
    // The day is handed in through the filter, so the count of days does not depend on the clock:
    // from 10 to 20 January is 10.
    today.today = QDate(2026, 1, 20);
    Platform::Dataset query(&db());
    ItemListQuery::prepare(query, today);
    query.open();
    ASSERT_TRUE(query.locate(s("M_NUM"), 10));
    // Nothing in this test flags item 10 as a group; items 11 and 12 are filed under it. The mark
    // surrounds its name and replaces its unit, while item 11 keeps its plain name.
    EXPECT_EQ(query.field(s("M_name")).asString(), s("+++ مواد غذائية +++"));
    EXPECT_EQ(query.field(s("M_unit")).asString(), s("+++++"));
    EXPECT_EQ(query.field(s("IsGroup")).asInt(), 1);
    ASSERT_TRUE(query.locate(s("M_NUM"), 11));
    EXPECT_EQ(query.field(s("M_name")).asString(), s("زيت ذرة"));
    EXPECT_EQ(query.field(s("days")).asInt(), 10);
}

TEST_F(ItemListQueryTest, SumsAndOneStatementWhateverTheNumberOfItems)
{
    // Adds items, then counts the statements run by preparing, opening and summing the list.
    // Numbers start from 1000 times the count (3001 to 3003, then 60001 to 60060), so the two
    // calls do not collide. Items of the first call remain, so the second lists 63.
    auto statementsFor = [this](int items) {
        for (int i = 1; i <= items; ++i) {
            item(1000 * items + i, 2);
            line(1000 * items + i, 2, 1);
        }
        int statements = 0;
        // Tracing starts after the inserts, so they are not counted.
        sqlite3_trace_v2(db().handle(), SQLITE_TRACE_STMT, countStatement, &statements);
        Platform::Dataset query(&db());
        ItemListQuery::Filter filter;
        filter.balance = ItemListQuery::Balance::AboveZero;
        ItemListQuery::prepare(query, filter);
        query.open();
        const ItemListQuery::Sums sums = ItemListQuery::sums(query);
        // A mask of 0 with no callback ends the tracing. It must happen before the lambda returns,
        // because the counter is a local variable.
        sqlite3_trace_v2(db().handle(), 0, nullptr, nullptr);
        EXPECT_EQ(sums.count, query.recordCount());
        return statements;
    };
    const int few = statementsFor(3);
    const int more = statementsFor(60);
    // One further statement per item would make the second count larger by at least 60.
    EXPECT_EQ(few, more);

    Platform::Dataset query(&db());
    ItemListQuery::prepare(query, {});
    query.open();
    const ItemListQuery::Sums sums = ItemListQuery::sums(query);
    EXPECT_EQ(sums.count, 63);
    // 3 + 60 = 63 items, each opening with 2 and giving out 1, which leaves 1.
    EXPECT_DOUBLE_EQ(sums.opening, 63 * 2);
    EXPECT_DOUBLE_EQ(sums.balance, 63 * 1);
}

// Each item's lines are read from the lines' item index, their documents looked up in the set of
// documents not cancelled: the set must not drive the lines' document index, which would read
// every document's lines once for every item.
TEST_F(ItemListQueryTest, EachItemsLinesComeFromTheItemIndex)
{
    for (int i = 1; i <= 3; ++i) {
        item(i, 0);
        line(i, 2, 1);
    }
    for (const bool subStores : {false, true}) {
        SCOPED_TRACE(subStores);
        ItemListQuery::Filter filter;
        filter.subStores = subStores;
        const ItemListQuery::Built built = ItemListQuery::build(filter);
        // EXPLAIN QUERY PLAN describes how SQLite would run the query without running it. The
        // fourth column, index 3, holds the readable text of a step.
        Platform::Statement plan(db(), s("EXPLAIN QUERY PLAN ") + built.sql);
        plan.bind(built.params);
        QString detail;
        while (plan.next())
            detail += plan.value(3).toString() + s("; ");
        // The checks match SQLite's own wording, so renaming the index Fborder_Moves or its column
        // means changing these strings too. Both forms of the query, with and without sub-stores,
        // have to pass.
        EXPECT_TRUE(detail.contains(s("Fborder_Moves (Or_InvNum=?)"))) << detail.toStdString();
        EXPECT_FALSE(detail.contains(s("Or_BlSerNo=?"))) << detail.toStdString();
    }
}

/*
 * Checks the movement card of one item: its previous balance, its rows with a running balance, its
 * totals and the choices that narrow it. Tests add bills and lines for item 10, take the options
 * from all(), change what they need and call build, which returns the totals and fills the dataset
 * that card.rows() gives. Helpers then walk that dataset and compare it with expected rows. The
 * long-card test works out order and balances again in plain SQL and C++, then compares them with
 * the card however it is walked.
 */
#include "stockfixture.h"

#include "core/balances.h"
#include "stock/itemmovements.h"

#include <QHash>

#include <limits>
#include <utility>
#include <vector>

// The movement card of item 10 (opening balance 5, in store 1 3 and in store 2 2) over a few
// documents; a row of the card as (in, out, balance).
class ItemMovementCardTest : public StockTest
{
protected:
    // The card carries its figures in columns named for other things: Or_Dlvry holds the incoming
    // quantity, Or_Offer the outgoing one and Or_bill the running balance.
    struct Row
    {
        double in;
        double out;
        double balance;
    };

    void SetUp() override
    {
        StockTest::SetUp();
        addItem(10, "صنف");
        // M_BCNTR is the opening in pieces. It differs from the opening quantity of 5, so a report
        // that takes the wrong one shows it.
        db().execute(s("UPDATE Finmast SET M_BBAL = 5, M_BCNTR = 1 WHERE M_NUM = 10"));
        // The two store openings, 3 and 2, add up to the item's 5. A card for one store starts
        // from its own figure.
        db().execute(s("INSERT INTO INVMAST (INV_NO, INV_NUM, INV_BBAL, INV_LBAL) "
                       "VALUES (1, 10, 3, 0), (2, 10, 2, 0)"));
    }

    // A line with its bonus and count.
    void addMove(qint64 bill, int direction, double quantity, int store = 1, double bonus = 0,
                 double count = 0)
    {
        addLine(bill, 10, direction, quantity, 2, store);
        // The line is found by the connection's last inserted row, so nothing may be inserted
        // between addLine and this update.
        db().execute(s("UPDATE Fborder SET Or_qnt2 = :b, Or_Cntr = :c WHERE Or_SerNo = :s"),
                     {{s("b"), bonus}, {s("c"), count}, {s("s"), db().lastInsertId()}});
    }

    // Walks the whole card and leaves its dataset past the last row. A test that reads a field
    // afterwards must move to a row first.
    std::vector<Row> rows(Stock::ItemMovementCard &card)
    {
        std::vector<Row> result;
        Platform::Dataset &rows = card.rows();
        for (rows.first(); !rows.eof(); rows.next())
            result.push_back({rows.field(s("Or_Dlvry")).asFloat(),
                              rows.field(s("Or_Offer")).asFloat(),
                              rows.field(s("Or_bill")).asFloat()});
        return result;
    }

    void expectRows(Stock::ItemMovementCard &card, const std::vector<Row> &expected)
    {
        const std::vector<Row> found = rows(card);
        // A different size stops the helper here, before the loop could index past the shorter
        // list. The assertion leaves just this helper; the calling test goes on.
        ASSERT_EQ(found.size(), expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(found[i].in, expected[i].in);
            EXPECT_DOUBLE_EQ(found[i].out, expected[i].out);
            EXPECT_DOUBLE_EQ(found[i].balance, expected[i].balance);
        }
    }

    // The plainest card: item 10 with the other options at their defaults. Tests start from it and
    // set what they vary.
    Stock::MovementCardOptions all() const
    {
        Stock::MovementCardOptions options;
        options.item = 10;
        return options;
    }

    // January: in 10 (store 1); 2 February: out 4 (store 2) and in 6 (store 1) the same day;
    // a transfer out of 1 in March; a cancelled sale of 100 in March.
    void addYear()
    {
        addMove(addBill(41, 1, QDate(2026, 1, 10)), 1, 10);
        // The outgoing bill of 2 February is added before the incoming one of that day, so a card
        // that shows the incoming line first cannot owe it to the order of insertion.
        const qint64 february = addBill(42, 1, QDate(2026, 2, 2));
        addMove(february, 2, 4, 2);
        addMove(addBill(41, 2, QDate(2026, 2, 2)), 1, 6);
        addMove(addBill(30, 1, QDate(2026, 3, 5)), 2, 1);
        // If this sale were counted, the card would end at 16 - 100 = -84 instead of 16.
        addMove(addBill(1, 1, QDate(2026, 3, 6), 0, true), 2, 100);
    }
};

TEST_F(ItemMovementCardTest, AnItemWithoutMovementsShowsItsOpeningBalance)
{
    Stock::ItemMovementCard card(db(), s("1"));
    const Stock::MovementCardTotals totals = card.build(all());
    EXPECT_DOUBLE_EQ(totals.previous, 5);
    EXPECT_DOUBLE_EQ(totals.final, 5);
    // The opening balance is not a row of the card: it is found in the totals, and the dataset
    // stays empty.
    EXPECT_EQ(totals.rows, 0);
    EXPECT_TRUE(card.rows().isEmpty());
}

TEST_F(ItemMovementCardTest, ALongCardIsCountedByItsTotalsAndEndsOnTheFinalBalance)
{
    // 5,000 lines in one document: more than the card reads at once.
    addIncomingLines(addBill(41, 1, QDate(2026, 1, 10)), 10, 5000);
    Stock::ItemMovementCard card(db(), s("1"));
    const Stock::MovementCardTotals totals = card.build(all());
    EXPECT_EQ(totals.rows, 5000);
    EXPECT_EQ(card.rows().recordCount(), 5000);
    card.rows().last();
    // The expected sum is that of the quantities 1 to 5000, which is 12,502,500; with the opening
    // of 5 the last row must show 12,502,505, the same as the final balance of the totals.
    EXPECT_DOUBLE_EQ(card.rows().field(s("Or_bill")).asFloat(), 5 + 5000.0 * 5001 / 2);
    EXPECT_DOUBLE_EQ(totals.final, 5 + 5000.0 * 5001 / 2);
}

TEST_F(ItemMovementCardTest, CardsOfTheChoices)
{
    addYear();
    // A choice is a function that alters the plain options, with the previous balance, rows and
    // final balance it should give.
    struct Case
    {
        const char *name;
        std::function<void(Stock::MovementCardOptions &)> choose;
        double previous;
        std::vector<Row> rows;
        double final;
    };
    // The full card runs 5 + 10 = 15, + 6 = 21, - 4 = 17, - 1 = 16. For February the January
    // receipt moves into the previous balance, 5 + 10 = 15. For store 2 the card starts from that
    // store's opening: 2 - 4 = -2.
    const Case cases[] = {
        {"all dates: incoming first on the same date, cancelled left out", [](auto &) {}, 5,
         {{10, 0, 15}, {6, 0, 21}, {0, 4, 17}, {0, 1, 16}}, 16},
        {"a period: earlier movements in the previous balance",
         [](auto &o) { o.period = true; o.from = QDate(2026, 2, 1); o.to = QDate(2026, 2, 28); },
         15, {{6, 0, 21}, {0, 4, 17}}, 17},
        {"transfers left out of the list, not of the previous balance",
         [](auto &o) {
             // The period starts the day after the transfer of 5 March. Its previous balance is
             // still 5 + 10 + 6 - 4 - 1 = 16; leaving the transfer out there too would give 17.
             // The only document inside the period is cancelled, so no row is listed.
             o.period = true; o.from = QDate(2026, 3, 6); o.to = QDate(2026, 3, 31);
             o.excludeTransfers = true;
         },
         16, {}, 16},
        {"transfers left out", [](auto &o) { o.excludeTransfers = true; }, 5,
         {{10, 0, 15}, {6, 0, 21}, {0, 4, 17}}, 17},
        {"one store: its opening balance", [](auto &o) { o.oneStore = true; o.store = 2; }, 2,
         {{0, 4, -2}}, -2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stock::MovementCardOptions options = all();
        c.choose(options);
        // A new card for each case, so the result cannot depend on an earlier build.
        Stock::ItemMovementCard card(db(), s("1"));
        const Stock::MovementCardTotals totals = card.build(options);
        EXPECT_DOUBLE_EQ(totals.previous, c.previous);
        expectRows(card, c.rows);
        EXPECT_DOUBLE_EQ(totals.final, c.final);
        EXPECT_EQ(totals.rows, int(c.rows.size()));
    }
}

TEST_F(ItemMovementCardTest, TheCountReportCountsPiecesAndTheBonusMoves)
{
    addMove(addBill(41, 1, QDate(2026, 1, 10)), 1, 10, 1, 2, 4);
    addMove(addBill(42, 1, QDate(2026, 1, 11)), 2, 3, 1, 0, 1);
    Stock::ItemMovementCard card(db(), s("1"));
    card.build(all());
    // The bonus moves stock like the quantity does: 10 + 2 = 12 in gives 17, and 3 out leaves 14.
    expectRows(card, {{12, 0, 17}, {0, 3, 14}});

    Stock::MovementCardOptions pieces = all();
    pieces.countReport = true;
    // The same card is built again with other options, and its rows are replaced. Pieces start
    // from the opening count of 1: 1 + 4 = 5, then 5 - 1 = 4.
    const Stock::MovementCardTotals totals = card.build(pieces);
    EXPECT_DOUBLE_EQ(totals.previous, 1);
    expectRows(card, {{4, 0, 5}, {0, 1, 4}});
    // expectRows has left the dataset at its end, so it has to return to a row before a field is
    // read.
    card.rows().first();
    // In the count report the quantity column still tells the goods moved, bonus included, beside
    // the pieces.
    EXPECT_DOUBLE_EQ(card.rows().field(s("Or_qnt")).asFloat(), 12);
}

TEST_F(ItemMovementCardTest, TheFinalBalanceIsTheRebalancedStoredBalance)
{
    addYear();
    // Opens the item dataset if it is closed; the comma expression yields true after open(), so
    // the assertion can wrap the call.
    ASSERT_TRUE(dm->finmast.isActive() || (dm->finmast.open(), true));
    // The set-up changed the item by direct SQL, so the dataset is read again. RecalcItemBalance
    // takes no item number, hence the locate on item 10 before it.
    dm->finmast.requery();
    ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 10));
    Core::RecalcItemBalance();
    Stock::ItemMovementCard card(db(), s("1"));
    // Two separate calculations have to meet at 5 + 10 + 6 - 4 - 1 = 16: the card's final balance
    // and the balance stored by the recalculation.
    EXPECT_DOUBLE_EQ(card.build(all()).final, itemColumn(10, "M_LBAL"));
}

TEST_F(ItemMovementCardTest, TheRangeSelectsItemsWithLinesEvenCancelledOnes)
{
    addItem(11, "آخر");
    addItem(12, "ثالث");
    addYear();
    // Gives item 12 a line in the cancelled sale and nowhere else, while item 11 has no line at
    // all. The range 10 to 12 must therefore give 10 and 12.
    db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_Flag, Or_qnt) "
                   "SELECT Bl_SerNo, 12, 2, 1 FROM Fbills WHERE Deleted = 1"));
    Stock::ItemMovementCard card(db(), s("1"));
    EXPECT_EQ(card.itemsWithMovements(10, 12, all()), (QList<double>{10, 12}));
    Stock::MovementCardOptions april = all();
    april.period = true;
    april.from = QDate(2026, 4, 1);
    april.to = QDate(2026, 4, 30);
    EXPECT_TRUE(card.itemsWithMovements(10, 12, april).isEmpty());
}

TEST_F(ItemMovementCardTest, TheCardWritesNoTable)
{
    addYear();
    // Counted before the card is constructed, so a temporary table made by its constructor would
    // be noticed as well as one made by build.
    const int tables = value("SELECT count(*) FROM sqlite_temp_master").toInt();
    Stock::ItemMovementCard card(db(), s("1"));
    card.build(all());
    EXPECT_EQ(value("SELECT count(*) FROM sqlite_temp_master").toInt(), tables);
    EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE name LIKE '1InvTran%'").toInt(), 0);
}

// A card of 6,000 movements on 300 days, in and out on the same day, some documents without a
// number: read a page at a time, walked forwards, backwards from the end, from a jump and
// sorted by a title, every row keeps its number and its running balance.
TEST_F(ItemMovementCardTest, ALongCardKeepsEveryBalanceWalkedEitherWayOrSorted)
{
    // Document numbers fall as serials rise and every eleventh is null, so sorting by number
    // differs from the order of insertion. Dates repeat after 300 days, putting ten documents on
    // each day. Every fiftieth document is cancelled, 60 in all.
    db().execute(s("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                   "WHERE i < 3000) INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, "
                   "Bl_name, Deleted) SELECT CASE i % 3 WHEN 0 THEN 41 ELSE 1 END, "
                   "CASE WHEN i % 11 = 0 THEN NULL ELSE 3000 - i END, "
                   "date('2026-01-01', '+' || (i % 300) || ' days'), 0, 'حساب', i % 50 = 0 "
                   "FROM n"));
    // Two lines for each document, one in and one out, since k switches the direction. The 120
    // lines of cancelled documents drop out, leaving 5,880 of the 6,000. The bonus is null except
    // on every fifth serial.
    db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_Flag, Or_qnt, Or_qnt2, "
                   "Or_InvNo) SELECT Bl_SerNo, 10, 1 + (Bl_SerNo + k) % 2, "
                   "(Bl_SerNo % 7) + 0.5 * k, CASE WHEN Bl_SerNo % 5 = 0 THEN 1 END, 1 "
                   "FROM Fbills, (SELECT 0 AS k UNION ALL SELECT 1)"));
    // The movements in the card's order, each with its balance, added up here.
    struct Expected
    {
        qint64 line;
        double balance;
    };
    std::vector<Expected> expected;
    {
        // The order is date, incoming before outgoing, document number, then line serial to settle
        // ties; SQLite puts null numbers first. The ifnull calls matter because a null bonus would
        // make the whole sum null and lose the movement.
        Platform::Statement lines(db(), s("SELECT o.Or_SerNo, CASE o.Or_Flag WHEN 1 THEN 1 "
                                          "ELSE -1 END * (ifnull(o.Or_qnt, 0) + "
                                          "ifnull(o.Or_qnt2, 0)) FROM Fborder o, Fbills b "
                                          "WHERE b.Bl_SerNo = o.Or_BlSerNo AND b.Deleted = 0 "
                                          "ORDER BY b.Bl_date, o.Or_Flag, b.Bl_num, o.Or_SerNo"));
        double balance = 5;
        while (lines.next()) {
            balance += lines.value(1).toDouble();
            expected.push_back({lines.value(0).toLongLong(), balance});
        }
    }
    Stock::ItemMovementCard card(db(), s("1"));
    const Stock::MovementCardTotals totals = card.build(all());
    // Must hold before the rows are compared, since their position is used as an index into the
    // expected list.
    ASSERT_EQ(totals.rows, int(expected.size()));
    EXPECT_DOUBLE_EQ(totals.final, expected.back().balance);
    Platform::Dataset &rows = card.rows();
    ASSERT_EQ(rows.recordCount(), totals.rows);
    // Compares the current row with the movement at a position counted from 0, while recNo and Ord
    // count from 1.
    auto expectRow = [&](size_t at) {
        SCOPED_TRACE(at);
        ASSERT_EQ(rows.recNo(), int(at) + 1);
        EXPECT_EQ(rows.field(s("Ord")).asLongLong(), qint64(at) + 1);
        EXPECT_EQ(qint64(rows.field(s("Or_SerNo")).asLongLong()), expected[at].line);
        // Exact equality works here because the quantities are multiples of one half, which
        // doubles add without rounding.
        EXPECT_EQ(rows.field(s("Or_bill")).asFloat(), expected[at].balance);
    };
    size_t at = 0;
    for (rows.first(); !rows.eof(); rows.next())
        expectRow(at++);
    EXPECT_EQ(at, expected.size());

    // Built again, so the walk from the end starts on a new card and not after the forward walk.
    card.build(all());
    at = expected.size();
    // The position is lowered before the check, so the last row is compared with the last
    // movement; at the first row it reaches 0.
    for (rows.last(); !rows.bof(); rows.prior())
        expectRow(--at);
    EXPECT_EQ(at, 0u);

    card.build(all());
    // Record 3500 is position 3499. After 200 rows forwards the same card jumps back to record
    // 1200 and is walked backwards, without a build in between.
    rows.setRecNo(3500);
    for (at = 3499; at < 3700; ++at, rows.next())
        expectRow(at);
    rows.setRecNo(1200);
    for (at = 1199; at > 1000; --at, rows.prior())
        expectRow(at);

    // Sorted by the quantity going down: each movement with the balance it has in the card.
    QHash<qint64, std::pair<qint64, double>> byLine;   // line -> its number and balance
    for (size_t i = 0; i < expected.size(); ++i)
        byLine.insert(expected[i].line, {qint64(i) + 1, expected[i].balance});
    // Sorting changes the order of the rows but not their figures: a movement keeps the number and
    // balance of the card's own order instead of a balance added up again in the new order.
    rows.setIndexFieldNames(s("Or_qnt DESC"));
    double quantity = std::numeric_limits<double>::max();
    int seen = 0;
    for (rows.first(); !rows.eof(); rows.next(), ++seen) {
        // A line that is not in the map would give number 0, which no row carries, so a stray row
        // fails too.
        const auto [number, balance] = byLine.value(rows.field(s("Or_SerNo")).asLongLong());
        EXPECT_EQ(rows.field(s("Ord")).asLongLong(), number);
        EXPECT_EQ(rows.field(s("Or_bill")).asFloat(), balance);
        // Many movements share a quantity and their order among themselves is not fixed here, so
        // the test asks just that the quantity does not rise. The starting maximum lets the first
        // row pass.
        EXPECT_LE(rows.field(s("Or_qnt")).asFloat(), quantity);
        quantity = rows.field(s("Or_qnt")).asFloat();
    }
    EXPECT_EQ(seen, totals.rows);
}

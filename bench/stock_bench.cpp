// Measures the stock list on a generated company of 50,000 items (a group item heading every 50,
// four item types, three stores, every item in each store) and 2,000,000 document lines (10 per
// document; one document in 40 cancelled, one line in 8 with a bonus quantity), beside the same
// statement stepped through SQLite alone in the same run:
//   ListFirstScreen   the list as the window opens it: its statement prepared with the filters,
//                     every row read into the list, the first screen (30 rows) shown and the
//                     bottom sums taken; Arg 0 every item, Arg 3 "أقل من صفر" (BareList: the
//                     same statement and values stepped through SQLite, every column of every
//                     row read and the same sums added)
//   ListStatements    how many statements the list runs for 100 items and for all of them
//                     (counters; the time is that of the 100 items)
//   CardFirstScreen   the movement card of the heavy item (100,000 lines) up to its first screen:
//                     previous balance, its totals and count, and the first 30 rows read (its
//                     first page read from the lines); Arg 0 all dates, Arg 1 one month
//                     (BareCard: the same movements with their running balance as one plain
//                     SELECT with a window sum stepped through SQLite, every column of every
//                     row read, plus the previous balance)
//   MovementListFirstScreen
//                     the stock movement list up to its first screen with its totals: its
//                     grouped totals and count, then the lines' statement opened (a page at a
//                     time when long) and the first 30 rows read; Arg 0 no filter, Arg 1 the
//                     heavy item in one month (BareMovementList: the count and the sums by
//                     direction from one pass over the lines in their table's order (Arg 1:
//                     through the item's lines), each line's document, type and item looked up,
//                     and the first 30 lines in the list's order stepped through SQLite, every
//                     column read)
//   MovementStatements how many statements the card and the list run up to their first screen
// Run: build/bench/stock_bench --benchmark_repetitions=3 (DAFATIR_BENCH_SCALE=10 makes the
// company ten times smaller).

#include "stock/itemlistquery.h"
#include "stock/itemmovements.h"
#include "stock/stockmovementlist.h"

#include "bench/support/answer.h"
#include "bench/support/bareconnection.h"
#include "bench/support/benchsettings.h"
#include "bench/support/generatedcompany.h"
#include "bench/support/rows.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/field.h"
#include "platform/sqlvalue.h"

#include <QDate>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

constexpr int LinesPerDocument = 10;
constexpr int ScreenRows = 30;

// The generated company, read through a connection of its own (no data modules).
struct Company : Bench::GeneratedCompany
{
    int items = 50000 / Bench::scale();
    int lines = 2000000 / Bench::scale();
    int heavyLines = 100000 / Bench::scale();
    double heavyItem = 0;
    std::unique_ptr<Platform::Connection> db;

    Company()
    {
        db = std::make_unique<Platform::Connection>(s("stock bench"));
        db->open(path);
        generate();
        addHeavyItem();
        db->executeScript(s("ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)"));
        // Both sides start from a file the system has read once: the list is read once here.
        Stock::ItemListQuery::Filter all;
        all.subStores = true;
        Platform::Dataset warm(db.get());
        Stock::ItemListQuery::prepare(warm, all);
        warm.open();
    }

    void generate()
    {
        QRandomGenerator random(20261212);
        Platform::TransactionGuard tx(*db);
        db->execute(s("INSERT INTO INVENTORY (INVN_NO, INVN_DESC) VALUES (2, 'الفرع'), "
                      "(3, 'المعرض')"));
        {
            Bench::Rows item(*db, s("INSERT INTO Finmast (M_NUM, M_name, M_unit, M_type, M_FLW, "
                                    "M_BBAL, M_LBAL, M_min, M_max, M_slpr1, M_orgn) VALUES (?1, "
                                    "?2, 'حبة', ?3, ?4, ?5, 0, 5, 500, ?6, ?7)"));
            Bench::Rows store(*db, s("INSERT INTO INVMAST (INV_NO, INV_NUM, INV_BBAL, INV_LBAL) "
                                     "VALUES (?1, ?2, ?3, 0)"));
            for (int i = 1; i <= items; ++i) {
                const bool group = i % 50 == 1;
                item.add({double(i), QStringLiteral("صنف رقم %1").arg(i), i % 4,
                          group ? 0.0 : double(i - (i - 1) % 50), double(random.bounded(30)),
                          1.5 + i % 97, QStringLiteral("ORG-%1").arg(i)});
                for (int number = 1; number <= 3; ++number)
                    store.add({number, double(i), double(random.bounded(10))});
            }
        }
        Bench::Rows bill(*db, s("INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_acno, "
                                "Deleted) VALUES (?1, ?2, ?1, ?3, 0, ?4)"));
        Bench::Rows line(*db, s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_Flag, Or_qnt, "
                                "Or_qnt2, Or_InvNo, Or_prc11) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 2)"));
        const QDate first(2026, 1, 1);
        const int documents = lines / LinesPerDocument;
        for (int d = 1; d <= documents; ++d) {
            const bool incoming = d % 3 == 0;
            bill.add({d, incoming ? 3 : 1, Platform::SqlValue::dateText(first.addDays(d % 365)),
                      d % 40 == 0});
            for (int l = 0; l < LinesPerDocument; ++l)
                line.add({d, double(1 + random.bounded(items)), incoming ? 1 : 2,
                          double(1 + random.bounded(incoming ? 12 : 5)),
                          random.bounded(8) == 0 ? QVariant(1.0) : QVariant(),
                          1 + random.bounded(3)});
        }
        tx.commit();
    }

    // One more item with `heavyLines` lines, one in every other document from the first.
    void addHeavyItem()
    {
        heavyItem = items + 1;
        Platform::TransactionGuard tx(*db);
        db->execute(s("INSERT INTO Finmast (M_NUM, M_name, M_unit, M_type, M_BBAL, M_LBAL) "
                      "VALUES (:n, 'صنف كثير الحركة', 'حبة', 0, 100, 0)"),
                    {{s("n"), heavyItem}});
        db->execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_Flag, Or_qnt, Or_InvNo, "
                      "Or_prc11, Or_total2) SELECT Bl_SerNo, :n, CASE Bl_type WHEN 3 THEN 1 "
                      "ELSE 2 END, 1 + Bl_SerNo % 7, 1 + Bl_SerNo % 3, 4, 4 * (1 + Bl_SerNo % 7) "
                      "FROM Fbills WHERE Bl_SerNo % 2 = 0 AND Bl_SerNo <= :last"),
                    {{s("n"), heavyItem}, {s("last"), 2 * heavyLines}});
        tx.commit();
    }
};

Company &company()
{
    static Company instance;
    return instance;
}

Stock::ItemListQuery::Filter filterOf(int balanceEntry)
{
    Stock::ItemListQuery::Filter filter;
    filter.subStores = true;
    filter.balance = Stock::ItemListQuery::balanceOf(balanceEntry);
    return filter;
}

// Opens the list and reads its first screen and sums as the window shows them.
int showList(Platform::Dataset &query, const Stock::ItemListQuery::Filter &filter)
{
    query.close();
    Stock::ItemListQuery::prepare(query, filter);
    query.open();
    const int columns = query.fieldCount();
    for (int row = 0; row < ScreenRows && row < query.recordCount(); ++row)
        for (int column = 0; column < columns; ++column)
            benchmark::DoNotOptimize(query.valueAt(row, column));
    const Stock::ItemListQuery::Sums sums = Stock::ItemListQuery::sums(query);
    benchmark::DoNotOptimize(sums.balance);
    return query.recordCount();
}

// The stock list through SQLite alone, every item of the sub-stores' list with the list's
// columns: the opening from the item's stores, the moved quantities of lines of documents not
// cancelled summed by item in one pass over the lines' item index (in its order, so with no
// sort; the documents only filter), the balance to three decimals; `belowZero`: only the items
// whose balance is below zero.
QByteArray bareListSql(bool belowZero)
{
    const QByteArray balance = "round(v.opening + v.incoming - v.outgoing, 3)";
    return "SELECT v.M_SerNo, v.M_NUM, CASE WHEN v.isGroup THEN '+++ ' || trim(v.M_name) || "
           "' +++' ELSE v.M_name END, CASE WHEN v.isGroup THEN '+++++' ELSE v.M_unit END, "
           "v.opening, " + balance + ", v.M_BBAL, " + balance + ", v.M_LCNTR, v.M_orgn, "
           "v.M_orgn2, v.M_slpr1, v.M_slpr2, v.typeName, c.Cur_Desc, v.M_lprpr, v.M_Lprpr2, "
           "v.M_putot, v.M_Putot2, v.M_satot, v.M_Satot2, v.outgoing, v.incoming, v.M_min, "
           "v.M_max, v.M_SALEAC, v.M_PUREAC, v.M_bdate, v.M_ldate, v.M_type, v.M_plac, "
           "v.M_CUR, CAST(julianday(date('now', 'localtime')) - julianday(date(v.M_ldate)) "
           "AS INTEGER), v.isGroup FROM (SELECT f.*, t.Name AS typeName, (SELECT "
           "total(INV_BBAL) FROM INVMAST WHERE INV_NUM = f.M_NUM) AS opening, "
           "ifnull(m.incoming, 0) AS incoming, ifnull(m.outgoing, 0) AS outgoing, "
           "f.M_NUM <> 0 AND EXISTS (SELECT 1 FROM Finmast g WHERE g.M_FLW = f.M_NUM) AS isGroup "
           "FROM Finmast f JOIN InvTypes t ON t.Num = f.M_type LEFT JOIN (SELECT Or_InvNum AS "
           "item, total(ifnull(Or_qnt, 0) + ifnull(Or_qnt2, 0)) FILTER (WHERE Or_Flag = 1) AS "
           "incoming, total(ifnull(Or_qnt, 0) + ifnull(Or_qnt2, 0)) FILTER (WHERE Or_Flag = 2) "
           "AS outgoing FROM Fborder INDEXED BY Fborder_Moves WHERE +Or_BlSerNo IN (SELECT "
           "Bl_SerNo FROM Fbills WHERE Deleted = 0) GROUP BY Or_InvNum) m ON m.item = f.M_NUM) v "
           "LEFT JOIN CurTypes c ON c.Cur_Code = v.M_CUR"
        + (belowZero ? " WHERE " + balance + " < 0" : QByteArray()) + " ORDER BY v.M_NUM";
}

// Columns of the bare list's rows the bottom panel adds up: BBal, LBal, M_LCNTR.
constexpr int ListSummed[] = {4, 5, 8};

void BM_ListFirstScreen(benchmark::State &state)
{
    Platform::Dataset query(company().db.get());
    const Stock::ItemListQuery::Filter filter = filterOf(int(state.range(0)));
    int rows = showList(query, filter);
    Bench::Counted counted(state, "BM_ListFirstScreen", {state.range(0)});
    for (auto _ : state)
        rows = showList(query, filter);
    counted.done();
    state.counters["rows"] = rows;
    // The answer: every item listed, every column, then the bottom panel's count and sums.
    Bench::Answer program = Bench::datasetAnswer(query);
    const Stock::ItemListQuery::Sums sums = Stock::ItemListQuery::sums(query);
    program.push_back({sums.count, sums.opening, sums.balance, sums.counts});
    sqlite3 *db = Bench::openBare(company().path);
    Bench::Answer bare = Bench::bareAnswer(db, bareListSql(state.range(0) == 3));
    sqlite3_close(db);
    QVariantList bareSums{int(bare.size())};
    for (const int column : ListSummed) {
        double sum = 0;
        for (const QVariantList &row : bare)
            sum += row[column].toDouble();
        bareSums.append(sum);
    }
    bare.push_back(bareSums);
    Bench::checkAnswer(state, program, bare);
}

void BM_BareList(benchmark::State &state)
{
    sqlite3 *db = Bench::openBare(company().path);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, bareListSql(state.range(0) == 3).constData(), -1, &statement, nullptr);
    int rows = 0;
    auto run = [&] {
        double sums[3] = {0, 0, 0};
        rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            Bench::readRow(statement);
            for (int i = 0; i < 3; ++i)
                sums[i] += sqlite3_column_double(statement, ListSummed[i]);
            ++rows;
        }
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(sums);
    };
    run();   // once untimed, as the program's list was read once
    Bench::Counted counted(state, "BM_BareList", {state.range(0)});
    for (auto _ : state)
        run();
    counted.done();
    sqlite3_finalize(statement);
    sqlite3_close(db);
    state.counters["rows"] = rows;
}

int countStatement(unsigned, void *counter, void *, void *)
{
    ++*static_cast<int *>(counter);
    return 0;
}

void BM_ListStatements(benchmark::State &state)
{
    Platform::Dataset query(company().db.get());
    sqlite3 *db = company().db->handle();
    auto statementsFor = [&](const Stock::ItemListQuery::Filter &filter) {
        int statements = 0;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, countStatement, &statements);
        showList(query, filter);
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        return statements;
    };
    Stock::ItemListQuery::Filter hundred = filterOf(0);
    hundred.fromNumber = 1;
    hundred.toNumber = 100;
    state.counters["statements_100_items"] = statementsFor(hundred);
    state.counters["statements_all_items"] = statementsFor(filterOf(0));
    for (auto _ : state)
        showList(query, hundred);
}

// ---------------------------------------------------------------- movement card and list

Stock::MovementCardOptions cardOptions(int month)
{
    Stock::MovementCardOptions options;
    options.item = company().heavyItem;
    if (month) {
        options.period = true;
        options.from = QDate(2026, 1, 1);
        options.to = QDate(2026, 1, 31);
    }
    return options;
}

void readScreen(Platform::Dataset &rows)
{
    const int columns = rows.fieldCount();
    for (int row = 0; row < ScreenRows && row < rows.recordCount(); ++row)
        for (int column = 0; column < columns; ++column)
            benchmark::DoNotOptimize(rows.valueAt(row, column));
}

// Every column of a list's rows but Ord, its own row number (the order compared is the rows').
QStringList withoutOrd(Platform::Dataset &rows)
{
    QStringList columns;
    for (int i = 0; i < rows.fieldCount(); ++i)
        if (rows.fieldAt(i).name() != QLatin1String("Ord"))
            columns.append(rows.fieldAt(i).name());
    return columns;
}

// The movement card of the heavy item through SQLite alone, the fastest way to its first screen:
// the opening (with what moved before the month), the sums and count of its movements from one
// aggregate over its lines, and its first 30 movements in the card's order (the sort keeps only
// those), their running balance added up here. For a month the lines are reached from the
// month's documents (their date index, then each document's lines of the item from the lines'
// covering index): fewer look-ups than every line of the item with its document; for all dates
// from the item's lines. `all` (for the check) gives every movement with its running balance
// from a window sum instead.
struct BareCard
{
    bool month;
    QByteArray item;

    QByteArray moved() const { return "(ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0))"; }
    QByteArray lines() const
    {
        const QByteArray join = month ? " FROM Fbills b CROSS JOIN Fborder o WHERE "
                                      : " FROM Fborder o JOIN Fbills b ON ";
        return join + "b.Bl_SerNo = o.Or_BlSerNo AND o.Or_InvNum = " + item
            + " AND o.Or_Flag IN (1, 2) AND b.Deleted = 0";
    }
    QByteArray period() const
    {
        return month ? " AND b.Bl_date >= '2026-01-01' AND b.Bl_date < '2026-02-01'"
                     : QByteArray();
    }
    QByteArray previousSql() const
    {
        return "SELECT ifnull(M_BBAL, 0) + "
            + (month ? "(SELECT total(CASE o.Or_Flag WHEN 1 THEN " + moved() + " ELSE -"
                           + moved() + " END)" + lines() + " AND b.Bl_date < '2026-01-01')"
                     : QByteArray("0"))
            + " FROM Finmast WHERE M_NUM = " + item;
    }
    QByteArray sumsSql() const
    {
        return "SELECT total(" + moved() + ") FILTER (WHERE o.Or_Flag = 1), total(" + moved()
            + ") FILTER (WHERE o.Or_Flag = 2), count(*)" + lines() + period();
    }
    // The card's columns, the running balance (`balance`) among them.
    QByteArray rowsSql(const QByteArray &balance, const QByteArray &tail) const
    {
        return "SELECT " + moved() + ", o.Or_prc11, CASE o.Or_Flag WHEN 1 THEN " + moved()
            + " END, CASE o.Or_Flag WHEN 2 THEN " + moved() + " END, " + balance
            + ", o.Or_Flag, o.Or_Cntr, o.Or_SerNo, o.Or_BlSerNo, b.Bl_num, b.Bl_date, "
              "b.Bl_acno, b.Bl_type, b.Bl_name, (SELECT \"Desc\" FROM Counters WHERE "
              "Counter_No = b.Bl_type)"
            + lines() + period() + " ORDER BY b.Bl_date, o.Or_Flag, b.Bl_num, o.Or_SerNo" + tail;
    }
    QByteArray screenSql() const
    {
        return rowsSql("CASE o.Or_Flag WHEN 1 THEN " + moved() + " ELSE -" + moved() + " END",
                       " LIMIT " + QByteArray::number(ScreenRows));
    }
    QByteArray allSql(double previous) const
    {
        return rowsSql(QByteArray::number(previous, 'g', 17) + " + sum(CASE o.Or_Flag WHEN 1 "
                       "THEN " + moved() + " ELSE -" + moved() + " END) OVER (ORDER BY "
                       "b.Bl_date, o.Or_Flag, b.Bl_num, o.Or_SerNo ROWS UNBOUNDED PRECEDING)",
                       QByteArray());
    }
};

// The card's statements prepared once; run() reads the first screen and the totals (into
// `answer` when given: the screen's rows, then the opening, in, out, count and final balance).
struct BareCardRun
{
    sqlite3_stmt *previous = nullptr;
    sqlite3_stmt *sums = nullptr;
    sqlite3_stmt *screen = nullptr;

    BareCardRun(sqlite3 *db, const BareCard &card)
    {
        sqlite3_prepare_v2(db, card.previousSql().constData(), -1, &previous, nullptr);
        sqlite3_prepare_v2(db, card.sumsSql().constData(), -1, &sums, nullptr);
        sqlite3_prepare_v2(db, card.screenSql().constData(), -1, &screen, nullptr);
    }
    ~BareCardRun()
    {
        for (sqlite3_stmt *statement : {previous, sums, screen})
            sqlite3_finalize(statement);
    }

    void run(Bench::Answer *answer = nullptr)
    {
        sqlite3_step(previous);
        const double opening = sqlite3_column_double(previous, 0);
        sqlite3_reset(previous);
        double balance = opening;
        while (sqlite3_step(screen) == SQLITE_ROW) {
            Bench::readRow(screen);
            balance += sqlite3_column_double(screen, 4);
            if (answer) {
                QVariantList row;
                for (int i = 0; i < sqlite3_column_count(screen); ++i)
                    row.append(i == 4 ? QVariant(balance) : Platform::SqlValue::column(screen, i));
                answer->push_back(row);
            }
        }
        sqlite3_reset(screen);
        sqlite3_step(sums);
        const double in = sqlite3_column_double(sums, 0);
        const double out = sqlite3_column_double(sums, 1);
        const int count = sqlite3_column_int(sums, 2);
        sqlite3_reset(sums);
        benchmark::DoNotOptimize(balance);
        if (answer)
            answer->push_back({opening, in, out, count, opening + in - out});
    }
};

BareCard bareCard(int month)
{
    return {month != 0, QByteArray::number(qint64(company().heavyItem))};
}

void BM_CardFirstScreen(benchmark::State &state)
{
    Stock::ItemMovementCard card(*company().db, s("1"));
    const Stock::MovementCardOptions options = cardOptions(int(state.range(0)));
    int rows = card.build(options).rows;
    Bench::Counted counted(state, "BM_CardFirstScreen", {state.range(0)});
    for (auto _ : state) {
        rows = card.build(options).rows;
        readScreen(card.rows());
    }
    counted.done();
    state.counters["rows"] = rows;
    // The answers: every movement the card holds with the totals, beside the bare window sum's;
    // then the first screen and totals beside the timed bare statements'.
    const Stock::MovementCardTotals totals = card.build(options);
    const Bench::Answer programTotals{
        {totals.previous, totals.in, totals.out, totals.rows, totals.final}};
    Platform::Dataset &lines = card.rows();
    const QStringList columns = withoutOrd(lines);
    const BareCard bare = bareCard(int(state.range(0)));
    sqlite3 *db = Bench::openBare(company().path);
    Bench::Answer timed;
    {
        BareCardRun run(db, bare);
        run.run(&timed);
    }
    Bench::Answer screen = Bench::datasetAnswer(lines, columns);
    screen.resize(std::min(screen.size(), size_t(ScreenRows)));
    screen.push_back(programTotals.front());
    Bench::checkAnswer(state, screen, timed);
    Bench::checkRows(state, lines, columns, db, bare.allSql(timed.back().front().toDouble()),
                     programTotals, {timed.back()});
    sqlite3_close(db);
}

void BM_BareCard(benchmark::State &state)
{
    sqlite3 *db = Bench::openBare(company().path);
    int rows = 0;
    {
        BareCardRun run(db, bareCard(int(state.range(0))));
        run.run();   // once untimed, as the program's card was built once
        Bench::Counted counted(state, "BM_BareCard", {state.range(0)});
        for (auto _ : state)
            run.run();
    }
    sqlite3_close(db);
    state.counters["rows"] = rows;
}

Stock::StockMovementFilter listFilter(int oneItemMonth)
{
    Stock::StockMovementFilter filter;
    if (oneItemMonth) {
        filter.item = company().heavyItem;
        filter.period = std::make_pair(QDate(2026, 1, 1), QDate(2026, 1, 31));
    }
    return filter;
}

// The movement list through SQLite alone: its lines (every line of a known item and document
// type that moves stock; Arg 1: of the heavy item in January) with the list's columns in the
// list's order, the first screen of them read through the documents' date index and the
// lines' document index, which give that order with no sort; and the count and sums by
// direction from one statement.
QByteArray listConditions(int oneItemMonth)
{
    return " FROM Fborder o JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo JOIN Counters c "
           "ON c.Counter_No = b.Bl_type JOIN Finmast m ON m.M_NUM = o.Or_InvNum WHERE "
           "o.Or_Flag <> 0"
        + (oneItemMonth ? " AND o.Or_InvNum = " + QByteArray::number(qint64(company().heavyItem))
                              + " AND b.Bl_date >= '2026-01-01' AND b.Bl_date < '2026-02-01'"
                        : QByteArray());
}

QByteArray movementLinesSql(int oneItemMonth, const QByteArray &tail = {})
{
    const QByteArray moved = "(ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0))";
    return "SELECT o.Or_InvNum, o.Or_desc, o.Or_qnt, " + moved + ", o.Or_prc11, o.Or_total2, "
           "o.Or_OrigNo, o.Or_InvNo, o.Or_Flag, b.Bl_type, b.Bl_num, b.Bl_name, b.Bl_acno, "
           "b.Bl_date, b.Bl_SerNo, c.\"Desc\", (SELECT INVN_DESC FROM INVENTORY WHERE INVN_NO = "
           "o.Or_InvNo), CASE o.Or_Flag WHEN 1 THEN " + moved + " END, CASE o.Or_Flag WHEN 2 "
           "THEN " + moved + " END"
        + listConditions(oneItemMonth) + " ORDER BY b.Bl_date, b.Bl_SerNo, o.Or_SerNo" + tail;
}

// The count of the listed lines, then the count, amount and quantity of each direction, in one
// row with no grouping (no sort). For every line (Arg 0) the lines are read in their table's
// order, which is nearly their documents' (each document's lines are written together): each
// line's document is then a look-up on a page just read, and its type and item on a few pages
// kept in the cache; reached from the items (the planner's choice) each line is a look-up of
// its own in the lines' table. For the heavy item's month the planner's way (the item's lines)
// is kept.
QByteArray movementSumsSql(int oneItemMonth)
{
    const QByteArray moved = "ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0)";
    QByteArray sums = "SELECT count(*)";
    for (const char *direction : {"1", "2"}) {
        const QByteArray filter = QByteArray(" FILTER (WHERE o.Or_Flag = ") + direction + ")";
        sums += ", count(*)" + filter + ", total(o.Or_total2)" + filter + ", total(" + moved
            + ")" + filter;
    }
    if (oneItemMonth)
        return sums + listConditions(oneItemMonth);
    return sums + " FROM Fborder o NOT INDEXED CROSS JOIN Fbills b CROSS JOIN Counters c "
                  "CROSS JOIN Finmast m WHERE b.Bl_SerNo = o.Or_BlSerNo AND c.Counter_No = "
                  "b.Bl_type AND m.M_NUM = o.Or_InvNum AND o.Or_Flag <> 0";
}

// The list's totals as the bare sums give them: the lines, then the amount and quantity of
// each direction (empty without lines).
QVariantList movementTotals(const Bench::Answer &sums)
{
    QVariantList totals{0, QVariant(), QVariant(), QVariant(), QVariant()};
    if (sums.empty())
        return totals;
    const QVariantList &row = sums.front();
    totals[0] = row[0].toInt();
    for (int direction = 1; direction <= 2; ++direction)
        if (row[direction * 3 - 2].toInt() > 0) {
            totals[direction * 2 - 1] = row[direction * 3 - 1];
            totals[direction * 2] = row[direction * 3];
        }
    return totals;
}

void BM_MovementListFirstScreen(benchmark::State &state)
{
    Stock::StockMovementList list(*company().db, s("1"));
    const Stock::StockMovementFilter filter = listFilter(int(state.range(0)));
    list.build(filter, false);
    int rows = 0;
    Bench::Counted counted(state, "BM_MovementListFirstScreen", {state.range(0)});
    for (auto _ : state) {
        list.build(filter, false);
        readScreen(list.rows());
        rows = list.totals().lines;
    }
    counted.done();
    state.counters["rows"] = rows;
    // The answer: every line listed, every column, then the totals.
    const Stock::StockMovementTotals &totals = list.totals();
    auto optional = [](const std::optional<double> &value) {
        return value ? QVariant(*value) : QVariant();
    };
    const Bench::Answer programTotals{{totals.lines, optional(totals.inAmount),
                                       optional(totals.inQuantity), optional(totals.outAmount),
                                       optional(totals.outQuantity)}};
    sqlite3 *db = Bench::openBare(company().path);
    const QVariantList bareTotals =
        movementTotals(Bench::bareAnswer(db, movementSumsSql(int(state.range(0)))));
    Bench::checkRows(state, list.rows(), withoutOrd(list.rows()), db,
                     movementLinesSql(int(state.range(0))), programTotals, {bareTotals});
    sqlite3_close(db);
}

void BM_BareMovementList(benchmark::State &state)
{
    sqlite3 *db = Bench::openBare(company().path);
    const QByteArray screen = movementLinesSql(int(state.range(0)),
                                               " LIMIT " + QByteArray::number(ScreenRows));
    const QByteArray sums = movementSumsSql(int(state.range(0)));
    {
        Bench::BareStatements statements(db, {sums.constData(), screen.constData()});
        statements.run();   // once untimed, as the program's list was built once
        Bench::Counted counted(state, "BM_BareMovementList", {state.range(0)});
        for (auto _ : state)
            statements.run();
    }
    sqlite3_close(db);
}

void BM_MovementStatements(benchmark::State &state)
{
    sqlite3 *db = company().db->handle();
    Stock::ItemMovementCard card(*company().db, s("1"));
    Stock::StockMovementList list(*company().db, s("1"));
    auto statementsOf = [&](const std::function<void()> &run) {
        int statements = 0;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, countStatement, &statements);
        run();
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        return statements;
    };
    state.counters["statements_card_all"] = statementsOf([&] {
        card.build(cardOptions(0));
        readScreen(card.rows());
    });
    state.counters["statements_list_all"] = statementsOf([&] {
        list.build(listFilter(0), false);
        readScreen(list.rows());
    });
    for (auto _ : state)
        card.build(cardOptions(1));
}

} // namespace

BENCHMARK(BM_ListFirstScreen)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareList)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListStatements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardFirstScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareCard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovementListFirstScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMovementList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovementStatements)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return Bench::runBenchmarks(argc, argv);
}

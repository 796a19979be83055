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
//                     previous balance, the card's scratch table filled in one statement, its
//                     totals and the first 30 rows read; Arg 0 all dates, Arg 1 one month
//                     (BareCard: the same movements with their running balance as one plain
//                     SELECT with a window sum stepped through SQLite, every column of every
//                     row read, plus the previous balance)
//   MovementListFirstScreen
//                     the stock movement list up to its first screen with its totals: the
//                     listed lines written into the list table in one statement, its grouped
//                     totals and the first 30 rows read; Arg 0 no filter, Arg 1 the heavy item
//                     in one month (BareMovementList: the same lines' statement stepped through
//                     SQLite, every column of every row read and the amounts added)
//   MovementStatements how many statements the card and the list run up to their first screen
// Run: build/bench/stock_bench --benchmark_repetitions=3 (DAFATIR_BENCH_SCALE=10 makes the
// company ten times smaller).

#include "stock/itemlistquery.h"
#include "stock/itemmovements.h"
#include "stock/stockmovementlist.h"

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

void BM_ListFirstScreen(benchmark::State &state)
{
    Platform::Dataset query(company().db.get());
    const Stock::ItemListQuery::Filter filter = filterOf(int(state.range(0)));
    int rows = 0;
    for (auto _ : state)
        rows = showList(query, filter);
    state.counters["rows"] = rows;
}

void BM_BareList(benchmark::State &state)
{
    const Stock::ItemListQuery::Built built
        = Stock::ItemListQuery::build(filterOf(int(state.range(0))));
    sqlite3 *db = company().db->handle();
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *statement = Bench::prepareBare(db, built.sql.toUtf8(), built.params);
        const int columns = sqlite3_column_count(statement);
        int opening = -1;
        int balance = -1;
        int counts = -1;
        for (int c = 0; c < columns; ++c) {
            const char *name = sqlite3_column_name(statement, c);
            if (qstrcmp(name, "BBal") == 0)
                opening = c;
            else if (qstrcmp(name, "LBal") == 0)
                balance = c;
            else if (qstrcmp(name, "M_LCNTR") == 0)
                counts = c;
        }
        double sums[3] = {0, 0, 0};
        rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(Platform::SqlValue::column(statement, c));
            sums[0] += sqlite3_column_double(statement, opening);
            sums[1] += sqlite3_column_double(statement, balance);
            sums[2] += sqlite3_column_double(statement, counts);
            ++rows;
        }
        benchmark::DoNotOptimize(sums);
        sqlite3_finalize(statement);
    }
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

void BM_CardFirstScreen(benchmark::State &state)
{
    Stock::ItemMovementCard card(*company().db, s("1"));
    const Stock::MovementCardOptions options = cardOptions(int(state.range(0)));
    int rows = 0;
    for (auto _ : state) {
        rows = card.build(options).rows;
        readScreen(card.rows());
    }
    state.counters["rows"] = rows;
}

// Steps `sql` with `params` through SQLite alone, reading every column of every row; adds
// column `sumColumn` (when not -1). Returns the rows.
int stepAll(const QString &sql, const Platform::Params &params, double *sum = nullptr,
            int sumColumn = -1)
{
    sqlite3 *db = company().db->handle();
    sqlite3_stmt *statement = Bench::prepareBare(db, sql.toUtf8(), params);
    const int columns = sqlite3_column_count(statement);
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(Platform::SqlValue::column(statement, c));
        if (sum && sumColumn >= 0)
            *sum += sqlite3_column_double(statement, sumColumn);
        ++rows;
    }
    sqlite3_finalize(statement);
    return rows;
}

void BM_BareCard(benchmark::State &state)
{
    const bool month = state.range(0) != 0;
    Platform::Params params{{s("item"), company().heavyItem},
                            {s("from"), s("2026-01-01")}, {s("until"), s("2026-02-01")}};
    const QString period = month ? s(" AND b.Bl_date >= :from AND b.Bl_date < :until") : QString();
    const QString move = s("ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0)");
    const QString previous = s("SELECT f.M_BBAL + (SELECT total(CASE o.Or_Flag WHEN 1 THEN ") + move
        + s(" ELSE -(") + move + s(") END) FROM Fborder o JOIN Fbills b ON b.Bl_SerNo = "
            "o.Or_BlSerNo WHERE o.Or_InvNum = :item AND o.Or_Flag IN (1, 2) AND b.Deleted = 0")
        + (month ? s(" AND b.Bl_date < :from") : s(" AND 0")) + s(") FROM Finmast f WHERE f.M_NUM = :item");
    const QString card = s("SELECT ") + move + s(", o.Or_prc11, CASE o.Or_Flag WHEN 1 THEN ") + move
        + s(" END, CASE o.Or_Flag WHEN 2 THEN ") + move + s(" END, sum(CASE o.Or_Flag WHEN 1 THEN ")
        + move + s(" ELSE -(") + move + s(") END) OVER (ORDER BY b.Bl_date, o.Or_Flag, b.Bl_num, "
            "o.Or_SerNo ROWS UNBOUNDED PRECEDING), o.Or_Flag, o.Or_Cntr, o.Or_SerNo, o.Or_BlSerNo, "
            "b.Bl_num, b.Bl_date, b.Bl_acno, b.Bl_type, b.Bl_name, c.\"Desc\" FROM Fborder o "
            "JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo LEFT JOIN Counters c ON c.Counter_No = "
            "b.Bl_type WHERE o.Or_InvNum = :item AND o.Or_Flag IN (1, 2) AND b.Deleted = 0")
        + period + s(" ORDER BY b.Bl_date, o.Or_Flag, b.Bl_num, o.Or_SerNo");
    int rows = 0;
    for (auto _ : state) {
        stepAll(previous, params);
        rows = stepAll(card, params);
    }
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

void BM_MovementListFirstScreen(benchmark::State &state)
{
    Stock::StockMovementList list(*company().db, s("1"));
    const Stock::StockMovementFilter filter = listFilter(int(state.range(0)));
    int rows = 0;
    for (auto _ : state) {
        list.build(filter, false);
        readScreen(list.rows());
        rows = list.totals().lines;
    }
    state.counters["rows"] = rows;
}

void BM_BareMovementList(benchmark::State &state)
{
    Platform::Params params;
    const QString sql = Stock::StockMovementList::linesSql(listFilter(int(state.range(0))), false,
                                                           params);
    int rows = 0;
    for (auto _ : state) {
        double sum = 0;
        rows = stepAll(sql, params, &sum, 5);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = rows;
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

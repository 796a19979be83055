// Measures the dataset layer against the same work done with SQLite directly, on a generated
// table of a million rows: opening a table (reading its keys), and locating a row by an
// indexed column, editing one field and posting it. The same table sorted by name (its keys
// then out of rowid order) is measured for locate+edit+post and for adding a row and then
// locating one, the work of a data-entry window over a sorted list. Walking 20,000 rows from
// first to last, every column read, is measured beside the same rows read with SQLite alone, and
// so is a query over every row opened and its first screen read (unsorted and sorted by an
// indexed column; heldMB is the heap the open query holds), and a jump near the end of that
// sorted query, paged by place and by the sort key.
// Run: build/bench/dataset_bench (DAFATIR_BENCH_ROWS changes the row count).

#include "bench/support/benchsettings.h"
#include "bench/support/rows.h"
#include "platform/connection.h"
#include "platform/dataset.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <malloc.h>

#include <memory>
#include <vector>

using namespace Platform;

namespace {

int rowCount()
{
    return Bench::setting("DAFATIR_BENCH_ROWS", 1000000);
}

// One generated file shared by every benchmark of the run.
struct Fixture
{
    QTemporaryDir folder;
    QString path;
    int rows = rowCount();

    Fixture()
    {
        path = folder.filePath(QStringLiteral("bench.db"));
        Connection connection(QStringLiteral("generate"));
        connection.open(path, true);
        connection.executeScript(QStringLiteral(
            "CREATE TABLE Items (SerNo INTEGER PRIMARY KEY AUTOINCREMENT, Num REAL NOT NULL UNIQUE, "
            "Name TEXT(50) COLLATE NOCASE, Qnt REAL, Price REAL, Deleted BOOLEAN NOT NULL DEFAULT 0, "
            "CrDate DATETIME, Note TEXT);"));
        TransactionGuard tx(connection);
        Bench::Rows insert(connection, QStringLiteral(
            "INSERT INTO Items (Num, Name, Qnt, Price, CrDate, Note) "
            "VALUES (?1, ?2, ?3, ?4, '2026-01-01', 'generated row')"));
        for (int i = 1; i <= rows; ++i)
            insert.add({double(100000 + i), QStringLiteral("صنف رقم %1").arg(i), double(i % 97),
                        double(i % 1000) / 4.0});
        tx.commit();
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

double randomNum()
{
    return double(100000 + 1 + QRandomGenerator::global()->bounded(fixture().rows));
}

void BM_OpenTable_Dataset(benchmark::State &state)
{
    Connection connection(QStringLiteral("bench"));
    connection.open(fixture().path);
    Dataset items(&connection);
    items.setTableName(QStringLiteral("Items"));
    for (auto _ : state) {
        items.open();
        benchmark::DoNotOptimize(items.recordCount());
        items.close();
    }
    state.counters["rows"] = fixture().rows;
}

void BM_OpenTable_DirectKeys(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(fixture().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM \"Items\" ORDER BY rowid", -1, &select, nullptr);
    std::vector<sqlite3_int64> keys;
    for (auto _ : state) {
        keys.clear();
        while (sqlite3_step(select) == SQLITE_ROW)
            keys.push_back(sqlite3_column_int64(select, 0));
        sqlite3_reset(select);
        benchmark::DoNotOptimize(keys.size());
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
}

void BM_LocateEditPost_Dataset(benchmark::State &state)
{
    Connection connection(QStringLiteral("bench"));
    connection.open(fixture().path);
    Dataset items(&connection);
    items.setTableName(QStringLiteral("Items"));
    items.open();
    for (auto _ : state) {
        if (!items.locate(QStringLiteral("Num"), randomNum()))
            state.SkipWithError("row not found");
        items.edit();
        items.field(QStringLiteral("Qnt")).setValue(items.field(QStringLiteral("Qnt")).asFloat() + 1);
        items.post();
    }
}

void BM_LocateEditPost_Direct(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(fixture().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_stmt *find = nullptr;
    sqlite3_stmt *read = nullptr;
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM Items WHERE Num = ?1 ORDER BY rowid LIMIT 1", -1,
                       &find, nullptr);
    sqlite3_prepare_v2(db, "SELECT * FROM Items WHERE rowid = ?1", -1, &read, nullptr);
    sqlite3_prepare_v2(db, "UPDATE Items SET Qnt = ?1 WHERE rowid = ?2", -1, &update, nullptr);
    for (auto _ : state) {
        sqlite3_bind_double(find, 1, randomNum());
        if (sqlite3_step(find) != SQLITE_ROW)
            state.SkipWithError("row not found");
        const sqlite3_int64 key = sqlite3_column_int64(find, 0);
        sqlite3_reset(find);
        sqlite3_bind_int64(read, 1, key);
        sqlite3_step(read);
        const double quantity = sqlite3_column_double(read, 3);
        for (int i = 0; i < sqlite3_column_count(read); ++i)
            benchmark::DoNotOptimize(sqlite3_column_value(read, i));
        sqlite3_reset(read);
        sqlite3_bind_double(update, 1, quantity + 1);
        sqlite3_bind_int64(update, 2, key);
        sqlite3_step(update);
        sqlite3_reset(update);
    }
    sqlite3_finalize(find);
    sqlite3_finalize(read);
    sqlite3_finalize(update);
    sqlite3_close(db);
}

// The table in name order, opened once (reading and sorting the keys is not measured).
void BM_SortedLocateEditPost_Dataset(benchmark::State &state)
{
    Connection connection(QStringLiteral("bench"));
    connection.open(fixture().path);
    Dataset items(&connection);
    items.setTableName(QStringLiteral("Items"));
    items.setIndexFieldNames(QStringLiteral("Name"));
    items.open();
    Field &quantity = items.field(QStringLiteral("Qnt"));
    for (auto _ : state) {
        if (!items.locate(QStringLiteral("Num"), randomNum()))
            state.SkipWithError("row not found");
        items.edit();
        quantity.setValue(quantity.asFloat() + 1);
        items.post();
    }
}

// Each round adds a row (append, post) and then locates another one, so every locate follows
// a change of the rows.
void BM_SortedAppendPostLocate_Dataset(benchmark::State &state)
{
    Connection connection(QStringLiteral("bench"));
    connection.open(fixture().path);
    Dataset items(&connection);
    items.setTableName(QStringLiteral("Items"));
    items.setIndexFieldNames(QStringLiteral("Name"));
    items.open();
    double added = 1e9;
    for (auto _ : state) {
        items.append();
        items.field(QStringLiteral("Num")).setValue(++added);
        items.field(QStringLiteral("Name")).setValue(QStringLiteral("صنف مضاف"));
        items.post();
        if (!items.locate(QStringLiteral("Num"), randomNum()))
            state.SkipWithError("row not found");
    }
    connection.execute(QStringLiteral("DELETE FROM Items WHERE Num > 1e9"));
}

constexpr int WalkRows = 20000;

// Opening the first 20,000 rows and walking them to the end, reading every column of each row
// (the work of a routine or a list report over a table).
void BM_Walk20000_Dataset(benchmark::State &state)
{
    Connection connection(QStringLiteral("bench"));
    connection.open(fixture().path);
    Dataset items(&connection);
    items.setTableName(QStringLiteral("Items"));
    items.setFilter(QStringLiteral("SerNo <= :last"));
    items.setParam(QStringLiteral("last"), WalkRows);
    for (auto _ : state) {
        items.open();
        const int fields = items.fieldCount();
        for (items.first(); !items.eof(); items.next())
            for (int i = 0; i < fields; ++i)
                benchmark::DoNotOptimize(items.fieldAt(i).value());
        items.close();
    }
    state.counters["rows"] = WalkRows;
}

void BM_Walk20000_Direct(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(fixture().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Items WHERE SerNo <= ?1", -1, &select, nullptr);
    for (auto _ : state) {
        sqlite3_bind_int(select, 1, WalkRows);
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(select); ++i) {
                switch (sqlite3_column_type(select, i)) {
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(select, i)); break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(select, i)); break;
                case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(select, i)); break;
                default: break;
                }
            }
        }
        sqlite3_reset(select);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// Heap in use now (for the memory a query dataset holds open).
double heapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

constexpr int ScreenRows = 30;

// A query over every row, opened and its first screen read as a grid reads it; Arg(1) sorted
// by an indexed column (Num), as a title click sorts it.
void BM_OpenQueryFirstScreen_Dataset(benchmark::State &state)
{
    Connection connection(QStringLiteral("bench"));
    connection.open(fixture().path);
    Dataset items(&connection);
    items.setSql(QStringLiteral("SELECT * FROM Items"));
    items.setPageLongResults(true);   // as a grid's model sets it
    if (state.range(0))
        items.setIndexFieldNames(QStringLiteral("Num DESC"));
    double held = 0;
    const double before = heapMegabytes();
    for (auto _ : state) {
        items.open();
        const int fields = items.fieldCount();
        for (int row = 0; row < ScreenRows; ++row)
            for (int i = 0; i < fields; ++i)
                benchmark::DoNotOptimize(items.valueAt(row, i));
        benchmark::DoNotOptimize(items.recordCount());
        held = heapMegabytes() - before;
        items.close();
    }
    state.counters["rows"] = items.isActive() ? items.recordCount() : fixture().rows;
    state.counters["heldMB"] = held;
}

// The same answer through SQLite alone: the number of rows and the first screen.
void BM_OpenQueryFirstScreen_Direct(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(fixture().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt *count = nullptr;
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM Items", -1, &count, nullptr);
    sqlite3_prepare_v2(db, state.range(0) ? "SELECT * FROM Items ORDER BY Num DESC"
                                          : "SELECT * FROM Items", -1, &select, nullptr);
    for (auto _ : state) {
        sqlite3_step(count);
        benchmark::DoNotOptimize(sqlite3_column_int64(count, 0));
        sqlite3_reset(count);
        for (int row = 0; row < ScreenRows && sqlite3_step(select) == SQLITE_ROW; ++row)
            for (int i = 0; i < sqlite3_column_count(select); ++i)
                benchmark::DoNotOptimize(sqlite3_column_value(select, i));
        sqlite3_reset(select);
    }
    sqlite3_finalize(count);
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// The same query sorted by Num (descending), opened, its first screen read, then a jump near its
// end (rows count - 100 to count - 70) read as a grid reads it. Arg(0) pages by place (the page
// is found by skipping the rows before it), Arg(1) is told that Num tells the rows apart, so the
// page is read from the nearer end.
void BM_DeepJump_Dataset(benchmark::State &state)
{
    Connection connection(QStringLiteral("bench"));
    connection.open(fixture().path);
    Dataset items(&connection);
    items.setSql(QStringLiteral("SELECT * FROM Items"));
    items.setPageLongResults(true);   // as a grid's model sets it
    items.setIndexFieldNames(QStringLiteral("Num DESC"));
    if (state.range(0))
        items.setUniqueKeyFields(QStringLiteral("Num"));
    for (auto _ : state) {
        items.open();
        const int fields = items.fieldCount();
        const int rows = items.recordCount();
        for (const int from : {0, rows - 100})
            for (int row = from; row < from + ScreenRows; ++row)
                for (int i = 0; i < fields; ++i)
                    benchmark::DoNotOptimize(items.valueAt(row, i));
        items.close();
    }
}

// The same through SQLite alone: the count, the first screen, and the screen near the end,
// Arg(0) by skipping the rows before it, Arg(1) read backwards from the end.
void BM_DeepJump_Direct(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(fixture().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt *count = nullptr;
    sqlite3_stmt *first = nullptr;
    sqlite3_stmt *deep = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM Items", -1, &count, nullptr);
    sqlite3_prepare_v2(db, "SELECT * FROM Items ORDER BY Num DESC LIMIT 30", -1, &first, nullptr);
    sqlite3_prepare_v2(db, state.range(0) ? "SELECT * FROM Items ORDER BY Num LIMIT 30 OFFSET 70"
                                          : "SELECT * FROM Items ORDER BY Num DESC LIMIT 30 OFFSET ?1",
                       -1, &deep, nullptr);
    for (auto _ : state) {
        sqlite3_step(count);
        const qint64 rows = sqlite3_column_int64(count, 0);
        sqlite3_reset(count);
        if (!state.range(0))
            sqlite3_bind_int64(deep, 1, rows - 100);
        for (sqlite3_stmt *select : {first, deep}) {
            while (sqlite3_step(select) == SQLITE_ROW)
                for (int i = 0; i < sqlite3_column_count(select); ++i)
                    benchmark::DoNotOptimize(sqlite3_column_value(select, i));
            sqlite3_reset(select);
        }
    }
    sqlite3_finalize(count);
    sqlite3_finalize(first);
    sqlite3_finalize(deep);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(BM_DeepJump_Dataset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepJump_Direct)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenQueryFirstScreen_Dataset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenQueryFirstScreen_Direct)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Walk20000_Dataset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Walk20000_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTable_Dataset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTable_DirectKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateEditPost_Dataset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateEditPost_Direct)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedLocateEditPost_Dataset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedAppendPostLocate_Dataset)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

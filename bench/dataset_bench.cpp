// Measures the dataset layer against the same work done with SQLite directly, on a generated
// table of a million rows: opening a table (reading its keys), and locating a row by an
// indexed column, editing one field and posting it. The same table sorted by name (its keys
// then out of rowid order) is measured for locate+edit+post and for adding a row and then
// locating one, the work of a data-entry window over a sorted list. Walking 20,000 rows from
// first to last, every column read, is measured beside the same rows read with SQLite alone, and
// so is a query over every row opened and its first screen read (unsorted and sorted by an
// indexed column; heldMB is the heap the open query holds), and a jump near the end of that
// sorted query, paged by place and by the sort key (beside one bare side: the fastest way to the
// same rows reads them from the nearer end). The bare sides open the file with the settings of
// the program's connections. Each pair's answer (the keys, the rows walked, the whole query in
// its order, the rows a jump reads, the rows an edit wrote) is compared once outside the timing.
// Run: build/bench/dataset_bench (DAFATIR_BENCH_ROWS changes the row count).

#include "bench/support/answer.h"
#include "bench/support/bareconnection.h"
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

#include <functional>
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

// The generated file opened through SQLite alone as the program's connections open it.
sqlite3 *openDirect()
{
    return Bench::openBare(fixture().path, Bench::FileKind::Other);
}

// What the bare statement `sql` answers on the generated file.
Bench::Answer directAnswer(const char *sql)
{
    sqlite3 *db = openDirect();
    const Bench::Answer rows = Bench::bareAnswer(db, sql);
    sqlite3_close(db);
    return rows;
}

const char *const OpenTableSql = "SELECT rowid FROM Items ORDER BY rowid";

void BM_OpenTable_Dataset(benchmark::State &state)
{
    Connection connection(QStringLiteral("bench"));
    connection.open(fixture().path);
    Dataset items(&connection);
    items.setTableName(QStringLiteral("Items"));
    Bench::Counted counted(state, "BM_OpenTable_Dataset");
    for (auto _ : state) {
        items.open();
        benchmark::DoNotOptimize(items.recordCount());
        items.close();
    }
    counted.done();
    state.counters["rows"] = fixture().rows;
    // The answer: the table's keys in their order.
    items.open();
    Bench::checkAnswer(state, Bench::datasetAnswer(items, {QStringLiteral("SerNo")}),
                       directAnswer(OpenTableSql));
}

void BM_OpenTable_DirectKeys(benchmark::State &state)
{
    sqlite3 *db = openDirect();
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, OpenTableSql, -1, &select, nullptr);
    std::vector<sqlite3_int64> keys;
    Bench::Counted counted(state, "BM_OpenTable_DirectKeys");
    for (auto _ : state) {
        keys.clear();
        while (sqlite3_step(select) == SQLITE_ROW)
            keys.push_back(sqlite3_column_int64(select, 0));
        sqlite3_reset(select);
        benchmark::DoNotOptimize(keys.size());
    }
    counted.done();
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// The row of number `num` located, its quantity raised by one and posted, through the dataset.
bool locateEditPost(Dataset &items, double num)
{
    if (!items.locate(QStringLiteral("Num"), num))
        return false;
    items.edit();
    items.field(QStringLiteral("Qnt")).setValue(items.field(QStringLiteral("Qnt")).asFloat() + 1);
    items.post();
    return true;
}

// The statements of a locate, edit and post through SQLite alone: the row found by its number
// through the number's index, read whole, its quantity written.
struct DirectEdit
{
    sqlite3 *db;
    sqlite3_stmt *find = nullptr;
    sqlite3_stmt *read = nullptr;
    sqlite3_stmt *update = nullptr;

    explicit DirectEdit(sqlite3 *connection)
        : db(connection)
    {
        sqlite3_prepare_v2(db, "SELECT rowid FROM Items WHERE Num = ?1", -1, &find, nullptr);
        sqlite3_prepare_v2(db, "SELECT * FROM Items WHERE rowid = ?1", -1, &read, nullptr);
        sqlite3_prepare_v2(db, "UPDATE Items SET Qnt = ?1 WHERE rowid = ?2", -1, &update,
                           nullptr);
    }
    ~DirectEdit()
    {
        for (sqlite3_stmt *statement : {find, read, update})
            sqlite3_finalize(statement);
    }

    bool run(double num)
    {
        sqlite3_bind_double(find, 1, num);
        const bool found = sqlite3_step(find) == SQLITE_ROW;
        const sqlite3_int64 key = found ? sqlite3_column_int64(find, 0) : 0;
        sqlite3_reset(find);
        if (!found)
            return false;
        sqlite3_bind_int64(read, 1, key);
        sqlite3_step(read);
        const double quantity = sqlite3_column_double(read, 3);
        Bench::readRow(read);
        sqlite3_reset(read);
        sqlite3_bind_double(update, 1, quantity + 1);
        sqlite3_bind_int64(update, 2, key);
        sqlite3_step(update);
        sqlite3_reset(update);
        return true;
    }
};

// The numbers whose rows an edit's answer is checked on: 200 spread over the table.
QList<double> checkedNumbers()
{
    QList<double> numbers;
    for (int i = 1; i <= 200; ++i)
        numbers.append(double(100000 + 1 + (i * 4999) % fixture().rows));
    return numbers;
}

// The checked rows given quantity 0, `edit` run on each of their numbers, and the rows read
// whole.
Bench::Answer editedRows(sqlite3 *db, const std::function<void(double)> &edit)
{
    sqlite3_stmt *reset = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Items SET Qnt = 0 WHERE Num = ?1", -1, &reset, nullptr);
    for (const double num : checkedNumbers()) {
        sqlite3_bind_double(reset, 1, num);
        sqlite3_step(reset);
        sqlite3_reset(reset);
    }
    sqlite3_finalize(reset);
    for (const double num : checkedNumbers())
        edit(num);
    Bench::Answer rows;
    for (const double num : checkedNumbers())
        for (QVariantList &row : Bench::bareAnswer(
                 db, "SELECT * FROM Items WHERE Num = " + QByteArray::number(qint64(num))))
            rows.push_back(std::move(row));
    return rows;
}

void BM_LocateEditPost_Dataset(benchmark::State &state)
{
    Connection connection(QStringLiteral("bench"));
    connection.open(fixture().path);
    Dataset items(&connection);
    items.setTableName(QStringLiteral("Items"));
    items.open();
    Bench::Counted counted(state, "BM_LocateEditPost_Dataset");
    for (auto _ : state)
        if (!locateEditPost(items, randomNum()))
            state.SkipWithError("row not found");
    counted.done();
    // The answer: the rows of 200 numbers after an edit of each from quantity 0, by the dataset
    // and by the bare statements.
    sqlite3 *db = openDirect();
    const Bench::Answer program =
        editedRows(db, [&items](double num) { locateEditPost(items, num); });
    DirectEdit direct(db);
    Bench::checkAnswer(state, program,
                       editedRows(db, [&direct](double num) { direct.run(num); }));
    sqlite3_close(db);
}

void BM_LocateEditPost_Direct(benchmark::State &state)
{
    sqlite3 *db = openDirect();
    {
        DirectEdit edit(db);
        Bench::Counted counted(state, "BM_LocateEditPost_Direct");
        for (auto _ : state)
            if (!edit.run(randomNum()))
                state.SkipWithError("row not found");
    }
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
const char *const WalkSql = "SELECT * FROM Items WHERE SerNo <= 20000 ORDER BY SerNo";

void BM_Walk20000_Dataset(benchmark::State &state)
{
    Connection connection(QStringLiteral("bench"));
    connection.open(fixture().path);
    Dataset items(&connection);
    items.setTableName(QStringLiteral("Items"));
    items.setFilter(QStringLiteral("SerNo <= :last"));
    items.setParam(QStringLiteral("last"), WalkRows);
    Bench::Counted counted(state, "BM_Walk20000_Dataset");
    for (auto _ : state) {
        items.open();
        const int fields = items.fieldCount();
        for (items.first(); !items.eof(); items.next())
            for (int i = 0; i < fields; ++i)
                benchmark::DoNotOptimize(items.fieldAt(i).value());
        items.close();
    }
    counted.done();
    state.counters["rows"] = WalkRows;
    // The answer: every row walked, every column.
    items.open();
    Bench::Answer walked;
    for (items.first(); !items.eof(); items.next()) {
        QVariantList row;
        for (int i = 0; i < items.fieldCount(); ++i)
            row.append(items.fieldAt(i).value());
        walked.push_back(std::move(row));
    }
    Bench::checkAnswer(state, walked, directAnswer(WalkSql));
}

void BM_Walk20000_Direct(benchmark::State &state)
{
    sqlite3 *db = openDirect();
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, WalkSql, -1, &select, nullptr);
    Bench::Counted counted(state, "BM_Walk20000_Direct");
    for (auto _ : state) {
        while (sqlite3_step(select) == SQLITE_ROW)
            Bench::readRow(select);
        sqlite3_reset(select);
    }
    counted.done();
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

// The query over every row as a grid opens it (paged); `sorted`: by Num descending, as a title
// click sorts it; `unique`: told that Num tells the rows apart.
void prepareQuery(Dataset &items, bool sorted, bool unique = false)
{
    items.setSql(QStringLiteral("SELECT * FROM Items"));
    items.setPageLongResults(true);   // as a grid's model sets it
    if (sorted)
        items.setIndexFieldNames(QStringLiteral("Num DESC"));
    if (unique)
        items.setUniqueKeyFields(QStringLiteral("Num"));
}

const char *querySql(bool sorted)
{
    return sorted ? "SELECT * FROM Items ORDER BY Num DESC" : "SELECT * FROM Items";
}

// A query over every row, opened and its first screen read as a grid reads it; Arg(1) sorted
// by an indexed column (Num), as a title click sorts it. The answer: every row of the query in
// its order (the count with it), every column.
void BM_OpenQueryFirstScreen_Dataset(benchmark::State &state)
{
    Connection connection(QStringLiteral("bench"));
    connection.open(fixture().path);
    Dataset items(&connection);
    prepareQuery(items, state.range(0) != 0);
    double held = 0;
    const double before = heapMegabytes();
    Bench::Counted counted(state, "BM_OpenQueryFirstScreen_Dataset", {state.range(0)});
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
    counted.done();
    state.counters["heldMB"] = held;
    items.open();
    state.counters["rows"] = items.recordCount();
    Bench::checkAnswer(state, Bench::datasetAnswer(items), directAnswer(querySql(state.range(0))));
}

// The same answer through SQLite alone: the number of rows and the first screen.
void BM_OpenQueryFirstScreen_Direct(benchmark::State &state)
{
    sqlite3 *db = openDirect();
    sqlite3_stmt *count = nullptr;
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM Items", -1, &count, nullptr);
    sqlite3_prepare_v2(db, querySql(state.range(0)), -1, &select, nullptr);
    Bench::Counted counted(state, "BM_OpenQueryFirstScreen_Direct", {state.range(0)});
    for (auto _ : state) {
        sqlite3_step(count);
        benchmark::DoNotOptimize(sqlite3_column_int64(count, 0));
        sqlite3_reset(count);
        for (int row = 0; row < ScreenRows && sqlite3_step(select) == SQLITE_ROW; ++row)
            Bench::readRow(select);
        sqlite3_reset(select);
    }
    counted.done();
    sqlite3_finalize(count);
    sqlite3_finalize(select);
    sqlite3_close(db);
}

Bench::Answer directJump();

// The rows a jump reads: the first screen, then rows count - 100 to count - 70 of the query in
// Num's descending order.
constexpr int JumpBack = 100;

// The same query sorted by Num (descending), opened, its first screen read, then a jump near its
// end (rows count - 100 to count - 70) read as a grid reads it. Arg(0) pages by place (the page
// is found by skipping the rows before it), Arg(1) is told that Num tells the rows apart, so the
// page is read from the nearer end.
void BM_DeepJump_Dataset(benchmark::State &state)
{
    Connection connection(QStringLiteral("bench"));
    connection.open(fixture().path);
    Dataset items(&connection);
    prepareQuery(items, true, state.range(0) != 0);
    Bench::Counted counted(state, "BM_DeepJump_Dataset", {state.range(0)});
    for (auto _ : state) {
        items.open();
        const int fields = items.fieldCount();
        const int rows = items.recordCount();
        for (const int from : {0, rows - JumpBack})
            for (int row = from; row < from + ScreenRows; ++row)
                for (int i = 0; i < fields; ++i)
                    benchmark::DoNotOptimize(items.valueAt(row, i));
        items.close();
    }
    counted.done();
    // The answer: the count and the rows of both screens, every column.
    items.open();
    Bench::Answer program{{items.recordCount()}};
    for (const int from : {0, items.recordCount() - JumpBack})
        for (int row = from; row < from + ScreenRows; ++row) {
            QVariantList values;
            for (int i = 0; i < items.fieldCount(); ++i)
                values.append(items.valueAt(row, i));
            program.push_back(std::move(values));
        }
    Bench::checkAnswer(state, program, directJump());
}

// The same rows through SQLite alone, the fastest way: the count, the first screen from the
// index's end, and the jump's rows read from the nearer end (the index's start), to be shown
// turned round.
const char *const JumpCountSql = "SELECT count(*) FROM Items";
const char *const JumpFirstSql = "SELECT * FROM Items ORDER BY Num DESC LIMIT 30";
const char *const JumpDeepSql = "SELECT * FROM Items ORDER BY Num LIMIT 30 OFFSET 70";

// The rows of the jump in the query's order, as the bare statements give them.
Bench::Answer directJump()
{
    sqlite3 *db = openDirect();
    Bench::Answer rows = Bench::bareAnswer(db, JumpCountSql);
    for (QVariantList &row : Bench::bareAnswer(db, JumpFirstSql))
        rows.push_back(std::move(row));
    Bench::Answer deep = Bench::bareAnswer(db, JumpDeepSql);
    rows.insert(rows.end(), deep.rbegin(), deep.rend());
    sqlite3_close(db);
    return rows;
}

void BM_DeepJump_Direct(benchmark::State &state)
{
    sqlite3 *db = openDirect();
    sqlite3_stmt *count = nullptr;
    sqlite3_stmt *first = nullptr;
    sqlite3_stmt *deep = nullptr;
    sqlite3_prepare_v2(db, JumpCountSql, -1, &count, nullptr);
    sqlite3_prepare_v2(db, JumpFirstSql, -1, &first, nullptr);
    sqlite3_prepare_v2(db, JumpDeepSql, -1, &deep, nullptr);
    Bench::Counted counted(state, "BM_DeepJump_Direct");
    for (auto _ : state) {
        sqlite3_step(count);
        benchmark::DoNotOptimize(sqlite3_column_int64(count, 0));
        sqlite3_reset(count);
        for (sqlite3_stmt *select : {first, deep}) {
            while (sqlite3_step(select) == SQLITE_ROW)
                Bench::readRow(select);
            sqlite3_reset(select);
        }
    }
    counted.done();
    for (sqlite3_stmt *statement : {count, first, deep})
        sqlite3_finalize(statement);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(BM_DeepJump_Dataset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepJump_Direct)->Unit(benchmark::kMillisecond);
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

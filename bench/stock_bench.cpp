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
// Run: build/bench/stock_bench (DAFATIR_BENCH_SCALE=10 makes the company ten times smaller).

#include "stock/itemlistquery.h"

#include "core/companyopening.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/field.h"
#include "platform/paths.h"
#include "platform/sqlvalue.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

int scale()
{
    const int fromEnvironment = qEnvironmentVariableIntValue("DAFATIR_BENCH_SCALE");
    return fromEnvironment > 0 ? fromEnvironment : 1;
}

constexpr int LinesPerDocument = 10;
constexpr int ScreenRows = 30;

struct Company
{
    QTemporaryDir folder;
    int items = 50000 / scale();
    int lines = 2000000 / scale();
    std::unique_ptr<Platform::Connection> db;

    Company()
    {
        const QString root = folder.filePath(s("DafatirDB"));
        Platform::Paths::setDataRoot(root);
        Core::prepareFirstRun(root);
        db = std::make_unique<Platform::Connection>(s("stock bench"));
        db->open(Core::CompanyOpening::companyFilePath(root, s("1")));
        generate();
        db->executeScript(s("ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)"));
    }

    void generate()
    {
        QRandomGenerator random(20261212);
        Platform::TransactionGuard tx(*db);
        db->execute(s("INSERT INTO INVENTORY (INVN_NO, INVN_DESC) VALUES (1, 'الرئيسي'), "
                      "(2, 'الفرع'), (3, 'المعرض')"));
        {
            Platform::Statement item(*db, s("INSERT INTO Finmast (M_NUM, M_name, M_unit, M_type, "
                                            "M_FLW, M_BBAL, M_LBAL, M_min, M_max, M_slpr1, "
                                            "M_orgn) VALUES (?1, ?2, 'حبة', ?3, ?4, ?5, 0, 5, "
                                            "500, ?6, ?7)"));
            Platform::Statement store(*db, s("INSERT INTO INVMAST (INV_NO, INV_NUM, INV_BBAL, "
                                             "INV_LBAL) VALUES (?1, ?2, ?3, 0)"));
            for (int i = 1; i <= items; ++i) {
                const bool group = i % 50 == 1;
                item.bindAt(1, double(i));
                item.bindAt(2, QStringLiteral("صنف رقم %1").arg(i));
                item.bindAt(3, i % 4);
                item.bindAt(4, group ? 0.0 : double(i - (i - 1) % 50));
                item.bindAt(5, double(random.bounded(30)));
                item.bindAt(6, 1.5 + i % 97);
                item.bindAt(7, QStringLiteral("ORG-%1").arg(i));
                item.execute();
                sqlite3_reset(item.handle());
                for (int number = 1; number <= 3; ++number) {
                    store.bindAt(1, number);
                    store.bindAt(2, double(i));
                    store.bindAt(3, double(random.bounded(10)));
                    store.execute();
                    sqlite3_reset(store.handle());
                }
            }
        }
        Platform::Statement bill(*db, s("INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, "
                                        "Bl_acno, Deleted) VALUES (?1, ?2, ?1, ?3, 0, ?4)"));
        Platform::Statement line(*db, s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_Flag, "
                                        "Or_qnt, Or_qnt2, Or_InvNo, Or_prc11) "
                                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 2)"));
        const QDate first(2026, 1, 1);
        const int documents = lines / LinesPerDocument;
        for (int d = 1; d <= documents; ++d) {
            const bool incoming = d % 3 == 0;
            bill.bindAt(1, d);
            bill.bindAt(2, incoming ? 3 : 1);
            bill.bindAt(3, Platform::SqlValue::dateText(first.addDays(d % 365)));
            bill.bindAt(4, d % 40 == 0);
            bill.execute();
            sqlite3_reset(bill.handle());
            for (int l = 0; l < LinesPerDocument; ++l) {
                line.bindAt(1, d);
                line.bindAt(2, double(1 + random.bounded(items)));
                line.bindAt(3, incoming ? 1 : 2);
                line.bindAt(4, double(1 + random.bounded(incoming ? 12 : 5)));
                line.bindAt(5, random.bounded(8) == 0 ? QVariant(1.0) : QVariant());
                line.bindAt(6, 1 + random.bounded(3));
                line.execute();
                sqlite3_reset(line.handle());
            }
        }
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
        sqlite3_stmt *statement = nullptr;
        const QByteArray sql = built.sql.toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
        for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i) {
            const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(statement, i));
            Platform::SqlValue::bind(statement, i, built.params.value(name.mid(1)));
        }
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

} // namespace

BENCHMARK(BM_ListFirstScreen)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareList)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListStatements)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DAFATIR_SHARE"))
        qputenv("DAFATIR_SHARE", DAFATIR_SHARE_DIR);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

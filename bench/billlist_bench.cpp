// Measures the document list (Tbilist.DoSQL) on a generated company of 200,000 documents of six
// types (sales, sales returns, purchases, receipt and payment vouchers, sales dispatches) over
// one year, for 2,000 accounts in three currencies and five projects, one document in 30
// cancelled, beside the same statements stepped through SQLite alone in the same run:
//   DoSQL        the list as the window reruns it: the sales bills of March, account name
//                containing "زبون 1" (Arg 0) or "زبون 12" (Arg 1, one more typed letter), not
//                cancelled; the rows opened as the grid opens them (a page at a time), the first
//                screen (30 rows, every column) read, and the sums from their grouped query
//   BareQueries  the same two statements with the same values through SQLite: the rows
//                stepped to the end (the count the grid needs) and the sums; second Arg 1:
//                every column of every row read (as the list holds a result below a few
//                thousand rows whole, and as the other benchmarks read it), 0: only the
//                columns of the first screen
// Second argument of DoSQL / third of BareQueries 1: the same for the dispatch list
// (TIrsListf.QIrsList and QSumIrsList: the sales dispatches of March with the dispatch list's
// columns, stores and their names).
// Run: build/bench/billlist_bench --benchmark_repetitions=3 (DAFATIR_BENCH_SCALE=10 makes the
// company ten times smaller).

#include "documents/billlist.h"

#include "bench/support/benchsettings.h"
#include "bench/support/generatedcompany.h"
#include "bench/support/rows.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/sqlvalue.h"

#include <QDate>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

constexpr int ScreenRows = 30;
constexpr double FirstAccount = 100000000000.0;   // twelve-digit account numbers

struct Company : Bench::GeneratedCompany
{
    int documents = 200000 / Bench::scale();
    int accounts = 2000;

    Company()
    {
        generate(path);
        open();
        dm->DocType = 1;
        dm->connection().executeScript(s("ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)"));
        // Both sides start from a file read once.
        Documents::BillList warm(*dm);
        warm.filter.type = 1;
        warm.refresh();
    }

    void generate(const QString &path)
    {
        Platform::Connection db(s("generate"));
        db.open(path);
        QRandomGenerator random(20261212);
        Platform::TransactionGuard tx(db);
        db.execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc, Cur_Short, Cur_Frctn) VALUES "
                     "(2, 'دولار', 'USD', 2), (3, 'يورو', 'EUR', 2)"));
        for (int p = 1; p <= 5; ++p)
            db.execute(s("INSERT INTO Projects (Num, Name) VALUES (:n, :d)"),
                       {{s("n"), p}, {s("d"), QStringLiteral("مشروع %1").arg(p)}});
        Bench::addAccounts(db, FirstAccount, accounts, "زبون %1");
        Bench::Rows bill(db, s("INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, "
                               "Bl_acno, Bl_name, Bl_cur, Bl_CurPrice, Bl_ntotal, "
                               "Bl_vatpc, Bl_vatam, Bl_pay, Bl_ntotal2, Bl_vatam2, "
                               "Bl_pay2, Bl_rcrd, Bl_HPay, Bl_Project, Bl_user, Bl_note, "
                               "Deleted, Locked) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                               "?9, 16, ?10, ?11, ?12, ?13, ?14, ?1, ?15, ?16, '1', "
                               "'ملاحظة', ?17, 0)"));
        const int types[] = {1, 1, 1, 2, 3, 3, 57, 58, 20};
        const QDate first(2026, 1, 1);
        for (int d = 1; d <= documents; ++d) {
            const int type = types[d % 9];
            const int account = int(random.bounded(accounts));
            const int currency = d % 7 == 0 ? 2 : (d % 11 == 0 ? 3 : 1);
            const double rate = currency == 1 ? 1 : 3.5;
            const double net = 10 + random.bounded(5000);
            bill.add({d, type, double(d / 9 + 1),
                      Platform::SqlValue::dateText(first.addDays(d % 365)), FirstAccount + account,
                      QStringLiteral("زبون %1").arg(account), currency, rate, net, net * 0.16,
                      net * 1.16, net * rate, net * rate * 0.16, net * rate * 1.16,
                      d % 4 == 0 ? 1 : 0, 1 + d % 5, d % 30 == 0});
        }
        tx.commit();
    }
};

Company &company()
{
    static Company instance;
    return instance;
}

Documents::BillListFilter filterOf(int letters, bool dispatches)
{
    Documents::BillListFilter filter;
    filter.type = dispatches ? 20 : 1;
    filter.dispatchColumns = dispatches;
    filter.byDate = true;
    filter.from = QDate(2026, 3, 1);
    filter.to = QDate(2026, 3, 31);
    filter.name = letters == 0 ? s("زبون 1") : s("زبون 12");
    filter.cancelled = Documents::BillListFilter::Cancelled::NotCancelled;
    return filter;
}

void BM_DoSQL(benchmark::State &state)
{
    Documents::BillList list(*company().dm);
    // The grid reads a long result a page at a time.
    list.rows().setPageLongResults(true);
    list.filter = filterOf(int(state.range(0)), state.range(1) != 0);
    int rows = 0;
    for (auto _ : state) {
        list.refresh();
        Platform::Dataset &shown = list.rows();
        const int columns = shown.fieldCount();
        rows = shown.recordCount();
        for (int row = 0; row < ScreenRows && row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                benchmark::DoNotOptimize(shown.valueAt(row, column));
        benchmark::DoNotOptimize(list.sums().pay2);
    }
    state.counters["rows"] = rows;
}

sqlite3_stmt *prepared(sqlite3 *db, const Documents::BillList::Built &built)
{
    return Bench::prepareBare(db, built.sql.toUtf8(), built.params);
}

void BM_BareQueries(benchmark::State &state)
{
    const Documents::BillListFilter filter = filterOf(int(state.range(0)), state.range(2) != 0);
    const bool everyRow = state.range(1) != 0;
    const Documents::BillList::Built rowsStatement = Documents::BillList::rowsStatement(filter);
    const Documents::BillList::Built sumsStatement = Documents::BillList::sumsStatement(filter);
    sqlite3 *db = company().dm->connection().handle();
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *statement = prepared(db, rowsStatement);
        const int columns = sqlite3_column_count(statement);
        rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            if (everyRow || rows < ScreenRows)
                for (int c = 0; c < columns; ++c)
                    benchmark::DoNotOptimize(Platform::SqlValue::column(statement, c));
            ++rows;
        }
        sqlite3_finalize(statement);
        statement = prepared(db, sumsStatement);
        if (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < 10; ++c)
                benchmark::DoNotOptimize(sqlite3_column_double(statement, c));
        sqlite3_finalize(statement);
    }
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(BM_DoSQL)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQueries)
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return Bench::runBenchmarks(argc, argv);
}

// Measures the document list (Tbilist.DoSQL) on a generated company of 200,000 documents of six
// types (sales, sales returns, purchases, receipt and payment vouchers, sales dispatches) over
// one year, for 2,000 accounts in three currencies and five projects, one document in 30
// cancelled, beside the fastest bare SQLite statements of the same answer in the same run:
//   DoSQL        the list as the window reruns it: the sales bills of March, account name
//                containing "زبون 1" (Arg 0) or "زبون 12" (Arg 1, one more typed letter), not
//                cancelled; the rows opened as the grid opens them (a page at a time), the first
//                screen (30 rows, every column) read, and the sums from their grouped query
//   BareQueries  the same answer through SQLite alone: the count and the sums from one grouped
//                statement over the type and date index, and the first screen (30 rows, every
//                column) from the same rows sorted
// Second argument 1: the same for the dispatch list (TIrsListf.QIrsList and QSumIrsList: the
// sales dispatches of March with the dispatch list's columns, stores and their names).
//   YearList     the list of the year's sales bills not cancelled (about 64,000 rows) as the grid
//                opens it: Arg 0 up to its first screen (30 rows, every column) and its sums;
//                Arg 1 walked from the first row to the last, every column of every row read
//                as a print reads it (first/next, each field's value); Arg 2 its first screen
//                sorted by a title click on the account name, going down (BareYear: the sums
//                from one grouped statement and the rows (all, or the first 30) from one
//                sorted statement through SQLite alone)
// The whole list (every row, every column) and the sums are compared with the bare statements'
// once, outside the timing.
// Run: build/bench/billlist_bench --benchmark_repetitions=3 (DAFATIR_BENCH_SCALE=10 makes the
// company ten times smaller).

#include "documents/billlist.h"

#include "bench/support/answer.h"
#include "bench/support/bareconnection.h"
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

// The lists measured: March with a name typed (0: "زبون 1", 1: "زبون 12"), or the whole year.
constexpr int WholeYear = 2;

// The list's conditions written out for SQLite alone: the type, March, the name's letters and
// not cancelled; or the type, the year and not cancelled.
QByteArray bareWhere(int letters, bool dispatches)
{
    if (letters == WholeYear)
        return QByteArray("b.Bl_type = ") + (dispatches ? "20" : "1")
            + " AND b.Bl_date >= '2026-01-01' AND b.Bl_date < '2027-01-01' AND b.Deleted = 0";
    return QByteArray("b.Bl_type = ") + (dispatches ? "20" : "1")
        + " AND b.Bl_date >= '2026-03-01' AND b.Bl_date < '2026-04-01' AND b.Bl_name LIKE '%"
        + (letters == 0 ? "زبون 1" : "زبون 12") + "%' AND b.Deleted = 0";
}

Documents::BillListFilter filterOf(int letters, bool dispatches)
{
    Documents::BillListFilter filter;
    filter.type = dispatches ? 20 : 1;
    filter.dispatchColumns = dispatches;
    filter.byDate = true;
    filter.cancelled = Documents::BillListFilter::Cancelled::NotCancelled;
    if (letters == WholeYear) {
        filter.from = QDate(2026, 1, 1);
        filter.to = QDate(2026, 12, 31);
        return filter;
    }
    filter.from = QDate(2026, 3, 1);
    filter.to = QDate(2026, 3, 31);
    filter.name = letters == 0 ? s("زبون 1") : s("زبون 12");
    filter.cancelled = Documents::BillListFilter::Cancelled::NotCancelled;
    return filter;
}

// The list's rows through SQLite alone, in the list's order, with the columns the list reads
// (the dispatch list's too when `dispatches`); `byName`: by the account name going down, as a
// title click sorts it (the serial then tells equal names apart).
QByteArray bareRowsSql(int letters, bool dispatches, bool byName = false)
{
    QByteArray sql =
        "SELECT b.Bl_SerNo, b.Bl_type, b.Bl_num, b.Bl_date, b.Bl_HaleNo, b.Bl_TableeNo, b.Bl_acno, "
        "b.Bl_name, b.Bl_ntotal2, b.Bl_vatam2, b.Bl_total2, b.Bl_pay2, b.Bl_vatpc, b.Bl_ntotal, "
        "b.Bl_vatam, b.Bl_total, b.Bl_pay, c.Cur_Short, b.Bl_Month, b.Bl_Year, b.Bl_AcNext, "
        "b.Bl_rcrd, b.Deleted, b.Locked, b.Bl_user, b.Bl_offer, p.Name, b.Bl_SaleMan, "
        "b.Bl_Class, substr(b.Bl_note, 1, 100)";
    if (dispatches)
        sql += ", b.BL_bill, b.Bl_order, b.Bl_Driver, b.Bl_Car, b.Bl_dlvry, b.Bl_InvNo, "
               "b.Bl_InvNo2, (SELECT INVN_DESC FROM INVENTORY WHERE INVN_NO = b.Bl_InvNo), "
               "(SELECT INVN_DESC FROM INVENTORY WHERE INVN_NO = b.Bl_InvNo2)";
    sql += " FROM Fbills b LEFT JOIN CurTypes c ON c.Cur_Code = b.Bl_cur "
           "LEFT JOIN Projects p ON p.Num = b.Bl_Project WHERE " + bareWhere(letters, dispatches)
        + (byName ? " ORDER BY b.Bl_name DESC, b.Bl_SerNo"
                  : " ORDER BY b.Bl_date, b.Bl_num, b.Bl_SerNo");
    return sql;
}

// The count and the sums the list shows under it, through SQLite alone.
QByteArray bareSumsSql(int letters, bool dispatches)
{
    return "SELECT count(*), total(b.Bl_ntotal2), total(b.Bl_vatam2), total(b.Bl_pay2), "
           "total(b.Bl_ntotal), total(b.Bl_vatam), total(b.Bl_pay), total(b.Bl_total), "
           "total(b.Bl_total2), total(b.Bl_offer) FROM Fbills b WHERE "
        + bareWhere(letters, dispatches);
}

void BM_DoSQL(benchmark::State &state)
{
    const int letters = int(state.range(0));
    const bool dispatches = state.range(1) != 0;
    Documents::BillList list(*company().dm);
    // The grid reads a long result a page at a time.
    list.rows().setPageLongResults(true);
    list.filter = filterOf(letters, dispatches);
    int rows = 0;
    Bench::Counted counted(state, "BM_DoSQL", {state.range(0), state.range(1)});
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
    counted.done();
    state.counters["rows"] = rows;
    // The answer: every row of the list, every column, then the sums.
    Bench::Answer program = Bench::datasetAnswer(list.rows());
    const Documents::BillList::Sums &sums = list.sums();
    program.push_back({sums.count, sums.net2, sums.vat2, sums.pay2, sums.net, sums.vat, sums.pay,
                       sums.total, sums.total2, sums.profit});
    sqlite3 *db = Bench::openBare(company().path);
    Bench::Answer bare = Bench::bareAnswer(db, bareRowsSql(letters, dispatches));
    for (QVariantList &row : Bench::bareAnswer(db, bareSumsSql(letters, dispatches)))
        bare.push_back(std::move(row));
    sqlite3_close(db);
    Bench::checkAnswer(state, program, bare);
}

void BM_BareQueries(benchmark::State &state)
{
    const int letters = int(state.range(0));
    const bool dispatches = state.range(1) != 0;
    sqlite3 *db = Bench::openBare(company().path);
    const QByteArray screen = bareRowsSql(letters, dispatches) + " LIMIT " + QByteArray::number(ScreenRows);
    const QByteArray sums = bareSumsSql(letters, dispatches);
    {
        Bench::BareStatements statements(db, {sums.constData(), screen.constData()});
        statements.run();   // once untimed, as the program's connection has read the list before
        Bench::Counted counted(state, "BM_BareQueries", {state.range(0), state.range(1)});
        for (auto _ : state)
            statements.run();
    }
    sqlite3_close(db);
}

// The year's list: 0 its first screen, 1 walked to its end, 2 its first screen sorted by name.
enum YearWalk { FirstScreen, Walked, ByName };

void BM_YearList(benchmark::State &state)
{
    const auto walk = YearWalk(state.range(0));
    Documents::BillList list(*company().dm);
    list.rows().setPageLongResults(true);   // as the grid's model sets it
    list.filter = filterOf(WholeYear, false);
    auto show = [&] {
        list.refresh();
        Platform::Dataset &shown = list.rows();
        const int columns = shown.fieldCount();
        if (walk == Walked) {
            for (shown.first(); !shown.eof(); shown.next())
                for (int column = 0; column < columns; ++column)
                    benchmark::DoNotOptimize(shown.fieldAt(column).value());
        } else {
            for (int row = 0; row < ScreenRows && row < shown.recordCount(); ++row)
                for (int column = 0; column < columns; ++column)
                    benchmark::DoNotOptimize(shown.valueAt(row, column));
        }
        benchmark::DoNotOptimize(list.sums().pay2);
    };
    list.refresh();
    if (walk == ByName)
        list.rows().setIndexFieldNames(s("Bl_name DESC"));   // as a title click sorts it
    show();
    Bench::Counted counted(state, "BM_YearList", {state.range(0)});
    for (auto _ : state)
        show();
    counted.done();
    state.counters["rows"] = list.rows().recordCount();
    // The answer: every row of the list in its order, every column, then the sums.
    const Documents::BillList::Sums &sums = list.sums();
    const Bench::Answer programSums{{sums.count, sums.net2, sums.vat2, sums.pay2, sums.net,
                                     sums.vat, sums.pay, sums.total, sums.total2, sums.profit}};
    sqlite3 *db = Bench::openBare(company().path);
    const Bench::Answer bareSums = Bench::bareAnswer(db, bareSumsSql(WholeYear, false));
    Bench::checkRows(state, list.rows(), {}, db, bareRowsSql(WholeYear, false, walk == ByName),
                     programSums, bareSums);
    sqlite3_close(db);
}

void BM_BareYear(benchmark::State &state)
{
    const auto walk = YearWalk(state.range(0));
    sqlite3 *db = Bench::openBare(company().path);
    const QByteArray rows = bareRowsSql(WholeYear, false, walk == ByName)
        + (walk == Walked ? QByteArray() : " LIMIT " + QByteArray::number(ScreenRows));
    const QByteArray sums = bareSumsSql(WholeYear, false);
    {
        Bench::BareStatements statements(db, {sums.constData(), rows.constData()});
        statements.run();   // once untimed, as the program's connection has read the list before
        Bench::Counted counted(state, "BM_BareYear", {state.range(0)});
        for (auto _ : state)
            statements.run();
    }
    sqlite3_close(db);
}

} // namespace

BENCHMARK(BM_YearList)->Arg(FirstScreen)->Arg(Walked)->Arg(ByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareYear)->Arg(FirstScreen)->Arg(Walked)->Arg(ByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoSQL)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQueries)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return Bench::runBenchmarks(argc, argv);
}

// Measures the stock and sales summaries (Reports::InventorySummaries, the window TInvSumF) on a
// generated company of 100,000 documents over one year with 1,000,000 item lines, 10,000 items
// and 10,000 accounts (each customer buys from twenty items), a journal entry of two lines per
// bill and voucher, one document in 30 cancelled, beside the same answers through SQLite alone:
//   Summary/tag/period    the report as the window runs it (its rows opened, its totals), for
//                         Tag 1 (in and out totals, every document by its lines), 2 and 9
//                         (accounts and items, outgoing), 10 (negative balances), 3 and 4 (sales
//                         and payments), 5 and 6 (last bill and voucher), 13 (subscriptions);
//                         period 1: March (Tag 13: the bills due in June), 0: all dates
//   Bare/tag/period       the same answer through SQLite: the grouped statement stepped with
//                         every column read (Tags 1, 2, 9: the report's own statement; 3 to 6 and
//                         13 the same grouped statement written out; 10 the ordered read of the
//                         stock lines)
// Run: build/bench/inventorysummaries_bench --benchmark_repetitions=3 (DAFATIR_BENCH_SCALE=10
// makes the company ten times smaller).

#include "reports/inventorysummaries.h"

#include "bench/support/benchsettings.h"
#include "bench/support/generatedcompany.h"
#include "bench/support/rows.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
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

constexpr double FirstAccount = 100000;
constexpr int LinesPerDocument = 10;

struct Company : Bench::GeneratedCompany
{
    int documents = 100000 / Bench::scale();
    int accounts = 10000 / Bench::scale();
    int items = 10000 / Bench::scale();

    Company()
    {
        generate(path);
        open();
        dm->connection().executeScript(s("ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)"));
    }

    void generate(const QString &path)
    {
        Platform::Connection db(s("generate"));
        db.open(path);
        QRandomGenerator random(20261213);
        Platform::TransactionGuard tx(db);
        {
            // Ten groups of customers under 2 and ten of suppliers under 3.
            Bench::Rows account(db, s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_FLW, "
                                      "MS_CUR, MS_LBAL, MS_BBAL) VALUES (?1, ?2, ?3, 1, "
                                      "?4, 0)"));
            for (int a = 0; a < accounts; ++a)
                account.add({FirstAccount + a, QStringLiteral("حساب %1").arg(a), double(a % 10),
                             double(int(random.bounded(20000)) - 5000)});
            Bench::Rows item(db, s("INSERT INTO Finmast (M_NUM, M_name, M_unit, M_BBAL) "
                                   "VALUES (?1, ?2, 'قطعة', ?3)"));
            for (int i = 1; i <= items; ++i)
                item.add({double(i), QStringLiteral("صنف %1").arg(i), double(random.bounded(50))});
        }
        Bench::Rows bill(db, s("INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, "
                               "Bl_acno, Bl_cur, Bl_CurPrice, Bl_pay, Bl_pay2, Bl_offer, "
                               "Bl_EstDate, Bl_Time, Deleted) VALUES (?1, ?2, ?3, ?4, "
                               "?5, 1, 1, ?6, ?6, ?7, ?8, '10:00:00', ?9)"));
        Bench::Rows line(db, s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt, "
                               "Or_qnt2, Or_prc11, Or_Cntr, Or_Flag, Or_InvNo) VALUES "
                               "(?1, ?2, ?3, ?4, ?5, 0, ?6, 1)"));
        Bench::Rows entry(db, s("INSERT INTO AcDaly (Dl_SerNo, Dl_Date, Dl_rcrd, "
                                "Dl_BlSerNo, Dl_BType, Deleted) VALUES (?1, ?2, ?1, ?1, "
                                "?3, ?4)"));
        Bench::Rows entryLine(db, s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, "
                                    "Tr_Amnt1, Tr_Amnt2) VALUES (?1, ?2, ?3, ?4, ?4)"));
        const int types[] = {1, 1, 1, 1, 3, 3, 2, 57, 58, 20};
        const QDate first(2026, 1, 1);
        for (int d = 1; d <= documents; ++d) {
            const int type = types[d % 10];
            const int account = int(random.bounded(accounts));
            const double number = FirstAccount + account;
            const QString date = Platform::SqlValue::dateText(first.addDays(d % 365));
            const bool cancelled = d % 30 == 0;
            const double pay = 10 + random.bounded(5000);
            const QVariant due = type == 1
                ? QVariant(Platform::SqlValue::dateText(first.addDays(d % 365 + 30)))
                : QVariant();
            bill.add({d, type, double(d), date, number, pay, pay * 0.1, due, cancelled});
            const bool voucher = type == 57 || type == 58;
            if (!voucher) {
                const int flag = type == 1 || type == 20 ? 2 : 1;
                for (int l = 0; l < LinesPerDocument; ++l)
                    line.add({d, double(1 + (account * 7 + int(random.bounded(20)) * 13) % items),
                              double(1 + random.bounded(20)), double(l == 0 ? 1 : 0),
                              double(1 + random.bounded(100)), flag});
            }
            if (type == 20)
                continue;
            entry.add({d, date, type, cancelled});
            const bool customerCredit = type == 2 || type == 57 || type == 3;
            entryLine.add({d, number, customerCredit ? 2 : 1, pay});
            entryLine.add({d, 1.0, customerCredit ? 1 : 2, pay});
        }
        tx.commit();
    }
};

Company &company()
{
    static Company instance;
    return instance;
}

Reports::SummaryFilter filterOf(int tag, bool period)
{
    Reports::SummaryFilter filter;
    if (period) {
        filter.from = tag == 13 ? QDate(2026, 6, 1) : QDate(2026, 3, 1);
        filter.to = tag == 13 ? QDate(2026, 6, 30) : QDate(2026, 3, 31);
    }
    filter.kind = 2;
    filter.direction = 2;
    filter.firstType = 1;
    filter.secondType = tag == 5 || tag == 6 ? 57 : 2;
    return filter;
}

void BM_Summary(benchmark::State &state)
{
    const int tag = int(state.range(0));
    const Reports::SummaryFilter filter = filterOf(tag, state.range(1) != 0);
    Reports::InventorySummaries summaries(*company().dm);
    int rows = 0;
    for (auto _ : state) {
        switch (tag) {
        case 1:
            rows = summaries.runInOut(filter).items;
            break;
        case 2:
        case 9:
            rows = summaries.runAccountItems(filter).rows;
            break;
        case 3:
        case 4:
            rows = summaries.runSalesPayments(filter).accounts;
            break;
        case 5:
        case 6:
            rows = summaries.runLastDocuments(filter).accounts;
            break;
        case 10:
            rows = summaries.runNegative();
            break;
        case 13:
            rows = summaries.runSubscriptions(filter).accounts;
            break;
        default:
            break;
        }
    }
    state.counters["rows"] = rows;
}

// The same answers written out for SQLite alone.
QString bareSql(int tag, const Reports::SummaryFilter &filter, Platform::Params &params)
{
    const bool period = filter.hasPeriod();
    if (period) {
        params.set(s("dtFrom"), *filter.from);
        params.set(s("dtAfter"), filter.to->addDays(1));
    }
    switch (tag) {
    case 1:
        return Reports::InventorySummaries::inOutSql(filter, params);
    case 2:
    case 9:
        return Reports::InventorySummaries::accountItemsSql(filter, params);
    case 10:
        return Reports::InventorySummaries::negativeLinesSql();
    case 3:
    case 4:
        params.set(s("type"), filter.firstType);
        params.set(s("side"), filter.secondType);
        return s("SELECT a.MS_NUM, a.MS_DESC, d.BlSum, d.MxDate, "
                 "(SELECT sum(Tr_Amnt1) FROM AcTran WHERE Tr_Num = a.MS_NUM AND Tr_Deleted = 0 ")
            + s(period ? "AND Tr_Date >= :dtFrom AND Tr_Date < :dtAfter " : "")
            + s("AND Tr_type = :side), (SELECT max(Tr_Date) FROM AcTran WHERE Tr_Num = a.MS_NUM "
                "AND Tr_Deleted = 0 ")
            + s(period ? "AND Tr_Date >= :dtFrom AND Tr_Date < :dtAfter " : "")
            + s("AND Tr_type = :side), a.MS_BBAL, a.MS_LBAL, d.BlProf FROM (SELECT Bl_acno, "
                "sum(Bl_pay2) AS BlSum, max(Bl_date) AS MxDate, sum(Bl_offer) AS BlProf FROM Fbills "
                "WHERE Bl_type = :type AND Deleted = 0 ")
            + s(period ? "AND Bl_date >= :dtFrom AND Bl_date < :dtAfter " : "")
            + s("GROUP BY Bl_acno) d JOIN Facmast a ON a.MS_NUM = d.Bl_acno");
    case 5:
    case 6:
        params.set(s("type"), filter.firstType);
        params.set(s("type2"), filter.secondType);
        return s("SELECT a.MS_NUM, a.MS_DESC, l1.Bl_date, l1.Bl_pay2, l2.Bl_date, l2.Bl_pay2, "
                 "a.MS_BBAL, a.MS_LBAL FROM Facmast a LEFT JOIN Fbills l1 ON l1.Bl_SerNo = "
                 "(SELECT Bl_SerNo FROM Fbills WHERE Bl_acno = a.MS_NUM AND Bl_type = :type AND "
                 "Deleted = 0 ORDER BY Bl_date DESC, Bl_num DESC LIMIT 1) LEFT JOIN Fbills l2 ON "
                 "l2.Bl_SerNo = (SELECT Bl_SerNo FROM Fbills WHERE Bl_acno = a.MS_NUM AND "
                 "Bl_type = :type2 AND Deleted = 0 ORDER BY Bl_date DESC, Bl_num DESC LIMIT 1)")
            + s(period ? " WHERE a.MS_NUM IN (SELECT Bl_acno FROM Fbills WHERE Bl_type = :type "
                         "AND Deleted = 0 AND Bl_date >= :dtFrom AND Bl_date < :dtAfter)"
                       : "");
    case 13:
        return s("SELECT a.MS_NUM, a.MS_DESC, a.MS_LBAL, d.MxBDate, d.MxEstDate, "
                 "(SELECT max(Tr_Date) FROM AcTran WHERE Tr_Num = a.MS_NUM AND Tr_Deleted = 0 AND "
                 "Tr_type = 2), (SELECT sum(Tr_Amnt1) FROM AcTran WHERE Tr_Num = a.MS_NUM AND "
                 "Tr_Deleted = 0 AND Tr_type = 2), a.MS_MOBILE FROM (SELECT Bl_acno, "
                 "max(Bl_date) AS MxBDate, max(Bl_EstDate) AS MxEstDate FROM Fbills WHERE "
                 "Bl_type = 1 AND Deleted = 0 GROUP BY Bl_acno) d JOIN Facmast a ON a.MS_NUM = "
                 "d.Bl_acno WHERE d.Bl_acno IN (SELECT Bl_acno FROM Fbills WHERE Bl_type = 1 AND "
                 "Deleted = 0")
            + s(period ? " AND Bl_EstDate >= :dtFrom AND Bl_EstDate < :dtAfter)" : ")");
    default:
        return QString();
    }
}

void BM_Bare(benchmark::State &state)
{
    const int tag = int(state.range(0));
    Platform::Params params;
    const QString sql = bareSql(tag, filterOf(tag, state.range(1) != 0), params);
    const QByteArray text = sql.toUtf8();
    sqlite3 *db = company().dm->connection().handle();
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *statement = Bench::prepareBare(db, text, params);
        const int columns = sqlite3_column_count(statement);
        rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(Platform::SqlValue::column(statement, c));
            ++rows;
        }
        sqlite3_finalize(statement);
    }
    state.counters["rows"] = rows;
}

void arguments(benchmark::internal::Benchmark *benchmark)
{
    for (int tag : {1, 2, 9})
        for (int period : {1, 0})
            benchmark->Args({tag, period});
    benchmark->Args({10, 0});
    for (int tag : {3, 4, 5, 6, 13})
        for (int period : {1, 0})
            benchmark->Args({tag, period});
}

} // namespace

BENCHMARK(BM_Summary)->Apply(arguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare)->Apply(arguments)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return Bench::runBenchmarks(argc, argv);
}

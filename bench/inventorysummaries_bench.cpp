// Measures the stock and sales summaries (Reports::InventorySummaries, the window TInvSumF) on a
// generated company of 100,000 documents over one year with 1,000,000 item lines, 10,000 items
// and 10,000 accounts (each customer buys from twenty items), a journal entry of two lines per
// bill and voucher, one document in 30 cancelled, beside the fastest bare SQLite statements of
// the same answers:
//   Summary/tag/period    the report as the window runs it (its rows opened, its totals), for
//                         Tag 1 (in and out totals, every document by its lines), 2 and 9
//                         (accounts and items, outgoing), 10 (negative balances), 3 and 4 (sales
//                         and payments), 5 and 6 (last bill and voucher), 13 (subscriptions);
//                         period 1: March (Tag 13: the bills due in June), 0: all dates
//   Bare/tag/period       the same rows and totals through SQLite alone, each statement written
//                         for its answer: Tags 1, 2 and 9 sum the lines by item (by account and
//                         item) first and name them after; 3 to 6 and 13 read each account's
//                         journal lines and last documents through their indexes; 10 reads the
//                         lines in item and date order without their items' names and keeps the
//                         running balance itself; every column of every row read, the totals
//                         added as the rows come
// Each report's rows (every row, every column) and totals are compared with the bare side's
// once, outside the timing.
// Run: build/bench/inventorysummaries_bench --benchmark_repetitions=3 (DAFATIR_BENCH_SCALE=10
// makes the company ten times smaller).

#include "reports/inventorysummaries.h"

#include "bench/support/answer.h"
#include "bench/support/bareconnection.h"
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
#include <unordered_map>
#include <vector>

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

// The bare statements' answers, tag by tag: the statement, and how its rows are totalled: the
// columns added up, the balance column split into debit and credit (-1: none; a balance of 0
// counts as debit when `zeroIsDebit`, the credit's sign turned when `reverseCredit`).
struct BareReport
{
    QByteArray sql;
    std::vector<int> summed;
    int balance = -1;
    bool zeroIsDebit = false;
    bool reverseCredit = false;
};

// `column` within the period (March unless told), as stored dates compare.
QByteArray inPeriod(const char *column, bool period, const char *from = "2026-03-01",
                    const char *after = "2026-04-01")
{
    if (!period)
        return {};
    return QByteArray(" AND ") + column + " >= '" + from + "' AND " + column + " < '" + after
        + "'";
}

BareReport bareReport(int tag, bool period)
{
    switch (tag) {
    case 1:
        // The lines of the period summed by item first, each item named after.
        return {"SELECT m.M_NUM, m.M_name, m.M_unit, g.inQuantity, g.inAmount, g.inCount, "
                "g.outQuantity, g.outAmount, g.outCount FROM (SELECT o.Or_InvNum AS item, "
                "sum(o.Or_qnt) FILTER (WHERE o.Or_Flag = 1) AS inQuantity, "
                "sum(o.Or_qnt * o.Or_prc11) FILTER (WHERE o.Or_Flag = 1) AS inAmount, "
                "sum(o.Or_Cntr) FILTER (WHERE o.Or_Flag = 1) AS inCount, "
                "sum(o.Or_qnt) FILTER (WHERE o.Or_Flag = 2) AS outQuantity, "
                "sum(o.Or_qnt * o.Or_prc11) FILTER (WHERE o.Or_Flag = 2) AS outAmount, "
                "sum(o.Or_Cntr) FILTER (WHERE o.Or_Flag = 2) AS outCount "
                "FROM Fbills b JOIN Fborder o ON o.Or_BlSerNo = b.Bl_SerNo "
                "WHERE b.Deleted = 0 AND o.Or_Flag IN (1, 2)"
                    + inPeriod("b.Bl_date", period)
                    + " GROUP BY o.Or_InvNum HAVING count(o.Or_qnt) + count(o.Or_prc11) > 0) g "
                      "JOIN Finmast m ON m.M_NUM = g.item WHERE m.M_NUM > 0 ORDER BY g.item",
                {3, 4, 5, 6, 7, 8}};
    case 2:
    case 9:
        // The outgoing lines summed by account and item first, both named after.
        return {"SELECT a.MS_NUM, a.MS_DESC, g.item, m.M_name, m.M_unit, g.quantity, g.amount, "
                "g.bonus, g.count FROM (SELECT b.Bl_acno AS account, o.Or_InvNum AS item, "
                "total(o.Or_qnt) + total(o.Or_qnt2) AS quantity, "
                "sum(o.Or_qnt * o.Or_prc11) AS amount, sum(o.Or_qnt2) AS bonus, "
                "sum(o.Or_Cntr) AS count FROM Fbills b JOIN Fborder o ON o.Or_BlSerNo = b.Bl_SerNo "
                "WHERE b.Deleted = 0 AND o.Or_Flag = 2"
                    + inPeriod("b.Bl_date", period)
                    + " GROUP BY b.Bl_acno, o.Or_InvNum) g JOIN Facmast a ON a.MS_NUM = g.account "
                      "JOIN Finmast m ON m.M_NUM = g.item ORDER BY g.account, g.item",
                {5, 6, 8}};
    case 3:
    case 4: {
        // Each account's sales bills summed, then its credit lines read through the account's
        // lines index.
        const QByteArray credit = "FROM AcTran WHERE Tr_Num = a.MS_NUM AND Tr_Deleted = 0"
            + inPeriod("Tr_Date", period) + " AND Tr_type = 2";
        return {"SELECT a.MS_NUM, a.MS_DESC, d.bills, d.last, (SELECT sum(Tr_Amnt1) " + credit
                    + "), (SELECT max(Tr_Date) " + credit
                    + "), a.MS_BBAL, a.MS_LBAL, d.profit FROM (SELECT Bl_acno, sum(Bl_pay2) AS "
                      "bills, max(Bl_date) AS last, sum(Bl_offer) AS profit FROM Fbills "
                      "WHERE Bl_type = 1 AND Deleted = 0"
                    + inPeriod("Bl_date", period)
                    + " GROUP BY Bl_acno) d JOIN Facmast a ON a.MS_NUM = d.Bl_acno "
                      "ORDER BY a.MS_NUM",
                {2, 4, 8}, 7};
    }
    case 5:
    case 6: {
        // Each account's last sales bill and last receipt voucher from the account's bills
        // index, read by their keys.
        auto last = [](int type) -> QByteArray {
            return "(SELECT Bl_SerNo FROM Fbills WHERE Bl_acno = a.MS_NUM AND Bl_type = "
                + QByteArray::number(type)
                + " AND Deleted = 0 ORDER BY Bl_date DESC, Bl_num DESC LIMIT 1)";
        };
        return {"SELECT a.MS_NUM, a.MS_DESC, s.Bl_date, s.Bl_pay2, v.Bl_date, v.Bl_pay2, "
                "a.MS_BBAL, a.MS_LBAL FROM Facmast a LEFT JOIN Fbills s ON s.Bl_SerNo = "
                    + last(1) + " LEFT JOIN Fbills v ON v.Bl_SerNo = " + last(57)
                    + (period ? " WHERE EXISTS (SELECT 1 FROM Fbills WHERE Bl_acno = a.MS_NUM "
                                "AND Bl_type = 1 AND Deleted = 0"
                                    + inPeriod("Bl_date", period) + ")"
                              : QByteArray())
                    + " ORDER BY a.MS_NUM",
                {3, 5}, 7, true, true};
    }
    case 13: {
        const QByteArray credit =
            "FROM AcTran WHERE Tr_Num = a.MS_NUM AND Tr_Deleted = 0 AND Tr_type = 2";
        return {"SELECT a.MS_NUM, a.MS_DESC, a.MS_LBAL, d.lastBill, d.lastDue, (SELECT "
                "max(Tr_Date) " + credit + "), (SELECT sum(Tr_Amnt1) " + credit
                    + "), a.MS_MOBILE FROM (SELECT Bl_acno, max(Bl_date) AS lastBill, "
                      "max(Bl_EstDate) AS lastDue FROM Fbills WHERE Bl_type = 1 AND Deleted = 0 "
                      "GROUP BY Bl_acno"
                    + (period ? " HAVING count(*) FILTER (WHERE Bl_EstDate >= '2026-06-01' AND "
                                "Bl_EstDate < '2026-07-01') > 0"
                              : QByteArray())
                    + ") d JOIN Facmast a ON a.MS_NUM = d.Bl_acno ORDER BY a.MS_NUM",
                {6}, 2};
    }
    default:
        return {};
    }
}

// The negative balances through SQLite alone: every item's opening and name read once, its
// lines in the report's order (by date, incoming first on a day) without its name, and the
// running balance kept here; `row` is given the item, the line, the name and the balance
// wherever a line leaves the balance below zero. Returns how many did.
const char *const ItemsSql = "SELECT M_NUM, M_name, M_BBAL FROM Finmast";
const char *const ItemLinesSql =
    "SELECT o.Or_InvNum, b.Bl_date, ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0), o.Or_Flag "
    "FROM Fborder o JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo WHERE o.Or_Flag IN (1, 2) "
    "AND b.Deleted = 0 ORDER BY o.Or_InvNum, b.Bl_date, o.Or_Flag, b.Bl_Time, b.Bl_SerNo, "
    "o.Or_SerNo";

struct NegativeBalances
{
    sqlite3_stmt *items = nullptr;
    sqlite3_stmt *lines = nullptr;

    explicit NegativeBalances(sqlite3 *db)
    {
        sqlite3_prepare_v2(db, ItemsSql, -1, &items, nullptr);
        sqlite3_prepare_v2(db, ItemLinesSql, -1, &lines, nullptr);
    }
    ~NegativeBalances()
    {
        sqlite3_finalize(items);
        sqlite3_finalize(lines);
    }

    template<typename Row>
    int run(const Row &row)
    {
        struct Item
        {
            QByteArray name;
            double opening;
        };
        std::unordered_map<double, Item> known;
        while (sqlite3_step(items) == SQLITE_ROW)
            known.emplace(sqlite3_column_double(items, 0),
                          Item{QByteArray(reinterpret_cast<const char *>(
                                              sqlite3_column_text(items, 1)),
                                          sqlite3_column_bytes(items, 1)),
                               sqlite3_column_double(items, 2)});
        sqlite3_reset(items);
        int found = 0;
        double current = 0;
        const Item *item = nullptr;
        bool started = false;
        double balance = 0;
        while (sqlite3_step(lines) == SQLITE_ROW) {
            const double number = sqlite3_column_double(lines, 0);
            if (!started || number != current) {
                started = true;
                current = number;
                const auto it = known.find(number);
                item = it == known.end() ? nullptr : &it->second;
                balance = item ? item->opening : 0;
            }
            if (!item)
                continue;
            const double quantity = sqlite3_column_double(lines, 2);
            balance += sqlite3_column_int(lines, 3) == 1 ? quantity : -quantity;
            if (balance < 0) {
                row(number, lines, item->name, balance);
                ++found;
            }
        }
        sqlite3_reset(lines);
        return found;
    }
};

// What the bare statements answer for `tag`: every row, then the totals and the rows count.
Bench::Answer bareAnswer(int tag, bool period)
{
    sqlite3 *db = Bench::openBare(company().path);
    Bench::Answer rows;
    QVariantList totals;
    if (tag == 10) {
        NegativeBalances negative(db);
        const int found = negative.run([&rows](double number, sqlite3_stmt *line,
                                               const QByteArray &name, double balance) {
            rows.push_back({number, Platform::SqlValue::column(line, 1), QString::fromUtf8(name),
                            balance});
        });
        totals.append(found);
    } else {
        const BareReport report = bareReport(tag, period);
        rows = Bench::bareAnswer(db, report.sql);
        for (const int column : report.summed) {
            double sum = 0;
            for (const QVariantList &row : rows)
                sum += row[column].toDouble();
            totals.append(sum);
        }
        if (report.balance >= 0) {
            double debit = 0;
            double credit = 0;
            for (const QVariantList &row : rows) {
                const double final = row[report.balance].toDouble();
                if (final > 0 || (report.zeroIsDebit && final == 0))
                    debit += final;
                else
                    credit += report.reverseCredit ? -final : final;
            }
            totals << debit << credit;
        }
        totals.append(int(rows.size()));
    }
    sqlite3_close(db);
    rows.push_back(totals);
    return rows;
}

// The report of `tag` run as the window runs it; returns its rows count. `answer` (when given)
// receives its rows (every column but the scratch table's own row number), then its totals and
// the rows count.
int runReport(Reports::InventorySummaries &summaries, int tag,
              const Reports::SummaryFilter &filter, Bench::Answer *answer = nullptr)
{
    QVariantList totals;
    Platform::Dataset *rows = nullptr;
    int count = 0;
    switch (tag) {
    case 1: {
        const auto t = summaries.runInOut(filter);
        rows = &summaries.inOut();
        totals = {t.inQuantity, t.inAmount, t.inCount, t.outQuantity, t.outAmount, t.outCount};
        count = t.items;
        break;
    }
    case 2:
    case 9: {
        const auto t = summaries.runAccountItems(filter);
        rows = &summaries.accountItems();
        totals = {t.quantity, t.amount, t.count};
        count = t.rows;
        break;
    }
    case 3:
    case 4: {
        const auto t = summaries.runSalesPayments(filter);
        rows = &summaries.salesPayments();
        totals = {t.bills, t.payments, t.profit, t.debit, t.credit};
        count = t.accounts;
        break;
    }
    case 5:
    case 6: {
        const auto t = summaries.runLastDocuments(filter);
        rows = &summaries.lastDocuments();
        totals = {t.bills, t.payments, t.debit, t.credit};
        count = t.accounts;
        break;
    }
    case 10:
        count = summaries.runNegative();
        rows = &summaries.negative();
        break;
    case 13: {
        const auto t = summaries.runSubscriptions(filter);
        rows = &summaries.subscriptions();
        totals = {t.payments, t.debit, t.credit};
        count = t.accounts;
        break;
    }
    default:
        break;
    }
    if (answer && rows) {
        QStringList columns;
        for (int i = 0; i < rows->fieldCount(); ++i)
            if (rows->fieldAt(i).name() != QLatin1String("SerNo"))
                columns.append(rows->fieldAt(i).name());
        *answer = Bench::datasetAnswer(*rows, columns);
        totals.append(count);
        answer->push_back(totals);
    }
    return count;
}

void BM_Summary(benchmark::State &state)
{
    const int tag = int(state.range(0));
    const bool period = state.range(1) != 0;
    const Reports::SummaryFilter filter = filterOf(tag, period);
    Reports::InventorySummaries summaries(*company().dm);
    // Once untimed, as the bare side runs its statements once first.
    int rows = runReport(summaries, tag, filter);
    Bench::Counted counted(state, "BM_Summary", {state.range(0), state.range(1)});
    for (auto _ : state)
        rows = runReport(summaries, tag, filter);
    counted.done();
    state.counters["rows"] = rows;
    Bench::Answer program;
    runReport(summaries, tag, filter, &program);
    Bench::checkAnswer(state, program, bareAnswer(tag, period));
}

void BM_Bare(benchmark::State &state)
{
    const int tag = int(state.range(0));
    const BareReport report = bareReport(tag, state.range(1) != 0);
    sqlite3 *db = Bench::openBare(company().path);
    int rows = 0;
    if (tag == 10) {
        NegativeBalances negative(db);
        auto run = [&negative] {
            return negative.run([](double number, sqlite3_stmt *line, const QByteArray &name,
                                   double balance) {
                benchmark::DoNotOptimize(number);
                benchmark::DoNotOptimize(sqlite3_column_text(line, 1));
                benchmark::DoNotOptimize(name.constData());
                benchmark::DoNotOptimize(balance);
            });
        };
        // Once untimed, so that the connection's cache holds what the program's holds.
        run();
        Bench::Counted counted(state, "BM_Bare", {state.range(0), state.range(1)});
        for (auto _ : state)
            rows = run();
    } else {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, report.sql.constData(), -1, &statement, nullptr);
        // Once untimed, so that the connection's cache holds what the program's holds.
        while (sqlite3_step(statement) == SQLITE_ROW) {
        }
        sqlite3_reset(statement);
        Bench::Counted counted(state, "BM_Bare", {state.range(0), state.range(1)});
        std::vector<double> sums(report.summed.size());
        for (auto _ : state) {
            rows = 0;
            std::fill(sums.begin(), sums.end(), 0.0);
            double debit = 0;
            double credit = 0;
            while (sqlite3_step(statement) == SQLITE_ROW) {
                Bench::readRow(statement);
                for (size_t i = 0; i < sums.size(); ++i)
                    sums[i] += sqlite3_column_double(statement, report.summed[i]);
                if (report.balance >= 0) {
                    const double final = sqlite3_column_double(statement, report.balance);
                    if (final > 0 || (report.zeroIsDebit && final == 0))
                        debit += final;
                    else
                        credit += report.reverseCredit ? -final : final;
                }
                ++rows;
            }
            sqlite3_reset(statement);
            benchmark::DoNotOptimize(sums.data());
            benchmark::DoNotOptimize(debit + credit);
        }
        counted.done();
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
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

// Measures the point of sale on a generated company of 50,000 items with barcodes and a year of
// sales (20,000 sales bills of five lines), beside the bare SQLite statements of the same work
// in the same run:
//   Scans        200 scans into one sale through the routine the window runs
//                (Documents::ScanPointOfSaleCode: the item by its barcode, the line, the totals),
//                no display; counters: the slowest scan and the 200th, in milliseconds
//   Save         the save of that sale (Documents::SavePointOfSale: totals, rights, number,
//                header and 200 lines, the entry, the counter, the 200 items re-balanced), in
//                one transaction; the scans are not timed
//   BareScans    the 200 barcode look-ups through SQLite alone
//   BareSave     the same writes through SQLite alone: the header, 200 lines, the entry header
//                and three lines, the counter, and the 200 items' balances from their lines, in
//                one transaction
// Run: build/bench/pos_bench --benchmark_repetitions=3 (DAFATIR_BENCH_SCALE=10 makes the year of
// sales ten times smaller; the 50,000 items stay).

#include "documents/pointofsale.h"

#include "bench/support/benchsettings.h"
#include "bench/support/generatedcompany.h"
#include "bench/support/rows.h"
#include "core/docnumbering.h"
#include "core/documentedits.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/sqlvalue.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

constexpr int Items = 50000;
constexpr int ScanCount = 200;
constexpr double Cash = 1101, Retail = 4301, Sales = 4101, Vat = 2201;

QString barcode(int item)
{
    return QStringLiteral("628%1").arg(item, 10, 10, QLatin1Char('0'));
}

struct Company : Bench::GeneratedCompany
{
    int bills = 20000 / Bench::scale();
    QStringList codes;   // the 200 codes of a sale, spread over the items

    Company()
    {
        generate(path);
        open([this] { dm->IsAdmin = true; });
        dm->DocType = 1;
        dm->DocSide = 1;
        dm->connection().executeScript(s("ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)"));
        for (int scan = 0; scan < ScanCount; ++scan)
            codes << barcode(1 + (scan * 241) % Items);
    }

    void generate(const QString &path)
    {
        Platform::Connection db(s("generate"));
        db.open(path);
        QRandomGenerator random(20261213);
        Platform::TransactionGuard tx(db);
        const struct { double number; const char *name; int role; } accounts[] = {
            {Cash, "الصندوق", 1}, {Retail, "مبيعات التجزئة", 18}, {Sales, "المبيعات", 2},
            {Vat, "ضريبة القيمة المضافة", 7}};
        for (const auto &account : accounts) {
            db.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_FLW, MS_CUR) "
                         "VALUES (:n, :d, 0, 1)"),
                       {{s("n"), account.number}, {s("d"), s(account.name)}});
            db.execute(s("UPDATE Accnts SET acno = :a WHERE no = :r"),
                       {{s("a"), account.number}, {s("r"), account.role}});
        }
        db.execute(s("UPDATE Counters SET VatPc = 16 WHERE Counter_No IN (1, 2, 3, 4)"));
        {
            Bench::Rows item(db, s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_BBAL, M_LBAL, "
                                   "M_orgn, M_slpr1, M_lprpr) "
                                   "VALUES (?1, ?2, 0, 1000, 1000, ?3, ?4, ?5)"));
            for (int i = 1; i <= Items; ++i) {
                const double price = 1 + random.bounded(500);
                item.add({i, QStringLiteral("صنف %1").arg(i), barcode(i), price * 1.16,
                          price * 0.7});
            }
        }
        Bench::Rows bill(db, s("INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_acno, "
                               "Bl_cur, Bl_CurPrice, Bl_total, Bl_ntotal, Bl_vatpc, Bl_vatam, "
                               "Bl_pay, Bl_IncVat, Bl_Class, Deleted) "
                               "VALUES (?1, 1, ?1, ?2, ?3, 1, 1, ?4, ?4, 16, ?5, ?6, 1, 4, 0)"));
        Bench::Rows line(db, s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_OrigNo, Or_desc, "
                               "Or_qnt, Or_prc, Or_prc2, Or_total, Or_total2, Or_Flag, Or_InvNo) "
                               "VALUES (?1, ?2, ?3, 'صنف', ?4, ?5, ?5, ?6, ?6, 2, 1)"));
        const QDate first(2026, 1, 1);
        for (int b = 1; b <= bills; ++b) {
            double total = 0;
            for (int l = 0; l < 5; ++l) {
                const int item = 1 + int(random.bounded(Items));
                const double quantity = 1 + random.bounded(3);
                const double price = 10;
                line.add({b, item, barcode(item), quantity, price, quantity * price});
                total += quantity * price;
            }
            bill.add({b, Platform::SqlValue::dateText(first.addDays(b % 365)), Retail, total,
                      total * 0.16, total * 1.16});
        }
        db.execute(s("UPDATE Counters SET LNo = :n WHERE Counter_No = 1"), {{s("n"), bills}});
        db.execute(s("UPDATE Finmast SET M_LBAL = M_BBAL - (SELECT total(Or_qnt) FROM Fborder "
                     "WHERE Or_InvNum = M_NUM)"));
        tx.commit();
    }

    // A new sale as New starts it in the window.
    void startSale()
    {
        Platform::Dataset &bills = dm->fbills;
        if (!bills.isActive())
            bills.open();
        bills.append();
        bills.field(s("Bl_type")).setValue(1);
        Core::SetNewDocNumber(1);
        bills.field(s("Bl_date")).setValue(QDate(2026, 12, 31));
        bills.field(s("Bl_cur")).setValue(1);
        bills.field(s("Bl_CurPrice")).setValue(1);
        bills.post();
        dm->NewRecordMode = true;
        dm->BrowseMode = false;
        for (Platform::Dataset *detail : {&dm->fborder, &dm->Checks, &dm->BlAcNext})
            if (!detail->isActive())
                detail->open();
        dm->RetailSalesAccount = Retail;
        Documents::StartPointOfSaleDocument();
        if (bills.isEditing())
            bills.post();
    }
};

Company &company()
{
    static Company instance;
    return instance;
}

void Scans(benchmark::State &state)
{
    Company &c = company();
    double slowest = 0, last = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.startSale();
        state.ResumeTiming();
        for (int scan = 0; scan < ScanCount; ++scan) {
            QElapsedTimer timer;
            timer.start();
            if (!Documents::ScanPointOfSaleCode(c.codes.at(scan)))
                state.SkipWithError("a code was not found");
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            slowest = std::max(slowest, ms);
            last = ms;
        }
        state.PauseTiming();
        Core::DropDocumentEdits();
        c.dm->BrowseMode = true;
        c.dm->NewRecordMode = false;
        state.ResumeTiming();
    }
    state.counters["slowest_scan_ms"] = slowest;
    state.counters["scan_200_ms"] = last;
}
BENCHMARK(Scans)->Unit(benchmark::kMillisecond)->Iterations(3);

void Save(benchmark::State &state)
{
    Company &c = company();
    for (auto _ : state) {
        state.PauseTiming();
        c.startSale();
        for (const QString &code : std::as_const(c.codes))
            Documents::ScanPointOfSaleCode(code);
        Core::TAcntKaed kaed;
        state.ResumeTiming();
        Documents::SavePointOfSale(kaed);
    }
}
BENCHMARK(Save)->Unit(benchmark::kMillisecond)->Iterations(10);

void BareScans(benchmark::State &state)
{
    Company &c = company();
    sqlite3 *db = c.dm->connection().handle();
    sqlite3_stmt *find = nullptr;
    sqlite3_prepare_v2(db, "SELECT M_NUM, M_name, M_orgn, M_slpr1, M_lprpr, M_LBAL FROM Finmast "
                           "WHERE M_orgn = ?1 ORDER BY M_NUM LIMIT 1", -1, &find, nullptr);
    QList<QByteArray> codes;
    for (const QString &code : std::as_const(c.codes))
        codes << code.toUtf8();
    for (auto _ : state) {
        for (const QByteArray &code : std::as_const(codes)) {
            sqlite3_bind_text(find, 1, code.constData(), int(code.size()), SQLITE_STATIC);
            if (sqlite3_step(find) != SQLITE_ROW)
                state.SkipWithError("a code was not found");
            benchmark::DoNotOptimize(sqlite3_column_double(find, 3));
            sqlite3_reset(find);
        }
    }
    sqlite3_finalize(find);
}
BENCHMARK(BareScans)->Unit(benchmark::kMillisecond);

void BareSave(benchmark::State &state)
{
    Company &c = company();
    sqlite3 *db = c.dm->connection().handle();
    auto prepare = [db](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        return statement;
    };
    sqlite3_stmt *header = prepare(
        "INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_cur, Bl_CurPrice, Bl_total, "
        "Bl_ntotal, Bl_vatpc, Bl_vatam, Bl_pay, Bl_IncVat, Bl_Class, Deleted) "
        "VALUES (1, ?1, '2026-12-31', ?2, 1, 1, ?3, ?3, 16, ?4, ?5, 1, 4, 0)");
    sqlite3_stmt *line = prepare(
        "INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_OrigNo, Or_desc, Or_qnt, Or_prc, "
        "Or_prc2, Or_total, Or_total2, Or_Flag, Or_InvNo) "
        "SELECT ?1, M_NUM, M_orgn, M_name, 1, M_slpr1 / 1.16, M_slpr1 / 1.16, "
        "round(M_slpr1 / 1.16, 2), round(M_slpr1 / 1.16, 2), 2, 1 FROM Finmast WHERE M_NUM = ?2");
    sqlite3_stmt *entry = prepare("INSERT INTO AcDaly (Dl_BType, Dl_Date, Dl_BlSerNo, Deleted) "
                                  "VALUES (1, '2026-12-31', ?1, 0)");
    sqlite3_stmt *entryLine = prepare("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, "
                                      "Tr_Amnt2, Tr_Deleted) VALUES (?1, ?2, ?3, ?4, ?4, 0)");
    sqlite3_stmt *counter = prepare("UPDATE Counters SET LNo = ?1 WHERE Counter_No = 1");
    sqlite3_stmt *balance = prepare(
        "UPDATE Finmast SET M_LBAL = ifnull(M_BBAL, 0) - (SELECT total(o.Or_qnt) FROM Fborder o "
        "JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo WHERE o.Or_InvNum = Finmast.M_NUM "
        "AND b.Deleted = 0) WHERE M_NUM = ?1");
    QList<int> items;
    for (const QString &code : std::as_const(c.codes))
        items << code.mid(3).toInt();
    double number = 1e7;
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        number += 1;
        sqlite3_bind_double(header, 1, number);
        sqlite3_bind_double(header, 2, Retail);
        sqlite3_bind_double(header, 3, 10000);
        sqlite3_bind_double(header, 4, 1600);
        sqlite3_bind_double(header, 5, 11600);
        sqlite3_step(header);
        sqlite3_reset(header);
        const sqlite3_int64 serial = sqlite3_last_insert_rowid(db);
        for (int item : std::as_const(items)) {
            sqlite3_bind_int64(line, 1, serial);
            sqlite3_bind_int(line, 2, item);
            sqlite3_step(line);
            sqlite3_reset(line);
        }
        sqlite3_bind_int64(entry, 1, serial);
        sqlite3_step(entry);
        sqlite3_reset(entry);
        const sqlite3_int64 entrySerial = sqlite3_last_insert_rowid(db);
        const struct { double account; int side; double amount; } entryLines[] = {
            {Retail, 1, 11600}, {Sales, 2, 10000}, {Vat, 2, 1600}};
        for (const auto &entryValues : entryLines) {
            sqlite3_bind_int64(entryLine, 1, entrySerial);
            sqlite3_bind_double(entryLine, 2, entryValues.account);
            sqlite3_bind_int(entryLine, 3, entryValues.side);
            sqlite3_bind_double(entryLine, 4, entryValues.amount);
            sqlite3_step(entryLine);
            sqlite3_reset(entryLine);
        }
        sqlite3_bind_double(counter, 1, number);
        sqlite3_step(counter);
        sqlite3_reset(counter);
        for (int item : std::as_const(items)) {
            sqlite3_bind_int(balance, 1, item);
            sqlite3_step(balance);
            sqlite3_reset(balance);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    for (sqlite3_stmt *statement : {header, line, entry, entryLine, counter, balance})
        sqlite3_finalize(statement);
}
BENCHMARK(BareSave)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

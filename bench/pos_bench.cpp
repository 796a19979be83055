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
//   BareSave     the same stored result through SQLite alone, on a copy of the company made
//                before either side saved: the items' costs looked up for the profit (the
//                scans gave each line its item, name and price, as the program's scans give
//                its lines), the counter taken, the header, 200 lines, the entry
//                header and its three lines, the three accounts' figures from their entry lines
//                and the 200 items' figures from their lines, in one transaction; each
//                statement says which rule of the program's save it copies. After each bare
//                save what it stored of the sale (the bill, lines, entry, the accounts'
//                balances and the items' stock: storedSale) is compared with what the
//                program's save of the same rank stored; a difference fails the run
// Run: build/bench/pos_bench --benchmark_repetitions=3 (DAFATIR_BENCH_SCALE=10 makes the year of
// sales ten times smaller; the 50,000 items stay).

#include "documents/pointofsale.h"

#include "bench/support/answer.h"
#include "bench/support/bareconnection.h"
#include "bench/support/benchsettings.h"
#include "bench/support/generatedcompany.h"
#include "bench/support/rows.h"
#include "core/businessrules_p.h"
#include "core/docnumbering.h"
#include "core/documentedits.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/rounding.h"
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
        copyForBareSide();
    }

    ~Company() override { sqlite3_close_v2(bare); }

    // The bare side works on a copy of the company as generated, opened as the program opens
    // its files (WAL, full synchronous commits, the same page cache): both sides make the same
    // saves from the same start, so that each bare save stores what the program's save of the
    // same rank stored.
    void copyForBareSide()
    {
        const QString copy = folder.filePath(s("bare.mdb"));
        sqlite3 *target = nullptr;
        sqlite3_open_v2(copy.toUtf8().constData(), &target,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_backup *backup = sqlite3_backup_init(target, "main", dm->connection().handle(),
                                                     "main");
        sqlite3_backup_step(backup, -1);
        if (sqlite3_backup_finish(backup) != SQLITE_OK)
            qFatal("the company could not be copied: %s", sqlite3_errmsg(target));
        sqlite3_close(target);
        // Opened again with the settings of the program's company connections (NOMUTEX, the
        // busy timeout, the cache and mapped file, WAL, full synchronous writes, scratch in
        // memory).
        bare = Bench::openBare(copy);
    }

    sqlite3 *bare = nullptr;
    std::vector<Bench::Answer> programSales;   // what each program save stored, in order
    size_t bareSales = 0;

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

// What the last sale's save stored, where it matters to the sale: the bill (its number, account,
// totals, VAT and profit), its lines (item, quantity, price, total), its entry and entry lines
// (accounts, sides and amounts), the balances of the accounts the entry moves, the stock
// figures and last sale of the items the lines move, and the sales counter. Numbers to six
// decimals. Columns a save only keeps in their stored form (the other price levels of an item,
// clock times of the save) are not part of the answer: the bare side need not copy every rule
// of the item card to show that it made the same sale.
Bench::Answer storedSale(sqlite3 *db)
{
    const QByteArray serial = Bench::bareAnswer(db, "SELECT max(Bl_SerNo) FROM Fbills")
                                  .front().front().toString().toUtf8();
    const QByteArray entries = "(SELECT Dl_SerNo FROM AcDaly WHERE Dl_BlSerNo = " + serial + ")";
    const struct { QByteArray table; QByteArrayList columns; QByteArray where; } parts[] = {
        {"Fbills",
         {"Bl_type", "Bl_num", "Bl_date", "Bl_acno", "Bl_name", "Bl_cur", "Bl_CurPrice",
          "Bl_total", "Bl_ntotal", "Bl_vatpc", "Bl_vatam", "Bl_pay", "Bl_redam", "Bl_total2",
          "Bl_ntotal2", "Bl_vatam2", "Bl_pay2", "Bl_IncVat", "Bl_offer", "Bl_Class", "Bl_user",
          "Bl_StillAm", "Deleted"},
         "Bl_SerNo = " + serial},
        {"Fborder",
         {"Or_InvNum", "Or_desc", "Or_OrigNo", "Or_qnt", "Or_prc", "Or_prc2", "Or_descnt",
          "Or_prc11", "Or_total", "Or_total2", "Or_offer", "Or_Flag"},
         "Or_BlSerNo = " + serial + " ORDER BY Or_SerNo"},
        {"AcDaly", {"Dl_Date", "Dl_rcrd", "Dl_BType", "Dl_Bill", "Dl_Cur", "Deleted"},
         "Dl_BlSerNo = " + serial + " ORDER BY Dl_SerNo"},
        {"AcTran", {"Tr_Num", "Tr_type", "Tr_Amnt1", "Tr_Amnt2", "Tr_Cur", "Tr_Date",
                    "Tr_Deleted"},
         "Tr_DlSerNo IN " + entries + " ORDER BY Tr_SerNo"},
        {"Facmast",
         {"MS_NUM", "MS_DBBAL", "MS_CRBAL", "MS_LBAL", "MS_DBBAL2", "MS_CRBAL2", "MS_LBAL2",
          "MS_LDATE", "MS_LRCRD", "MS_LDSALE", "MS_LRSALE"},
         "MS_NUM IN (SELECT Tr_Num FROM AcTran WHERE Tr_DlSerNo IN " + entries
             + ") ORDER BY MS_NUM"},
        {"Finmast",
         {"M_NUM", "M_wtot", "M_stot", "M_putot", "M_satot", "M_LBAL", "M_LCNTR", "M_ldate",
          "M_SBILL", "M_SALPRS"},
         "M_NUM IN (SELECT Or_InvNum FROM Fborder WHERE Or_BlSerNo = " + serial
             + ") ORDER BY M_NUM"},
        {"Counters", {"LNo"}, "Counter_No = 1"}};
    Bench::Answer stored;
    for (const auto &part : parts) {
        QByteArrayList values;
        for (const QByteArray &name : part.columns) {
            const QByteArray quoted = '"' + name + '"';
            values << "'" + name + "=' || CASE typeof(" + quoted + ") WHEN 'real' THEN "
                          "printf('%.6f', " + quoted + ") ELSE typeof(" + quoted + ") || ':' || "
                          "ifnull(" + quoted + ", '') END";
        }
        for (QVariantList &row :
             Bench::bareAnswer(db, "SELECT '" + part.table + "', " + values.join(", ")
                                       + " FROM " + part.table + " WHERE " + part.where))
            stored.push_back(std::move(row));
    }
    return stored;
}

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
        state.PauseTiming();
        c.programSales.push_back(storedSale(c.dm->connection().handle()));
        state.ResumeTiming();
    }
}
BENCHMARK(Save)->Unit(benchmark::kMillisecond)->Iterations(10);

void BareScans(benchmark::State &state)
{
    Company &c = company();
    sqlite3 *db = c.bare;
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

// The sale as the bare side holds it before its save, as the scans left it in the program:
// each scanned item's line values, as the point of sale prices a line of a bill whose prices
// include VAT, and the bill's totals. The items' costs, which the profit needs, are not known
// until the save looks them up.
struct BareSale
{
    struct Line
    {
        qint64 item;
        QByteArray name, code;
        double price, total, offer;
    };
    std::vector<Line> lines;
    double total = 0, vat = 0, pay = 0;
};

BareSale bareSale(Company &c)
{
    BareSale sale;
    sqlite3 *db = c.bare;
    sqlite3_stmt *find = Bench::prepareBare(
        db, "SELECT M_NUM, M_name, M_orgn, M_slpr1 FROM Finmast WHERE M_orgn = :c "
            "ORDER BY M_NUM LIMIT 1", {});
    const double factor = 1.16;
    for (const QString &code : std::as_const(c.codes)) {
        const QByteArray text = code.toUtf8();
        sqlite3_bind_text(find, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(find) == SQLITE_ROW) {
            const double price = sqlite3_column_double(find, 3) / factor;
            const double total = Platform::roundTo(price, c.dm->PriceDecimals);
            sale.lines.push_back({sqlite3_column_int64(find, 0),
                                  QByteArray(reinterpret_cast<const char *>(
                                      sqlite3_column_text(find, 1))),
                                  QByteArray(reinterpret_cast<const char *>(
                                      sqlite3_column_text(find, 2))),
                                  price, total, sqlite3_column_double(find, 3)});
            sale.total += total;
        }
        sqlite3_reset(find);
    }
    sqlite3_finalize(find);
    sale.total = Platform::roundTo(sale.total, c.dm->LocalDecimals);
    sale.vat = Platform::roundTo(sale.total * 16 / 100, c.dm->LocalDecimals);
    sale.pay = Platform::roundTo(sale.total + sale.vat, c.dm->LocalDecimals);
    return sale;
}

void BareSave(benchmark::State &state)
{
    Company &c = company();
    sqlite3 *db = c.bare;
    auto prepare = [db](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            qFatal("%s\n%s", sqlite3_errmsg(db), sql);
        return statement;
    };
    // The number (Core::SetNewDocNumber at the save): the type's counter, one up.
    sqlite3_stmt *counter = prepare(
        "UPDATE Counters SET LNo = ifnull(LNo, 0) + 1, LDate = '2026-12-31' "
        "WHERE Counter_No = 1 RETURNING LNo");
    // The bill's header as the save stores it (Documents::SavePointOfSale: the totals from the
    // lines, class 4, the profit; Core::SaveDocument: the user, times and the amount still due).
    sqlite3_stmt *header = prepare(
        "INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_name, Bl_ntotal, Bl_vatpc, "
        "Bl_vatam, Bl_pay, Bl_total, Bl_Time, Bl_user, Bl_flag, Bl_redam, Bl_cur, Bl_CurPrice, "
        "\"Bl_ِِAcCur\", Bl_total2, Bl_ntotal2, Bl_redam2, Bl_vatam2, Bl_pay2, Bl_IncVat, "
        "Bl_offer, Bl_expnc1, Bl_expnc2, Bl_expnc3, Bl_expnc4, Bl_Class, Bl_SMSAmnt, "
        "Bl_EstDate, CrDate, UpdDate, Bl_user2, Deleted, Locked, Bl_StillAm) "
        "VALUES (1, ?1, '2026-12-31', ?2, (SELECT MS_DESC FROM Facmast WHERE MS_NUM = ?2), "
        "?3, 16, ?4, ?5, ?3, strftime('%H:%M:%S', 'now', 'localtime'), '1', 0, 0, 1, 1, 1, "
        "?3, ?3, 0, ?4, ?5, 1, ?6, 0, 0, 0, 0, 4, 0, '2026-12-31', "
        "datetime('now', 'localtime'), datetime('now', 'localtime'), '1', 0, 0, ?5)");
    // The held lines written (Core::SaveDocument), each line's retail price in Or_offer.
    sqlite3_stmt *line = prepare(
        "INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_desc, Or_qnt, Or_prc, Or_prc2, "
        "Or_descnt, Or_prc11, Or_total, Or_total2, Or_qnt2, Or_order, Or_offer, Or_Flag, "
        "Or_OrigNo, Or_SnfSize) "
        "VALUES (?1, ?2, ?3, 1, ?4, ?4, 0, ?4, ?5, ?5, 0, 0, ?6, 2, ?7, 0)");
    // The bill's entry (Core::PostBillEntry): its header under the next record number, the
    // customer's debit of the amount paid, the sales and the VAT credited, and the bill marked
    // with its entry.
    sqlite3_stmt *entry = prepare(
        "INSERT INTO AcDaly (Dl_Date, Dl_rcrd, Dl_BType, Dl_Bill, Dl_note1, Dl_Cur, Dl_User, "
        "Dl_ChckNo, Dl_Time, Dl_BlSerNo, CrDate, UpdDate, Dl_User2, Deleted, Dl_Locked) "
        "VALUES ('2026-12-31', (SELECT ifnull(max(Dl_rcrd), 0) + 1 FROM AcDaly), 1, ?1, "
        "'فاتورة مبيعات', 1, '1', 0, strftime('%H:%M:%S', 'now', 'localtime'), ?2, "
        "datetime('now', 'localtime'), datetime('now', 'localtime'), '1', 0, 0)");
    sqlite3_stmt *entryLine = prepare(
        "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2, Tr_Cur, "
        "Tr_Deleted, Tr_Date) VALUES (?1, ?2, ?3, ?4, 0, 1, 0, '2026-12-31')");
    sqlite3_stmt *entryOfBill = prepare("UPDATE Fbills SET Bl_rcrd = ?1 WHERE Bl_SerNo = ?2");
    // The three accounts' figures as Core::RebalanceListedAccounts writes them: from their entry
    // lines (the AcTran_Balance index), their last movement and last sales bill.
    sqlite3_stmt *accounts = prepare(
        "UPDATE Facmast SET MS_DBBAL = t.debit, MS_CRBAL = t.credit, MS_DBBAL2 = 0, "
        "MS_CRBAL2 = 0, MS_LBAL = ifnull(MS_BBAL, 0) + t.debit - t.credit, "
        "MS_LBAL2 = ifnull(MS_BBAL2, 0), MS_BBAL = ifnull(MS_BBAL, 0), "
        "MS_BBAL2 = ifnull(MS_BBAL2, 0), MS_FLW = ifnull(MS_FLW, 0), "
        "MS_BLNG = ifnull(MS_BLNG, 0), MS_MASAC = ifnull(MS_MASAC, 0), "
        "Ms_SPrice = ifnull(Ms_SPrice, 0), Ms_Classif = ifnull(Ms_Classif, 0), "
        "MS_LDATE = t.last, "
        "MS_LRCRD = (SELECT max(d.Dl_rcrd) FROM AcTran l JOIN AcDaly d "
        "ON d.Dl_SerNo = l.Tr_DlSerNo WHERE l.Tr_Num = t.account AND l.Tr_Deleted = 0 "
        "AND l.Tr_Date = t.last), "
        "(MS_LDSALE, MS_LRSALE) = (SELECT Bl_date, Bl_num FROM Fbills "
        "WHERE Bl_acno = t.account AND Bl_type = 1 AND Deleted = 0 "
        "ORDER BY Bl_date DESC, Bl_num DESC LIMIT 1), "
        "MS_USER = '1', Days = CAST(julianday(date('now', 'localtime')) - julianday(t.last) "
        "AS INTEGER) "
        "FROM (SELECT Tr_Num AS account, total(iif(Tr_type = 1, Tr_Amnt1, 0)) AS debit, "
        "total(iif(Tr_type = 2, Tr_Amnt1, 0)) AS credit, max(Tr_Date) AS last FROM AcTran "
        "WHERE Tr_Num IN (?1, ?2, ?3) AND Tr_Deleted = 0 GROUP BY Tr_Num) AS t "
        "WHERE MS_NUM = t.account");
    // The items of the bill, as the item re-balance writes them (Core's RecalcBillItemsBalances):
    // their moves from the lines of documents not cancelled, their last sale (latest date,
    // highest number, highest prices), their final quantity and count; a written item row then
    // gets the item save's rule, each column of Core::Rules::ItemColumnsZeroWhenEmpty 0 where it
    // is empty, read from that rule so that the two cannot part.
    const QByteArrayList movedColumns{"M_wtot", "M_stot", "M_putot", "M_Putot2", "M_satot",
                                      "M_Satot2", "M_INCNTR", "M_OUTCNTR", "M_LBAL", "M_LCNTR"};
    QByteArray emptyToZero;
    for (const char *column : Core::Rules::ItemColumnsZeroWhenEmpty)
        if (!movedColumns.contains(column))
            emptyToZero += QByteArray(column) + " = ifnull(" + column + ", 0), ";
    const QByteArray itemsSql =
        "UPDATE Finmast SET M_wtot = m.qin, M_stot = m.qout, M_putot = m.vin, "
        "M_Putot2 = m.vin2, M_satot = m.vout, M_Satot2 = m.vout2, M_INCNTR = m.cin, "
        "M_OUTCNTR = m.cout, M_LBAL = round(ifnull(M_BBAL, 0) + m.qin - m.qout, 3), "
        "M_LCNTR = round(ifnull(M_BCNTR, 0) + m.cin - m.cout, 3), M_lprdt = NULL, "
        + emptyToZero +
        "(M_ldate, M_SBILL, M_SALPRS, M_Salpr2) = (SELECT b.Bl_date, b.Bl_num, o.Or_prc11, "
        "o.Or_prc22 FROM Fborder o JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo "
        "WHERE o.Or_InvNum = m.item AND b.Deleted = 0 AND b.Bl_type = 1 "
        "ORDER BY b.Bl_date DESC, b.Bl_num DESC, o.Or_prc11 DESC, o.Or_prc22 DESC LIMIT 1), "
        "M_USER = '1' "
        "FROM (SELECT o.Or_InvNum AS item, "
        "total(iif(o.Or_Flag = 1, o.Or_qnt + ifnull(o.Or_qnt2, 0), 0)) AS qin, "
        "total(iif(o.Or_Flag = 2, o.Or_qnt + ifnull(o.Or_qnt2, 0), 0)) AS qout, "
        "total(iif(o.Or_Flag = 1, o.Or_prc11 * o.Or_qnt, 0)) AS vin, "
        "total(iif(o.Or_Flag = 1, o.Or_prc22 * o.Or_qnt, 0)) AS vin2, "
        "total(iif(o.Or_Flag = 2, o.Or_prc11 * o.Or_qnt, 0)) AS vout, "
        "total(iif(o.Or_Flag = 2, o.Or_prc22 * o.Or_qnt, 0)) AS vout2, "
        "total(iif(o.Or_Flag = 1, o.Or_Cntr, 0)) AS cin, "
        "total(iif(o.Or_Flag = 2, o.Or_Cntr, 0)) AS cout "
        "FROM Fborder o JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo "
        "WHERE o.Or_InvNum IN (SELECT Or_InvNum FROM Fborder WHERE Or_BlSerNo = ?1) "
        "AND b.Deleted = 0 GROUP BY o.Or_InvNum) AS m WHERE M_NUM = m.item";
    sqlite3_stmt *items = prepare(itemsSql.constData());
    // The profit (Documents::BillProfit): each line's sale less its item's cost (lines of items
    // without a cost left out), the costs looked up by the items' keys in the save.
    sqlite3_stmt *cost = prepare("SELECT M_lprpr FROM Finmast WHERE M_NUM = ?1");
    const BareSale sale = bareSale(c);
    // The timed part of a bare save, one function (kept apart from the loop) for a count of
    // its instructions (valgrind --toggle-collect='*BareSave*lambda()#2*'); false when the
    // commit fails.
    const auto saveSale = [&]() __attribute__((noinline)) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        double sold = 0, costs = 0;
        for (const BareSale::Line &values : sale.lines) {
            sqlite3_bind_int64(cost, 1, values.item);
            const double itemCost = sqlite3_step(cost) == SQLITE_ROW
                ? sqlite3_column_double(cost, 0) : 0;
            sqlite3_reset(cost);
            if (itemCost > 0) {
                sold += values.price;
                costs += itemCost;
            }
        }
        const double profit = Platform::roundTo(costs > 0 ? sold - costs : 0,
                                                c.dm->LocalDecimals);
        sqlite3_step(counter);
        const double number = sqlite3_column_double(counter, 0);
        sqlite3_reset(counter);
        sqlite3_bind_double(header, 1, number);
        sqlite3_bind_double(header, 2, Retail);
        sqlite3_bind_double(header, 3, sale.total);
        sqlite3_bind_double(header, 4, sale.vat);
        sqlite3_bind_double(header, 5, sale.pay);
        sqlite3_bind_double(header, 6, profit);
        sqlite3_step(header);
        sqlite3_reset(header);
        const sqlite3_int64 serial = sqlite3_last_insert_rowid(db);
        for (const BareSale::Line &values : sale.lines) {
            sqlite3_bind_int64(line, 1, serial);
            sqlite3_bind_int64(line, 2, values.item);
            sqlite3_bind_text(line, 3, values.name.constData(), int(values.name.size()),
                              SQLITE_STATIC);
            sqlite3_bind_double(line, 4, values.price);
            sqlite3_bind_double(line, 5, values.total);
            sqlite3_bind_double(line, 6, values.offer);
            sqlite3_bind_text(line, 7, values.code.constData(), int(values.code.size()),
                              SQLITE_STATIC);
            sqlite3_step(line);
            sqlite3_reset(line);
        }
        sqlite3_bind_double(entry, 1, number);
        sqlite3_bind_int64(entry, 2, serial);
        sqlite3_step(entry);
        sqlite3_reset(entry);
        const sqlite3_int64 entrySerial = sqlite3_last_insert_rowid(db);
        const struct { double account; int side; double amount; } entryLines[] = {
            {Retail, 1, sale.pay}, {Sales, 2, sale.total}, {Vat, 2, sale.vat}};
        for (const auto &entryValues : entryLines) {
            sqlite3_bind_int64(entryLine, 1, entrySerial);
            sqlite3_bind_double(entryLine, 2, entryValues.account);
            sqlite3_bind_int(entryLine, 3, entryValues.side);
            sqlite3_bind_double(entryLine, 4, entryValues.amount);
            sqlite3_step(entryLine);
            sqlite3_reset(entryLine);
        }
        sqlite3_bind_int64(entryOfBill, 1, entrySerial);
        sqlite3_bind_int64(entryOfBill, 2, serial);
        sqlite3_step(entryOfBill);
        sqlite3_reset(entryOfBill);
        for (int i = 0; i < 3; ++i)
            sqlite3_bind_double(accounts, i + 1, entryLines[i].account);
        sqlite3_step(accounts);
        sqlite3_reset(accounts);
        sqlite3_bind_int64(items, 1, serial);
        sqlite3_step(items);
        sqlite3_reset(items);
        return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    for (auto _ : state) {
        if (!saveSale())
            state.SkipWithError(sqlite3_errmsg(db));
        state.PauseTiming();
        const size_t saved = c.bareSales++;
        if (saved < c.programSales.size()) {
            QString why;
            if (!Bench::sameAnswer(c.programSales[saved], storedSale(db), &why)) {
                const QByteArray text = (QStringLiteral("sale %1 not stored as the program "
                                                        "stored it: ").arg(saved + 1) + why)
                                            .toUtf8();
                state.SkipWithError(text.constData());
                break;
            }
            state.counters["sales_compared"] = double(saved + 1);
        }
        state.ResumeTiming();
    }
    for (sqlite3_stmt *statement :
         {counter, header, line, entry, entryLine, entryOfBill, accounts, items, cost})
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

// Measures the journal writer and the account re-balance of the business core on a generated
// company of 10,000 accounts, 200,000 entries (one per document) and 1,000,000 entry lines, one
// account holding 100,000 of them, beside the same work done with SQLite directly in the same
// run:
//   PostEntry20       a new document's 20-line entry: header, lines, 20 accounts re-balanced,
//                     one transaction (BareEntry20: the same entry through SQLite alone, for a
//                     document it wrote itself, untimed, on its own connection, each account's
//                     stored figures moved by its lines; the answer, every stored figure of the
//                     accounts and of their groups with the entry, is checked exactly on one
//                     more entry posted by both); DAFATIR_BENCH_BIG_LINES=1000000 gives the
//                     big account that many lines
//   RepostEntry20     the same document posted again (old lines removed, accounts re-balanced)
//   RecalcBigAccount  RecalcAccountBalance of the account with 100,000 lines, unchanged and
//                     changed (BareAggregate: its sums through SQLite alone; BareAggregateJoin:
//                     the sums joined to AcDaly for the cancel mark, as without the mark on lines);
//                     the account's stored sums, balance and last date checked against
//                     BareAggregate's
//   AccountsList      the accounts list (QAcMastL) opened and walked, every account's balances
//   AccountsListWindow the accounts list as its window runs it (Accounting::AccountsList: the
//                     list under its filters, walked, and the four totals of stored balances);
//                     both beside BareAccountsList, the same answer through SQLite alone (every
//                     account's final balances from one grouped query over AcTran_Balance, its
//                     last movement, the four totals), and BareGroupedQuery, every account's
//                     opening plus debits less credits alone
// Each measured path is checked against its bare side's answer (Bench::checkAnswer): a
// difference fails the benchmark; "answer_rows" counts the rows compared.
//   RebalanceAll      RebalanceAllAccounts with nothing to write, and with every account changed
//                     (BareRebalanceCheck: the fastest statement found for the same answer, the
//                     accounts whose stored figures differ from their totals, last bills and last
//                     movement with the figures they should store, through SQLite alone;
//                     BareGroupedQuery: every account's balance from the grouped totals alone)
//   TrialBalancePeriod the trial balance of a period with the roll-up and its totals
//                     (Reports::TrialBalance) beside BareTrialBalanceQuery, the chart with the one
//                     grouped pass over AcTran_Balance it needs, through SQLite alone
//   StatementFirstScreen the statement of the account with 100,000 lines to its first screen
//                     and totals read, after one untimed build as the bare side's untimed step
//                     (BareStatementFirstScreen: the lines of its first dates in statement
//                     order and the count and sums from one grouped query, through SQLite alone;
//                     BareStatementLines: every line in statement order);
//                     StatementPdf: about 72,000 of its lines to PDF through the
//                     statement layout, with the run's peak resident memory
//   CardMove          the account card's movements (debit and credit lines as its grids read
//                     them, their sums) moved from another account to the one with 100,000
//                     lines, the first screen of both grids read (BareCardFirstScreen: the sums
//                     in one grouped statement and each side's first screen, lines sorted from
//                     the covering index and their entries joined, through SQLite alone); both
//                     screens and sums checked
//   FinalAccountsAllPages the stock count, trading, profit and loss, balance sheet, depreciation
//                     and accumulated depreciation of the fiscal year (Reports::FinalAccounts,
//                     after giving the company sections, fixed accounts, assets and 400,000
//                     stock lines) beside BareFinalAccountsQueries, the grouped query over
//                     AcTran_Balance and the one over the document lines, through SQLite alone;
//                     every item of the stock count checked against the lines' grouped query
//   VatMonth          a month's VAT return computed (stamps, grouped sums, stored rows) and the
//                     first screens of a sales and a purchase page's lists (BareVatMonth: the
//                     same statements through SQLite alone; the stored figures, the lists' first
//                     screens and sums compared)
//   JournalYear       the journal report of the year to its first screen, with its count and
//                     sums (Reports::JournalReport) beside BareJournalYear, the count of entries
//                     from the date index and the count and sums of the lines from their balance
//                     index, and the first screen's rows read from the date index in order,
//                     through SQLite alone; every row of the year is checked, once and untimed,
//                     against the bare rows statement (lines and headers selected apart, each
//                     sorted within its date, merged), and the rows' own count and sums against
//                     the report's
//   JournalYearWalk   the year's journal opened (built) and walked from its first row to its
//                     last, as a user opening it and going to its end waits for both, beside
//                     BareJournalYearWalk, the fastest bare form known: the entries sorted
//                     alone, then each entry's lines read by its serial from the lines' index;
//                     every row checked against the bare rows statement and, by a digest of
//                     every row, against the bare side's rows; the peak memory of each
//                     (peakMiB, peakAnonMiB, peakHeapMiB) in a run of its own, untimed
//   JournalPdf        the journal of 3 and 12 months printed with its layout to PDF, with its
//                     pages and peak memory (a print of its own, untimed); the printed rows, entries, amounts and totals
//                     checked against the bare rows statement's (BareJournalYearWalk: its time)
// The documents are of the VAT return's types (mostly sales and purchase bills) with VAT
// amounts, a quarter of the purchase-side ones declared in the month of their date.
//   RenumberEntries   the maintenance tool numbering every entry again by date (Admin::
//                     RenumberEntries, its closing re-balance of the accounts included) beside
//                     BareRenumberEntries: the list read, one UPDATE per entry and the accounts
//                     whose last movement's entry number changed given the new one, through
//                     SQLite alone; every entry's number and every account's last movement
//                     compared exactly
//   ChangeBigAccount  the maintenance tool giving the account with 100,000 lines a new number
//                     (Admin::ChangeAccountNumber) beside BareChangeBigAccount: its UPDATE
//                     statements through SQLite alone (the account's row and every line,
//                     document and chart row naming either number compared exactly, by a
//                     digest); MaintenanceBackup: the checked online
//                     copy of the company file every maintenance run takes first
// Run: build/bench/journal_bench (DAFATIR_BENCH_SCALE=10 divides the company by 10).

#include "accounting/accountmovements.h"
#include "accounting/accountslist.h"
#include "admin/autobackup.h"
#include "admin/renumbering.h"
#include "bench/support/answer.h"
#include "bench/support/bareconnection.h"
#include "bench/support/benchsettings.h"
#include "bench/support/generatedcompany.h"
#include "bench/support/rows.h"
#include "core/reportoptions.h"
#include "core/journalwriter.h"
#include "core/balances.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/paths.h"
#include "platform/rounding.h"
#include "platform/sqlvalue.h"
#include "platform/report/preparedreport.h"
#include "platform/report/report.h"
#include "platform/report/reportexporter.h"
#include "platform/sqlvalue.h"
#include "accounting/tdmac.h"
#include "reports/accountstatement.h"
#include "reports/finalaccounts.h"
#include "reports/journalreport.h"
#include "reports/trialbalance.h"
#include "reports/vatreturn.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <malloc.h>

// Heap in use now (defined with the query grid's benchmark).
double heapMegabytes();

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

constexpr double FirstAccount = 100001;
constexpr double BigAccount = FirstAccount;   // on every other entry
constexpr int LinesPerEntry = 5;

// The generated company, opened by the data modules as the program opens it.
struct Company : Bench::GeneratedCompany
{
    int accounts = 10000 / Bench::scale();
    int entries = 200000 / Bench::scale();
    QRandomGenerator random{20260101};

    Company()
    {
        generate(path);
        growBigAccount(path, Bench::setting("DAFATIR_BENCH_BIG_LINES", 0));
        open();
        // The stored figures in step with the lines, as a company kept by the program has them.
        Core::RebalanceAllAccounts();
        // What a document window holds open.
        dm->fbills.setFilter(s("Bl_type = 1"));
        for (Platform::Dataset *dataset : {&dm->fbills, &dm->AcDaly, &dm->facmast, &dm->Counters})
            dataset->open();
        dm->DocType = 1;
        dm->RefreshCountersOptions();
        // Every benchmark starts from a checkpointed file read once, whichever runs first.
        dm->connection().executeScript(s("PRAGMA wal_checkpoint(TRUNCATE)"));
        dm->facmast.locate(s("MS_NUM"), BigAccount);
        Core::RecalcAccountBalance();
    }

    double randomAccount() { return FirstAccount + 1 + random.bounded(accounts - 1); }

    void generate(const QString &path)
    {
        Platform::Connection db(s("generate"));
        db.open(path);
        Platform::TransactionGuard tx(db);
        Bench::addAccounts(db, FirstAccount, accounts, "حساب %1", s(", MS_BBAL, MS_BBAL2"),
                           s(", 0, 0"));
        Bench::Rows bill(db, s("INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_acno, "
                               "Bl_cur, Bl_rcrd, Bl_ntotal2, Bl_vatam2, Bl_pay2, Bl_Month, "
                               "Bl_Year) VALUES (?1, ?2, ?3, ?4, ?5, 1, ?1, ?6, ?7, ?6 + ?7, "
                               "?8, ?9)"));
        // Mostly sales and purchase bills; every type of the VAT return now and then.
        const int types[] = {1, 3, 1, 3, 1, 2, 4, 50, 51, 52, 53, 54, 11, 13, 130, 1, 3, 1, 3, 1};
        Bench::Rows entry(db, s("INSERT INTO AcDaly (Dl_SerNo, Dl_Date, Dl_rcrd, Dl_BType, "
                                "Dl_Bill, Dl_BlSerNo, Deleted) VALUES (?1, ?2, ?1, ?3, ?4, ?1, "
                                "?5)"));
        Bench::Rows line(db, s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, "
                               "Tr_Amnt2, Tr_Cur) VALUES (?1, ?2, ?3, ?4, 0, 1)"));
        const QDate first(2026, 1, 1);
        for (int i = 1; i <= entries; ++i) {
            const int type = types[i % 20];
            const QDate day = first.addDays(i % 365);
            const QString date = day.toString(Qt::ISODate);
            const double net = double(1 + random.bounded(100000)) / 100;
            const bool purchase = QList<int>{3, 4, 50, 53, 54, 13, 130}.contains(type);
            const bool declared = purchase && i % 4 != 0;
            bill.add({i, type, double(i), date, randomAccount(), net,
                      i % 10 == 0 ? 0.0 : std::round(net * 16) / 100,
                      declared ? QVariant(day.month()) : QVariant(0),
                      declared ? QVariant(day.year()) : QVariant(0)});
            // One entry in a hundred is cancelled.
            entry.add({i, date, type, double(i), i % 100 == 0});
            for (int n = 0; n < LinesPerEntry; ++n)
                line.add({i, (n == 0 && i % 2 == 0) ? BigAccount : randomAccount(), n == 0 ? 1 : 2,
                          double(1 + random.bounded(100000)) / 100});
        }
        tx.commit();
    }

    // Adds lines to the big account, spread over the year's entries, until it has `lines` (the
    // DAFATIR_BENCH_BIG_LINES setting; none when it has as many already).
    void growBigAccount(const QString &path, int lines)
    {
        Platform::Connection db(s("grow"));
        db.open(path);
        Platform::TransactionGuard tx(db);
        const int has = db.scalar(s("SELECT count(*) FROM AcTran WHERE Tr_Num = :n"),
                                  {{s("n"), BigAccount}}).toInt();
        db.execute(s("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                     "WHERE i < :count) INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, "
                     "Tr_Amnt1, Tr_Amnt2, Tr_Cur) SELECT 1 + i * 7919 % :entries, :n, 1 + i % 2, "
                     "(1 + i * 104729 % 100000) / 100.0, 0, 1 FROM n"),
                   {{s("count"), std::max(0, lines - has)}, {s("entries"), entries},
                    {s("n"), BigAccount}});
        tx.commit();
    }

    // A new sales bill, saved, current in fbills.
    void newDocument()
    {
        static int number = 1000000;
        Platform::Dataset &bills = dm->fbills;
        bills.append();
        bills.field(s("Bl_type")).setValue(1);
        bills.field(s("Bl_num")).setValue(++number);
        bills.field(s("Bl_date")).setValue(QDate(2026, 6, 1));
        bills.field(s("Bl_acno")).setValue(BigAccount + 1);
        bills.field(s("Bl_cur")).setValue(1);
        bills.post();
    }

    // The 20-line entry of the current document: the big account against 19 others.
    void postEntry20()
    {
        std::vector<double> accounts{BigAccount};
        while (accounts.size() < 20)
            accounts.push_back(randomAccount());
        postEntry20(accounts);
    }

    // The entry with `accounts[0]` debited 1,900 and each other credited 100 on its own line.
    void postEntry20(const std::vector<double> &accounts)
    {
        Core::TAcntKaed kaed;
        Core::ClearKaed(kaed, true);
        Core::DatasetTransaction tx = Core::journalTransaction();
        Core::WriteKaedHeader(kaed);
        Core::AddKaedAmount(1, Core::FindKaedLine(accounts[0], 1, false, kaed), kaed, 1900, 1900,
                            accounts[0]);
        for (size_t i = 1; i < accounts.size(); ++i)
            Core::AddKaedAmount(2, Core::FindKaedLine(accounts[i], 2, true, kaed), kaed, 100, 100,
                                accounts[i]);
        Core::WriteKaedLines(kaed);
        tx.commit();
    }
};

Company &company()
{
    static Company instance;
    return instance;
}

// The stored figures a posting writes on an account.
const char *const PostedFigures =
    "MS_DBBAL, MS_CRBAL, MS_DBBAL2, MS_CRBAL2, MS_LBAL, MS_LBAL2, MS_LDSALE, MS_LRSALE, MS_LDPURE, "
    "MS_LRPURE, MS_LDATE, MS_LRCRD, MS_USER, Days";

// The stored figures of the accounts an entry touched and of the groups above them, in account
// order, then the entry (its number, date, type, bill, document and currency, its lines) and
// the document's link to it: what the posting writes, read through `db`.
Bench::Answer postedAnswer(sqlite3 *db, const std::vector<double> &accounts, qint64 entry)
{
    QStringList listed;
    for (double account : accounts)
        listed.append(QString::number(account, 'f', 0));
    const QString sql =
        s("WITH RECURSIVE Touched(Num) AS (SELECT value FROM json_each('[")
        + listed.join(s(",")) + s("]') UNION SELECT f.MS_FLW FROM Facmast f JOIN Touched "
                                  "ON f.MS_NUM = Touched.Num WHERE ifnull(f.MS_FLW, 0) <> 0) "
                                  "SELECT MS_NUM, ")
        + s(PostedFigures)
        + s(" FROM Facmast WHERE MS_NUM IN (SELECT Num FROM Touched) ORDER BY MS_NUM");
    Bench::Answer answer = Bench::bareAnswer(db, sql.toUtf8());
    const QByteArray serial = QByteArray::number(entry);
    const QByteArray entryRows[] = {
        QByteArray("SELECT Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill, Dl_BlSerNo, Dl_Cur, Dl_note1, "
                   "Deleted FROM AcDaly WHERE Dl_SerNo = ") + serial,
        QByteArray("SELECT Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2, Tr_Cur, Tr_Deleted, Tr_Date "
                   "FROM AcTran WHERE Tr_DlSerNo = ") + serial + QByteArray(" ORDER BY Tr_SerNo"),
        QByteArray("SELECT Bl_SerNo, Bl_rcrd FROM Fbills WHERE Bl_rcrd = ") + serial};
    for (const QByteArray &rows : entryRows)
        for (QVariantList &row : Bench::bareAnswer(db, rows))
            answer.push_back(std::move(row));
    return answer;
}

// The 20-line entry through SQLite alone, in the fastest form found for the program's answer on
// a chart in step with its lines: the header with the document's values, the 20 lines, each
// account's stored figures moved by its lines in one UPDATE (debit and credit totals on the unit
// of the currency as the books round them, final balance, last movement's date and entry
// number, the user and the days since the last movement; the last sales bill where the
// document's account is among them), and the document's link to the entry; one immediate
// transaction, on a connection opened as the program opens the company file.
struct BareEntry
{
    // A new sales bill as newDocument leaves it, and the 20 lines' accounts and amounts.
    struct Document
    {
        qint64 serial = 0;
        double number = 0;
        double account = 0;
        QVariant time;
    };

    BareEntry()
    {
        // Opened as the program opens the company file (NOMUTEX, the busy timeout, the cache
        // and mapped file, WAL, full synchronous writes, scratch in memory).
        db = Bench::openBare(company().dm1f->ADOAccnt.path());
        // A stored sum is on the unit of its currency as the books round amounts
        // (Platform::roundTo), so that each side stores the same figure to the last bit.
        sqlite3_create_function_v2(
            db, "RoundTo", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
            [](sqlite3_context *context, int, sqlite3_value **values) {
                sqlite3_result_double(context, Platform::roundTo(sqlite3_value_double(values[0]),
                                                                 sqlite3_value_int(values[1])));
            },
            nullptr, nullptr, nullptr);
        prepare(begin, "BEGIN IMMEDIATE");
        prepare(commit, "COMMIT");
        prepare(header, "INSERT INTO AcDaly (Dl_Date, Dl_rcrd, Dl_BType, Dl_Bill, Dl_BlSerNo, "
                        "Dl_Cur, Dl_note1, Dl_Time, Dl_ChckNo, Dl_User, Dl_User2, CrDate, UpdDate) "
                        "VALUES (?1, (SELECT max(Dl_rcrd) + 1 FROM AcDaly), 1, ?2, ?3, 1, ?4, ?5, "
                        "0, '1', '1', ?6, ?6) RETURNING Dl_SerNo, Dl_rcrd");
        prepare(line, "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2, "
                      "Tr_Cur, Tr_Deleted) VALUES (?1, ?2, ?3, ?4, 0, 1, 0)");
        // ?1 account, ?2 debit, ?3 credit, ?4 the entry's date, ?5 its number, ?6 today, ?7 and
        // ?8 the date and number of the document when it is the account's.
        prepare(account,
                "UPDATE Facmast SET MS_DBBAL = RoundTo(MS_DBBAL + ?2, 2), "
                "MS_CRBAL = RoundTo(MS_CRBAL + ?3, 2), MS_LBAL = ifnull(MS_BBAL, 0) "
                "+ RoundTo(MS_DBBAL + ?2, 2) - RoundTo(MS_CRBAL + ?3, 2), "
                "MS_LRCRD = CASE WHEN MS_LDATE IS NULL OR ?4 > MS_LDATE THEN ?5 "
                "WHEN ?4 = MS_LDATE THEN max(MS_LRCRD, ?5) ELSE MS_LRCRD END, "
                "MS_LDATE = max(ifnull(MS_LDATE, ?4), ?4), MS_USER = '1', "
                "Days = CAST(julianday(?6) - julianday(max(ifnull(MS_LDATE, ?4), ?4)) AS INTEGER), "
                "MS_LRSALE = CASE WHEN ?7 IS NOT NULL AND (MS_LDSALE IS NULL OR ?7 > MS_LDSALE "
                "OR (?7 = MS_LDSALE AND ?8 > MS_LRSALE)) THEN ?8 ELSE MS_LRSALE END, "
                "MS_LDSALE = CASE WHEN ?7 IS NOT NULL AND (MS_LDSALE IS NULL OR ?7 > MS_LDSALE "
                "OR (?7 = MS_LDSALE AND ?8 > MS_LRSALE)) THEN ?7 ELSE MS_LDSALE END "
                "WHERE MS_NUM = ?1");
        prepare(link, "UPDATE Fbills SET Bl_rcrd = ?1 WHERE Bl_SerNo = ?2");
        prepare(document, "INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_cur, Bl_Time) "
                          "VALUES (1, ?1, '2026-06-01', ?2, 1, ?3) RETURNING Bl_SerNo");
        Platform::Statement name(company().dm->connection(),
                                 s("SELECT Desc FROM Counters WHERE Counter_No = 1"));
        typeName = name.next() ? name.value(0).toString().toUtf8() : QByteArray();
    }
    ~BareEntry()
    {
        for (sqlite3_stmt *statement : {begin, commit, header, line, account, link, document})
            sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    void prepare(sqlite3_stmt *&statement, const char *sql)
    {
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    }

    static void run(sqlite3_stmt *statement)
    {
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }

    // A new sales bill for the next entry, written on this connection as newDocument writes one
    // through the program's (its own numbers, from 2,000,001).
    Document newDocument()
    {
        static double number = 2000000;
        static const QByteArray time = Platform::Clock::now().toString(s("yyyy-MM-dd HH:mm:ss")).toUtf8();
        Document written;
        written.number = ++number;
        written.account = BigAccount + 1;
        written.time = QString::fromUtf8(time);
        sqlite3_bind_double(document, 1, written.number);
        sqlite3_bind_double(document, 2, written.account);
        sqlite3_bind_text(document, 3, time.constData(), int(time.size()), SQLITE_STATIC);
        sqlite3_step(document);
        written.serial = sqlite3_column_int64(document, 0);
        run(document);
        return written;
    }

    // Posts the entry of `document`: `accounts[0]` debited 1,900, the others credited 100 each.
    // Returns the entry's serial.
    qint64 post(const Document &document, const std::vector<double> &accounts)
    {
        static const QByteArray date = "2026-06-01";
        static const QByteArray today = Platform::Clock::today().toString(Qt::ISODate).toUtf8();
        const QByteArray now = Platform::Clock::now().toString(s("yyyy-MM-dd HH:mm:ss")).toUtf8();
        run(begin);
        sqlite3_bind_text(header, 1, date.constData(), int(date.size()), SQLITE_STATIC);
        sqlite3_bind_double(header, 2, document.number);
        sqlite3_bind_int64(header, 3, document.serial);
        sqlite3_bind_text(header, 4, typeName.constData(), int(typeName.size()), SQLITE_STATIC);
        Platform::SqlValue::bind(header, 5, document.time);
        sqlite3_bind_text(header, 6, now.constData(), int(now.size()), SQLITE_STATIC);
        sqlite3_step(header);
        const qint64 serial = sqlite3_column_int64(header, 0);
        const sqlite3_int64 number = sqlite3_column_int64(header, 1);
        run(header);
        // Each account once, with the sums of its lines.
        std::vector<std::pair<double, std::pair<double, double>>> moves;
        for (size_t i = 0; i < accounts.size(); ++i) {
            const double amount = i == 0 ? 1900 : 100;
            sqlite3_bind_int64(line, 1, serial);
            sqlite3_bind_double(line, 2, accounts[i]);
            sqlite3_bind_int(line, 3, i == 0 ? 1 : 2);
            sqlite3_bind_double(line, 4, amount);
            run(line);
            auto found = std::find_if(moves.begin(), moves.end(),
                                      [&](const auto &move) { return move.first == accounts[i]; });
            if (found == moves.end())
                found = moves.insert(moves.end(), {accounts[i], {0.0, 0.0}});
            (i == 0 ? found->second.first : found->second.second) += amount;
        }
        for (const auto &[number2, sums] : moves) {
            sqlite3_bind_double(account, 1, number2);
            sqlite3_bind_double(account, 2, sums.first);
            sqlite3_bind_double(account, 3, sums.second);
            sqlite3_bind_text(account, 4, date.constData(), int(date.size()), SQLITE_STATIC);
            sqlite3_bind_int64(account, 5, number);
            sqlite3_bind_text(account, 6, today.constData(), int(today.size()), SQLITE_STATIC);
            if (number2 == document.account) {
                sqlite3_bind_text(account, 7, date.constData(), int(date.size()), SQLITE_STATIC);
                sqlite3_bind_double(account, 8, document.number);
            } else {
                sqlite3_bind_null(account, 7);
                sqlite3_bind_null(account, 8);
            }
            run(account);
        }
        sqlite3_bind_int64(link, 1, serial);
        sqlite3_bind_int64(link, 2, document.serial);
        run(link);
        return serial;
    }

    sqlite3 *db = nullptr;
    sqlite3_stmt *begin = nullptr, *commit = nullptr, *header = nullptr, *line = nullptr;
    sqlite3_stmt *account = nullptr, *link = nullptr, *document = nullptr;
    QByteArray typeName;
};

// A new document for the next entry (newDocument), as the bare side takes it.
BareEntry::Document nextDocument(Company &c)
{
    c.newDocument();
    Platform::Dataset &bills = c.dm->fbills;
    return {bills.field(s("Bl_SerNo")).asLongLong(), bills.field(s("Bl_num")).asFloat(),
            bills.field(s("Bl_acno")).asFloat(), bills.field(s("Bl_Time")).value()};
}

// The pair's answer: the same entry for the same new document, through SQLite alone inside a
// transaction rolled back, then through the program; both read the same way and compared.
void checkEntry20(benchmark::State &state)
{
    Company &c = company();
    const BareEntry::Document document = nextDocument(c);
    std::vector<double> accounts{BigAccount, document.account};
    while (accounts.size() < 20)
        accounts.push_back(c.randomAccount());
    Bench::Answer bare;
    {
        BareEntry entry;
        const qint64 serial = entry.post(document, accounts);
        bare = postedAnswer(entry.db, accounts, serial);
        sqlite3_exec(entry.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    c.postEntry20(accounts);
    BareEntry reader;
    Bench::checkAnswer(state, postedAnswer(reader.db, accounts, c.dm->OpenKaedSerNo), bare,
                       Bench::Exact);
}

void BM_PostEntry20(benchmark::State &state)
{
    Company &c = company();
    // Once untimed, as the bare side prepares its statements first.
    c.newDocument();
    c.postEntry20();
    Bench::Counted counted(state, "BM_PostEntry20");
    for (auto _ : state) {
        counted.pause();
        state.PauseTiming();
        c.newDocument();
        state.ResumeTiming();
        counted.resume();
        c.postEntry20();
    }
    counted.done();
    checkEntry20(state);
}

void BM_RepostEntry20(benchmark::State &state)
{
    Company &c = company();
    c.newDocument();
    c.postEntry20();
    for (auto _ : state)
        c.postEntry20();
}

// The bare side writes its own document, untimed, on its own connection: a document written
// through another connection would empty this one's page cache before every timed entry.
void BM_BareEntry20(benchmark::State &state)
{
    Company &c = company();
    BareEntry entry;
    std::vector<double> accounts(20);
    Bench::Counted counted(state, "BM_BareEntry20");
    for (auto _ : state) {
        counted.pause();
        state.PauseTiming();
        const BareEntry::Document document = entry.newDocument();
        accounts[0] = BigAccount;
        for (size_t i = 1; i < accounts.size(); ++i)
            accounts[i] = c.randomAccount();
        state.ResumeTiming();
        counted.resume();
        entry.post(document, accounts);
        BareEntry::run(entry.commit);
    }
    counted.done();
    checkEntry20(state);
}

sqlite3 *openBare();

// The sums of an account's lines not cancelled and their latest date, from the lines' balance
// index alone: debit and credit in local currency (D, C) and in the account's (D2, C2).
const char *const BareAggregateSql =
    "SELECT total(CASE WHEN Tr_type = 1 THEN Tr_Amnt1 END) AS D, "
    "total(CASE WHEN Tr_type = 1 THEN Tr_Amnt2 END) AS D2, "
    "total(CASE WHEN Tr_type = 2 THEN Tr_Amnt1 END) AS C, "
    "total(CASE WHEN Tr_type = 2 THEN Tr_Amnt2 END) AS C2, max(Tr_Date) AS Last "
    "FROM AcTran WHERE Tr_Num = :n AND Tr_Deleted = 0";

void BM_RecalcBigAccount(benchmark::State &state)
{
    Company &c = company();
    const bool changed = state.range(0) != 0;
    c.dm->facmast.locate(s("MS_NUM"), BigAccount);
    Platform::Connection &db = c.dm->connection();
    double amount = 1;
    for (auto _ : state) {
        if (changed) {
            // Another user's line changed the account's totals since the last re-balance.
            state.PauseTiming();
            db.execute(s("UPDATE AcTran SET Tr_Amnt1 = :a WHERE Tr_SerNo = "
                         "(SELECT min(Tr_SerNo) FROM AcTran WHERE Tr_Num = :n)"),
                       {{s("a"), amount += 1}, {s("n"), BigAccount}});
            state.ResumeTiming();
        }
        Core::RecalcAccountBalance();
    }
    state.counters["lines"] = double(db.scalar(s("SELECT count(*) FROM AcTran WHERE Tr_Num = :n"),
                                               {{s("n"), BigAccount}}).toLongLong());
    // The answer: the account's stored sums, final balance and last movement's date beside the
    // bare aggregate's (BareAggregate), the opening added for the balance.
    sqlite3 *bare = openBare();
    const Platform::Params account{{s("n"), BigAccount}};
    const Bench::Answer program = Bench::bareAnswer(
        bare, "SELECT MS_DBBAL, MS_DBBAL2, MS_CRBAL, MS_CRBAL2, MS_LBAL, MS_LDATE FROM Facmast "
              "WHERE MS_NUM = :n", account);
    const Bench::Answer sums = Bench::bareAnswer(
        bare, QByteArray("SELECT a.*, (SELECT ifnull(MS_BBAL, 0) FROM Facmast WHERE MS_NUM = :n) "
                         "+ a.D - a.C FROM (") + BareAggregateSql + ") a", account);
    sqlite3_close(bare);
    Bench::Answer expected;
    for (const QVariantList &row : sums)
        expected.push_back({row[0], row[1], row[2], row[3], row[5], row[4]});
    Bench::checkAnswer(state, program, expected);
}

void bareAggregate(benchmark::State &state, const char *sql)
{
    sqlite3 *db = Bench::openBare(company().dm1f->ADOAccnt.path());
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    for (auto _ : state) {
        sqlite3_bind_double(statement, 1, BigAccount);
        while (sqlite3_step(statement) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_double(statement, 1));
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

void BM_BareAggregate(benchmark::State &state)
{
    bareAggregate(state, BareAggregateSql);
}

void BM_BareAggregateJoin(benchmark::State &state)
{
    bareAggregate(state, "SELECT total(CASE WHEN t.Tr_type = 1 THEN t.Tr_Amnt1 END), "
                         "total(CASE WHEN t.Tr_type = 1 THEN t.Tr_Amnt2 END), "
                         "total(CASE WHEN t.Tr_type = 2 THEN t.Tr_Amnt1 END), "
                         "total(CASE WHEN t.Tr_type = 2 THEN t.Tr_Amnt2 END), max(d.Dl_Date) "
                         "FROM AcTran t JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
                         "WHERE t.Tr_Num = ?1 AND d.Deleted = 0");
}

// Steps `statement` once through, untimed, so that its pages are in the connection's cache as
// they are in the program's, whose connection has been working all along.
void warmUp(sqlite3_stmt *statement)
{
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_reset(statement);
}

// The company file opened through SQLite alone, with the settings of the program's company
// connections (page cache, memory map, WAL, full synchronous writes, scratch in memory).
sqlite3 *openBare()
{
    return Bench::openBare(company().dm1f->ADOAccnt.path());
}

// The company file opened through SQLite alone, with SQLite's own page cache.
sqlite3 *openBareDefault()
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(company().dm1f->ADOAccnt.path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE,
                    nullptr);
    return db;
}

// Runs the bare statements `sql` through SQLite alone, every row stepped and every value read.
void bareRows(benchmark::State &state, const QList<QString> &sql)
{
    sqlite3 *db = openBare();
    std::vector<sqlite3_stmt *> statements;
    for (const QString &text : sql) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, text.toUtf8().constData(), -1, &statement, nullptr);
        statements.push_back(statement);
        warmUp(statement);
    }
    for (auto _ : state) {
        for (sqlite3_stmt *statement : statements) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                for (int i = 0; i < sqlite3_column_count(statement); ++i)
                    benchmark::DoNotOptimize(sqlite3_column_value(statement, i));
            sqlite3_reset(statement);
        }
    }
    for (sqlite3_stmt *statement : statements)
        sqlite3_finalize(statement);
    sqlite3_close(db);
}

void bareRows(benchmark::State &state, const QString &sql)
{
    bareRows(state, QList<QString>{sql});
}

// What the bare statements `sql` answer, read once through SQLite alone.
Bench::Answer bareAnswer(const QList<QString> &sql)
{
    sqlite3 *db = openBare();
    Bench::Answer answer;
    for (const QString &statement : sql)
        for (QVariantList &row : Bench::bareAnswer(db, statement.toUtf8()))
            answer.push_back(std::move(row));
    sqlite3_close(db);
    return answer;
}

// The accounts list's answer through SQLite alone: every account in number order with its final
// balance (its opening plus the debits less the credits of its lines not cancelled, from one
// grouped query over AcTran_Balance), its final balance in its own currency (an account kept in
// another currency) and the date of its last movement (the stored one without lines).
const char *const BareAccountsListSql =
    "SELECT f.MS_NUM, ifnull(f.MS_BBAL, 0) + ifnull(t.Balance, 0), "
    "CASE WHEN ifnull(f.MS_CUR, 0) >= 2 THEN ifnull(f.MS_BBAL2, 0) + (SELECT "
    "total(CASE Tr_type WHEN 1 THEN Tr_Amnt2 WHEN 2 THEN -Tr_Amnt2 END) FROM AcTran "
    "WHERE Tr_Num = f.MS_NUM AND Tr_Deleted = 0) ELSE 0 END, "
    "coalesce((SELECT max(Tr_Date) FROM AcTran WHERE Tr_Num = f.MS_NUM AND Tr_Deleted = 0), "
    "f.MS_LDATE) FROM Facmast f LEFT JOIN (SELECT Tr_Num, "
    "total(CASE Tr_type WHEN 1 THEN Tr_Amnt1 WHEN 2 THEN -Tr_Amnt1 END) AS Balance FROM AcTran "
    "WHERE Tr_Deleted = 0 GROUP BY Tr_Num) t ON t.Tr_Num = f.MS_NUM ORDER BY f.MS_NUM";
// The four totals the list's window shows under it: the stored opening and final balances,
// debit and credit apart.
const char *const BareAccountsTotalsSql =
    "SELECT round(total(CASE WHEN MS_BBAL > 0 THEN MS_BBAL END), 2), "
    "round(total(CASE WHEN MS_BBAL < 0 THEN MS_BBAL END), 2), "
    "round(total(CASE WHEN MS_LBAL > 0 THEN MS_LBAL END), 2), "
    "round(total(CASE WHEN MS_LBAL < 0 THEN MS_LBAL END), 2) FROM Facmast";

// The accounts list's rows as its dataset shows them: number, final balances, last movement.
Bench::Answer listAnswer(Platform::Dataset &rows)
{
    Bench::Answer answer;
    for (rows.first(); !rows.eof(); rows.next())
        answer.push_back({rows.field(s("MS_NUM")).value(), rows.field(s("MS_LBAL")).value(),
                          rows.field(s("MS_LBAL2")).value(), rows.field(s("MS_LDATE")).value()});
    return answer;
}

void BM_AccountsList(benchmark::State &state)
{
    Platform::Dataset &list = company().dm->QAcMastL;
    auto run = [&list] {
        list.open();
        Platform::Field &balance = list.field(s("MS_LBAL"));
        for (list.first(); !list.eof(); list.next())
            benchmark::DoNotOptimize(balance.asFloat());
        list.close();
    };
    // Once untimed, as the bare side steps its statements once first.
    run();
    for (auto _ : state)
        run();
    list.open();
    Bench::checkAnswer(state, listAnswer(list), bareAnswer({s(BareAccountsListSql)}));
    list.close();
    state.counters["accounts"] = company().accounts;
}

void BM_BareAccountsList(benchmark::State &state)
{
    bareRows(state, {s(BareAccountsListSql), s(BareAccountsTotalsSql)});
}

void BM_AccountsListWindow(benchmark::State &state)
{
    TDataModule1 &dm = *company().dm;
    Accounting::AccountsList list(dm);
    list.reset();
    dm.AcSearchClassifAll = 9;
    Accounting::AccountsList::Totals totals;
    auto run = [&] {
        list.refresh();
        Platform::Dataset &rows = dm.QAcMastL;
        Platform::Field &balance = rows.field(s("MS_LBAL"));
        for (rows.first(); !rows.eof(); rows.next())
            benchmark::DoNotOptimize(balance.asFloat());
        totals = list.totals(false);
        rows.close();
    };
    // Once untimed, as the bare side steps its statements once first.
    run();
    for (auto _ : state)
        run();
    list.refresh();
    Bench::Answer answer = listAnswer(dm.QAcMastL);
    answer.push_back({totals.openingDebit, totals.openingCredit, totals.finalDebit,
                      totals.finalCredit});
    Bench::checkAnswer(state, answer,
                       bareAnswer({s(BareAccountsListSql), s(BareAccountsTotalsSql)}));
    dm.QAcMastL.close();
    state.counters["accounts"] = company().accounts;
}

// The one grouped query over AcTran_Balance the list comes down to: every account's opening
// plus the debits less the credits of its lines not cancelled.
void BM_BareGroupedQuery(benchmark::State &state)
{
    bareRows(state, s("SELECT f.MS_NUM, ifnull(f.MS_BBAL, 0) + ifnull(t.Balance, 0) FROM Facmast f "
                      "LEFT JOIN (SELECT Tr_Num, total(CASE Tr_type WHEN 1 THEN Tr_Amnt1 "
                      "WHEN 2 THEN -Tr_Amnt1 END) AS Balance FROM AcTran WHERE Tr_Deleted = 0 "
                      "GROUP BY Tr_Num) t ON t.Tr_Num = f.MS_NUM ORDER BY f.MS_NUM"));
}

// The whole chart's re-balance through SQLite alone, written for speed: every account whose
// stored figures differ from those of its lines and bills, with the figures it should store
// (MS_NUM, then the columns of RebalancedFigures), in account order; none when the chart is in
// step. The local-currency totals come from one grouped pass over AcTran_Balance; each account
// in step then costs one look-up per pair of figures found together: the date and number of its
// latest sale and of its latest purchase bill (Fbills_AccountBills), the latest date of its
// lines and that date's highest entry number. A bill type without bills, or lines without a
// date, keep the stored figures, looked up only where those differ; the second-currency sums
// are read only for an account kept in another currency.
QString bareRebalanceSql()
{
    const QString lines = s(" FROM AcTran WHERE Tr_Num = f.MS_NUM AND Tr_Deleted = 0");
    const QString lastDate = s("(SELECT max(Tr_Date)") + lines + s(")");
    const QString debit2 = s("total(Tr_Amnt2) FILTER (WHERE Tr_type = 1)");
    const QString credit2 = s("total(Tr_Amnt2) FILTER (WHERE Tr_type = 2)");
    const QString local = s("ifnull(f.MS_CUR, 0) < 2");
    auto bill = [](const char *columns, int type) {
        return s("(SELECT %1 FROM Fbills WHERE Bl_acno = f.MS_NUM AND Bl_type = %2 AND Deleted = 0 "
                 "ORDER BY Bl_date DESC, Bl_num DESC LIMIT 1)").arg(s(columns)).arg(type);
    };
    auto hasBill = [](int type) {
        return s("EXISTS (SELECT 1 FROM Fbills WHERE Bl_acno = f.MS_NUM AND Bl_type = %1 "
                 "AND Deleted = 0)").arg(type);
    };
    // The last movement's date and entry number (a line whose entry is gone counts no number).
    const QString lastMovement =
        s("(SELECT max(l.Tr_Date), max(d.Dl_rcrd) FROM AcTran l LEFT JOIN AcDaly d "
          "ON d.Dl_SerNo = l.Tr_DlSerNo WHERE l.Tr_Num = f.MS_NUM AND l.Tr_Deleted = 0 "
          "AND l.Tr_Date = ") + lastDate + s(")");
    const QString lastEntry =
        s("(SELECT max(d.Dl_rcrd) FROM AcTran l LEFT JOIN AcDaly d ON d.Dl_SerNo = l.Tr_DlSerNo "
          "WHERE l.Tr_Num = f.MS_NUM AND l.Tr_Deleted = 0 AND l.Tr_Date = ") + lastDate + s(")");
    auto kept = [](const QString &found, const QString &condition, const char *stored) -> QString {
        return s("CASE WHEN ") + condition + s(" THEN ") + found + s(" ELSE f.") + s(stored)
            + s(" END");
    };
    const QStringList figures{
        s("f.MS_NUM"), s("ifnull(t.D, 0)"), s("ifnull(t.C, 0)"),
        s("CASE WHEN ") + local + s(" THEN 0 ELSE (SELECT ") + debit2 + lines + s(") END"),
        s("CASE WHEN ") + local + s(" THEN 0 ELSE (SELECT ") + credit2 + lines + s(") END"),
        s("ifnull(f.MS_BBAL, 0) + ifnull(t.D, 0) - ifnull(t.C, 0)"),
        s("CASE WHEN ") + local + s(" THEN 0 ELSE (SELECT ifnull(f.MS_BBAL2, 0) + ") + debit2
            + s(" - ") + credit2 + lines + s(") END"),
        kept(bill("Bl_date", 1), hasBill(1), "MS_LDSALE"),
        kept(bill("Bl_num", 1), hasBill(1), "MS_LRSALE"),
        kept(bill("Bl_date", 3), hasBill(3), "MS_LDPURE"),
        kept(bill("Bl_num", 3), hasBill(3), "MS_LRPURE"),
        kept(lastDate, lastDate + s(" IS NOT NULL"), "MS_LDATE"),
        kept(lastEntry, lastDate + s(" IS NOT NULL"), "MS_LRCRD")};
    const QString outOfStep =
        s("f.MS_DBBAL IS NOT ifnull(t.D, 0) OR f.MS_CRBAL IS NOT ifnull(t.C, 0) "
          "OR f.MS_LBAL IS NOT ifnull(f.MS_BBAL, 0) + ifnull(t.D, 0) - ifnull(t.C, 0) "
          "OR (CASE WHEN ") + local + s(" THEN f.MS_DBBAL2 IS NOT 0 OR f.MS_CRBAL2 IS NOT 0 "
          "OR f.MS_LBAL2 IS NOT 0 ELSE (f.MS_DBBAL2, f.MS_CRBAL2, f.MS_LBAL2) IS NOT (SELECT ")
        + debit2 + s(", ") + credit2 + s(", ifnull(f.MS_BBAL2, 0) + ") + debit2 + s(" - ")
        + credit2 + lines + s(") END) "
          "OR ((f.MS_LDSALE, f.MS_LRSALE) IS NOT ") + bill("Bl_date, Bl_num", 1) + s(" AND ")
        + hasBill(1) + s(") OR ((f.MS_LDPURE, f.MS_LRPURE) IS NOT ") + bill("Bl_date, Bl_num", 3)
        + s(" AND ") + hasBill(3) + s(") OR ((f.MS_LDATE, f.MS_LRCRD) IS NOT ") + lastMovement
        + s(" AND ") + lastDate + s(" IS NOT NULL)");
    return s("SELECT ") + figures.join(s(", "))
        + s(" FROM Facmast f LEFT JOIN (SELECT Tr_Num, total(Tr_Amnt1) FILTER (WHERE Tr_type = 1) "
            "AS D, total(Tr_Amnt1) FILTER (WHERE Tr_type = 2) AS C FROM AcTran "
            "WHERE Tr_Deleted = 0 AND Tr_Num IS NOT NULL GROUP BY Tr_Num) t "
            "ON t.Tr_Num = f.MS_NUM WHERE ")
        + outOfStep + s(" ORDER BY f.MS_NUM");
}

// The stored figures the re-balance sets, as the program reads them back.
const char *const RebalancedFigures =
    "MS_DBBAL, MS_CRBAL, MS_DBBAL2, MS_CRBAL2, MS_LBAL, MS_LBAL2, MS_LDSALE, MS_LRSALE, MS_LDPURE, "
    "MS_LRPURE, MS_LDATE, MS_LRCRD";

void BM_RebalanceAll(benchmark::State &state)
{
    Company &c = company();
    const bool changed = state.range(0) != 0;
    Core::RebalanceAllAccounts();
    Platform::Connection &db = c.dm->connection();
    auto makeStale = [&db] { db.execute(s("UPDATE Facmast SET MS_DBBAL = MS_DBBAL + 1")); };
    int written = 0;
    for (auto _ : state) {
        if (changed) {
            state.PauseTiming();
            makeStale();
            state.ResumeTiming();
        }
        written = Core::RebalanceAllAccounts();
    }
    // The answer: figures gone stale in several ways on some accounts (on every account too
    // when each run changes them all); the program writes the accounts the bare statement finds
    // out of step, each with the figures it gives, and then none is out of step.
    const char *const stale[][2] = {
        {"MS_DBBAL = MS_DBBAL + 1", "MS_NUM % 97 = 0"},
        {"MS_LRSALE = -1", "MS_NUM % 89 = 1"},
        {"MS_LDPURE = '2000-01-01'", "MS_NUM % 83 = 2"},
        {"MS_LRCRD = -1", "MS_NUM % 79 = 3"},
        {"MS_LDATE = NULL", "MS_NUM % 73 = 4"},
        {"MS_LBAL2 = 1", "MS_NUM % 71 = 5"},
    };
    for (const auto &[change, where] : stale)
        db.execute(s("UPDATE Facmast SET ") + s(change) + s(" WHERE ") + s(where));
    if (changed)
        makeStale();
    const Bench::Answer bare = bareAnswer({bareRebalanceSql()});
    written = Core::RebalanceAllAccounts();
    QSet<double> accounts;
    for (const QVariantList &row : bare)
        accounts.insert(row.front().toDouble());
    Bench::Answer answer;
    Platform::Statement stored(db, s("SELECT MS_NUM, ") + s(RebalancedFigures)
                                       + s(" FROM Facmast ORDER BY MS_NUM"));
    while (stored.next()) {
        if (!accounts.contains(stored.value(0).toDouble()))
            continue;
        QVariantList row;
        for (int i = 0; i < stored.columnCount(); ++i)
            row.append(stored.value(i));
        answer.push_back(row);
    }
    answer.push_back({double(written), double(bareAnswer({bareRebalanceSql()}).size())});
    Bench::Answer expected = bare;
    expected.push_back({double(bare.size()), 0.0});
    Bench::checkAnswer(state, answer, expected);
    state.counters["written"] = written;
}

// The re-balance's answer through SQLite alone (bareRebalanceSql): the accounts out of step
// with their figures, none when the chart is in step.
void BM_BareRebalanceCheck(benchmark::State &state)
{
    bareRows(state, bareRebalanceSql());
}

constexpr int CardScreenRows = 30;
const char *const CardColumns[] = {"Tr_Amnt1", "Dl_Date", "Dl_note1", "Dl_Bill", "Dl_rcrd",
                                   "Tr_Amnt2", "Dl_BlSerNo"};

// The card's first screens through SQLite alone: the sums of both sides in one grouped
// statement, then each side's first screen, its lines sorted from the covering index and their
// entries joined. run() reads every value; with `answer` it gives the sums of each side, then
// each side's screen in the columns of CardColumns.
struct BareCardRun
{
    explicit BareCardRun(sqlite3 *db)
    {
        sqlite3_prepare_v2(db, "SELECT Tr_type, sum(Tr_Amnt1), sum(Tr_Amnt2), count(*) FROM AcTran "
                               "WHERE Tr_Num = ?1 GROUP BY Tr_type", -1, &sums, nullptr);
        sqlite3_prepare_v2(db, "SELECT t.Tr_Amnt1, t.Tr_Amnt2, t.Tr_Date, d.Dl_Bill, d.Dl_rcrd, "
                               "d.Dl_BType, d.Dl_note1, t.Tr_DlSerNo, d.Dl_BlSerNo FROM (SELECT "
                               "Tr_Amnt1, Tr_Amnt2, Tr_Date, Tr_DlSerNo, Tr_SerNo FROM AcTran "
                               "WHERE Tr_type = ?2 AND Tr_Num = ?1 ORDER BY Tr_Date, Tr_SerNo "
                               "LIMIT ?3) t LEFT JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
                               "ORDER BY t.Tr_Date, t.Tr_SerNo", -1, &screen, nullptr);
    }
    ~BareCardRun()
    {
        sqlite3_finalize(sums);
        sqlite3_finalize(screen);
    }

    int run(Bench::Answer *answer = nullptr)
    {
        int cells = 0;
        sqlite3_bind_double(sums, 1, BigAccount);
        while (sqlite3_step(sums) == SQLITE_ROW) {
            cells += sqlite3_column_int(sums, 3);
            if (answer)
                answer->push_back({Platform::SqlValue::column(sums, 1),
                                   Platform::SqlValue::column(sums, 2),
                                   Platform::SqlValue::column(sums, 3)});
        }
        sqlite3_reset(sums);
        for (int side = 1; side <= 2; ++side) {
            sqlite3_bind_double(screen, 1, BigAccount);
            sqlite3_bind_int(screen, 2, side);
            sqlite3_bind_int(screen, 3, CardScreenRows);
            while (sqlite3_step(screen) == SQLITE_ROW) {
                cells += Bench::readRow(screen);
                if (answer) {
                    QVariantList row;
                    for (const int column : {0, 2, 6, 3, 4, 1, 8})
                        row.append(Platform::SqlValue::column(screen, column));
                    answer->push_back(row);
                }
            }
            sqlite3_reset(screen);
        }
        return cells;
    }

    sqlite3_stmt *sums = nullptr;
    sqlite3_stmt *screen = nullptr;
};

void BM_CardMove(benchmark::State &state)
{
    Company &c = company();
    Platform::Connection &db = c.dm->connection();
    Platform::Dataset debit(&db), credit(&db), debitSums(&db), creditSums(&db);
    using Accounting::AccountMovements;
    AccountMovements::prepare(debit, debitSums, AccountMovements::Side::Debit);
    AccountMovements::prepare(credit, creditSums, AccountMovements::Side::Credit);
    Platform::Dataset *const all[] = {&debit, &credit, &debitSums, &creditSums};
    auto show = [&all](double account) {
        for (Platform::Dataset *query : all) {
            query->close();
            query->setParam(s("p"), account);
            query->open();
        }
    };
    int cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        show(c.randomAccount());
        state.ResumeTiming();
        show(BigAccount);
        for (Platform::Dataset *lines : {&debit, &credit}) {
            const int rows = std::min(lines->recordCount(), CardScreenRows);
            for (int row = 0; row < rows; ++row)
                for (const char *column : CardColumns)
                    cells += lines->valueAt(row, lines->field(s(column)).index()).isValid() ? 1 : 0;
        }
        for (Platform::Dataset *sums : {&debitSums, &creditSums})
            cells += sums->field(s("Cntr")).asInt();
    }
    benchmark::DoNotOptimize(cells);
    state.counters["lines"] = debit.recordCount() + credit.recordCount();
    // The answer: each side's sums and count, then each side's first screen, beside the bare
    // statements' (BareCardFirstScreen).
    Bench::Answer program;
    for (Platform::Dataset *sums : {&debitSums, &creditSums})
        program.push_back({sums->field(s("Amnt1")).value(), sums->field(s("Amnt2")).value(),
                           sums->field(s("Cntr")).value()});
    for (Platform::Dataset *lines : {&debit, &credit}) {
        const int rows = std::min(lines->recordCount(), CardScreenRows);
        for (int row = 0; row < rows; ++row) {
            QVariantList values;
            for (const char *column : CardColumns)
                values.append(lines->valueAt(row, lines->field(s(column)).index()));
            program.push_back(values);
        }
    }
    sqlite3 *bareDb = openBare();
    Bench::Answer bare;
    {
        BareCardRun run(bareDb);
        run.run(&bare);
    }
    sqlite3_close(bareDb);
    Bench::checkAnswer(state, program, bare);
}

void BM_BareCardFirstScreen(benchmark::State &state)
{
    sqlite3 *db = openBare();
    int cells = 0;
    {
        BareCardRun run(db);
        for (auto _ : state)
            cells += run.run();
    }
    benchmark::DoNotOptimize(cells);
    sqlite3_close(db);
}

// ---------------------------------------------------------------- trial balance and statement

const QDate PeriodFrom(2026, 3, 1);
const QDate PeriodTo(2026, 9, 30);

// The chart with every account's debits and credits up to the period's end and within it, in
// one grouped pass over AcTran_Balance (the period's dates compared as stored).
const char *const BareTrialBalanceSql =
    "SELECT f.MS_NUM, f.MS_DESC, f.MS_FLW, f.MS_BBAL, t.Debit, t.Credit, t.PeriodDebit, "
    "t.PeriodCredit FROM Facmast f LEFT JOIN (SELECT Tr_Num, "
    "total(CASE WHEN Tr_type = 1 THEN Tr_Amnt1 END) AS Debit, "
    "total(CASE WHEN Tr_type = 2 THEN Tr_Amnt1 END) AS Credit, "
    "total(CASE WHEN Tr_type = 1 AND +Tr_Date >= '2026-03-01' THEN Tr_Amnt1 END) AS PeriodDebit, "
    "total(CASE WHEN Tr_type = 2 AND +Tr_Date >= '2026-03-01' THEN Tr_Amnt1 END) AS PeriodCredit "
    "FROM AcTran WHERE Tr_Deleted = 0 AND Tr_Date < '2026-10-01' AND Tr_Num IS NOT NULL "
    "GROUP BY Tr_Num) t ON t.Tr_Num = f.MS_NUM ORDER BY f.MS_NUM";

void BM_TrialBalancePeriod(benchmark::State &state)
{
    Reports::TrialBalance balances(*company().dm);
    Reports::TrialBalance::Options options;
    options.mode = 2;
    options.from = PeriodFrom;
    options.to = PeriodTo;
    options.rollUp = true;
    // Once untimed, as the bare side steps its statement once first.
    balances.run(options);
    for (auto _ : state) {
        balances.run(options);
        benchmark::DoNotOptimize(balances.totals());
    }
    // The answer: each account without sub-accounts, its movements in the period and its final
    // balance (a group's rolled-up figures are its sub-accounts').
    Bench::Answer answer;
    Platform::Dataset &rows = balances.rows();
    for (rows.first(); !rows.eof(); rows.next())
        if (rows.field(s("MS_PRICE")).asInt() != 1)
            answer.push_back({rows.field(s("MS_NUM")).value(), rows.field(s("DbtTot")).asFloat(),
                              rows.field(s("CrdTot")).asFloat(),
                              rows.field(s("DbtBal")).asFloat() - rows.field(s("CrdBal")).asFloat()});
    Bench::Answer bare;
    const Bench::Answer chart = bareAnswer({s(BareTrialBalanceSql)});
    QSet<double> groups;
    for (const QVariantList &row : chart)
        groups.insert(row[2].toDouble());
    for (const QVariantList &row : chart)
        if (!groups.contains(row[0].toDouble()))
            bare.push_back({row[0], row[6].toDouble(), row[7].toDouble(),
                            row[3].toDouble() + row[4].toDouble() - row[5].toDouble()});
    Bench::checkAnswer(state, answer, bare);
    state.counters["rows"] = balances.rows().recordCount();
}

void BM_BareTrialBalanceQuery(benchmark::State &state)
{
    bareRows(state, s(BareTrialBalanceSql));
}

// The statement's lines of the big account in statement order, with the account's opening.
QString bareStatementSql()
{
    return QStringLiteral(
               "SELECT t.Tr_Num, t.Tr_type, t.Tr_Amnt1, t.Tr_Amnt2, t.Tr_Note, f.MS_DESC, "
               "d.Dl_rcrd, d.Dl_Date, d.Dl_BType, d.Dl_Bill, d.Dl_note1, t.Tr_DlSerNo, "
               "d.Dl_BlSerNo, f.MS_BBAL FROM AcTran t INNER JOIN AcDaly d ON d.Dl_SerNo = "
               "t.Tr_DlSerNo INNER JOIN Facmast f ON f.MS_NUM = t.Tr_Num "
               "WHERE t.Tr_Num = %1 AND t.Tr_Deleted = 0 "
               "ORDER BY d.Dl_Date, d.Dl_Time, d.Dl_rcrd, t.Tr_SerNo")
        .arg(qint64(BigAccount));
}

// The statement's first screen of the big account through SQLite alone, the fastest way to its
// answer: the lines of its first dates (every line carries its entry's date in the account's
// index; no line of this company is undated), in statement order with the running balance from
// the opening, and the count, sums and final balance from one grouped query over the index.
QList<QString> bareStatementFirstScreenSql()
{
    const QString account = QString::number(qint64(BigAccount));
    return {QStringLiteral(
                "SELECT d.Dl_Date, CASE WHEN t.Tr_type = 1 THEN t.Tr_Amnt1 END, "
                "CASE WHEN t.Tr_type <> 1 THEN t.Tr_Amnt1 END, "
                "(SELECT ifnull(MS_BBAL, 0) FROM Facmast WHERE MS_NUM = %1) + sum(CASE WHEN "
                "t.Tr_type = 1 THEN t.Tr_Amnt1 ELSE -t.Tr_Amnt1 END) OVER (ORDER BY d.Dl_Date, "
                "d.Dl_Time, d.Dl_rcrd, t.Tr_SerNo ROWS UNBOUNDED PRECEDING), "
                "CASE WHEN t.Tr_Note IS NOT NULL AND t.Tr_Note <> '' AND t.Tr_Note <> ' ' "
                "THEN t.Tr_Note ELSE d.Dl_note1 END "
                "FROM AcTran t INNER JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
                "WHERE t.Tr_Num = %1 AND t.Tr_Deleted = 0 AND t.Tr_Date <= (SELECT Tr_Date "
                "FROM AcTran WHERE Tr_Num = %1 AND Tr_Deleted = 0 ORDER BY Tr_Date LIMIT 1 "
                "OFFSET %2) ORDER BY d.Dl_Date, d.Dl_Time, d.Dl_rcrd, t.Tr_SerNo LIMIT %3")
                .arg(account).arg(CardScreenRows - 1).arg(CardScreenRows),
            QStringLiteral(
                "SELECT count(*), total(CASE WHEN Tr_type = 1 THEN Tr_Amnt1 END), "
                "total(CASE WHEN Tr_type <> 1 THEN Tr_Amnt1 END), (SELECT ifnull(MS_BBAL, 0) "
                "FROM Facmast WHERE MS_NUM = %1) + total(CASE WHEN Tr_type = 1 THEN Tr_Amnt1 "
                "ELSE -Tr_Amnt1 END) FROM AcTran WHERE Tr_Num = %1 AND Tr_Deleted = 0")
                .arg(account)};
}

void BM_StatementFirstScreen(benchmark::State &state)
{
    Reports::AccountStatement statement(*company().dm);
    Reports::AccountStatement::Options options;
    options.account = BigAccount;
    int cells = 0;
    // Built once untimed, as the bare statements are stepped once before they are timed: the
    // connection's cache then holds the pages the statement reads, as after the program's
    // earlier work on the account.
    Reports::AccountStatement::Result result = statement.build(options);
    for (auto _ : state) {
        result = statement.buildFirstScreen(options);
        Platform::Dataset &lines = statement.lines();
        const int rows = std::min(lines.recordCount(), CardScreenRows);
        for (int row = 0; row < rows; ++row)
            for (const char *column : {"Debit", "Credit", "Balance", "Dl_note1", "Dl_Date"})
                cells += lines.valueAt(row, lines.field(s(column)).index()).isValid() ? 1 : 0;
        benchmark::DoNotOptimize(result.final);
    }
    benchmark::DoNotOptimize(cells);
    // The answer: the first screen (date, debit, credit, running balance, text), then the number
    // of lines, their sums and the final balance; compared with the bare first screen's and with
    // every line's through SQLite alone.
    const Reports::AccountStatement::Result built = statement.buildFirstScreen(options);
    Bench::Answer answer;
    Platform::Dataset &lines = statement.lines();
    const int screen = std::min(lines.recordCount(), CardScreenRows);
    for (int row = 0; row < screen; ++row) {
        QVariantList values;
        for (const char *column : {"Dl_Date", "Debit", "Credit", "Balance", "Dl_note1"})
            values.append(lines.valueAt(row, lines.field(s(column)).index()));
        answer.push_back(values);
    }
    answer.push_back({built.lines, built.debit, built.credit, built.final});
    Bench::Answer bare;
    double balance = 0, debit = 0, credit = 0;
    const Bench::Answer bareLines = bareAnswer({bareStatementSql()});
    if (!bareLines.empty())
        balance = bareLines.front()[13].toDouble();
    for (const QVariantList &line : bareLines) {
        const bool isDebit = line[1].toInt() == 1;
        const double amount = line[2].toDouble();
        (isDebit ? debit : credit) += amount;
        balance += isDebit ? amount : -amount;
        if (int(bare.size()) < screen)
            bare.push_back({line[7], isDebit ? line[2] : QVariant(), isDebit ? QVariant() : line[2],
                            balance, line[4].toString().trimmed().isEmpty() ? line[10] : line[4]});
    }
    bare.push_back({int(bareLines.size()), debit, credit, balance});
    Bench::checkAnswer(state, answer, bare);
    Bench::checkAnswer(state, answer, bareAnswer(bareStatementFirstScreenSql()));
    state.counters["lines"] = result.lines;
    state.counters["written"] = lines.recordCount();
}

void BM_BareStatementFirstScreen(benchmark::State &state)
{
    bareRows(state, bareStatementFirstScreenSql());
}

void BM_BareStatementLines(benchmark::State &state)
{
    bareRows(state, bareStatementSql());
}

// The statement of the big account over the days that give it about 72,000 lines, through its
// layout to PDF; pdfPeakMiB is the peak of the process's resident memory while it is made above
// what the process held before (the company, the connections' caches and what earlier
// benchmarks left are not counted).
void BM_StatementPdf(benchmark::State &state)
{
    Company &c = company();
    Reports::AccountStatement statement(*c.dm);
    Reports::AccountStatement::Options options;
    options.account = BigAccount;
    options.period = true;
    options.from = QDate(2026, 1, 1);
    options.to = QDate(2026, 1, 1).addDays(267);
    QTemporaryDir folder;
    int pages = 0;
    Reports::AccountStatement::Result result;
    Bench::resetResidentPeak();
    const double start = Bench::residentMiB();
    for (auto _ : state) {
        result = statement.build(options);
        Platform::Report report = Platform::Report::fromTemplate(s("AcLedgerTblPrint"));
        report.setDataset(s("AcLedgerTbl"), &statement.lines());
        statement.openCheques(BigAccount);
        statement.unbilledDispatches(BigAccount);
        report.setDataset(s("QAcLChecks"), &statement.cheques());
        report.setDataset(s("QAcLDlvry"), &statement.dispatches());
        report.setVariable(s("title"), s("كشف حساب"));
        report.setVariable(s("acnum"), QString::number(qint64(BigAccount)));
        report.setVariable(s("acbalance"), QString::number(result.previous, 'f', 2));
        report.setVariable(s("acendbalance"), QString::number(result.final, 'f', 2));
        report.setVariable(s("ChequeCount"), statement.cheques().recordCount());
        report.setVariable(s("DispatchCount"), statement.dispatches().recordCount());
        if (!c.dm1f->TGroupOptions.isActive())
            c.dm1f->TGroupOptions.open();
        Core::set_report_optn(report, c.dm1f->TGroupOptions);
        const Platform::PreparedReport prepared = report.prepare();
        pages = prepared.pageCount();
        Platform::ReportExporter::toPdf(prepared, folder.filePath(s("statement.pdf")));
    }
    state.counters["lines"] = result.lines;
    state.counters["pages"] = pages;
    state.counters["pdfPeakMiB"] = Bench::residentPeakMiB() - start;
}

// ---------------------------------------------------------------- VAT return and journal report

// The VAT month through SQLite alone: the statements of Reports::VatReturn for June 2026 (each
// kind stamped and summed, its VatDetail row stored with its sums rounded to whole units, ties
// to even, and the master's output and input tax), then the first screens of the sales and the
// purchase page's taxed and zero-rated lists, with the columns each page shows, and their sums.
// Each statement is prepared once, as the program's connection keeps its statements.
struct BareVatMonth
{
    struct Kind
    {
        int code;
        const char *types;
        bool sales;
    };
    // In the order VatReturn::computeMonth takes them.
    static constexpr Kind Kinds[] = {{2, "2, 52", true},   {11, "11", true},
                                     {3, "3, 53, 130", false}, {4, "4, 54", false},
                                     {50, "50", false},     {13, "13", false},
                                     {1, "1, 51", true}};

    static QString where(const Kind &kind)
    {
        return s("Bl_type IN (") + s(kind.types) + s(") AND Deleted = 0 AND ")
            + (kind.sales ? s("Bl_date >= '2026-06-01' AND Bl_date < '2026-07-01'")
                          : s("Bl_Year = 2026 AND Bl_Month = 6"));
    }
    static QString base(const Kind &kind)
    {
        return kind.sales ? s("Bl_ntotal2 + ifnull(Bl_Expnc3, 0)") : s("Bl_ntotal2");
    }
    // The taxed (`taxed`) or zero-rated list of a page, in the page's order: the serial, the
    // columns the page shows (the sales side names the type, the purchase side shows the month
    // stamp), the VAT amount at ListVat.
    static constexpr int ListVat = 9;
    static QString listSql(const Kind &kind, bool taxed)
    {
        const QString types = s("Bl_type IN (") + s(kind.types) + s(") AND Deleted = 0 AND ");
        const QString month = kind.sales
            ? s("Bl_date >= '2026-06-01' AND Bl_date < '2026-07-01'")
            : s("Bl_date < '2026-07-01' AND ((ifnull(Bl_Month, 0) = 0 AND ifnull(Bl_Year, 0) = 0) "
                "OR (Bl_Year = 2026 AND Bl_Month = 6))");
        return s("SELECT Bl_SerNo, Bl_num, Bl_date, Bl_acno, Bl_name, Bl_taxno, ")
            + (kind.sales ? s("DescList, ") : QString()) + (taxed ? base(kind) : s("Bl_ntotal2"))
            + s(", Bl_vatpc, Bl_vatam2, Bl_pay2")
            + (kind.sales ? s(" FROM Fbills LEFT JOIN Counters ON Counter_No = Bl_type WHERE ")
                          : s(", Bl_Month, Bl_Year FROM Fbills WHERE "))
            + (taxed ? s("Bl_vatam2 > 0 AND ") : s("Bl_vatam2 <= 0 AND ")) + types + month
            + s(" ORDER BY Bl_date, Bl_num");
    }
    static int listVat(const Kind &kind) { return kind.sales ? ListVat : ListVat - 1; }
    static QString listSumsSql(const Kind &kind)
    {
        return s("SELECT total(") + base(kind) + s("), total(Bl_vatam2), total(Bl_pay2) FROM Fbills "
                                                   "WHERE Bl_vatam2 > 0 AND ") + where(kind);
    }
    static const Kind &page(int code)
    {
        return *std::find_if(std::begin(Kinds), std::end(Kinds),
                             [code](const Kind &kind) { return kind.code == code; });
    }

    sqlite3 *db = nullptr;
    sqlite3_stmt *store = nullptr;
    QHash<QString, sqlite3_stmt *> prepared;

    BareVatMonth()
    {
        db = openBare();
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO VatDetail (Vat_year, Vat_Month, Vat_Type, "
                               "Vat_BasAm, Vat_VatAm, Vat_BasAm2) VALUES (2026, 6, ?1, ?2, ?3, ?4)",
                           -1, &store, nullptr);
    }
    ~BareVatMonth()
    {
        for (sqlite3_stmt *statement : std::as_const(prepared))
            sqlite3_finalize(statement);
        sqlite3_finalize(store);
        sqlite3_close(db);
    }

    // Runs `sql`, every value of its first screen read (the first row's numbers into `sums`
    // when given).
    void run(const QString &sql, double *sums = nullptr)
    {
        sqlite3_stmt *&statement = prepared[sql];
        if (!statement)
            sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW && ++rows <= CardScreenRows)
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                benchmark::DoNotOptimize(sqlite3_column_value(statement, i));
                if (sums)
                    sums[i] = sqlite3_column_double(statement, i);
            }
        sqlite3_reset(statement);
    }

    // The month computed and both pages' lists read; `answer` (when given) receives the stored
    // figures, then each list's first screen (serial and VAT) and the taxed list's sums.
    void month(Bench::Answer *answer = nullptr)
    {
        run(s("INSERT OR IGNORE INTO VatMaster (Vat_year, Vat_Month, Vat_KabdAm, Vat_PayedAm) "
              "VALUES (2026, 6, 0, 0)"));
        for (const Kind &kind : Kinds) {
            if (kind.sales)
                run(s("UPDATE Fbills SET Bl_Month = 6, Bl_Year = 2026 WHERE Bl_type IN (")
                    + s(kind.types) + s(") AND Deleted = 0 AND Bl_date >= '2026-06-01' AND "
                                        "Bl_date < '2026-07-01' AND (Bl_Month IS NOT 6 OR "
                                        "Bl_Year IS NOT 2026)"));
            double sums[3] = {};
            run(s("SELECT total(CASE WHEN Bl_vatam2 > 0 THEN ") + base(kind)
                    + s(" END), total(CASE WHEN Bl_vatam2 > 0 THEN Bl_vatam2 END), "
                        "total(CASE WHEN Bl_vatam2 <= 0 THEN Bl_pay2 END) FROM Fbills WHERE ")
                    + where(kind),
                sums);
            sqlite3_bind_int(store, 1, kind.code);
            for (int i = 0; i < 3; ++i)
                sqlite3_bind_double(store, i + 2, std::nearbyint(sums[i]));   // ties to even
            sqlite3_step(store);
            sqlite3_reset(store);
            run(s("UPDATE VatMaster SET Vat_KabdAm = (SELECT total(CASE WHEN Vat_Type IN (1, 11) "
                  "THEN Vat_VatAm WHEN Vat_Type = 2 THEN -Vat_VatAm ELSE 0 END) FROM VatDetail "
                  "WHERE Vat_year = 2026 AND Vat_Month = 6), Vat_PayedAm = (SELECT total(CASE "
                  "WHEN Vat_Type = 4 THEN -Vat_VatAm WHEN Vat_Type IN (1, 2, 11) THEN 0 ELSE "
                  "Vat_VatAm END) FROM VatDetail WHERE Vat_year = 2026 AND Vat_Month = 6) "
                  "WHERE Vat_year = 2026 AND Vat_Month = 6"));
        }
        if (answer)
            for (const char *sql : {"SELECT Vat_Type, Vat_BasAm, Vat_VatAm, Vat_BasAm2 FROM "
                                    "VatDetail WHERE Vat_year = 2026 AND Vat_Month = 6 "
                                    "ORDER BY Vat_Type",
                                    "SELECT Vat_KabdAm, Vat_PayedAm FROM VatMaster "
                                    "WHERE Vat_year = 2026 AND Vat_Month = 6"})
                for (QVariantList &row : Bench::bareAnswer(db, sql))
                    answer->push_back(std::move(row));
        for (int code : {1, 3}) {
            for (bool taxed : {true, false}) {
                run(listSql(page(code), taxed));
                if (answer)
                    for (const QVariantList &row : Bench::bareAnswer(
                             db, (listSql(page(code), taxed) + s(" LIMIT %1").arg(CardScreenRows))
                                     .toUtf8()))
                        answer->push_back({row[0], row[listVat(page(code))]});
            }
            run(listSumsSql(page(code)));
            if (answer)
                for (QVariantList &row : Bench::bareAnswer(db, listSumsSql(page(code)).toUtf8()))
                    answer->push_back(std::move(row));
        }
    }
};

void BM_VatMonth(benchmark::State &state)
{
    Reports::VatReturn vat(*company().dm);
    Platform::Connection &db = company().dm->connection();
    int cells = 0;
    Bench::Answer answer;
    for (auto _ : state) {
        answer.clear();
        vat.computeMonth(2026, 6);
        for (int kind : {1, 3}) {
            vat.openLists(2026, 6, kind);
            for (Platform::Dataset *list : {&vat.taxed(), &vat.zeroRated()}) {
                const int rows = std::min(list->recordCount(), CardScreenRows);
                const int serial = list->field(s("Bl_SerNo")).index();
                const int amount = list->field(s("Bl_vatam2")).index();
                for (int row = 0; row < rows; ++row) {
                    cells += list->valueAt(row, amount).isValid();
                    answer.push_back({list->valueAt(row, serial), list->valueAt(row, amount)});
                }
            }
            const Reports::VatReturn::ListSums sums = vat.listSums(2026, 6, kind);
            answer.push_back({sums.base, sums.vat, sums.total});
        }
    }
    benchmark::DoNotOptimize(cells);
    state.counters["output"] = vat.totals(2026, 6).output;
    // The stored figures come first in the answer, as the bare side reads them.
    Bench::Answer program;
    for (const char *sql : {"SELECT Vat_Type, Vat_BasAm, Vat_VatAm, Vat_BasAm2 FROM VatDetail "
                            "WHERE Vat_year = 2026 AND Vat_Month = 6 ORDER BY Vat_Type",
                            "SELECT Vat_KabdAm, Vat_PayedAm FROM VatMaster "
                            "WHERE Vat_year = 2026 AND Vat_Month = 6"}) {
        Platform::Statement rows(db, s(sql));
        while (rows.next()) {
            QVariantList values;
            for (int i = 0; i < rows.columnCount(); ++i)
                values.append(rows.value(i));
            program.push_back(values);
        }
    }
    program.insert(program.end(), answer.begin(), answer.end());
    BareVatMonth bare;
    Bench::Answer bareAnswer;
    sqlite3_exec(bare.db, "BEGIN", nullptr, nullptr, nullptr);
    bare.month(&bareAnswer);
    sqlite3_exec(bare.db, "ROLLBACK", nullptr, nullptr, nullptr);
    Bench::checkAnswer(state, program, bareAnswer);
    // Every row of both pages' lists, every column they read, beside the bare lists' rows.
    Bench::Answer programLists;
    Bench::Answer bareLists;
    for (int code : {1, 3}) {
        vat.openLists(2026, 6, code);
        for (Platform::Dataset *list : {&vat.taxed(), &vat.zeroRated()})
            for (QVariantList &row : Bench::datasetAnswer(*list))
                programLists.push_back(std::move(row));
        for (bool taxed : {true, false})
            for (QVariantList &row : Bench::bareAnswer(
                     bare.db, BareVatMonth::listSql(BareVatMonth::page(code), taxed).toUtf8()))
                bareLists.push_back(std::move(row));
    }
    Bench::checkAnswer(state, programLists, bareLists);
}

void BM_BareVatMonth(benchmark::State &state)
{
    BareVatMonth bare;
    // Stored for good, as the program stores the month: the same figures it stored.
    for (auto _ : state) {
        sqlite3_exec(bare.db, "BEGIN", nullptr, nullptr, nullptr);
        bare.month();
        sqlite3_exec(bare.db, "COMMIT", nullptr, nullptr, nullptr);
    }
}

// The journal report's rows of the year through SQLite alone: each entry's lines (debit lines
// first) then its header row, entries by date, number and document. The order is the compound
// select's own: the lines and the headers sorted apart and merged, faster than one sort of a
// subquery's rows.
QString bareJournalSql()
{
    const QString where = s(" WHERE d.Dl_SerNo > 0 AND d.Deleted = 0 AND d.Dl_Date >= '2026-01-01' "
                            "AND d.Dl_Date < '2027-01-01'");
    return s("SELECT d.Dl_Date AS k1, d.Dl_rcrd AS k2, d.Dl_Bill AS k3, "
             "d.Dl_SerNo AS k4, 0 AS Head, t.Tr_type AS k5, t.Tr_SerNo AS k6, "
             "CASE WHEN t.Tr_type = 1 THEN t.Tr_Amnt1 END, "
             "CASE WHEN t.Tr_type = 2 THEN t.Tr_Amnt1 END, NULL, NULL, NULL, 250, "
             "coalesce(f.MS_DESC, CAST(CAST(t.Tr_Num AS INTEGER) AS TEXT)), t.Tr_Note, "
             "NULL, d.Dl_SerNo FROM AcDaly d INNER JOIN AcTran t "
             "ON t.Tr_DlSerNo = d.Dl_SerNo LEFT JOIN Facmast f ON f.MS_NUM = t.Tr_Num")
        + where
        + s(" UNION ALL SELECT d.Dl_Date, d.Dl_rcrd, d.Dl_Bill, d.Dl_SerNo, 1, "
            "NULL, NULL, NULL, NULL, d.Dl_Bill, d.Dl_Date, d.Dl_rcrd, d.Dl_BType, "
            "d.Dl_note1, NULL, d.Dl_BlSerNo, d.Dl_SerNo FROM AcDaly d")
        + where + s(" ORDER BY k1, k2, k3, k4, Head, k5, k6");
}

// The fastest statements for the journal's answer: the count of entries (the date index) with
// the count and sums of their lines (the lines' balance index), and the first screen of rows in
// the report's order, each entry met once in date order (the date index) with its lines, then
// its header.
QList<QString> bareJournalAnswerSql()
{
    const QString where = s(" WHERE d.Dl_SerNo > 0 AND d.Deleted = 0 AND d.Dl_Date >= '2026-01-01' "
                            "AND d.Dl_Date < '2027-01-01'");
    // The lines carry their entry's date and cancel mark: summed from their balance index
    // alone, which covers every column the sums read.
    const QString sums = s("SELECT (SELECT count(*) FROM AcDaly d") + where
        + s("), count(*), round(sum(Tr_Amnt1) FILTER (WHERE Tr_type = 1), 2), "
            "round(sum(Tr_Amnt1) FILTER (WHERE Tr_type = 2), 2) FROM AcTran "
            "WHERE Tr_Deleted = 0 AND Tr_Date >= '2026-01-01' AND Tr_Date < '2027-01-01' "
            "AND +Tr_DlSerNo > 0");
    const QString screen =
        s("SELECT CASE WHEN t.Tr_type = 1 THEN t.Tr_Amnt1 END, "
          "CASE WHEN t.Tr_type = 2 THEN t.Tr_Amnt1 END, CASE h.Head WHEN 1 THEN d.Dl_note1 ELSE "
          "coalesce(f.MS_DESC, CAST(CAST(t.Tr_Num AS INTEGER) AS TEXT)) END, t.Tr_Note, "
          "CASE h.Head WHEN 1 THEN d.Dl_rcrd END, CASE h.Head WHEN 1 THEN d.Dl_Bill END, "
          "CASE h.Head WHEN 1 THEN d.Dl_Date END FROM AcDaly d CROSS JOIN (SELECT 0 AS Head "
          "UNION ALL SELECT 1) h LEFT JOIN AcTran t ON h.Head = 0 AND t.Tr_DlSerNo = d.Dl_SerNo "
          "LEFT JOIN Facmast f ON f.MS_NUM = t.Tr_Num")
        + where
        + s(" AND (h.Head = 1 OR t.Tr_SerNo IS NOT NULL) ORDER BY d.Dl_Date, d.Dl_rcrd, "
            "d.Dl_Bill, d.Dl_SerNo, h.Head, t.Tr_type, t.Tr_SerNo LIMIT ")
        + QString::number(CardScreenRows);
    return {sums, screen};
}

// The journal's period: the year, or its first `months` months.
Reports::JournalReport::Filter journalPeriod(int months = 12)
{
    Reports::JournalReport::Filter filter;
    filter.period = true;
    filter.from = QDate(2026, 1, 1);
    filter.to = filter.from.addMonths(months).addDays(-1);
    return filter;
}

// The columns of the journal's rows that its window and its print show, each with its place in
// the bare rows statement's rows (bareJournalSql).
const struct
{
    const char *field;
    int bare;
} JournalColumns[] = {{"Debit", 7}, {"Credit", 8}, {"Notes", 13}, {"TrNotes", 14},
                      {"Rcrd", 11}, {"Bill", 9}, {"MDate", 10}, {"Btype", 12},
                      {"BlSerNo", 15}, {"DlSerNo", 16}};
constexpr int BareHead = 4;

double cents(double amount)
{
    return std::round(amount * 100) / 100;
}

// Checks every row of the year's journal `journal` (built, with `result`), once and untimed:
// walked from its first row to its last, each row is the bare rows statement's row, and the
// rows' own count of entries (header rows) and sums are the ones the report shows. A difference
// fails the benchmark.
void checkJournalRows(benchmark::State &state, Reports::JournalReport &journal,
                      const Reports::JournalReport::Result &result)
{
    sqlite3 *db = openBare();
    sqlite3_stmt *bare = nullptr;
    sqlite3_prepare_v2(db, bareJournalSql().toUtf8().constData(), -1, &bare, nullptr);
    Platform::Dataset &rows = journal.rows();
    std::vector<Platform::Field *> fields;
    for (const auto &column : JournalColumns)
        fields.push_back(&rows.field(s(column.field)));
    Platform::Field &head = rows.field(s("Head"));
    Bench::Answer program, expected;
    QString why;
    qint64 compared = 0;
    int entries = 0;
    double debit = 0, credit = 0;
    // A block of rows at a time: the year's rows are not held twice over.
    auto compare = [&] {
        QString difference;
        if (why.isEmpty() && !Bench::sameAnswer(program, expected, &difference))
            why = QStringLiteral("rows from %1: ").arg(compared) + difference;
        compared += qint64(program.size());
        program.clear();
        expected.clear();
    };
    for (rows.first(); !rows.eof() && why.isEmpty(); rows.next()) {
        QVariantList values;
        for (Platform::Field *field : fields)
            values.append(field->value());
        entries += head.asInt();
        debit += fields[0]->asFloat();
        credit += fields[1]->asFloat();
        program.push_back(values);
        QVariantList bareValues;
        if (sqlite3_step(bare) == SQLITE_ROW)
            for (const auto &column : JournalColumns)
                bareValues.append(Platform::SqlValue::column(bare, column.bare));
        expected.push_back(bareValues);
        if (program.size() == 4096)
            compare();
    }
    compare();
    if (why.isEmpty() && sqlite3_step(bare) == SQLITE_ROW)
        why = QStringLiteral("the bare statement has rows past the journal's %1").arg(compared);
    sqlite3_finalize(bare);
    sqlite3_close(db);
    if (!why.isEmpty()) {
        state.SkipWithError(("not the bare statement's rows: " + why).toUtf8().constData());
        return;
    }
    Bench::checkAnswer(state, {{result.entries, result.debit, result.credit}},
                       {{entries, cents(debit), cents(credit)}});
    state.counters["rows_checked"] = double(compared);
}

// The memory of the process while a part of a benchmark runs (a run of its own, after the timed
// ones), each figure less what it held when the part started, in MiB: the peak of its resident memory (its high-water mark VmHWM,
// reset at the start), the peak of its anonymous part (RssAnon, the program's own memory
// without the pages of the company file it maps) and the peak of the heap in use (what is
// allocated and not freed, whether or not the process had it before), both sampled every two
// milliseconds.
class MemoryWatch
{
public:
    void start()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        m_startResident = statusMiB("VmRSS:");
        m_startAnonymous = statusMiB("RssAnon:");
        m_peakAnonymous = m_startAnonymous;
        m_startHeap = heapMegabytes();
        m_peakHeap = m_startHeap;
        m_stop = false;
        m_sampler = std::thread([this] {
            while (!m_stop) {
                m_peakAnonymous = std::max(m_peakAnonymous.load(), statusMiB("RssAnon:"));
                m_peakHeap = std::max(m_peakHeap.load(), heapMegabytes());
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    void stop()
    {
        m_stop = true;
        m_sampler.join();
        peakMiB = statusMiB("VmHWM:") - m_startResident;
        peakAnonymousMiB = std::max(m_peakAnonymous.load(), statusMiB("RssAnon:"))
            - m_startAnonymous;
        peakHeapMiB = std::max(m_peakHeap.load(), heapMegabytes()) - m_startHeap;
    }
    // Runs `part` once more, untimed, its memory watched: the sampler takes malloc's lock every
    // two milliseconds, so it never runs inside a timed part.
    template <class Part>
    void watch(Part &&part)
    {
        start();
        part();
        stop();
    }
    void report(benchmark::State &state) const
    {
        state.counters["peakMiB"] = peakMiB;
        state.counters["peakAnonMiB"] = peakAnonymousMiB;
        state.counters["peakHeapMiB"] = peakHeapMiB;
    }

    double peakMiB = 0;
    double peakAnonymousMiB = 0;
    double peakHeapMiB = 0;

private:
    static double statusMiB(const char *key)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(key))
                return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').front().toDouble()
                    / 1024;
        return 0;
    }

    double m_startResident = 0;
    double m_startAnonymous = 0;
    double m_startHeap = 0;
    std::atomic<double> m_peakAnonymous{0};
    std::atomic<double> m_peakHeap{0};
    std::atomic<bool> m_stop{false};
    std::thread m_sampler;
};

// The timed parts of the walks and the print, each a function of its own: under callgrind,
// --toggle-collect='*walkJournal*' (BareJournalWalk::run, printJournal) counts that part alone.

// Walks the journal's rows from the first to the last, every shown column read; returns the rows.
[[gnu::noinline]] qint64 walkJournal(Reports::JournalReport &journal)
{
    Platform::Dataset &rows = journal.rows();
    std::vector<Platform::Field *> fields;
    for (const auto &column : JournalColumns)
        fields.push_back(&rows.field(s(column.field)));
    qint64 walked = 0;
    for (rows.first(); !rows.eof(); rows.next(), ++walked)
        for (Platform::Field *field : fields)
            benchmark::DoNotOptimize(field->value());
    return walked;
}

// Lays `report` out and writes it to the PDF file `path`.
[[gnu::noinline]] Platform::PreparedReport printJournal(Platform::Report &report,
                                                      const QString &path)
{
    Platform::PreparedReport prepared = report.prepare();
    Platform::ReportExporter::toPdf(prepared, path);
    return prepared;
}

void BM_JournalYear(benchmark::State &state)
{
    Reports::JournalReport journal(*company().dm);
    const Reports::JournalReport::Filter filter = journalPeriod();
    Reports::JournalReport::Result result;
    int cells = 0;
    const char *const columns[] = {"Debit", "Credit", "Notes", "Rcrd", "MDate"};
    for (auto _ : state) {
        result = journal.build(filter);
        Platform::Dataset &rows = journal.rows();
        const int screen = std::min(rows.recordCount(), CardScreenRows);
        for (int row = 0; row < screen; ++row)
            for (const char *column : columns)
                cells += rows.valueAt(row, rows.field(s(column)).index()).isValid() ? 1 : 0;
        // Read, not written: DoNotOptimize on a writable double may clobber it.
        benchmark::DoNotOptimize(std::as_const(result.debit));
    }
    benchmark::DoNotOptimize(cells);
    // The answer: the first screen, then the number of entries and the sums, as the timed bare
    // statements give them (their sums row first, then the screen).
    Bench::Answer answer;
    Platform::Dataset &rows = journal.rows();
    const int screen = std::min(rows.recordCount(), CardScreenRows);
    for (int row = 0; row < screen; ++row) {
        QVariantList values;
        for (const char *column : columns)
            values.append(rows.valueAt(row, rows.field(s(column)).index()));
        answer.push_back(values);
    }
    answer.push_back({result.entries, result.debit, result.credit});
    const Bench::Answer timed = bareAnswer(bareJournalAnswerSql());
    Bench::Answer fast;
    for (size_t row = 1; row < timed.size(); ++row)
        fast.push_back({timed[row][0], timed[row][1], timed[row][2], timed[row][4], timed[row][6]});
    if (!timed.empty())
        fast.push_back({timed[0][0], timed[0][2], timed[0][3]});
    Bench::checkAnswer(state, answer, fast);
    // Every row of the year, beside the bare rows statement's.
    checkJournalRows(state, journal, result);
    state.counters["entries"] = result.entries;
}

void BM_BareJournalYear(benchmark::State &state)
{
    bareRows(state, bareJournalAnswerSql());
}

// The rows of the year's journal through SQLite alone in the fastest form known: the entries
// sorted alone (date, number, document, serial), then each entry's lines read by its serial from
// the lines' index (debit lines first, each side in the order written), each with its account's
// name, and the entry's header row after them, the count of entries and the sums of the lines
// added up on the way (totals()). Every value of each row is read; with `digest` every row is
// added to it, in the columns of JournalColumns.
struct BareJournalWalk
{
    explicit BareJournalWalk(sqlite3 *db)
    {
        sqlite3_prepare_v2(db, "SELECT Dl_SerNo, Dl_note1, Dl_rcrd, Dl_Bill, Dl_Date, Dl_BType, "
                               "Dl_BlSerNo FROM AcDaly WHERE Dl_SerNo > 0 AND Deleted = 0 "
                               "AND Dl_Date >= '2026-01-01' AND Dl_Date < '2027-01-01' "
                               "ORDER BY Dl_Date, Dl_rcrd, Dl_Bill, Dl_SerNo",
                           -1, &entries, nullptr);
        sqlite3_prepare_v2(db, "SELECT t.Tr_type, t.Tr_Amnt1, coalesce(f.MS_DESC, "
                               "CAST(CAST(t.Tr_Num AS INTEGER) AS TEXT)), t.Tr_Note FROM AcTran t "
                               "LEFT JOIN Facmast f ON f.MS_NUM = t.Tr_Num "
                               "WHERE t.Tr_DlSerNo = ?1 ORDER BY t.Tr_type, t.Tr_SerNo",
                           -1, &lines, nullptr);
    }
    ~BareJournalWalk()
    {
        sqlite3_finalize(entries);
        sqlite3_finalize(lines);
    }

    [[gnu::noinline]] qint64 run(Bench::AnswerDigest *digest = nullptr)
    {
        qint64 rows = 0;
        entryCount = 0;
        debit = credit = 0;
        while (sqlite3_step(entries) == SQLITE_ROW) {
            const sqlite3_int64 serial = sqlite3_column_int64(entries, 0);
            sqlite3_bind_int64(lines, 1, serial);
            while (sqlite3_step(lines) == SQLITE_ROW) {
                ++rows;
                Bench::readRow(lines);
                const int side = sqlite3_column_int(lines, 0);
                if (side == 1)
                    debit += sqlite3_column_double(lines, 1);
                else if (side == 2)
                    credit += sqlite3_column_double(lines, 1);
                if (digest) {
                    const QVariant amount = Platform::SqlValue::column(lines, 1);
                    for (const QVariant &value :
                         {side == 1 ? amount : QVariant(), side == 2 ? amount : QVariant(),
                          Platform::SqlValue::column(lines, 2),
                          Platform::SqlValue::column(lines, 3), QVariant(), QVariant(), QVariant(),
                          QVariant(250), QVariant(), QVariant(serial)})
                        digest->add(value);
                    digest->endRow();
                }
            }
            sqlite3_reset(lines);
            ++rows;
            ++entryCount;
            Bench::readRow(entries);
            if (digest) {
                for (const int column : {-1, -1, 1, -1, 2, 3, 4, 5, 6, 0})
                    digest->add(column < 0 ? QVariant()
                                           : Platform::SqlValue::column(entries, column));
                digest->endRow();
            }
        }
        sqlite3_reset(entries);
        return rows;
    }

    // The count of entries and the sums of their debit and credit lines, as the journal shows
    // them under its rows, added up on the way.
    Bench::Answer totals() const { return {{entryCount, cents(debit), cents(credit)}}; }

    sqlite3_stmt *entries = nullptr;
    sqlite3_stmt *lines = nullptr;
    int entryCount = 0;
    double debit = 0, credit = 0;
};

// Every row of the journal as it walks them, in the columns of JournalColumns, into a digest.
Bench::Answer journalDigest(Reports::JournalReport &journal)
{
    Platform::Dataset &rows = journal.rows();
    std::vector<Platform::Field *> fields;
    for (const auto &column : JournalColumns)
        fields.push_back(&rows.field(s(column.field)));
    Bench::AnswerDigest digest;
    for (rows.first(); !rows.eof(); rows.next()) {
        for (Platform::Field *field : fields)
            digest.add(field->value());
        digest.endRow();
    }
    return digest.answer();
}

// The year's journal opened (built) and walked from its first row to its last, every shown
// column read, as a user opening it and going to its end waits for it (a print or an export
// reads it so too). Memory (peakMiB, peakAnonMiB, peakHeapMiB) in a run of its own, untimed;
// every row checked against the bare rows statement and, by a digest of every row, against the
// bare side's own rows.
void BM_JournalYearWalk(benchmark::State &state)
{
    Reports::JournalReport journal(*company().dm);
    const Reports::JournalReport::Filter filter = journalPeriod();
    Reports::JournalReport::Result result;
    qint64 walked = 0;
    // Once untimed, as the bare side runs once first.
    result = journal.build(filter);
    walkJournal(journal);
    Bench::Counted counted(state, "BM_JournalYearWalk");
    for (auto _ : state) {
        result = journal.build(filter);
        walked = walkJournal(journal);
    }
    counted.done();
    state.counters["rows"] = double(walked);
    MemoryWatch memory;
    memory.watch([&] {
        result = journal.build(filter);
        walkJournal(journal);
    });
    memory.report(state);
    result = journal.build(filter);
    checkJournalRows(state, journal, result);
    sqlite3 *db = openBare();
    Bench::AnswerDigest bare;
    Bench::Answer bareAnswer;
    {
        BareJournalWalk walk(db);
        walk.run(&bare);
        bareAnswer = bare.answer();
        bareAnswer.push_back(walk.totals().front());
    }
    sqlite3_close(db);
    Bench::Answer program = journalDigest(journal);
    program.push_back({result.entries, result.debit, result.credit});
    Bench::checkAnswer(state, program, bareAnswer);
}

// Every row of the year's journal through SQLite alone (BareJournalWalk), every value read.
void BM_BareJournalYearWalk(benchmark::State &state)
{
    sqlite3 *db = openBare();
    qint64 rows = 0;
    {
        BareJournalWalk walk(db);
        walk.run();   // once untimed, as the program's journal is built once first
        Bench::Counted counted(state, "BM_BareJournalYearWalk");
        for (auto _ : state)
            rows = walk.run();
        counted.done();
        state.counters["rows"] = double(rows);
        MemoryWatch memory;
        memory.watch([&] { walk.run(); });
        memory.report(state);
    }
    sqlite3_close(db);
}

// The journal of the first Arg(0) months printed as F10 prints it after the run: its layout
// "DalyPrint" prepared and written to PDF (the run untimed), with the pages, and the memory the
// print took in a print of its own, untimed (MemoryWatch). The bare side is BareJournalYearWalk, the rows it prints.
void BM_JournalPdf(benchmark::State &state)
{
    Company &c = company();
    Reports::JournalReport journal(*c.dm);
    const Reports::JournalReport::Filter filter = journalPeriod(int(state.range(0)));
    if (!c.dm1f->TGroupOptions.isActive())
        c.dm1f->TGroupOptions.open();
    QTemporaryDir folder;
    Platform::PreparedReport prepared;
    Reports::JournalReport::Result result;
    // The report built and laid out; `print` writes it.
    auto print = [&](bool timed) {
        if (timed)
            state.PauseTiming();
        result = journal.build(filter);
        Platform::Report report = Platform::Report::fromTemplate(s("DalyPrint"));
        journal.attachTo(report);
        const QLocale english(QLocale::English);
        report.setVariable(s("opdate"), true);
        report.setVariable(s("bgdate"), filter.from.toString(s("dd/MM/yyyy")));
        report.setVariable(s("endate"), filter.to.toString(s("dd/MM/yyyy")));
        report.setVariable(s("Dbt"), english.toString(result.debit, 'f', 2));
        report.setVariable(s("Crd"), english.toString(result.credit, 'f', 2));
        report.setVariable(s("type"), QString());
        Core::set_report_optn(report, c.dm1f->TGroupOptions);
        prepared = Platform::PreparedReport();
        if (timed)
            state.ResumeTiming();
        prepared = printJournal(report, folder.filePath(s("journal.pdf")));
    };
    for (auto _ : state)
        print(true);
    MemoryWatch memory;
    memory.watch([&] { print(false); });
    memory.report(state);
    state.counters["pages"] = prepared.pageCount();
    state.counters["entries"] = result.entries;
    // The answer: the rows printed, the entries among them (their number shown), the sums of
    // the printed amounts and the printed totals, beside the bare rows statement's rows of the
    // period, counted and summed.
    qint64 printedRows = 0;
    int printedEntries = 0;
    double debit = 0, credit = 0;
    QVariantList totals(2);
    for (int page = 0; page < prepared.pageCount(); ++page)
        for (const Platform::ReportItem &item : prepared.page(page).items) {
            if (item.name == s("C3"))
                ++printedRows;
            else if (item.name == s("C2") && !item.plainText().trimmed().isEmpty())
                ++printedEntries;
            else if (item.name == s("C1"))
                debit += item.value.toDouble();
            else if (item.name == s("C4"))
                credit += item.value.toDouble();
            else if (item.name == s("TD") || item.name == s("TC"))
                totals[item.name == s("TD") ? 0 : 1] =
                    item.plainText().remove(QLatin1Char(',')).toDouble();
        }
    QString text = bareJournalSql();
    text.replace(s("'2027-01-01'"), s("'%1'").arg(filter.to.addDays(1).toString(Qt::ISODate)));
    sqlite3 *db = openBare();
    sqlite3_stmt *bare = nullptr;
    sqlite3_prepare_v2(db, text.toUtf8().constData(), -1, &bare, nullptr);
    qint64 bareRows = 0;
    int bareEntries = 0;
    double bareDebit = 0, bareCredit = 0;
    while (sqlite3_step(bare) == SQLITE_ROW) {
        ++bareRows;
        bareEntries += sqlite3_column_int(bare, BareHead);
        bareDebit += sqlite3_column_double(bare, JournalColumns[0].bare);
        bareCredit += sqlite3_column_double(bare, JournalColumns[1].bare);
    }
    sqlite3_finalize(bare);
    sqlite3_close(db);
    Bench::checkAnswer(state,
                       {{printedRows, printedEntries, cents(debit), cents(credit)}, totals},
                       {{bareRows, bareEntries, cents(bareDebit), cents(bareCredit)},
                        {cents(bareDebit), cents(bareCredit)}});
}

// ---------------------------------------------------------------- final accounts

// The company given final-account sections, fixed accounts, twenty depreciated assets, 5,000
// items and two stock lines on every document (purchases in, sales out), once, after the
// benchmarks above have run on it as generated.
struct FinalAccountsCompany
{
    std::unique_ptr<TDmAc> dmAc;
    int items = 5000 / Bench::scale();

    FinalAccountsCompany()
    {
        Company &c = company();
        Platform::Connection &db = c.dm->connection();
        Platform::TransactionGuard tx(db);
        db.execute(s("UPDATE Facmast SET MS_TYPE = CASE CAST(MS_NUM AS INTEGER) % 10 "
                     "WHEN 0 THEN 1 WHEN 1 THEN 2 WHEN 2 THEN 2 WHEN 3 THEN 11 WHEN 4 THEN 12 "
                     "WHEN 5 THEN 12 WHEN 6 THEN 21 WHEN 7 THEN 22 WHEN 8 THEN 22 ELSE 0 END"));
        const double last = FirstAccount + c.accounts;
        // Fixed accounts: opening and closing stock, stock count, trading, profit and loss,
        // accumulated depreciation and instalments, debtors and creditors.
        const double roles[][2] = {{6, last}, {12, last + 1}, {13, last + 2}, {8, last + 3},
                                   {9, last + 4}, {15, last + 5}, {16, last + 6},
                                   {25, FirstAccount + 4}, {26, FirstAccount + 7}};
        const int sections[] = {1, 1, 12, 0, 22, 11, 2};
        for (int i = 0; i < 7; ++i)
            db.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_FLW, MS_CUR, MS_BBAL, MS_TYPE) "
                         "VALUES (:n, 'حساب ثابت', 0, 1, 0, :t)"),
                       {{s("n"), last + i}, {s("t"), sections[i]}});
        for (const auto &role : roles)
            db.execute(s("UPDATE Accnts SET acno = :a WHERE no = :r"),
                       {{s("a"), role[1]}, {s("r"), role[0]}});
        // Every tenth account of the debtors and creditors sections under the two groups.
        db.execute(s("UPDATE Facmast SET MS_FLW = :g WHERE CAST(MS_NUM AS INTEGER) % 100 = 14"),
                   {{s("g"), FirstAccount + 4}});
        db.execute(s("UPDATE Facmast SET MS_FLW = :g WHERE CAST(MS_NUM AS INTEGER) % 100 = 17"),
                   {{s("g"), FirstAccount + 7}});
        for (int i = 0; i < 20; ++i) {
            const double asset = FirstAccount + 3 + 10 * i;   // section 11
            const double instalment = last + 10 + i, accumulated = last + 40 + i;
            db.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_FLW, MS_CUR, MS_BBAL, MS_TYPE, "
                         "MS_PRICE) VALUES (:i, 'قسط إهلاك', 0, 1, 0, 0, 2), (:a, 'مجمع إهلاك', "
                         ":g, 1, 0, 0, 1)"),
                       {{s("i"), instalment}, {s("a"), accumulated}, {s("g"), last + 5}});
            db.execute(s("UPDATE Facmast SET MS_BBAL = 50000, MS_DEPR = 10, MS_MASAC = :i, "
                         "MS_BLNG = :a WHERE MS_NUM = :n"),
                       {{s("i"), instalment}, {s("a"), accumulated}, {s("n"), asset}});
        }
        Bench::Rows item(db, s("INSERT INTO Finmast (M_NUM, M_name, M_unit, M_type, M_BBAL, "
                               "M_LBAL, M_lprpr, M_slpr3) VALUES (?1, ?2, 'حبة', ?3, 100, ?4, ?5, "
                               "?6)"));
        for (int i = 1; i <= items; ++i)
            item.add({double(i), QStringLiteral("صنف %1").arg(i), i % 4,
                      double(c.random.bounded(500)) - 50,
                      double(1 + c.random.bounded(10000)) / 100,
                      double(c.random.bounded(10000)) / 100});
        db.execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt, Or_prc2, Or_prc11, "
                     "Or_total, Or_InvNo, Or_Flag) "
                     "SELECT b.Bl_SerNo, 1 + (b.Bl_SerNo * 7 + n.k * 13) % :items, 1 + n.k, "
                     "1 + b.Bl_SerNo % 97, 1 + b.Bl_SerNo % 97, (1 + n.k) * (1 + b.Bl_SerNo % 97), "
                     "1, CASE b.Bl_type WHEN 3 THEN 1 ELSE 2 END "
                     "FROM Fbills b, (SELECT 0 AS k UNION ALL SELECT 1) n "
                     "WHERE b.Bl_SerNo <= :docs"),
                   {{s("items"), items}, {s("docs"), c.entries}});
        tx.commit();
        db.executeScript(s("PRAGMA wal_checkpoint(TRUNCATE)"));
        dmAc = std::make_unique<TDmAc>(*c.dm1f);
        DmAc = dmAc.get();
    }
};

FinalAccountsCompany &finalAccountsCompany()
{
    static FinalAccountsCompany instance;
    return instance;
}

QList<QString> bareFinalAccountsSql();

void BM_FinalAccountsAllPages(benchmark::State &state)
{
    FinalAccountsCompany &fa = finalAccountsCompany();
    Reports::FinalAccounts accounts(*company().dm, *fa.dmAc);
    Reports::FinalAccounts::Options options;
    options.mode = 2;
    options.from = QDate(2026, 1, 1);
    options.to = QDate(2026, 12, 31);
    options.moveBySign = true;
    // Once untimed, as the bare side steps its statements once first.
    accounts.buildAll(options);
    for (auto _ : state)
        accounts.buildAll(options);
    state.counters["items"] = fa.items;
    state.counters["sheetLines"] =
        accounts.rows(Reports::FinalAccounts::BalanceSheet).recordCount();
    // The answer: every item of the stock count with its final quantity, last purchase price
    // and the in and out quantities, incoming amount and prices of its lines, beside the bare
    // grouped query over the document lines (BareFinalAccountsQueries).
    Bench::Answer program = Bench::datasetAnswer(
        accounts.rows(Reports::FinalAccounts::Count),
        {s("Num3"), s("LBAL"), s("LPurPrice"), s("WQnt"), s("WTot"), s("MinPrice"),
         s("MaxPrice"), s("SQnt")});
    sqlite3 *db = openBare();
    Bench::Answer bare;
    for (const QVariantList &row : Bench::bareAnswer(db, bareFinalAccountsSql().back().toUtf8()))
        bare.push_back({row[0], row[1], row[2], row[5], row[6], row[7], row[8], row[9]});
    sqlite3_close(db);
    Bench::checkAnswer(state, program, bare);
}

// The two grouped queries of the same answers through SQLite alone: every account's totals of
// the year over AcTran_Balance, and every item with its incoming and outgoing quantities,
// amounts, prices and latest incoming line over the document lines.
QList<QString> bareFinalAccountsSql()
{
    const QString journal = s(
        "SELECT Tr_Num, total(CASE WHEN Tr_type = 1 THEN Tr_Amnt1 END), "
        "total(CASE WHEN Tr_type = 2 THEN Tr_Amnt1 END), "
        "total(CASE WHEN Tr_type = 1 AND Tr_Date >= '2026-01-01' THEN Tr_Amnt1 END), "
        "total(CASE WHEN Tr_type = 2 AND Tr_Date >= '2026-01-01' THEN Tr_Amnt1 END) "
        "FROM AcTran WHERE Tr_Deleted = 0 AND Tr_Date < '2027-01-01' "
        "AND Tr_Num IS NOT NULL GROUP BY Tr_Num");
    const QString lines = s(
        "SELECT f.M_NUM, f.M_LBAL, f.M_lprpr, f.M_slpr3, m.* FROM Finmast f LEFT JOIN "
        "(SELECT o.Or_InvNum AS item, total(CASE WHEN o.Or_Flag = 1 THEN o.Or_qnt END), "
        "total(CASE WHEN o.Or_Flag = 1 THEN o.Or_total END), "
        "min(CASE WHEN o.Or_Flag = 1 THEN o.Or_prc2 END), "
        "max(CASE WHEN o.Or_Flag = 1 THEN o.Or_prc2 END), "
        "total(CASE WHEN o.Or_Flag = 2 THEN o.Or_qnt END), "
        "max(CASE WHEN o.Or_Flag = 1 THEN b.Bl_date || ' ' || ifnull(b.Bl_Time, '') "
        "|| printf(' %015d %015d|', b.Bl_SerNo, o.Or_SerNo) || o.Or_prc11 END) "
        "FROM Fborder o JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo "
        "WHERE o.Or_Flag IN (1, 2) AND b.Deleted = 0 GROUP BY o.Or_InvNum) m "
        "ON m.item = f.M_NUM WHERE f.M_NUM > 0 ORDER BY f.M_NUM");
    return {journal, lines};
}

// The two grouped queries of the same answers through SQLite alone: every account's totals of
// the year over AcTran_Balance, and every item with its incoming and outgoing quantities,
// amounts, prices and latest incoming line over the document lines.
void BM_BareFinalAccountsQueries(benchmark::State &state)
{
    finalAccountsCompany();
    bareRows(state, bareFinalAccountsSql());
}

// Every entry numbered against its date again, so that each run renumbers them all.
const char *const ScrambleEntryNumbersSql = "UPDATE AcDaly SET Dl_rcrd = Dl_SerNo";

void scrambleEntryNumbers(Company &c)
{
    c.dm->connection().execute(s(ScrambleEntryNumbersSql));
}

// What a renumbering leaves: every entry's number by its serial and every account's stored
// last movement (date and entry number) with the figures the chart's post rules write.
Bench::Answer renumberedAnswer()
{
    sqlite3 *db = openBare();
    Bench::Answer answer =
        Bench::bareAnswer(db, "SELECT Dl_SerNo, Dl_rcrd FROM AcDaly ORDER BY Dl_SerNo");
    for (QVariantList &row : Bench::bareAnswer(
             db, "SELECT MS_NUM, MS_LDATE, MS_LRCRD, MS_USER, Days FROM Facmast ORDER BY MS_NUM"))
        answer.push_back(std::move(row));
    sqlite3_close(db);
    return answer;
}

// What the program's renumbering of the scrambled entries left (the last run of
// RenumberEntries, or one run made for the bare side's check).
Bench::Answer programRenumbered;

void BM_RenumberEntries(benchmark::State &state)
{
    Company &c = company();
    int changed = 0;
    Bench::Counted counted(state, "BM_RenumberEntries");
    for (auto _ : state) {
        counted.pause();
        state.PauseTiming();
        scrambleEntryNumbers(c);
        state.ResumeTiming();
        counted.resume();
        changed = Admin::RenumberEntries(1);
    }
    counted.done();
    state.counters["entries"] = changed;
    programRenumbered = renumberedAnswer();
}

// The renumbering through SQLite alone: the entries read in date order, one UPDATE per entry
// whose number changes, then the accounts whose last movement's entry number changed given
// the new one (the highest number among the entries of their last movement's date), in one
// transaction.
void BM_BareRenumberEntries(benchmark::State &state)
{
    Company &c = company();
    if (programRenumbered.empty()) {
        scrambleEntryNumbers(c);
        Admin::RenumberEntries(1);
        programRenumbered = renumberedAnswer();
    }
    sqlite3 *db = openBare();
    sqlite3_stmt *list = nullptr, *update = nullptr, *figures = nullptr;
    sqlite3_prepare_v2(db, "SELECT Dl_SerNo, Dl_rcrd FROM AcDaly ORDER BY Dl_Date, Dl_Bill, Dl_SerNo",
                       -1, &list, nullptr);
    sqlite3_prepare_v2(db, "UPDATE AcDaly SET Dl_rcrd = ?1 WHERE Dl_SerNo = ?2", -1, &update,
                       nullptr);
    sqlite3_prepare_v2(db, "UPDATE Facmast SET MS_LRCRD = n.Last FROM (SELECT f.MS_NUM AS Num, "
                           "(SELECT max(d.Dl_rcrd) FROM AcTran l JOIN AcDaly d "
                           "ON d.Dl_SerNo = l.Tr_DlSerNo WHERE l.Tr_Num = f.MS_NUM "
                           "AND l.Tr_Deleted = 0 AND l.Tr_Date = f.MS_LDATE) AS Last "
                           "FROM Facmast f WHERE f.MS_LDATE IS NOT NULL) n "
                           "WHERE Facmast.MS_NUM = n.Num AND Facmast.MS_LRCRD IS NOT n.Last",
                       -1, &figures, nullptr);
    Bench::Counted counted(state, "BM_BareRenumberEntries");
    for (auto _ : state) {
        // On the connection timed next, whose cache would be stale after another's writes.
        counted.pause();
        state.PauseTiming();
        sqlite3_exec(db, ScrambleEntryNumbersSql, nullptr, nullptr, nullptr);
        state.ResumeTiming();
        counted.resume();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        std::vector<std::pair<sqlite3_int64, sqlite3_int64>> entries;
        while (sqlite3_step(list) == SQLITE_ROW)
            entries.emplace_back(sqlite3_column_int64(list, 0), sqlite3_column_int64(list, 1));
        sqlite3_reset(list);
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].second == sqlite3_int64(i + 1))
                continue;
            sqlite3_bind_int64(update, 1, sqlite3_int64(i + 1));
            sqlite3_bind_int64(update, 2, entries[i].first);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_step(figures);
        sqlite3_reset(figures);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    counted.done();
    for (sqlite3_stmt *statement : {list, update, figures})
        sqlite3_finalize(statement);
    sqlite3_close(db);
    Bench::checkAnswer(state, programRenumbered, renumberedAnswer(), Bench::Exact);
}

constexpr double SpareAccount = 99999;

// What a change of the big account's number to the spare one leaves: its row in the chart and
// every line, document and chart row naming either number.
Bench::Answer changedAnswer()
{
    sqlite3 *db = openBare();
    const Platform::Params numbers{{s("big"), BigAccount}, {s("spare"), SpareAccount}};
    Bench::AnswerDigest digest;
    for (const char *sql :
         {"SELECT * FROM Facmast WHERE MS_NUM IN (:big, :spare) OR MS_FLW IN (:big, :spare) "
          "ORDER BY MS_NUM",
          "SELECT Tr_SerNo, Tr_Num FROM AcTran WHERE Tr_Num IN (:big, :spare) ORDER BY Tr_SerNo",
          "SELECT Bl_SerNo, Bl_acno FROM Fbills WHERE Bl_acno IN (:big, :spare) "
          "ORDER BY Bl_SerNo"})
        for (const QVariantList &row : Bench::bareAnswer(db, sql, numbers)) {
            for (const QVariant &value : row)
                digest.add(value);
            digest.endRow();
        }
    sqlite3_close(db);
    return digest.answer();
}

Bench::Answer programChanged;

void BM_ChangeBigAccount(benchmark::State &state)
{
    Company &c = company();
    bool there = false;
    Bench::Counted counted(state, "BM_ChangeBigAccount");
    for (auto _ : state) {
        there ? Admin::ChangeAccountNumber(SpareAccount, BigAccount)
              : Admin::ChangeAccountNumber(BigAccount, SpareAccount);
        there = !there;
    }
    counted.done();
    if (!there)
        Admin::ChangeAccountNumber(BigAccount, SpareAccount);
    programChanged = changedAnswer();
    Admin::ChangeAccountNumber(SpareAccount, BigAccount);
    state.counters["lines"] = double(c.dm->connection().scalar(
        s("SELECT count(*) FROM AcTran WHERE Tr_Num = :n"), {{s("n"), BigAccount}}).toLongLong());
}

// The number carried through SQLite alone: one UPDATE per table and column that names an
// account, in one transaction.
void BM_BareChangeBigAccount(benchmark::State &state)
{
    company();
    if (programChanged.empty()) {
        Admin::ChangeAccountNumber(BigAccount, SpareAccount);
        programChanged = changedAnswer();
        Admin::ChangeAccountNumber(SpareAccount, BigAccount);
    }
    sqlite3 *db = openBare();
    std::vector<sqlite3_stmt *> statements;
    for (const QString &sql : Admin::AccountNumberStatements()) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
        statements.push_back(statement);
    }
    bool there = false;
    auto run = [&](double from, double to) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (sqlite3_stmt *statement : statements) {
            sqlite3_bind_double(statement, sqlite3_bind_parameter_index(statement, ":p0"), to);
            sqlite3_bind_double(statement, sqlite3_bind_parameter_index(statement, ":p1"), from);
            sqlite3_step(statement);
            sqlite3_reset(statement);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    };
    Bench::Counted counted(state, "BM_BareChangeBigAccount");
    for (auto _ : state) {
        there ? run(SpareAccount, BigAccount) : run(BigAccount, SpareAccount);
        there = !there;
    }
    counted.done();
    if (!there)
        run(BigAccount, SpareAccount);
    const Bench::Answer bare = changedAnswer();
    run(SpareAccount, BigAccount);
    for (sqlite3_stmt *statement : statements)
        sqlite3_finalize(statement);
    sqlite3_close(db);
    Bench::checkAnswer(state, programChanged, bare, Bench::Exact);
}

void BM_MaintenanceBackup(benchmark::State &state)
{
    Company &c = company();
    QTemporaryDir folder;
    for (auto _ : state) {
        const Admin::AutoBackup::Result copy = Admin::AutoBackup::copyDatabase(
            c.dm1f->ADOAccnt.path(), folder.filePath(s("copy.mdb")));
        if (!copy.ok)
            state.SkipWithError(copy.detail.toUtf8().constData());
    }
}

} // namespace

BENCHMARK(BM_RenumberEntries)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareRenumberEntries)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChangeBigAccount)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_BareChangeBigAccount)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_MaintenanceBackup)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TrialBalancePeriod)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTrialBalanceQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareStatementFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareStatementLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CardMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareCardFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountsList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareAccountsList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountsListWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGroupedQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebalanceAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRebalanceCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostEntry20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepostEntry20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareEntry20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcBigAccount)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareAggregate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareAggregateJoin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VatMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareVatMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareJournalYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalYearWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareJournalYearWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JournalPdf)->Arg(3)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FinalAccountsAllPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFinalAccountsQueries)->Unit(benchmark::kMillisecond);

// Heap in use now: the memory a grid's open query and the connection's page cache hold.
double heapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

constexpr int GridRows = 40;

// A query typed into a grid over every entry line, "SELECT * FROM AcTran": a new dataset paged
// as a grid's model pages it, opened on a connection of its own opened as the program opens its
// connections, its row count and first screen read. heldMB: what the connection and dataset
// hold after the runs more than before them.
void BM_QueryGrid(benchmark::State &state)
{
    Company &c = company();
    Platform::Connection connection(s("query-grid"));
    connection.open(c.dm1f->ADOAccnt.path());
    const double before = heapMegabytes();
    qint64 rows = 0;
    QVariantList firstScreen;
    for (auto _ : state) {
        Platform::Dataset grid(&connection);
        grid.setSql(s("SELECT * FROM AcTran"));
        grid.setPageLongResults(true);   // as a grid's model sets it
        grid.open();
        rows = grid.recordCount();
        const int fields = grid.fieldCount();
        firstScreen.clear();
        for (int row = 0; row < GridRows; ++row)
            for (int i = 0; i < fields; ++i)
                firstScreen.append(grid.valueAt(row, i));
    }
    state.counters["heldMB"] = heapMegabytes() - before;
    state.counters["rows"] = double(rows);
    Bench::Answer program{{rows}};
    for (int row = 0; row < GridRows; ++row)
        program.push_back(firstScreen.mid(row * (firstScreen.size() / GridRows),
                                          firstScreen.size() / GridRows));
    sqlite3 *db = openBareDefault();
    Bench::Answer bare = Bench::bareAnswer(db, "SELECT count(*) FROM AcTran");
    for (QVariantList &row : Bench::bareAnswer(db, "SELECT * FROM AcTran LIMIT 40"))
        bare.push_back(std::move(row));
    sqlite3_close(db);
    Bench::checkAnswer(state, program, bare);
}

// The same answer through SQLite alone, the count and the first 40 rows, every value read: Arg(0)
// on a connection with SQLite's own page cache, Arg(1) with the program's connection settings.
void BM_BareQueryGrid(benchmark::State &state)
{
    company();
    const double before = heapMegabytes();
    sqlite3 *db = state.range(0) ? openBare() : openBareDefault();
    sqlite3_stmt *count = nullptr;
    sqlite3_stmt *rows = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM AcTran", -1, &count, nullptr);
    sqlite3_prepare_v2(db, "SELECT * FROM AcTran LIMIT 40", -1, &rows, nullptr);
    for (auto _ : state) {
        sqlite3_step(count);
        benchmark::DoNotOptimize(sqlite3_column_int64(count, 0));
        sqlite3_reset(count);
        while (sqlite3_step(rows) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(rows); ++i)
                benchmark::DoNotOptimize(sqlite3_column_value(rows, i));
        sqlite3_reset(rows);
    }
    state.counters["heldMB"] = heapMegabytes() - before;
    sqlite3_finalize(count);
    sqlite3_finalize(rows);
    sqlite3_close(db);
}

BENCHMARK(BM_QueryGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQueryGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DAFATIR_SHARE"))
        qputenv("DAFATIR_SHARE", DAFATIR_SHARE_DIR);
    // The statement's PDF needs the fonts of a GUI application (without a display).
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

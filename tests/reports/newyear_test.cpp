/*
 * Runs the new-year transfers between two company files on disk and checks what lands in the
 * destination, what is refused and what stays untouched. The fixture builds an old company and a
 * new one under one data root, and the tests fill them with raw SQL. transfer() then closes the
 * old file, calls run() and compares the old file's hash before and after, while results are read
 * back through the connection still open on the new file. Several tests run a transfer twice and
 * compare table dumps, since a repeat must give the same rows. The last tests cancel a transfer at
 * successive steps, kill it in a child process, and back up the destination.
 */
#include "reports/newyear.h"

#include "core/balances.h"
#include "core/companyopening.h"
#include "core/databasefiles.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "tests/support/testdatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Reports::NewYear;

namespace {

// Decodes a literal as UTF-8, which the Arabic captions and descriptions compared below depend on.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A file that cannot be opened gives an empty array, so two failed reads would compare equal. That
// is why transfer() first expects the hash taken before the run not to be empty.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The file and what its journal holds (a reader may leave an empty journal behind).
    QByteArray content = file.readAll();
    // In SQLite's write-ahead mode a commit can sit in the -wal file while the main file keeps its
    // bytes, so hashing the main file alone could overlook a write to the source. An absent
    // journal and an empty one add nothing and hash alike.
    QFile journal(path + s("-wal"));
    if (journal.open(QIODevice::ReadOnly))
        content += journal.readAll();
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256);
}

// Two companies of one data root: "1" the old year (source), "2" the new one (destination).
class NewYearTest : public TestSupport::DatabaseTest
{
protected:
    // The order matters: the roots are set first, prepareFirstRun then lays out the data root, and
    // only after that can pair() write to the users file and oldDb open company 1, which nothing
    // else here creates. Company 2 is created and registered separately.
    void SetUp() override
    {
        root = pathOf(s("DafatirDB"));
        Platform::Paths::setDataRoot(root);
        Platform::Paths::setBackupRoot(pathOf(s("Backups")));
        ASSERT_TRUE(Core::prepareFirstRun(root, Core::FirstCompany::Empty));
        Core::DatabaseFiles::createCompanyFile(file("2"), QDate(2026, 1, 1));
        pair("2");
        oldDb.open(file("1"));
        newDb.open(file("2"));
        Core::DatabaseFiles::addMissingTables(oldDb);
        Core::DatabaseFiles::addMissingTables(newDb);
        // The years follow each other, 2025 and then 2026, so checkSides() has no question to ask
        // unless a test moves a date. The name given to the new company is what the options test
        // later expects to survive.
        oldDb.execute(s("UPDATE GroupOptions SET beg_econ_year = '2025-01-01', "
                        "end_econ_year = '2025-12-31'"));
        newDb.execute(s("UPDATE GroupOptions SET beg_econ_year = '2026-01-01', "
                        "end_econ_year = '2026-12-31', GroupName = 'سنة 2026'"));
    }

    // The roots are set through static calls and would otherwise outlast the test that set them.
    void TearDown() override { Platform::Paths::configure({}); }

    QString file(const char *code) const
    {
        return Core::CompanyOpening::companyFilePath(root, s(code));
    }

    // Registers a company in the users file and links it to user 1, the user that sides() names.
    // Without the GroupsUsers row a transfer is refused, so each extra company a test makes has to
    // pass through here. Both inserts ignore a row that exists already, so calling it again for
    // the same code does no harm.
    void pair(const char *code)
    {
        Platform::Connection users(s("users"));
        users.open(QDir(root).filePath(s("GroupsUsers.mdb")));
        users.execute(s("INSERT OR IGNORE INTO Groups (GCode, GDesc, GPaht, GDrive) "
                        "VALUES (:c, 'سنة جديدة', :p, 'C')"),
                      {{s("c"), s(code)}, {s("p"), root}});
        users.execute(s("INSERT OR IGNORE INTO GroupsUsers (GCode, UCode) VALUES (:c, '1')"),
                      {{s("c"), s(code)}});
    }

    // The last value is the user's code, matching the UCode that pair() writes, and not a company
    // code. Passing "1" as destination puts the same company on both sides, which one test uses to
    // provoke the refusal.
    Sides sides(const char *destination = "2") const
    {
        return {{s("1"), s("old"), file("1")},
                {s(destination), s("new"), file(destination)},
                QDir(root).filePath(s("GroupsUsers.mdb")),
                s("1")};
    }

    // Runs a transfer with the source closed, checking that its file is left as it was.
    Result transfer(Transfer kind, const Options &options = {}, const Progress &progress = {})
    {
        // The source stays closed when this returns. A test that writes to or reads from oldDb
        // after a transfer must open it again first, whereas newDb stays open throughout and shows
        // the result.
        oldDb.close();
        const QByteArray before = fileHash(file("1"));
        EXPECT_FALSE(before.isEmpty());
        Result result;
        try {
            result = run(kind, options, sides(), progress);
        } catch (...) {
            // A refused or cancelled run must leave the source alone too, so the hash is compared
            // here before the exception goes on to the test that expects it.
            EXPECT_EQ(before, fileHash(file("1")));
            throw;
        }
        EXPECT_EQ(before, fileHash(file("1")));
        return result;
    }

    // Inserts an account with its balances typed in, not worked out from entries: `closing` is
    // stored as given until something rebuilds the balances. `opening2` fills both the opening and
    // the closing in the account's own currency, so those two are equal at first. Debit balances
    // are positive and credit balances negative. The description is built from the number, as in
    // "حساب 1", and some tests look for that text.
    static void account(Platform::Connection &db, double number, int type, int classif,
                        double opening, double closing, double opening2 = 0, int currency = 1)
    {
        db.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_TYPE, Ms_Classif, MS_BBAL, MS_LBAL, "
                     "MS_BBAL2, MS_LBAL2, MS_CUR, MS_DEPTOT, MS_PRICE, Ms_SalesPC) "
                     "VALUES (:n, :d, :t, :c, :b, :l, :b2, :b2, :cur, 0, 0, 0)"),
                   {{s("n"), number}, {s("d"), QString(s("حساب ") + QString::number(number))},
                    {s("t"), type}, {s("c"), classif}, {s("b"), opening}, {s("l"), closing},
                    {s("b2"), opening2}, {s("cur"), currency}});
    }

    // NULL and an empty result both read as 0, so an expected 0 also holds for an account that is
    // not in the chart. Where existence itself matters, the tests ask scalar() for isValid().
    static double number(Platform::Connection &db, const QString &sql)
    {
        return db.scalar(sql).toDouble();
    }

    // The rows of `tables`, in a fixed order, as text.
    static QString dump(Platform::Connection &db, const QStringList &tables)
    {
        // Takes all columns, so a change in any of them shows when two dumps are compared. The
        // rows are sorted by their first two columns because SQL promises no order without it, and
        // equal contents could otherwise give different texts.
        QString text;
        for (const QString &table : tables) {
            Platform::Statement rows(db, s("SELECT * FROM ") + table + s(" ORDER BY 1, 2"));
            text += table + QLatin1Char(':');
            while (rows.next()) {
                for (int i = 0; i < rows.columnCount(); ++i)
                    text += rows.value(i).toString() + QLatin1Char('|');
                text += QLatin1Char('\n');
            }
        }
        return text;
    }

    // The tables compared when a test claims that nothing changed, or that a second run adds
    // nothing. A change to a table outside this list does not show in those comparisons, so a
    // table newly written by a tested transfer belongs here.
    static QStringList allTables() { return {s("Facmast"), s("Finmast"), s("INVMAST"),
                                             s("INVENTORY"), s("Fbills"), s("Checks"),
                                             s("GroupOptions"), s("Accnts"), s("WORKER")}; }

    // An old year: a chart with balances, items in stores, fixed-account results.
    void oldYear()
    {
        // The opening and closing balances differ on every account, so a test can tell from the
        // figure alone which of the two was carried. Account 5 has neither a type nor a
        // classification and stands for an ordinary account that the zeroing options leave as it
        // is.
        account(oldDb, 1, 0, 1, 100, 150, 10);
        account(oldDb, 2, 1, 8, 20, 25);   // trading
        account(oldDb, 3, 2, 0, 30, 35);   // profit and loss
        account(oldDb, 4, 0, 4, 40, 45);   // expenses
        account(oldDb, 5, 0, 0, 50, 55);
        oldDb.execute(s("DELETE FROM INVENTORY"));
        oldDb.execute(s("INSERT INTO INVENTORY (INVN_NO, INVN_DESC) VALUES (1, 'رئيسي'), (2, 'فرعي')"));
        oldDb.execute(s("INSERT INTO Finmast (M_NUM, M_name, M_BBAL, M_LBAL, M_type) VALUES "
                        "(10, 'صنف', 5, 8, 0), (11, 'صنف 2', 1, 3, 0)"));
        // The store rows add up to their item: item 10 opens at 2 + 3 = 5 and closes at 5 + 3 = 8,
        // while item 11 is in store 2 only, at 1 and 3. Tests that rebuild item totals from the
        // stores rely on these sums.
        oldDb.execute(s("INSERT INTO INVMAST (INV_NUM, INV_NO, INV_BBAL, INV_LBAL) VALUES "
                        "(10, 1, 2, 5), (10, 2, 3, 3), (11, 2, 1, 3)"));
    }

    // The data root, which holds the company files and the users file GroupsUsers.mdb.
    QString root;
    Platform::Connection oldDb{s("old year")};
    Platform::Connection newDb{s("new year")};
};

// The new chart starts with account 1, renamed and opening at 7, and account 9, which the old year
// does not have. Replacing must drop account 9 and bring the old description of account 1; keeping
// must retain both, yet still take the opening of account 1 from the old year, 150.
TEST_F(NewYearTest, AccountsTransferFollowsItsOptions)
{
    oldYear();
    using Mode = Options::AccountBalancesMode;
    struct Case
    {
        const char *name;
        bool replace;
        Mode mode;
        bool zero;
        std::vector<std::pair<double, double>> openings;   // account, opening balance
        // Covers two things checked below: whether account 9 is still there, and whether account 1
        // still has the description the new year gave it.
        bool keepsOwnAccount;
    } cases[] = {
        {"replace, final as opening, zeroed", true, Mode::FinalAsOpening, true,
         {{1, 150}, {2, 0}, {3, 0}, {4, 0}, {5, 55}}, false},
        {"replace, no balances", true, Mode::Zero, false,
         {{1, 0}, {2, 0}, {5, 0}}, false},
        {"replace, as they are", true, Mode::AsTheyAre, false,
         {{1, 100}, {2, 20}, {3, 30}, {5, 50}}, false},
        {"keep, final as opening", false, Mode::FinalAsOpening, false,
         {{1, 150}, {2, 25}, {9, 90}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The transfer of the previous case rewrote this chart, so every case rebuilds the same
        // starting point.
        newDb.execute(s("DELETE FROM Facmast"));
        account(newDb, 1, 0, 0, 7, 7);
        account(newDb, 9, 0, 0, 90, 90);
        newDb.execute(s("UPDATE Facmast SET MS_DESC = 'جديد' WHERE MS_NUM = 1"));
        Options options;
        options.replaceAccounts = c.replace;
        options.accountBalances = c.mode;
        // One flag drives four options. With it on, accounts 2, 3 and 4 open at 0 although they
        // closed at 25, 35 and 45; with it off, account 2 opens at its closing 25.
        options.zeroTrading = options.zeroProfitAndLoss = options.zeroExpenses =
            options.zeroTradingClass = c.zero;
        const Result result = transfer(Transfer::Accounts, options);
        EXPECT_EQ(result.messages.last(), s("تمت عمليات نقل ملف الحسابات"));
        for (const auto &[account, opening] : c.openings) {
            SCOPED_TRACE(account);
            EXPECT_DOUBLE_EQ(opening, number(newDb, s("SELECT MS_BBAL FROM Facmast WHERE MS_NUM = %1").arg(account)));
            // No entries in the new year: it closes where it opens.
            EXPECT_DOUBLE_EQ(opening, number(newDb, s("SELECT MS_LBAL FROM Facmast WHERE MS_NUM = %1").arg(account)));
        }
        EXPECT_EQ(c.keepsOwnAccount, newDb.scalar(s("SELECT 1 FROM Facmast WHERE MS_NUM = 9")).isValid());
        EXPECT_EQ(c.keepsOwnAccount ? s("جديد") : s("حساب 1"),
                  newDb.scalar(s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = 1")).toString());
        // Twice gives what once gave.
        const QString once = dump(newDb, {s("Facmast")});
        transfer(Transfer::Accounts, options);
        EXPECT_EQ(once, dump(newDb, {s("Facmast")}));
        oldDb.open(file("1"));
    }
}

TEST_F(NewYearTest, TheNewYearOpensWhereTheOldOneClosed)
{
    // The old year: cash and capital open at 1000; a sale of 300 in cash; the profit stored by
    // the old year's profit-and-loss account on the retained-earnings account 8.
    account(oldDb, 1, 0, 1, 1000, 0);
    account(oldDb, 7, 0, 2, -1000, 0);
    account(oldDb, 3, 2, 0, 0, 0);   // sales: profit and loss
    account(oldDb, 8, 0, 2, 0, 0);
    oldDb.execute(s("INSERT INTO AcDaly (Dl_SerNo, Dl_Date, Dl_rcrd, Deleted) VALUES (1, '2025-05-01', 1, 0)"));
    oldDb.execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1) VALUES (1, 1, 1, 300), (1, 3, 2, 300)"));
    // The accounts were inserted with a closing balance of 0. The rebuild derives it from the
    // opening and the entry: cash 1000 + 300 = 1300, and sales 0 - 300 = -300.
    Core::RebalanceAccountsOf(oldDb);
    // Row 9 names the account that holds the old year's result and its amount. The -300 is a
    // credit, the profit on the sale, and this row is what the profit-and-loss transfer carries.
    oldDb.execute(s("UPDATE Accnts SET acno = 8, dbbal = -300, crbal = 0 WHERE no = 9"));
    ASSERT_DOUBLE_EQ(1300, number(oldDb, s("SELECT MS_LBAL FROM Facmast WHERE MS_NUM = 1")));

    Options options;
    options.accountBalances = Options::AccountBalancesMode::FinalAsOpening;
    // The order counts. Accounts are refused while a currency type they need is absent, and
    // replacing the chart rewrites its openings, so the result is carried last. The openings then
    // add up: 1300 - 1000 + 0 - 300 = 0.
    for (Transfer kind : {Transfer::Currencies, Transfer::Accounts, Transfer::FixedAccounts,
                          Transfer::ProfitAndLoss})
        transfer(kind, options);
    const struct
    {
        double account;
        double opening;
    } expected[] = {{1, 1300}, {7, -1000}, {3, 0}, {8, -300}};
    for (const auto &row : expected) {
        SCOPED_TRACE(row.account);
        EXPECT_DOUBLE_EQ(row.opening, number(newDb, s("SELECT MS_BBAL FROM Facmast WHERE MS_NUM = %1").arg(row.account)));
        EXPECT_DOUBLE_EQ(row.opening, number(newDb, s("SELECT MS_LBAL FROM Facmast WHERE MS_NUM = %1").arg(row.account)));
    }
    // The new trial balance opens balanced.
    EXPECT_DOUBLE_EQ(0, number(newDb, s("SELECT total(MS_BBAL) FROM Facmast")));
}

// The rebuild of a year's file stores its sums on the unit of their decimals, as the company's
// own rebuild does: 0.1 + 0.2 is stored as 0.3, at 2 and at 3 local decimals, and a foreign
// account's own-currency sums on the cent.
TEST_F(NewYearTest, TheRebuildOfAYearsFileStoresSumsOnTheUnit)
{
    for (const int decimals : {2, 3}) {
        SCOPED_TRACE(decimals);
        oldDb.execute(s("DELETE FROM AcTran"));
        oldDb.execute(s("DELETE FROM Facmast"));
        // Currency 1 is the local one here, so its number of decimals sets the unit on which local
        // sums are stored.
        oldDb.execute(s("UPDATE CurTypes SET Cur_Frctn = :d WHERE Cur_Code = 1"),
                      {{s("d"), decimals}});
        account(oldDb, 1, 0, 1, 0, 0);
        // Account 2 is kept in currency 2, so its entries also fill Tr_Amnt2, and the rebuild has
        // to sum and round both amounts.
        account(oldDb, 2, 0, 1, 0, 0, 0, 2);
        // Only the lines and the accounts are deleted between rounds. The entry header survives
        // from the first round, hence the insert that does nothing on a conflict.
        oldDb.execute(s("INSERT INTO AcDaly (Dl_SerNo, Dl_Date, Dl_rcrd, Deleted) "
                        "VALUES (1, '2025-05-01', 1, 0) ON CONFLICT DO NOTHING"));
        oldDb.execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2, "
                        "Tr_Deleted) VALUES (1, 1, 1, 0.1, NULL, 0), (1, 1, 1, 0.2, NULL, 0), "
                        "(1, 2, 2, 0.1, 0.1, 0), (1, 2, 2, 0.2, 0.2, 0)"));
        // Proves that the plain sum of the doubles is not 0.3, without which the checks below
        // would say nothing about rounding. They use EXPECT_EQ for the same reason:
        // EXPECT_DOUBLE_EQ allows a few units in the last place and would accept the unrounded
        // 0.30000000000000004.
        ASSERT_NE(0.3, 0.1 + 0.2);
        Core::RebalanceAccountsOf(oldDb);
        EXPECT_EQ(0.3, number(oldDb, s("SELECT MS_DBBAL FROM Facmast WHERE MS_NUM = 1")));
        EXPECT_EQ(0.3, number(oldDb, s("SELECT MS_LBAL FROM Facmast WHERE MS_NUM = 1")));
        EXPECT_EQ(0.3, number(oldDb, s("SELECT MS_CRBAL FROM Facmast WHERE MS_NUM = 2")));
        EXPECT_EQ(0.3, number(oldDb, s("SELECT MS_CRBAL2 FROM Facmast WHERE MS_NUM = 2")));
        EXPECT_EQ(-0.3, number(oldDb, s("SELECT MS_LBAL2 FROM Facmast WHERE MS_NUM = 2")));
    }
}

// The balances page opens each account of the new year with the old year's final (or opening)
// balance, in the local currency and in the account's own, the trading and profit-and-loss
// accounts opening at nothing.
TEST_F(NewYearTest, TheBalancesPageCarriesTheOldBalancesAsOpenings)
{
    oldYear();
    // An account without a final-account section, nor a group above it with one: a
    // balance-sheet account.
    oldDb.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_BBAL, MS_LBAL, MS_BBAL2, MS_LBAL2, "
                    "MS_CUR) VALUES (6, 'حساب 6', 60, 65, 0, 0, 1)"));
    // With default options the accounts arrive with all openings at 0, as the next line asserts,
    // so any figure found later was put there by the balances transfer.
    transfer(Transfer::Accounts);
    ASSERT_DOUBLE_EQ(0, number(newDb, s("SELECT total(abs(MS_BBAL)) FROM Facmast")));
    struct Case
    {
        bool finalBalances;
        // Accounts 2 and 3 stay at 0 because they belong to trading and to profit and loss.
        // Account 4 is carried, 45 or 40: its expense classification alone does not make this
        // transfer skip it, unlike the zeroing options of the accounts transfer.
        double opening[6];   // accounts 1 to 6
        // It is 10 in both cases because account() stores one figure as both the opening and the
        // closing in the own currency.
        double opening2;     // account 1 in its own currency
    };
    const Case cases[] = {
        {true, {150, 0, 0, 45, 55, 65}, 10},
        {false, {100, 0, 0, 40, 50, 60}, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.finalBalances ? "final balances" : "opening balances");
        Options options;
        options.accountFinalBalances = c.finalBalances;
        transfer(Transfer::AccountBalances, options);
        for (int account = 1; account <= 6; ++account) {
            SCOPED_TRACE(account);
            EXPECT_DOUBLE_EQ(c.opening[account - 1],
                             number(newDb, s("SELECT MS_BBAL FROM Facmast WHERE MS_NUM = %1")
                                               .arg(account)));
        }
        EXPECT_DOUBLE_EQ(c.opening2,
                         number(newDb, s("SELECT MS_BBAL2 FROM Facmast WHERE MS_NUM = 1")));
    }
}

// Trading, profit-and-loss and revenue-and-expense accounts go by the section they have in the
// final accounts: their own, else that of the nearest group above them that has one, as a chart
// made by hand leaves it on the groups alone.
TEST_F(NewYearTest, BalancesAreSkippedAndZeroedByTheSectionOfTheFinalAccounts)
{
    const struct
    {
        double number;
        // Empty for an account at the top of the chart, and then stored as NULL in MS_FLW.
        std::optional<double> parent;
        int section;
        double closing;
    } chart[] = {
        {5, {}, 2, 0},     {52, 5, 0, 0},     {5201, 52, 0, 400},   // expenses two levels down
        {4, {}, 1, 0},     {4101, 4, 0, -900},                        // sales
        {12, {}, 12, 0},   {1201, 12, 0, 700},                        // cash
        {6, {}, 0, 65},                                               // no section anywhere
        {7, 5, 12, 30},                                               // its own section first
    };
    // The section goes in as the account's type, and the parent is added by a separate update
    // because account() does not write it. To classify 5201 the transfer has to climb 5201, 52, 5
    // before it meets section 2, whereas account 7 lies under 5 but keeps its own section 12 and
    // so its balance of 30.
    for (const auto &a : chart) {
        account(oldDb, a.number, a.section, 0, 0, a.closing);
        oldDb.execute(s("UPDATE Facmast SET MS_FLW = :p WHERE MS_NUM = :n"),
                      {{s("p"), a.parent ? QVariant(*a.parent) : QVariant()}, {s("n"), a.number}});
    }
    Options nothingSkipped;
    // These skips are on by default: the first case passes plain options and expects 0 for both
    // accounts, while this set expects 400 and -900.
    nothingSkipped.skipTrading = nothingSkipped.skipProfitAndLoss =
        nothingSkipped.skipRevenuesExpenses = false;
    Options finalAsOpening;
    finalAsOpening.accountBalances = Options::AccountBalancesMode::FinalAsOpening;
    const struct
    {
        const char *name;
        Transfer transfer;
        Options options;
        double expenses, sales;   // the openings of 5201 and 4101
    } cases[] = {
        {"balances page", Transfer::AccountBalances, {}, 0, 0},
        {"balances page, nothing skipped", Transfer::AccountBalances, nothingSkipped, 400, -900},
        {"accounts page, final balances as openings", Transfer::Accounts, finalAsOpening, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the whole old chart with openings of 0 before each case, so figures left by the
        // previous case cannot pass for this one's. The transfer under test then runs on top of
        // it.
        transfer(Transfer::Accounts);
        transfer(c.transfer, c.options);
        const std::pair<double, double> openings[] = {
            {5201, c.expenses}, {4101, c.sales}, {1201, 700}, {6, 65}, {7, 30}};
        for (const auto &[account, opening] : openings)
            EXPECT_DOUBLE_EQ(opening, number(newDb, s("SELECT MS_BBAL FROM Facmast "
                                                      "WHERE MS_NUM = %1").arg(account)))
                << account;
        oldDb.open(file("1"));
    }
}

TEST_F(NewYearTest, ReplacingTheChartIsRefusedWhileTheNewYearUsesAccountsTheOldLacks)
{
    oldYear();
    // Account 77 exists only in the new year and has an entry there, so replacing the chart would
    // leave that entry without its account. The other line of the entry uses account 1, which both
    // years have.
    account(newDb, 77, 0, 0, 0, 0);
    newDb.execute(s("INSERT INTO AcDaly (Dl_SerNo, Dl_Date, Dl_rcrd, Deleted) VALUES (1, '2026-01-05', 1, 0)"));
    newDb.execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1) VALUES (1, 77, 1, 5), (1, 1, 2, 5)"));
    const QString before = dump(newDb, allTables());
    try {
        transfer(Transfer::Accounts);
        FAIL() << "replacing the chart was not refused";
    } catch (const Platform::RuleError &error) {
        EXPECT_TRUE(error.userMessage().contains(s("77"))) << error.userMessage().toStdString();
        // Account 1 is used as well, but the old chart has it, so it must not be listed after the
        // Arabic comma along with the accounts that stand in the way.
        EXPECT_FALSE(error.userMessage().contains(s("، 1"))) << error.userMessage().toStdString();
    }
    EXPECT_EQ(before, dump(newDb, allTables()));

    // Keeping the new year's chart is allowed, and re-balances from its own entries.
    Options keep;
    keep.replaceAccounts = false;
    keep.accountBalances = Options::AccountBalancesMode::FinalAsOpening;
    transfer(Transfer::Accounts, keep);
    // The new year's own entry is applied on top of the carried opening: account 1 gives 150 - 5 =
    // 145, and account 77 gives 0 + 5 = 5.
    EXPECT_DOUBLE_EQ(145, number(newDb, s("SELECT MS_LBAL FROM Facmast WHERE MS_NUM = 1")));
    EXPECT_DOUBLE_EQ(5, number(newDb, s("SELECT MS_LBAL FROM Facmast WHERE MS_NUM = 77")));
}

TEST_F(NewYearTest, OneFileOnBothSidesIsRefused)
{
    // By code, and by another code whose file is the same file.
    ASSERT_TRUE(QFile::link(file("1"), file("3")));
    // Gives the user access to company 3, so that the refusal comes from the shared file and not
    // from a lack of permission.
    pair("3");
    for (const char *destination : {"1", "3"}) {
        SCOPED_TRACE(destination);
        const SidesCheck check = checkSides(sides(destination));
        EXPECT_FALSE(check.refusal.isEmpty());
        // run() makes the check itself and throws, so a caller that did not ask checkSides() first
        // is still stopped.
        EXPECT_THROW(run(Transfer::Currencies, {}, sides(destination)), Platform::RuleError);
    }
    EXPECT_TRUE(checkSides(sides()).refusal.isEmpty());
}

TEST_F(NewYearTest, AUserWhoMayNotOpenACompanyIsRefused)
{
    Platform::Connection users(s("users"));
    users.open(QDir(root).filePath(s("GroupsUsers.mdb")));
    // Takes away only the access row that pair() added for company 2; the company itself stays
    // registered and its file stays in place.
    users.execute(s("DELETE FROM GroupsUsers WHERE GCode = '2'"));
    EXPECT_FALSE(checkSides(sides()).refusal.isEmpty());
    EXPECT_THROW(run(Transfer::Currencies, {}, sides()), Platform::RuleError);
}

TEST_F(NewYearTest, ADestinationYearNotAfterTheSourceAsksFirst)
{
    EXPECT_TRUE(checkSides(sides()).question.isEmpty());
    // This start is later than the old year's own start but still inside that year, which is
    // enough to raise the question. It is a question and not a refusal, and the text shows the
    // date as day/month/year.
    newDb.execute(s("UPDATE GroupOptions SET beg_econ_year = '2025-06-01'"));
    const QString question = checkSides(sides()).question;
    EXPECT_TRUE(question.startsWith(s("السنة المالية للمجموعة الجديدة تبدأ في 01/06/2025")))
        << question.toStdString();
    // Where the new company's year is set.
    EXPECT_TRUE(question.contains(s("«خصائص المجموعة» ← صفحة «خيارات المجموعة» ← «بداية السنة "
                                    "المالية»")))
        << question.toStdString();
}

TEST_F(NewYearTest, ItemsGoByNumberAndStoreRowsByTheirPair)
{
    oldYear();
    newDb.execute(s("DELETE FROM INVENTORY"));
    // The new year knows store 2 only and already has item 11 under its own name with zero
    // balances. Keeping items must leave that name alone and still fill the balances.
    newDb.execute(s("INSERT INTO INVENTORY (INVN_NO, INVN_DESC) VALUES (2, 'فرعي')"));
    newDb.execute(s("INSERT INTO Finmast (M_NUM, M_name, M_BBAL, M_LBAL, M_type) VALUES (11, 'قديم', 0, 0, 0)"));
    newDb.execute(s("INSERT INTO INVMAST (INV_NUM, INV_NO, INV_BBAL, INV_LBAL) VALUES (11, 2, 0, 0)"));
    Options options;
    options.replaceItems = false;
    options.itemBalances = Options::ItemBalancesMode::FinalAsOpening;
    transfer(Transfer::Items, options);
    // The new item 10 arrives with its rows in both stores, store 2 already used included.
    EXPECT_DOUBLE_EQ(2, number(newDb, s("SELECT count(*) FROM INVMAST WHERE INV_NUM = 10")));
    EXPECT_EQ(s("قديم"), newDb.scalar(s("SELECT M_name FROM Finmast WHERE M_NUM = 11")).toString());
    // Item totals follow the store rows: 5 + 3 = 8 for item 10, and 3 for item 11. With no
    // movements in the new year, the closing balances equal these openings.
    EXPECT_DOUBLE_EQ(8, number(newDb, s("SELECT M_BBAL FROM Finmast WHERE M_NUM = 10")));
    EXPECT_DOUBLE_EQ(3, number(newDb, s("SELECT M_BBAL FROM Finmast WHERE M_NUM = 11")));
    EXPECT_DOUBLE_EQ(5, number(newDb, s("SELECT INV_BBAL FROM INVMAST WHERE INV_NUM = 10 AND INV_NO = 1")));
    EXPECT_DOUBLE_EQ(5, number(newDb, s("SELECT INV_LBAL FROM INVMAST WHERE INV_NUM = 10 AND INV_NO = 1")));
    EXPECT_DOUBLE_EQ(8, number(newDb, s("SELECT M_LBAL FROM Finmast WHERE M_NUM = 10")));
    const QString once = dump(newDb, allTables());
    transfer(Transfer::Items, options);
    EXPECT_EQ(once, dump(newDb, allTables()));

    // The balances page: the old opening balances where item and store match.
    Options opening;
    // Switches the balances transfer from the old closings to the old openings, so item 10 returns
    // to 2 in store 1 and to 2 + 3 = 5 in total.
    opening.itemFinalBalances = false;
    transfer(Transfer::ItemBalances, opening);
    EXPECT_DOUBLE_EQ(2, number(newDb, s("SELECT INV_BBAL FROM INVMAST WHERE INV_NUM = 10 AND INV_NO = 1")));
    EXPECT_DOUBLE_EQ(5, number(newDb, s("SELECT M_BBAL FROM Finmast WHERE M_NUM = 10")));
}

TEST_F(NewYearTest, OpenPurchaseBillsAndDueChequesArriveOnceWithFreeSerials)
{
    oldYear();
    // Purchase bills: 7 unclaimed, 8 claimed by a VAT return, 9 unclaimed on a serial the new
    // year uses, 10 already in the new year for the same supplier.
    oldDb.execute(s("INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_acno, Bl_Month, Bl_pay) VALUES "
                    "(1, 3, 7, 5, 0, 70), (2, 3, 8, 5, 3, 80), (3, 3, 9, 5, NULL, 90), "
                    "(4, 3, 10, 5, 0, 100)"));
    // A receipt voucher with two due cheques and one cashed.
    oldDb.execute(s("INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_acno, Bl_pay) VALUES (5, 57, 1, 1, 300)"));
    oldDb.execute(s("INSERT INTO Checks (Ch_SerNo, Ch_BlSerNo, Ch_Num, Ch_Amnt1, Ch_Flag) VALUES "
                    "(1, 5, 101, 100, 0), (2, 5, 102, 100, 1), (3, 5, 103, 100, 0)"));
    // The new year: another supplier's bill 7, a document on serial 3, bill 10 of supplier 5,
    // and a cheque on serial 1.
    newDb.execute(s("INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_acno) VALUES "
                    "(3, 1, 1, 4), (6, 3, 7, 4), (7, 3, 10, 5)"));
    newDb.execute(s("INSERT INTO Checks (Ch_SerNo, Ch_BlSerNo, Ch_Num, Ch_Flag) VALUES (1, 3, 900, 0)"));
    Options options;
    options.purchaseBills = true;
    options.chequesReceived = true;
    const Result result = transfer(Transfer::Documents, options);
    // Only bill 10 counts as skipped, being in the new year already for the same supplier. Bill 8
    // is left out for its VAT claim and is not counted.
    EXPECT_EQ(1, result.skippedDocuments);
    // A purchase bill is recognised by its number together with its supplier: number 7 of supplier
    // 4 does not keep out number 7 of supplier 5.
    EXPECT_DOUBLE_EQ(1, number(newDb, s("SELECT count(*) FROM Fbills WHERE Bl_type = 3 AND Bl_num = 7 AND Bl_acno = 5")));
    EXPECT_DOUBLE_EQ(0, number(newDb, s("SELECT count(*) FROM Fbills WHERE Bl_type = 3 AND Bl_num = 8")));
    EXPECT_DOUBLE_EQ(1, number(newDb, s("SELECT count(*) FROM Fbills WHERE Bl_type = 3 AND Bl_num = 9")));
    // Serial 3 belongs to another document of the new year, so bill 9 must arrive under a
    // different one while keeping its amount of 90.
    EXPECT_NE(3, number(newDb, s("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = 3 AND Bl_num = 9")));
    EXPECT_DOUBLE_EQ(90, number(newDb, s("SELECT Bl_pay FROM Fbills WHERE Bl_type = 3 AND Bl_num = 9")));
    EXPECT_DOUBLE_EQ(1, number(newDb, s("SELECT count(*) FROM Fbills WHERE Bl_type = 3 AND Bl_num = 10")));
    // The voucher once, with its two due cheques, the one on a taken serial renumbered.
    const qint64 voucher = newDb.scalar(s("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = 57")).toLongLong();
    // Serial 5 is free in the new year, so the voucher keeps it; only serials already taken are
    // changed.
    EXPECT_EQ(5, voucher);
    // Cheque 102 is flagged 1 and stays behind. The inner query sorts the numbers so that the
    // joined text comes out in a fixed order.
    EXPECT_EQ(s("101,103"), newDb.scalar(s("SELECT group_concat(CAST(Ch_Num AS INTEGER)) FROM "
                                           "(SELECT Ch_Num FROM Checks WHERE Ch_BlSerNo = 5 ORDER BY Ch_Num)")).toString());
    // The new year's own cheque still holds serial 1, so old cheque 101, which also had serial 1,
    // was inserted under another and did not overwrite it.
    EXPECT_DOUBLE_EQ(900, number(newDb, s("SELECT Ch_Num FROM Checks WHERE Ch_SerNo = 1")));

    const QString once = dump(newDb, allTables());
    const Result again = transfer(Transfer::Documents, options);
    EXPECT_EQ(once, dump(newDb, allTables()));
    // On the second run bills 7, 9 and 10 and the voucher are all found in place, which makes
    // four; the cheques are not counted apart from their voucher.
    EXPECT_EQ(4, again.skippedDocuments);
}

TEST_F(NewYearTest, StoredResultsOfTheOldYearOpenTheNewOne)
{
    oldYear();
    account(oldDb, 6, 0, 0, 0, 0);
    oldDb.execute(s("UPDATE Accnts SET acno = 3, dbbal = -500, crbal = -50 WHERE no = 9"));
    // Row 12 holds the old year's closing stock, on its account 6. The new year's row 6 names its
    // opening-stock account, 16, so the 1200 must open on account 16: the account comes from the
    // new file and the amount from the old one.
    oldDb.execute(s("UPDATE Accnts SET acno = 6, dbbal = 1200, crbal = 120 WHERE no = 12"));
    oldDb.execute(s("UPDATE Facmast SET MS_PRICE = 1, MS_DEPTOT = 333, MS_DEPTOT2 = 33 WHERE MS_NUM = 4"));
    account(newDb, 3, 2, 0, 0, 0);
    account(newDb, 4, 0, 0, 0, 0);
    account(newDb, 16, 0, 0, 0, 0);
    newDb.execute(s("UPDATE Accnts SET acno = 16 WHERE no = 6"));

    struct Case
    {
        Transfer transfer;
        double account;
        double opening;
        double opening2;
    } cases[] = {
        {Transfer::ClosingStock, 16, 1200, 120},
        {Transfer::ProfitAndLoss, 3, -500, -50},
        {Transfer::Depreciation, 4, 333, 33},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.transfer));
        // Each transfer reaches a different account, so the three do not disturb one another. The
        // new year has no entries, which makes the closing balance equal the opening.
        transfer(c.transfer);
        EXPECT_DOUBLE_EQ(c.opening, number(newDb, s("SELECT MS_BBAL FROM Facmast WHERE MS_NUM = %1").arg(c.account)));
        EXPECT_DOUBLE_EQ(c.opening, number(newDb, s("SELECT MS_LBAL FROM Facmast WHERE MS_NUM = %1").arg(c.account)));
    }
    // The opening-stock account missing in the new year is named.
    newDb.execute(s("UPDATE Accnts SET acno = 61 WHERE no = 6"));
    const Result missing = transfer(Transfer::ClosingStock);
    ASSERT_FALSE(missing.messages.isEmpty());
    EXPECT_EQ(s("لم أجد ح/بضاعة أول المدة في المجموعة الجديدة\n61"), missing.messages.last());
}

TEST_F(NewYearTest, OptionsKeepTheNewYearsDatesAndName)
{
    oldDb.execute(s("UPDATE GroupOptions SET CheckDays = 45, GroupName = 'سنة 2025'"));
    transfer(Transfer::Options);
    // An ordinary setting is copied, while the company name and the start of the year, which
    // identify the new year, stay as SetUp() wrote them. The date is compared by its beginning, so
    // a time stored after it does not matter.
    EXPECT_EQ(45, newDb.scalar(s("SELECT CheckDays FROM GroupOptions")).toInt());
    EXPECT_EQ(s("سنة 2026"), newDb.scalar(s("SELECT GroupName FROM GroupOptions")).toString());
    EXPECT_TRUE(newDb.scalar(s("SELECT beg_econ_year FROM GroupOptions")).toString().startsWith(s("2026-01-01")));
}

TEST_F(NewYearTest, AColumnTheDestinationLacksIsNamed)
{
    oldDb.execute(s("ALTER TABLE CurTypes ADD COLUMN Cur_Extra TEXT"));
    oldDb.execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc, Cur_Extra) VALUES (9, 'يورو', 'x')"));
    const Result result = transfer(Transfer::Currencies);
    // The extra column is reported as table.column and does not stop the copy: the row for
    // currency 9 still arrives with the columns both files share.
    EXPECT_TRUE(result.missingColumns.contains(s("CurTypes.Cur_Extra")));
    EXPECT_EQ(s("يورو"), newDb.scalar(s("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = 9")).toString());
    EXPECT_FALSE(tablesToEmpty(Transfer::Currencies, {}, file("2")).isEmpty());
}

TEST_F(NewYearTest, PayrollConstantsAloneLeaveTheNewYearWithoutEmployees)
{
    oldDb.execute(s("INSERT INTO WORKER (W_SerNo, W_NUM, W_NAME) VALUES (1, 100, 'أحمد'), (2, 101, 'سالم')"));
    oldDb.execute(s("INSERT INTO WJOB (code, desc11) VALUES (1, 'محاسب')"));
    newDb.execute(s("INSERT INTO WORKER (W_SerNo, W_NUM, W_NAME) VALUES (1, 500, 'قديم')"));
    Options constants;
    // Switches off every part of the personnel transfer set here, leaving the payroll constants on
    // by their default.
    constants.employees = constants.leave = constants.attendance = constants.salaries =
        constants.permissionsAndPenalties = constants.endOfService = false;
    transfer(Transfer::Personnel, constants);
    // Employee 500 of the new year is gone although no employees were transferred: with the
    // constants chosen, the employee table is emptied.
    EXPECT_DOUBLE_EQ(0, number(newDb, s("SELECT count(*) FROM WORKER")));
    EXPECT_DOUBLE_EQ(1, number(newDb, s("SELECT count(*) FROM WJOB")));

    // Employees next to one the new year has, on a serial the copy keeps or renews.
    newDb.execute(s("INSERT INTO WORKER (W_SerNo, W_NUM, W_NAME) VALUES (2, 500, 'قديم')"));
    Options employees = constants;
    employees.payrollConstants = false;
    employees.employees = true;
    const Result result = transfer(Transfer::Personnel, employees);
    // Old employee 101 has serial 2, which employee 500 now holds, so it is renumbered. Employee
    // 100 keeps serial 1, and the new year ends with three employees because this run, without the
    // constants, did not empty the table.
    EXPECT_EQ(1, result.renumbered);
    EXPECT_DOUBLE_EQ(3, number(newDb, s("SELECT count(*) FROM WORKER")));
    EXPECT_DOUBLE_EQ(1, number(newDb, s("SELECT W_SerNo FROM WORKER WHERE W_NUM = 100")));
}

// The currency rates come with the currency types and with the payroll constants, which name
// the payroll's second currency: the days the new year lacks, of the currencies it knows. A
// rate typed in the old year for a day of the new one (a January salary's last day) is found
// there; a day the new year has keeps its own rate, and running again adds nothing.
TEST_F(NewYearTest, CurrencyRatesComeWithTheCurrenciesAndThePayrollConstants)
{
    oldDb.execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc) VALUES (2, 'دولار')"));
    oldDb.execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_time, Cur_Price) VALUES "
                    "(2, '2025-12-31', '12:00:00', 3.6), (2, '2026-01-31', '12:00:00', 3.7), "
                    "(2, '2026-02-28', '12:00:00', 3.75)"));
    // The date carries a time here while the old year's row for that day does not, so the two
    // match only if they are compared by day. The new year's 3.8 must win over the old 3.75.
    newDb.execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_time, Cur_Price) "
                    "VALUES (2, '2026-02-28 09:30:00', '09:30:00', 3.8)"));
    const QString rates = s("SELECT group_concat(substr(Cur_Date, 1, 10) || '=' || Cur_Price, ' ') "
                            "FROM (SELECT * FROM CurPrice WHERE Cur_Code = 2 ORDER BY Cur_Date)");
    Options constants;
    constants.employees = constants.leave = constants.attendance = constants.salaries =
        constants.permissionsAndPenalties = constants.endOfService = false;
    // The steps build on one another in the same file. At first the new year does not know
    // currency 2, so the constants bring none of its rates; once the currency types are in, the
    // missing days come, and a further run changes nothing.
    const struct
    {
        const char *name;
        Transfer transfer;
        const char *rates;
    } steps[] = {
        {"constants before the currency types", Transfer::Personnel, "2026-02-28=3.8"},
        {"currency types", Transfer::Currencies,
         "2025-12-31=3.6 2026-01-31=3.7 2026-02-28=3.8"},
        {"constants again", Transfer::Personnel, "2025-12-31=3.6 2026-01-31=3.7 2026-02-28=3.8"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const Result result = transfer(step.transfer, constants);
        EXPECT_EQ(newDb.scalar(rates).toString(), s(step.rates));
        // The old year has three rates, but one falls on a day the new year already has, so the
        // report counts two.
        if (step.transfer == Transfer::Currencies) {
            EXPECT_TRUE(resultText(result).contains(s("أسعار العملات : 2")))
                << resultText(result).toStdString();
        }
    }
}

// The employees page carries each loan still owed as a loan of what remains, with its
// instalment and nothing repaid yet (1,200 in 6 instalments of which one was paid: 1,000 in 5);
// a repaid loan stays behind, and the old year's salary rows come as history that repays none of
// the carried loans. The rewards come with the permissions and penalties, as the box says. The
// question and the report name the tables in Arabic.
TEST_F(NewYearTest, OpenLoansAndRewardsAreCarriedToTheNewYear)
{
    oldDb.execute(s("INSERT INTO WORKER (W_SerNo, W_NUM, W_NAME) VALUES (1, 100, 'أحمد'), "
                    "(2, 101, 'سالم')"));
    oldDb.execute(s("INSERT INTO WQard (QNum, WNum, QDate, QAmnt, KistAm, PayedAm, StillAm, "
                    "LPayDate) VALUES (1, 100, '2025-11-01', 1200, 200, 200, 1000, '2025-11-30'), "
                    "(2, 101, '2025-01-01', 500, 250, 500, 0, '2025-02-28')"));
    oldDb.execute(s("INSERT INTO WRATB (WR_NUM, Wr_NAME, WR_YEAR, WR_MON, WR_Class, WR_GARAM, "
                    "WR_QardNo) VALUES (100, 'أحمد', 2025, 11, 0, 200, 1), "
                    "(101, 'سالم', 2025, 1, 0, 250, 2), (101, 'سالم', 2025, 2, 0, 250, 2)"));
    oldDb.execute(s("INSERT INTO MKAFAT (num, pyear, pmonth, aMNT) VALUES (100, 2025, 12, 75)"));
    oldDb.execute(s("INSERT INTO punsh (num, pyear, pmonth, type, detail) "
                    "VALUES (101, 2025, 12, 'خصم', '20')"));
    // A loan the new year was given by mistake goes: the old year's are what it carries.
    newDb.execute(s("INSERT INTO WQard (QNum, WNum, QAmnt, KistAm, PayedAm, StillAm) "
                    "VALUES (1, 100, 9000, 100, 0, 9000)"));

    // The count is of what the new year holds and would lose, the one mistaken loan, and not of
    // what the old year would bring.
    EXPECT_TRUE(emptyingQuestion(tablesToEmpty(Transfer::Personnel, {}, file("2")))
                    .contains(s("قروض الموظفين : 1 سجل")));
    const Result result = transfer(Transfer::Personnel);
    // Reads as loan 1 of employee 100: amount 1000, instalment 200, repaid 0, remaining 1000, and
    // no last payment date. Joining all rows into one text also proves that neither the repaid
    // loan 2 nor the mistaken 9000 is there.
    EXPECT_EQ(s("1|100|1000|200|0|1000|"),
              newDb.scalar(s("SELECT group_concat(printf('%d|%d|%g|%g|%g|%g|%s', QNum, WNum, "
                             "QAmnt, KistAm, PayedAm, StillAm, ifnull(LPayDate, '')), ';') "
                             "FROM WQard")).toString());
    EXPECT_DOUBLE_EQ(5, number(newDb, s("SELECT QAmnt / KistAm FROM WQard")));
    // All three salary rows arrive with their loan number cleared. Kept, number 1 would tie an old
    // instalment to the carried loan, which starts with nothing repaid. The amounts themselves
    // stay: 200 + 250 + 250 = 700.
    EXPECT_DOUBLE_EQ(3, number(newDb, s("SELECT count(*) FROM WRATB WHERE WR_QardNo IS NULL")));
    EXPECT_DOUBLE_EQ(700, number(newDb, s("SELECT sum(WR_GARAM) FROM WRATB")));
    EXPECT_DOUBLE_EQ(75, number(newDb, s("SELECT aMNT FROM MKAFAT WHERE num = 100")));
    EXPECT_DOUBLE_EQ(1, number(newDb, s("SELECT count(*) FROM punsh")));

    const QString text = resultText(result);
    for (const char *caption : {"قروض الموظفين : 1", "المكافآت : 1", "احتساب الرواتب : 3",
                                "ملفات الموظفين والعمال : 2"})
        EXPECT_TRUE(text.contains(s(caption))) << caption << "\n" << text.toStdString();
    for (const char *table : {"WQard", "MKAFAT", "WRATB", "WORKER", "WTAX2", "ratbconst",
                              "whol_type"})
        EXPECT_FALSE(text.contains(s(table))) << table << "\n" << text.toStdString();
    const QString question = emptyingQuestion(tablesToEmpty(Transfer::Personnel, {}, file("2")));
    for (const char *table : {"WQard", "MKAFAT", "WRATB", "WORKER"})
        EXPECT_FALSE(question.contains(s(table))) << question.toStdString();

    // Twice gives what once gave.
    const QString once = dump(newDb, {s("WQard"), s("WRATB"), s("MKAFAT")});
    transfer(Transfer::Personnel);
    EXPECT_EQ(once, dump(newDb, {s("WQard"), s("WRATB"), s("MKAFAT")}));
}

// The accounts wait for the currency types their currencies need, as the currencies button
// says: refused, naming the button, until that transfer has run.
TEST_F(NewYearTest, TheAccountsWaitForTheirCurrencyTypes)
{
    oldYear();
    oldDb.execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc) VALUES (7, 'دينار')"));
    // Account 70 is in currency 7, a type that so far exists in the old year only.
    account(oldDb, 70, 0, 0, 10, 10, 5, 7);
    const QString before = dump(newDb, allTables());
    try {
        transfer(Transfer::Accounts);
        FAIL() << "the accounts moved before their currency types";
    } catch (const Platform::RuleError &error) {
        const QStringList lines = error.userMessage().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.first(), s("نقل ملف أنواع العملات (قبل نقل ملف الحسابات)"));
        EXPECT_TRUE(error.userMessage().contains(s("7 دينار"))) << error.userMessage().toStdString();
        EXPECT_TRUE(error.userMessage().contains(s("ثوابت وخصائص ..")));
    }
    // The refusal must come before anything is written, since the user is expected to run the
    // currencies transfer and then repeat this one, as the next lines do.
    EXPECT_EQ(before, dump(newDb, allTables()));
    transfer(Transfer::Currencies);
    transfer(Transfer::Accounts);
    EXPECT_DOUBLE_EQ(7, number(newDb, s("SELECT MS_CUR FROM Facmast WHERE MS_NUM = 70")));
}

// A transfer that leaves the new year's openings out of balance says by how much and which
// button carries the old year's result; that button is refused, saying what to do first, while
// the old year's final accounts have no profit-and-loss account holding the result.
TEST_F(NewYearTest, OpeningsOutOfBalanceNameTheButtonThatCarriesTheResult)
{
    account(oldDb, 1, 0, 1, 1000, 3000);   // cash
    account(oldDb, 7, 0, 2, -1000, -1000);   // capital
    account(oldDb, 3, 2, 0, 0, -2000);   // sales: profit and loss
    account(oldDb, 8, 2, 0, 0, 0);       // the profit-and-loss account
    Options options;
    options.accountBalances = Options::AccountBalancesMode::FinalAsOpening;
    // The sales account is zeroed by default, so the openings are 3000 debit against 1000 credit,
    // and the 2000 between them is the result not yet carried.
    const Result accounts = transfer(Transfer::Accounts, options);
    ASSERT_TRUE(accounts.openings.has_value());
    EXPECT_DOUBLE_EQ(3000, accounts.openings->debit);
    EXPECT_DOUBLE_EQ(1000, accounts.openings->credit);
    const QString warning = openingsWarning(*accounts.openings);
    EXPECT_TRUE(warning.contains(s("الفرق 2,000.00"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(s("«إظهار أرباح وخسائر/إيرادات ومصروفات »")));
    EXPECT_TRUE(resultText(accounts).contains(warning));
    // The warning does not turn the transfer into a failure: the usual closing message is still
    // the last one.
    EXPECT_EQ(accounts.messages.last(), s("تمت عمليات نقل ملف الحسابات"));

    // No result stored in the old year: refused, nothing written.
    try {
        transfer(Transfer::ProfitAndLoss);
        FAIL() << "a result the old year does not hold was carried";
    } catch (const Platform::RuleError &error) {
        EXPECT_TRUE(error.userMessage().startsWith(
            s("ح/ارباح وخسائر/الإيرادات والمصروفات غير مسجل\n")));
        EXPECT_TRUE(error.userMessage().contains(s("الحسابات الختامية")));
    }
    EXPECT_DOUBLE_EQ(0, number(newDb, s("SELECT MS_BBAL FROM Facmast WHERE MS_NUM = 8")));

    oldDb.open(file("1"));
    oldDb.execute(s("UPDATE Accnts SET acno = 8, dbbal = -2000 WHERE no = 9"));
    const Result result = transfer(Transfer::ProfitAndLoss);
    ASSERT_TRUE(result.openings.has_value());
    // With -2000 on account 8 the credits become 1000 + 2000 = 3000 and match the debits, so no
    // warning is left.
    EXPECT_DOUBLE_EQ(0, result.openings->difference());
    EXPECT_TRUE(openingsWarning(*result.openings).isEmpty());
    EXPECT_FALSE(resultText(result).contains(s("غير متوازنة")));

    // The sales carried as an opening too: once the result is carried the warning names the
    // sales account and where to clear its opening, and no longer the button just pressed.
    options.zeroProfitAndLoss = false;
    transfer(Transfer::Accounts, options);
    const Result twice = transfer(Transfer::ProfitAndLoss);
    ASSERT_TRUE(twice.openings.has_value());
    // The result is now counted twice, once on the sales account and once on account 8: 3000 -
    // 1000 - 2000 - 2000 = -2000. The difference is debit less credit, so a minus means too much
    // credit.
    EXPECT_DOUBLE_EQ(-2000, twice.openings->difference());
    EXPECT_TRUE(twice.openings->resultCarried);
    const QString still = openingsWarning(*twice.openings);
    EXPECT_TRUE(still.contains(s("منقولة إلى ح/8"))) << still.toStdString();
    EXPECT_TRUE(still.contains(s("\n3 حساب 3 : 2,000.00 دائن\n"))) << still.toStdString();
    EXPECT_TRUE(still.contains(s("«تسجيل الحسابات»")));
    EXPECT_FALSE(still.contains(s("«إظهار أرباح وخسائر/إيرادات ومصروفات »")));
}

// What an out-of-balance opening says is still to be done, by what is carried already.
TEST_F(NewYearTest, TheOpeningsWarningSendsTheUserOnlyWhereSomethingIsLeft)
{
    const QString resultButton = s("«إظهار أرباح وخسائر/إيرادات ومصروفات »");
    const QString stockButton = s("«نقل رصيد بضاعة آخر المدة لأول المدة»");
    const QString carried = s("نتيجة السنة القديمة منقولة إلى ح/3402");
    const QString misplaced = s("5201 الرواتب والأجور : 10,654.99 مدين");
    const QString review = s("«الارصدة الافتتاحية»");
    const struct
    {
        const char *name;
        // What has been carried already, and whether an account of the result opens with a
        // balance. openingsWarning() works from these values alone, so the test needs no transfer.
        bool resultCarried, stockCarried, withMisplaced;
        QStringList says, saysNot;
    } cases[] = {
        {"nothing carried", false, true, false, {resultButton}, {stockButton, carried}},
        {"nor the stock", false, false, false, {resultButton, stockButton}, {carried}},
        {"result carried, stock not", true, false, false, {carried, stockButton},
         {resultButton, review}},
        {"result carried, an expense opens", true, true, true,
         {carried, misplaced, s("«تسجيل الحسابات»")}, {resultButton, stockButton}},
        {"all carried", true, true, false, {carried, review}, {resultButton, stockButton}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Openings openings;
        openings.debit = 21309.98;
        // The difference is 21,309.98 - 10,654.99 = 10,654.99, the same as the misplaced expense,
        // so the text has to show it with thousands separated and two decimals.
        openings.credit = 10654.99;
        openings.resultCarried = c.resultCarried;
        openings.resultAccount = 3402;
        openings.stockCarried = c.stockCarried;
        if (c.withMisplaced)
            openings.misplaced.append({5201, s("الرواتب والأجور"), 10654.99});
        const QString warning = openingsWarning(openings);
        EXPECT_TRUE(warning.contains(s("الفرق 10,654.99"))) << warning.toStdString();
        for (const QString &text : c.says)
            EXPECT_TRUE(warning.contains(text)) << text.toStdString();
        for (const QString &text : c.saysNot)
            EXPECT_FALSE(warning.contains(text)) << text.toStdString();
    }
}

TEST_F(NewYearTest, CancelLeavesTheDestinationAsItWas)
{
    oldYear();
    account(newDb, 9, 0, 0, 90, 90);
    const QString before = dump(newDb, allTables());
    // Stopped at each step in turn until it runs through.
    int cancelled = 0;
    // Returning false from the progress callback cancels the run, so each round stops one step
    // later than the last until a run finishes and leaves the loop. The limit of 100 only keeps
    // the test from going on for ever.
    for (int stopAt = 1; stopAt < 100; ++stopAt) {
        SCOPED_TRACE(stopAt);
        try {
            transfer(Transfer::Accounts, {}, [stopAt](int done, int) { return done < stopAt; });
        } catch (const Cancelled &) {
            ++cancelled;
            EXPECT_EQ(before, dump(newDb, allTables()));
            continue;
        }
        break;
    }
    // At least four separate stopping points must have been met, or the test would say little
    // about cancelling in the middle. The last check shows that a completed run does change these
    // tables, so the earlier comparisons were able to notice a change.
    EXPECT_GT(cancelled, 3);
    EXPECT_NE(before, dump(newDb, allTables()));
}

TEST_F(NewYearTest, AKilledTransferLeavesTheDestinationBeforeOrAfter)
{
    oldYear();
    {
        // One transaction makes the 3000 inserts a single commit. The larger chart makes a
        // transfer last longer, so a kill at a random moment is more likely to land inside one.
        Platform::TransactionGuard tx(oldDb);
        for (int i = 0; i < 3000; ++i)
            account(oldDb, 1000 + i, 0, 0, i, i + 1);
        tx.commit();
    }
    account(newDb, 9, 0, 0, 90, 90);
    // Both connections are closed before the file is copied and before fork(). A copy of the main
    // file alone would lack commits still held in a journal, and SQLite does not allow an open
    // connection to be carried into a child process.
    oldDb.close();
    newDb.close();
    const QString before = [&] {
        Platform::Connection db(s("before"));
        db.openReadOnly(file("2"));
        return dump(db, allTables());
    }();
    // The state after, from a copy of the destination.
    ASSERT_TRUE(QFile::copy(file("2"), file("4")));
    pair("4");
    // The finished state is made on a copy, so company 2 is still in its first state when the
    // killing starts. The two dumps must differ, or the check in the loop would pass whatever
    // happened.
    run(Transfer::Accounts, {}, sides("4"));
    const QString after = [&] {
        Platform::Connection db(s("after"));
        db.openReadOnly(file("4"));
        return dump(db, allTables());
    }();
    ASSERT_NE(before, after);

    int sawBefore = 0;
    int sawAfter = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child repeats the transfer until it is killed. Repeating gives the same rows, so
            // however many runs have finished, only two states are allowed: untouched or complete.
            try {
                for (;;)
                    run(Transfer::Accounts, {}, sides());
            } catch (...) {
            }
            // Leaves without running the destructors and test teardown inherited from the parent,
            // which would otherwise act on the parent's files and report.
            _exit(0);
        }
        // Waits between 1 and just under 61 milliseconds, so the kill falls at a different point
        // of the transfer from round to round.
        usleep(1000 + QRandomGenerator::global()->bounded(60000));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that its file locks are released before the
        // parent opens the database, and no zombie process is left.
        waitpid(child, &status, 0);
        Platform::Connection db(s("checked"));
        // Opened for writing, which lets SQLite recover from a journal the killed process left
        // behind. The integrity check and the dump then judge the recovered file.
        db.open(file("2"));
        EXPECT_EQ(s("ok"), db.scalar(s("PRAGMA integrity_check")).toString());
        const QString state = dump(db, allTables());
        EXPECT_TRUE(state == before || state == after);
        sawBefore += state == before;
        sawAfter += state == after;
    }
    // Which state turns up depends on timing, so neither is required by itself.
    EXPECT_GT(sawAfter + sawBefore, 0);
}

TEST_F(NewYearTest, TheBackupOfTheDestinationIsVerifiedAndKept)
{
    account(newDb, 9, 0, 0, 90, 90);
    QString error;
    // The copy is made while newDb is still open on the same file, and account 9 must be found in
    // it all the same.
    const std::optional<QString> copy =
        backupDestination({s("2"), s("new"), file("2")}, &error);
    ASSERT_TRUE(copy.has_value()) << error.toStdString();
    EXPECT_TRUE(copy->startsWith(pathOf(s("Backups"))));
    Platform::Connection db(s("copy"));
    db.openReadOnly(*copy);
    EXPECT_DOUBLE_EQ(90, number(db, s("SELECT MS_BBAL FROM Facmast WHERE MS_NUM = 9")));
    // A source file that does not exist gives an empty result and no exception, so a caller has to
    // look at the returned value before going on to a transfer.
    EXPECT_FALSE(backupDestination({s("2"), s("new"), file("missing")}, &error).has_value());
}

} // namespace

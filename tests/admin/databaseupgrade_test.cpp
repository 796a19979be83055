/*
 * Checks the upgrade of company files and of the users database against their reference files, and
 * the matching of the companies list with the files in the data folder. The company tests alter
 * company 1's file or the rows in it, close it, run the upgrade into a backup folder, then open
 * the file again to compare types, rows and messages. The tests of a failing, blocked or refused
 * upgrade look for the opposite: a file still in its older state. Connections to a company file
 * are kept in short blocks or closed by hand, because an upgrade refuses a company that is open.
 */
#include "admin/databaseupgrade.h"

#include "core/accountsections.h"
#include "core/companyopening.h"
#include "core/databasefiles.h"
#include "core/installationsecret.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/tabledefinition.h"
#include "tests/support/companytest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

using Admin::DatabaseUpgrade;
using Platform::Connection;
using Platform::TableSchema::read;

namespace {

// Decodes the literal as UTF-8, which the Arabic names and messages in these tests depend on.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Gives a column of a file another declared type, keeping its rows.
void retype(Connection &db, const char *table, const char *column, const char *type)
{
    Platform::TableDefinition definition = read(db, s(table));
    // The column must exist in the table, since its index is used without a check.
    definition.columns[definition.columnIndex(s(column))].type = s(type);
    // The rebuild becomes lasting only at the commit, so the table's old and new forms change
    // places in one step.
    Platform::TransactionGuard tx(db);
    Platform::TableSchema::rebuild(db, s(table), definition);
    tx.commit();
}

// Gives the declared type, or an empty string when the table has no such column. Tests therefore
// use isEmpty() on the result to show that a column is absent.
QString typeOf(Connection &db, const char *table, const char *column)
{
    const Platform::TableDefinition definition = read(db, s(table));
    const Platform::ColumnDefinition *found = definition.column(s(column));
    return found ? found->type : QString();
}

} // namespace

// Fixture with company 1's file, a backup path and the reference for company files. makeOlder() is
// called by the tests that need an outdated file; the others prepare their own differences.
class DatabaseUpgradeTest : public TestSupport::CompanyTest
{
protected:
    void SetUp() override
    {
        TestSupport::CompanyTest::SetUp();
        companyFile = Core::CompanyOpening::companyFilePath(root, s("1"));
        // Only a path is set here and no folder is made. NoCopyNoChange relies on this, as it puts
        // a plain file at the same place.
        backups = pathOf(s("backups"));
    }

    QString reference() const
    {
        return Core::DatabaseFiles::referenceFile(Core::DatabaseFiles::EmptyCompanyFile);
    }

    // Turns company 1 into a file of an older version of the program.
    void makeOlder()
    {
        Connection db(s("older"));
        db.open(companyFile);
        // Each statement sets up something a test looks for afterwards. The three removals must
        // come back, while OwnNote and OwnTable are extras that must survive. Counter 1 holds
        // changed values that must not be overwritten, and counter 254 is a missing row to
        // restore. The NULLs in Checks and Fborder await repair, and the old group name shows
        // whether the file was touched.
        db.executeScript(s(
            "DROP TABLE TablePeriod;"
            "ALTER TABLE Counters DROP COLUMN ShowCNTR;"
            "DROP INDEX Checks_Ch_BlSerNo;"
            "ALTER TABLE Fbills ADD COLUMN OwnNote TEXT;"
            "CREATE TABLE OwnTable (A INTEGER);"
            "INSERT INTO OwnTable VALUES (7);"
            "UPDATE Counters SET Desc = 'مبيعات قديمة', LNo = 41 WHERE Counter_No = 1;"
            "DELETE FROM Counters WHERE Counter_No = 254;"
            "INSERT INTO Checks (Ch_Num, Ch_Type) VALUES (5, NULL);"
            "INSERT INTO Fborder (Or_qnt2) VALUES (NULL);"
            "UPDATE GroupOptions SET GroupName = 'اسم قديم';"));
        // The reference has TEXT(25) for the columns checked later, so Desc is made narrower at 15
        // and the other two wider at 60.
        retype(db, "Counters", "Desc", "TEXT(15)");
        retype(db, "Counters", "DescEng", "TEXT(60)");
        retype(db, "Counters", "DescList", "TEXT(60)");
        // 40 characters fit the present width of 60 but not the reference's 25, so this one value
        // must keep DescEng at TEXT(60). DescList gets no such value and may narrow to 25.
        db.execute(s("UPDATE Counters SET DescEng = :long WHERE Counter_No = 2"),
                   {{s("long"), QString(40, QLatin1Char('x'))}});
    }

    QString companyFile;
    QString backups;
};

TEST_F(DatabaseUpgradeTest, AnOlderCompanyFileReachesTheReferenceAfterACheckedCopy)
{
    makeOlder();

    DatabaseUpgrade upgrade(backups);
    QStringList tablesSeen;
    // Collects the table names reported during the upgrade; a call with an empty name is passed
    // over.
    upgrade.onTable = [&](const QString &table, int, int) {
        if (!table.isEmpty())
            tablesSeen.append(table);
    };
    // The call returns the path of the copy it took, and the name given here is expected in
    // GroupOptions afterwards.
    const QString backup = upgrade.upgradeCompanyFile(companyFile, s("الشركة الأولى"), reference());
    EXPECT_TRUE(tablesSeen.contains(s("Counters")));

    Connection db(s("after"));
    db.open(companyFile);
    // The missing table, with the reference's rows of a code table.
    ASSERT_TRUE(db.hasTable(s("TablePeriod")));
    // makeOlder() dropped the whole table, so these three rows can only have come from the
    // reference.
    EXPECT_EQ(db.scalar(s("SELECT count(*) FROM TablePeriod")).toInt(), 3);
    // The missing column, index and document type; an existing type keeps its values.
    EXPECT_EQ(typeOf(db, "Counters", "ShowCNTR"), s("BOOLEAN"));
    EXPECT_TRUE(db.scalar(s("SELECT 1 FROM sqlite_master WHERE name = 'Checks_Ch_BlSerNo'")).isValid());
    EXPECT_EQ(db.scalar(s("SELECT Desc FROM Counters WHERE Counter_No = 254")).toString(),
              s("أسعار العملات"));
    // LNo is stored as a real number, so SQLite writes the 41 set by makeOlder() as 41.0 when it
    // is joined to text.
    EXPECT_EQ(db.scalar(s("SELECT Desc || '/' || LNo FROM Counters WHERE Counter_No = 1")).toString(),
              s("مبيعات قديمة/41.0"));
    // Widths: a narrower column widens; a wider one narrows only while no value is longer.
    EXPECT_EQ(typeOf(db, "Counters", "Desc"), s("TEXT(25)"));
    EXPECT_EQ(typeOf(db, "Counters", "DescEng"), s("TEXT(60)"));
    EXPECT_EQ(typeOf(db, "Counters", "DescList"), s("TEXT(25)"));
    // The column was rebuilt twice, to 15 by retype() and to 25 by the upgrade, and its collation
    // must survive both.
    EXPECT_EQ(read(db, s("Counters")).column(s("Desc"))->constraints, s("COLLATE NOCASE"));
    // The long value is still whole, not cut to the reference's 25.
    EXPECT_EQ(db.scalar(s("SELECT length(DescEng) FROM Counters WHERE Counter_No = 2")).toInt(), 40);
    // What the company has beyond the reference stays.
    EXPECT_EQ(typeOf(db, "Fbills", "OwnNote"), s("TEXT"));
    EXPECT_EQ(db.scalar(s("SELECT A FROM OwnTable")).toInt(), 7);
    // Repairs and the company's name.
    EXPECT_EQ(db.scalar(s("SELECT count(*) FROM Checks WHERE Ch_Type IS NULL")).toInt(), 0);
    EXPECT_EQ(db.scalar(s("SELECT count(*) FROM Fborder WHERE Or_qnt2 IS NULL")).toInt(), 0);
    EXPECT_EQ(db.scalar(s("SELECT GroupName FROM GroupOptions")).toString(), s("الشركة الأولى"));
    // SQLite answers with the single row "ok" when it finds no damage, which matters after tables
    // have been rebuilt.
    EXPECT_EQ(db.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));

    // The copy taken first holds the file as it was.
    ASSERT_EQ(QFileInfo(backup).absolutePath(), QFileInfo(backups).absoluteFilePath());
    Connection before(s("before"));
    before.openReadOnly(backup);
    // The missing column and the old name together show that the copy was taken before the first
    // change.
    EXPECT_TRUE(typeOf(before, "Counters", "ShowCNTR").isEmpty());
    EXPECT_EQ(before.scalar(s("SELECT GroupName FROM GroupOptions")).toString(), s("اسم قديم"));

    // A second upgrade finds nothing to add and keeps every row.
    const int counters = db.scalar(s("SELECT count(*) FROM Counters")).toInt();
    // The count is read before closing, and the file is closed so that the second upgrade is not
    // refused.
    db.close();
    // Another folder, because the first copy is still open through the connection "before".
    DatabaseUpgrade again(pathOf(s("backups2")));
    again.upgradeCompanyFile(companyFile, s("الشركة الأولى"), reference());
    db.open(companyFile);
    EXPECT_EQ(db.scalar(s("SELECT count(*) FROM Counters")).toInt(), counters);
    EXPECT_EQ(db.scalar(s("SELECT count(*) FROM TablePeriod")).toInt(), 3);
}

// A text-message password an earlier version stored in clear is sealed as soon as the company
// is updated or opened, not only at the next save of its options.
TEST_F(DatabaseUpgradeTest, AClearTextMessagePasswordIsSealedWhenTheCompanyIsUpdatedOrOpened)
{
    const struct
    {
        const char *name;
        // Returns nothing, so that ASSERT_TRUE can be used inside it. A failed assertion leaves
        // only the lambda, and the loop still goes on to its checks.
        std::function<void()> action;
    } cases[] = {
        {"updated",
         [&] { DatabaseUpgrade(backups).upgradeCompanyFile(companyFile, s("x"), reference()); }},
        {"opened", [&] { ASSERT_TRUE(open("1")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // This block ends the connection before the action runs, since an update needs the
            // company closed.
            Connection db(s("earlier version"));
            db.open(companyFile);
            // Written again for each case, because the case before has left a sealed value in the
            // file.
            db.execute(s("UPDATE GroupOptions SET SmsUserPW = 'gw-pass 7'"));
        }
        c.action();
        Connection db(s("look"));
        // Read-only, so that looking at the file cannot be what changes the password.
        db.openReadOnly(companyFile);
        const QString stored = db.scalar(s("SELECT SmsUserPW FROM GroupOptions")).toString();
        EXPECT_TRUE(Core::InstallationSecret::isSealed(stored)) << stored.toStdString();
        // Sealing must be reversible: the stored text differs from the password but opens to the
        // same one.
        EXPECT_EQ(Core::InstallationSecret::open(stored), s("gw-pass 7"));
    }
}

TEST_F(DatabaseUpgradeTest, AttendanceAmountsAreRepairedOnlyWhenExactlyMinusOne)
{
    {
        Connection db(s("older"));
        db.open(companyFile);
        // Only the first row holds exactly -1 in both columns. The values -10, -10.5, -1.5 and
        // -1.25 start with the same characters, so a comparison by prefix or by whole part would
        // wrongly catch them.
        db.executeScript(s("DROP TABLE WDAWAM;"
                           "CREATE TABLE WDAWAM (wd_totam TEXT(10), wd_otam REAL);"
                           "INSERT INTO WDAWAM VALUES ('-1', -1), ('-10', -10.5), "
                           "('-1.5', -1.25), ('7', NULL);"));
    }
    DatabaseUpgrade(backups).upgradeCompanyFile(companyFile, s("x"), reference());
    Connection db(s("after"));
    db.open(companyFile);
    // printf('%g') gives the same text whether a value is kept as text or as a number, so the
    // check does not depend on the column types after the upgrade. NULL is written out by the
    // CASE, because printf would show it as 0 and hide a NULL that had been turned into zero. The
    // first row must read 0|0 and the others stay as they were.
    EXPECT_EQ(db.scalar(s("SELECT group_concat(printf('%g', wd_totam) || '|' || CASE WHEN "
                          "wd_otam IS NULL THEN 'null' ELSE printf('%g', wd_otam) END, ' ') "
                          "FROM WDAWAM")).toString(),
              s("0|0 -10|-10.5 -1.5|-1.25 7|null"));
}

// A company made from the ready chart before its accounts without sub-accounts had the sections
// of their groups.
class ReadyChartUpgradeTest : public DatabaseUpgradeTest
{
protected:
    // Set in the constructor because GoogleTest runs it before SetUp().
    ReadyChartUpgradeTest() { firstCompany = Core::FirstCompany::ReadyChart; }
};

// The update gives those accounts their sections, and changes nothing a user set: a section of
// his own, an account moved to another group, a group given another section.
TEST_F(ReadyChartUpgradeTest, CompaniesOfTheReadyChartGetTheSectionsOfItsAccounts)
{
    // Puts the accounts and their sections in one string that can be compared before and after.
    // The inner ORDER BY fixes the order, and the dash stands for no section: a NULL would make
    // the whole joined text NULL, and group_concat would leave that account out.
    const QString sections = s("SELECT group_concat(MS_NUM || ':' || ifnull(MS_TYPE, '-'), ' ') "
                               "FROM (SELECT MS_NUM, MS_TYPE FROM Facmast ORDER BY MS_NUM)");
    Connection db(s("company"));
    db.open(companyFile);
    // The chart as the ready chart gave it before: a leaf in its group's section had none.
    const QHash<double, int> inherited = Core::AccountSections::sectionsOf(db);
    // Accounts that no other account names as its group in MS_FLW, and whose own group has a
    // section in "inherited".
    QList<double> leaves;
    {
        // The rows are gathered in a block of their own, so the statement is finished before the
        // updates below change the table it reads.
        Platform::Statement rows(db, s("SELECT MS_NUM, MS_FLW FROM Facmast f WHERE NOT EXISTS "
                                       "(SELECT 1 FROM Facmast c WHERE c.MS_FLW = f.MS_NUM)"));
        while (rows.next())
            if (inherited.contains(rows.value(1).toDouble()))
                leaves.append(rows.value(0).toDouble());
    }
    for (double leaf : std::as_const(leaves))
        db.execute(s("UPDATE Facmast SET MS_TYPE = NULL WHERE MS_NUM = :n"), {{s("n"), leaf}});
    // Guards the starting point: 5201 must be among the cleared accounts and 3402 must not,
    // otherwise the results below would prove nothing.
    ASSERT_TRUE(leaves.contains(5201));
    ASSERT_FALSE(leaves.contains(3402));
    // What the user did since.
    db.executeScript(s("UPDATE Facmast SET MS_TYPE = 3 WHERE MS_NUM = 5202;"
                       "UPDATE Facmast SET MS_FLW = 41 WHERE MS_NUM = 5203;"
                       "UPDATE Facmast SET MS_TYPE = 3 WHERE MS_NUM = 53;"));
    db.close();

    DatabaseUpgrade(backups).upgradeCompanyFile(companyFile, s("x"), reference());
    db.open(companyFile);
    // The first six accounts were cleared and must get their sections back, such as 12 for 120101.
    // 5202 keeps the 3 the user gave it. 5203 was moved to group 41 and 5301 is affected by the
    // new section of group 53, so both stay without one, which the empty QVariant stands for.
    const struct
    {
        double account;
        QVariant section;
    } expected[] = {{5201, 2}, {4201, 2}, {120101, 12}, {1101, 11}, {220501, 22}, {2101, 21},
                    {5202, 3}, {5203, QVariant()}, {5301, QVariant()}};
    for (const auto &e : expected)
        EXPECT_EQ(db.scalar(s("SELECT MS_TYPE FROM Facmast WHERE MS_NUM = :n"),
                            {{s("n"), e.account}}),
                  e.section) << e.account;
    // Twice changes nothing more.
    const QString once = db.scalar(sections).toString();
    // Closed again for the second upgrade; the string read before it must come out identical
    // afterwards.
    db.close();
    DatabaseUpgrade(pathOf(s("backups2"))).upgradeCompanyFile(companyFile, s("x"), reference());
    db.open(companyFile);
    EXPECT_EQ(db.scalar(sections).toString(), once);
}

TEST_F(DatabaseUpgradeTest, AFailingChangeLeavesTheWholeFileAsItWas)
{
    // A reference whose accounts gain a column the existing rows cannot fill, and a new table.
    const QString newReference = pathOf(s("reference.mdb"));
    {
        Connection source(s("source"));
        source.openReadOnly(reference());
        // VACUUM INTO writes a full copy to a new file and leaves its source alone, so the
        // reference used by the other tests is not altered.
        source.execute(s("VACUUM INTO :to"), {{s("to"), newReference}});
    }
    {
        Connection ref(s("reference"));
        ref.open(newReference);
        // AAFirst is a table the company lacks, so finding it after the failure would mean that
        // part of the upgrade had stayed. Facmast is renamed to free its name for the changed
        // table made below.
        ref.executeScript(s("CREATE TABLE AAFirst (A INTEGER);"
                            "ALTER TABLE Facmast RENAME TO Facmast_old;"));
        Platform::TableDefinition accounts = read(ref, s("Facmast_old"));
        accounts.name = s("Facmast");
        // NOT NULL without a default leaves the upgrade no value to give this column in rows that
        // already exist.
        accounts.columns.append({s("Must"), s("INTEGER"), s("NOT NULL")});
        // Index and trigger names are unique within an SQLite file, and the renamed table keeps
        // its own until it is dropped, so the new table is created without them.
        accounts.indexes.clear();
        accounts.triggers.clear();
        Platform::TableSchema::create(ref, accounts);
        ref.execute(s("DROP TABLE Facmast_old"));
    }
    makeOlder();
    {
        Connection db(s("rows"));
        db.open(companyFile);
        // At least one account is needed: with no rows to carry over, nothing would break the NOT
        // NULL rule.
        db.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (101, 'الصندوق')"));
    }
    DatabaseUpgrade upgrade(backups);
    // Caught by hand rather than with EXPECT_THROW, because both texts of the error are checked:
    // the user's message must name the file, and the detail must carry the broken constraint.
    try {
        upgrade.upgradeCompanyFile(companyFile, s("x"), newReference);
        FAIL() << "the upgrade should have failed";
    } catch (const Platform::DatabaseError &error) {
        EXPECT_TRUE(error.userMessage().contains(companyFile));
        EXPECT_TRUE(error.detail().contains(s("NOT NULL")));
    }
    Connection db(s("after"));
    db.open(companyFile);
    // AAFirst and TablePeriod are tables the upgrade would have added, Desc would have been
    // widened from 15, and the group would have been renamed to "x". All four must be as
    // makeOlder() left them.
    EXPECT_FALSE(db.hasTable(s("AAFirst")));
    EXPECT_FALSE(db.hasTable(s("TablePeriod")));
    EXPECT_EQ(typeOf(db, "Counters", "Desc"), s("TEXT(15)"));
    EXPECT_EQ(db.scalar(s("SELECT GroupName FROM GroupOptions")).toString(), s("اسم قديم"));
}

TEST_F(DatabaseUpgradeTest, NoCopyNoChange)
{
    makeOlder();
    // Opening it for writing creates an empty file, and a folder cannot be made under a name that
    // a file already has.
    QFile blocker(backups);   // a file where the backup folder should be made
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(DatabaseUpgrade(backups).upgradeCompanyFile(companyFile, s("x"), reference()),
                 Platform::DatabaseError);
    Connection db(s("after"));
    db.open(companyFile);
    // TablePeriod, dropped by makeOlder(), would be back if the upgrade had gone on without its
    // copy.
    EXPECT_FALSE(db.hasTable(s("TablePeriod")));
}

TEST_F(DatabaseUpgradeTest, TheUsersDatabaseGetsItsMissingTablesAndColumns)
{
    const QString usersFile = QDir(root).filePath(s("GroupsUsers.mdb"));
    // Done through the program's own connection, which stays open during the upgrade that follows,
    // unlike a company's.
    dm1f->ADOGroupsUsers.executeScript(s("DROP TABLE Cars; ALTER TABLE Groups DROP COLUMN GDrive;"));
    DatabaseUpgrade(backups).upgradeUsersDatabase(
        usersFile, Core::DatabaseFiles::referenceFile(Core::DatabaseFiles::UsersFile));
    // This connection was open while the upgrade altered the tables, so it is told of the change
    // before it is asked about them.
    dm1f->ADOGroupsUsers.schemaChanged();
    EXPECT_TRUE(dm1f->ADOGroupsUsers.hasTable(s("Cars")));
    EXPECT_EQ(typeOf(dm1f->ADOGroupsUsers, "Groups", "GDrive"), s("TEXT(1)"));
    EXPECT_TRUE(QFileInfo::exists(QDir(backups).filePath(s("GroupsUsers.mdb"))));
    // The users keep their rows; no reference rows are copied into a users database.
    EXPECT_EQ(dm1f->ADOGroupsUsers.scalar(s("SELECT count(*) FROM Groups")).toInt(), 1);
}

TEST_F(DatabaseUpgradeTest, TheCompaniesListFollowsTheFilesOfTheDataFolder)
{
    Connection &users = dm1f->ADOGroupsUsers;
    // Company 7 is listed but has no file; 8 and 9 below have files but are not listed. Company 1
    // has both and so must appear in neither result.
    users.execute(s("INSERT INTO Groups (GCode, GDesc) VALUES ('7', 'بلا ملف')"));
    Core::DatabaseFiles::createCompanyFile(QDir(root).filePath(s("8.mdb")));
    Core::DatabaseFiles::createCompanyFile(QDir(root).filePath(s("9.mdb")));
    {
        Connection named(s("named"));
        named.open(QDir(root).filePath(s("9.mdb")));
        named.execute(s("UPDATE GroupOptions SET GroupName = 'شركة التاسعة'"));
        Connection unnamed(s("unnamed"));
        unnamed.open(QDir(root).filePath(s("8.mdb")));
        // Without a name of its own in the file, company 8 has to be registered under a general
        // one, while 9 supplies its own.
        unnamed.execute(s("UPDATE GroupOptions SET GroupName = NULL"));
    }
    EXPECT_EQ(Admin::CompanyFiles::registeredWithoutFile(users, root), QStringList{s("7")});
    EXPECT_EQ(Admin::CompanyFiles::filesNotRegistered(users, root),
              (QStringList{s("8"), s("9")}));

    // The returned text is the name the company was listed under, here the general name given to
    // an unnamed file.
    EXPECT_EQ(Admin::CompanyFiles::registerFile(users, s("8"), root, s("C"), s("1")),
              s("مجموعة مضافة"));
    EXPECT_EQ(Admin::CompanyFiles::registerFile(users, s("9"), root, s("C"), s("1")),
              s("شركة التاسعة"));
    // The name comes from the file, while the folder and the drive are the values passed to
    // registerFile().
    EXPECT_EQ(users.scalar(s("SELECT GDesc || '|' || GPaht || '|' || GDrive FROM Groups "
                             "WHERE GCode = '9'")).toString(),
              s("شركة التاسعة|") + root + s("|C"));
    // Registering also links the company to the user passed in, with one row for each of the two
    // companies.
    EXPECT_EQ(users.scalar(s("SELECT count(*) FROM GroupsUsers WHERE UCode = '1' "
                             "AND GCode IN ('8', '9')")).toInt(), 2);
    EXPECT_TRUE(Admin::CompanyFiles::filesNotRegistered(users, root).isEmpty());

    // Company 7 was the only entry without a file, so the list is empty once it is removed.
    Admin::CompanyFiles::unregister(users, s("7"));
    EXPECT_TRUE(Admin::CompanyFiles::registeredWithoutFile(users, root).isEmpty());
}

// Rates stored on 1, 3 and 4 January (the rate of 2 January deleted) keep their rowids through an
// upgrade that rebuilds their table: a window or a row that finds a rate by its rowid finds the
// same rate after it, never the next day's.
TEST_F(DatabaseUpgradeTest, RatesKeepTheirRowidsThroughAnUpgradeThatRebuildsTheirTable)
{
    {
        Connection db(s("older"));
        db.open(companyFile);
        // Deleting rowid 2 leaves a gap, the part that a careless copy would lose. The rowids are
        // named in the INSERT ... SELECT, since otherwise the three rows would be numbered 1, 2,
        // 3. With legacy_alter_table on, the rename does not rewrite views that mention CurPrice
        // to follow CurPriceNow. Dropping the old table also drops its indexes.
        db.executeScript(s(
            "DELETE FROM CurPrice;"
            "INSERT INTO CurPrice (rowid, Cur_Code, Cur_Date, Cur_time, Cur_Price) VALUES "
            "(1, 2, '2026-01-01', '12:00:00', 3.75), (2, 2, '2026-01-02', '12:00:00', 3.75), "
            "(3, 2, '2026-01-03', '12:00:00', 3.75), (4, 2, '2026-01-04', '12:00:00', 3.75);"
            "DELETE FROM CurPrice WHERE rowid = 2;"
            // The table as an older version made it: its rate kept as text, without its index.
            "PRAGMA legacy_alter_table = ON;"
            "ALTER TABLE CurPrice RENAME TO CurPriceNow;"
            "CREATE TABLE CurPrice (\"Cur_Code\" INTEGER, \"Cur_Date\" DATETIME, "
            "\"Cur_time\" DATETIME, \"Cur_Price\" TEXT(20));"
            "INSERT INTO CurPrice (rowid, Cur_Code, Cur_Date, Cur_time, Cur_Price) "
            "SELECT rowid, Cur_Code, Cur_Date, Cur_time, Cur_Price FROM CurPriceNow;"
            "DROP TABLE CurPriceNow;"
            "PRAGMA legacy_alter_table = OFF;"));
    }
    // Shows each rate with its rowid in rowid order. If the upgrade renumbered them, 3 January
    // would appear under 2 and 4 January under 3.
    const QString rates = s("SELECT group_concat(rowid || ':' || Cur_Date || ':' || Cur_Price, ' ') "
                            "FROM (SELECT rowid, * FROM CurPrice ORDER BY rowid)");
    DatabaseUpgrade(backups).upgradeCompanyFile(companyFile, s("x"), reference());
    Connection db(s("after"));
    db.open(companyFile);
    // The change from TEXT(20) to REAL shows that the column was really converted, so the rowids
    // below were put to the test.
    EXPECT_EQ(typeOf(db, "CurPrice", "Cur_Price"), s("REAL"));
    EXPECT_EQ(db.scalar(rates).toString(),
              s("1:2026-01-01:3.75 3:2026-01-03:3.75 4:2026-01-04:3.75"));
    EXPECT_TRUE(db.scalar(s("SELECT 1 FROM sqlite_master WHERE name = "
                            "'CurPrice_Cur_Code_Cur_Date'")).isValid());
    // A rate added after them takes a new rowid.
    db.execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_Price) VALUES (2, '2026-01-05', 3.76)"));
    // SQLite gives a new row the largest rowid plus one, here 4 + 1, and does not fill the gap at
    // 2.
    EXPECT_EQ(db.scalar(s("SELECT rowid FROM CurPrice WHERE Cur_Date = '2026-01-05'")).toInt(), 5);
}

// A company open in a window of this program, or in another program, is not upgraded: the
// refusal names the file and the program that holds it, and the file is neither copied nor
// changed. Once both have closed it, the upgrade goes through.
TEST_F(DatabaseUpgradeTest, ACompanyOpenHereOrInAnotherProgramIsNotUpgraded)
{
    // Called once for both holders: a refused upgrade must leave the file older, so the second
    // holder meets the same state.
    makeOlder();
    QProcess other;
    const struct
    {
        const char *holder;
        // The returned number is later looked for in the refusal message.
        std::function<qint64()> open;       // the holder's process number
        // Must really let go of the file. This program does so by opening the reference on its
        // company connection instead, the other one by ending.
        std::function<void()> close;
    } holders[] = {
        {"this program",
         [&] {
             EXPECT_TRUE(open("1"));
             return QCoreApplication::applicationPid();
         },
         [&] { dm1f->ADOAccnt.openReadOnly(reference()); }},
        {"another program",
         [&] {
             other.start(s(DAFATIR_COMPANY_HOLDER), {companyFile});
             EXPECT_TRUE(other.waitForStarted());
             // The holder writes its line only after it has opened and read the file, so waiting
             // for it ensures that the file is held before the upgrade is tried.
             EXPECT_TRUE(other.waitForReadyRead(10000));
             EXPECT_EQ(other.readLine().trimmed(), QByteArray("holding"));
             return other.processId();
         },
         [&] {
             // The end of its input ends the holder's reading loop, and it then exits with 0. An
             // error there gives 3 and a message on standard error, which is shown if the check
             // fails.
             other.closeWriteChannel();
             EXPECT_TRUE(other.waitForFinished(10000));
             EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
         }},
    };
    for (const auto &h : holders) {
        SCOPED_TRACE(h.holder);
        const qint64 holder = h.open();
        try {
            DatabaseUpgrade(backups).upgradeCompanyFile(companyFile, s("x"), reference());
            // ADD_FAILURE() goes on where FAIL() would return from the test, so the holder is
            // still closed below.
            ADD_FAILURE() << "an open company was upgraded";
        } catch (const Platform::RuleError &error) {
            EXPECT_TRUE(error.userMessage().startsWith(s("لا يمكن تحديث المجموعة")));
            // The message shows the path with the platform's own separators, so the expected path
            // is converted too.
            EXPECT_TRUE(error.userMessage().contains(QDir::toNativeSeparators(companyFile)));
            EXPECT_TRUE(error.userMessage().contains(QString::number(holder)))
                << error.userMessage().toStdString();
        }
        h.close();
        // The copy would bear the company's file name, so its absence shows that the refusal came
        // before any copying.
        EXPECT_FALSE(QFileInfo::exists(QDir(backups).filePath(s("1.mdb"))));
        Connection db(s("look"));
        db.openReadOnly(companyFile);
        EXPECT_TRUE(typeOf(db, "Counters", "ShowCNTR").isEmpty());
        EXPECT_EQ(db.scalar(s("SELECT GroupName FROM GroupOptions")).toString(), s("اسم قديم"));
    }
    // The same call that was refused twice now succeeds, so the open file was the only obstacle.
    DatabaseUpgrade(backups).upgradeCompanyFile(companyFile, s("x"), reference());
    Connection db(s("after"));
    db.openReadOnly(companyFile);
    EXPECT_EQ(typeOf(db, "Counters", "ShowCNTR"), s("BOOLEAN"));
}

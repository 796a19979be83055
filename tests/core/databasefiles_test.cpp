/*
 * Runs the calls that make, open and upgrade the company and users databases against real files in
 * temporary folders, and checks password hashing and file permissions. CompanyFileTest gives its
 * tests a new company file with an open connection; several of them age that file with raw SQL and
 * then expect the upgrade calls to bring it back. ReadOnlyShareTest instead points the process at
 * write-protected copies of the reference files and compares their bytes before and after. The
 * remaining tests stand alone and build what they need in their own folder.
 */
#include "core/companyopening.h"
#include "core/databasefiles.h"
#include "core/passwordhash.h"
#include "platform/clock.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "tests/support/testdatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Platform;
namespace Files = Core::DatabaseFiles;

namespace {

// Names the tables of one reference database from its list in the source tree, one file name per
// line: "Fbills.sql" gives "Fbills". Blank lines are skipped, so a trailing newline adds no empty
// name. A list that cannot be opened fails the test but still returns, empty, because EXPECT_TRUE
// does not stop the function.
QStringList manifest(const QString &folder)
{
    QFile file(QStringLiteral(DAFATIR_SOURCE_DIR "/schema/") + folder + QStringLiteral("/tables.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList tables;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            tables.append(QString::fromUtf8(line.trimmed()).chopped(4));   // drop ".sql"
    return tables;
}

} // namespace

// Each test gets its own company file, so a test may drop triggers, indexes or columns without
// touching the next one.
class CompanyFileTest : public TestSupport::DatabaseTest
{
protected:
    void SetUp() override
    {
        companyPath = pathOf(QStringLiteral("A1.mdb"));
        Files::createCompanyFile(companyPath);
        company.open(companyPath);
        // Preparing belongs to the connection and not to the file: a test that opens a second
        // connection to work in the same company prepares that one too.
        Files::prepareCompanyConnection(company);
    }

    // Kept so that tests can open further connections to the same file, or try to create it a
    // second time.
    QString companyPath;
    Connection company{QStringLiteral("company")};
};

// Walks the table lists of the three databases and reads every field of every row through a
// Dataset. A table without rows is checked only by opening it and counting its fields.
TEST_F(CompanyFileTest, EveryTableOfTheReferenceFilesReadsBackThroughDatasets)
{
    Connection users(QStringLiteral("users"));
    const QString usersPath = pathOf(QStringLiteral("users/GroupsUsers.mdb"));
    // The first call makes the file and returns true; the second finds it there and returns false.
    ASSERT_TRUE(Files::ensureUsersDatabase(usersPath));
    EXPECT_FALSE(Files::ensureUsersDatabase(usersPath));
    users.open(usersPath);
    Connection templates(QStringLiteral("templates"));
    // The templates are read in the reference file itself and not in a copy, hence the read-only
    // connection.
    templates.openReadOnly(Files::referenceFile(Files::TemplatesFile));

    // Pairs each folder under schema/ with the connection that must hold its tables, so a table
    // added to a list is tested with no change here.
    const struct { const char *folder; Connection *connection; } databases[] = {
        {"company", &company}, {"users", &users}, {"templates", &templates}};
    for (const auto &database : databases) {
        for (const QString &table : manifest(QString::fromLatin1(database.folder))) {
            SCOPED_TRACE(table.toStdString());
            Dataset dataset(database.connection);
            dataset.setTableName(table);
            // ASSERT leaves the test at the first table that does not open, as the reads below
            // need an open dataset; the trace names the table.
            ASSERT_NO_THROW(dataset.open());
            EXPECT_GT(dataset.fieldCount(), 0);
            for (dataset.first(); !dataset.eof(); dataset.next())
                for (int i = 0; i < dataset.fieldCount(); ++i)
                    dataset.fieldAt(i).value();
        }
    }
    // A new company has one document type row per type, the fixed-account roles, the local
    // currency and its options row; the ready chart has accounts.
    EXPECT_GE(company.scalar(QStringLiteral("SELECT count(*) FROM Counters")).toInt(), 60);
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT count(*) FROM GroupOptions")).toInt(), 1);
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT Cur_Code FROM CurTypes")).toInt(), 1);
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT count(*) FROM Accnts WHERE no = 1")).toInt(), 1);
    EXPECT_GT(templates.scalar(QStringLiteral("SELECT count(*) FROM AcMastTabt")).toInt(), 30);
    // SetUp already made this file. Creating it again must throw, or an existing company's books
    // would be replaced by an empty file.
    EXPECT_THROW(Files::createCompanyFile(companyPath), DatabaseError);
}

// Two columns have names that are easily "corrected" by mistake: one carries two combining marks,
// the other ends in a space. Both must be found exactly as spelled, since a trimmed or normalised
// name would no longer match the column in the file.
TEST_F(CompanyFileTest, UnusualNamesAreKept)
{
    Dataset bills(&company);
    bills.setTableName(QStringLiteral("Fbills"));
    bills.open();
    // The marks are written as code points because they can hardly be seen in an editor.
    const QString markedName = QStringLiteral("Bl_") + QChar(0x0650) + QChar(0x0650) + QStringLiteral("AcCur");
    ASSERT_NE(bills.findField(markedName), nullptr);
    // The same name without the marks must find nothing, which shows that the lookup does not
    // ignore them.
    EXPECT_EQ(bills.findField(QStringLiteral("Bl_AcCur")), nullptr);

    Connection users(QStringLiteral("users"));
    Files::ensureUsersDatabase(pathOf(QStringLiteral("users/GroupsUsers.mdb")));
    users.open(pathOf(QStringLiteral("users/GroupsUsers.mdb")));
    Dataset cars(&users);
    cars.setTableName(QStringLiteral("Cars"));
    cars.open();
    Field *plate = cars.findField(QStringLiteral("CarNum "));
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->name(), QStringLiteral("CarNum "));
    cars.append();
    // Writes and then searches through the name with the space, so the SQL built for both the
    // insert and the lookup has to keep it.
    cars.field(QStringLiteral("SerNo")).setValue(1);
    cars.field(QStringLiteral("CarNum ")).setValue(QStringLiteral("12-345"));
    cars.post();
    EXPECT_TRUE(cars.locate(QStringLiteral("CarNum "), QStringLiteral("12-345")));
}

// Appends bills through a Dataset and looks at what the database fills in by itself: the Deleted
// flag, the serial and the limit on a text's length.
TEST_F(CompanyFileTest, NewRowsHaveFlagsOfZeroSerialsThatAreNeverReusedAndBoundedTexts)
{
    Dataset bills(&company);
    bills.setTableName(QStringLiteral("Fbills"));
    bills.open();
    QList<int> serials;
    for (int number = 1; number <= 3; ++number) {
        bills.append();
        bills.field(QStringLiteral("Bl_type")).setValue(1);
        bills.field(QStringLiteral("Bl_num")).setValue(number);
        bills.post();
        // The serial is never set here. It is read after post, so the dataset must have taken the
        // number given by the database back into its current row.
        serials.append(bills.field(QStringLiteral("Bl_SerNo")).asInt());
    }
    EXPECT_FALSE(bills.field(QStringLiteral("Deleted")).asBool());
    // In SQL a NULL flag does not satisfy Deleted = 0, so a count of 3 proves that a real zero was
    // stored in each row.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT count(*) FROM Fbills WHERE Deleted = 0")).toInt(), 3);

    // Removes the row with the highest serial, the one case where "highest plus one" would give a
    // number out again: with serials 1, 2, 3 the next would be 3 once more. The check below wants
    // a greater one.
    bills.deleteRecord();   // the last one
    bills.append();
    bills.field(QStringLiteral("Bl_type")).setValue(1);
    bills.post();
    EXPECT_GT(bills.field(QStringLiteral("Bl_SerNo")).asInt(), serials.last());

    bills.edit();
    try {
        // The refusal comes while the value is being set, before any post, and the message has to
        // name the field.
        bills.field(QStringLiteral("Bl_name")).setValue(QString(51, QChar(0x0633)));
        FAIL() << "a 51-character name was accepted";
    } catch (const RuleError &error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("Bl_name")));
    }
    // Leaves edit mode without writing, so the refused change is not pending when the dataset goes
    // away.
    bills.cancel();
}

// Two prepared connections to one file stand for two users. A row put into Temp by one must not be
// seen by the other, or their work in the scratch tables would mix.
TEST_F(CompanyFileTest, ScratchTablesBelongToTheirConnection)
{
    Connection other(QStringLiteral("other user"));
    other.open(companyPath);
    Files::prepareCompanyConnection(other);
    company.execute(QStringLiteral("INSERT INTO Temp (Debit) VALUES (5)"));
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT count(*) FROM Temp")).toInt(), 1);
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM Temp")).toInt(), 0);
    // Kept in memory, with the savepoints' journals.
    EXPECT_EQ(company.scalar(QStringLiteral("PRAGMA temp_store")).toInt(), 2);
    // Not in the company file itself.
    EXPECT_FALSE(company.scalar(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE name = 'Temp'"))
                     .isValid());
}

// The financial year and the dates of the document counters come from the day of creation: a
// company made on 2028-02-29 runs from 2028-01-01 to 2028-12-31, and its counters start at
// 2028-01-01.
TEST_F(CompanyFileTest, ANewCompanyKeepsTheBooksOfTheYearItIsMadeIn)
{
    const QDate today = Platform::Clock::today();
    const struct { const char *name; QDate made; } cases[] = {
        {"today", today},
        {"mid-year", QDate(2031, 6, 15)},
        {"leap day", QDate(2028, 2, 29)},
        {"last day of a year", QDate(2029, 12, 31)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The Julian day number gives each case its own file name, as creating over an existing
        // file throws.
        const QString path = pathOf(QStringLiteral("Y%1.mdb").arg(c.made.toJulianDay()));
        if (c.made == today) {
            // Only this case leaves the date out, so it is the one that tests the default.
            Files::createCompanyFile(path);
        } else {
            Files::createCompanyFile(path, c.made);
        }
        Connection made(QStringLiteral("made"));
        made.openReadOnly(path);
        const QString first = QDate(c.made.year(), 1, 1).toString(Qt::ISODate);
        EXPECT_EQ(made.scalar(QStringLiteral("SELECT beg_econ_year FROM GroupOptions")).toString(),
                  first);
        EXPECT_EQ(made.scalar(QStringLiteral("SELECT end_econ_year FROM GroupOptions")).toString(),
                  QDate(c.made.year(), 12, 31).toString(Qt::ISODate));
        // A NULL date is asked for separately, because NULL <> :first is not true in SQL and such
        // a counter would slip through the count.
        EXPECT_EQ(made.scalar(QStringLiteral("SELECT count(*) FROM Counters WHERE LDate IS NULL "
                                             "OR LDate <> :first"),
                              {{QStringLiteral("first"), first}}).toInt(), 0);
    }
}

// Puts the old index in place of the new one, as in an older file, and expects addNewIndexes to
// swap them. The last query names the index with INDEXED BY, which SQLite refuses when that index
// cannot serve the query, so the 7 is found through the index and not by reading the whole table.
TEST_F(CompanyFileTest, AnOlderFileGetsTheIndexesThatReplacedItsOwnOnce)
{
    // Joins the names of whichever of the two indexes exist. With both present the result would be
    // "Fbills_AccountBills Fbills_Bl_acno", so a match with one name also proves that the other is
    // gone.
    const QString indexes = QStringLiteral(
        "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master "
        "WHERE type = 'index' AND name IN ('Fbills_Bl_acno', 'Fbills_AccountBills') "
        "ORDER BY name)");
    // A new file has the new index and nothing to add.
    EXPECT_EQ(company.scalar(indexes).toString(), QStringLiteral("Fbills_AccountBills"));
    EXPECT_TRUE(Files::addNewIndexes(company).isEmpty());

    // A file made before it, with a bill.
    company.executeScript(QStringLiteral(
        "DROP INDEX Fbills_AccountBills; "
        "CREATE INDEX Fbills_Bl_acno ON Fbills (Bl_acno, Bl_type, Bl_date, Bl_num); "
        "INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Bl_acno) "
        "VALUES (1, 1, 7, '2026-03-01', 1001);"));
    {
        // Read only: left as it is.
        Connection reader(QStringLiteral("reader"));
        reader.openReadOnly(companyPath);
        EXPECT_TRUE(Files::addNewIndexes(reader).isEmpty());
        EXPECT_EQ(reader.scalar(indexes).toString(), QStringLiteral("Fbills_Bl_acno"));
    }
    // The result lists what was added; the dropped index is not reported and shows only in the
    // check below.
    EXPECT_EQ(Files::addNewIndexes(company), QStringList{QStringLiteral("Fbills_AccountBills")});
    EXPECT_EQ(company.scalar(indexes).toString(), QStringLiteral("Fbills_AccountBills"));
    // A second run finds nothing to do, so the call can be repeated on a file that is up to date.
    EXPECT_TRUE(Files::addNewIndexes(company).isEmpty());
    // The index holds the rows already there.
    EXPECT_EQ(company.scalar(QStringLiteral(
                  "SELECT Bl_num FROM Fbills INDEXED BY Fbills_AccountBills WHERE Bl_acno = 1001 "
                  "AND Bl_type = 1 AND Deleted = 0")).toInt(), 7);
}

// Takes the reference company file as the measure, removes tables and triggers from this company
// in two stages and checks what addMissingTables restores each time.
TEST_F(CompanyFileTest, AnOlderFileGetsEveryTriggerAndViewTheCurrentOneHas)
{
    // Puts kind, name and SQL into one string per object, so a trigger with the right name and a
    // different body counts as a difference. The lists are compared in order too.
    const auto definitions = [](Connection &connection) {
        QStringList all;
        for (const Connection::SchemaObject &object : connection.triggersAndViews())
            all.append(object.kind + QLatin1Char(' ') + object.name + QLatin1Char(' ') + object.sql);
        return all;
    };
    Connection reference(QStringLiteral("reference"));
    reference.openReadOnly(Files::referenceFile(Files::EmptyCompanyFile));
    const QStringList wanted = definitions(reference);
    ASSERT_FALSE(wanted.isEmpty());
    EXPECT_EQ(definitions(company), wanted);
    EXPECT_TRUE(Files::addMissingTables(company).isEmpty());

    // A file made before the list of accounts in step with their lines, and before the lines
    // took their entry's date: neither table nor triggers.
    QStringList older;
    for (const Connection::SchemaObject &object : company.triggersAndViews())
        if (object.name.startsWith(QStringLiteral("AcBalanced_"))
            || object.name.startsWith(QStringLiteral("AcTran_")))
            older.append(object.name);
    // Pins how many triggers the two prefixes select. Adding or removing a trigger named
    // AcBalanced_ or AcTran_ in the schema means changing this number.
    ASSERT_EQ(older.size(), 10);
    // The triggers are dropped one by one because SQLite removes with a table only the triggers
    // attached to it; those on other tables that mention it would stay.
    for (const QString &name : std::as_const(older))
        company.execute(QStringLiteral("DROP TRIGGER ") + name);
    company.execute(QStringLiteral("DROP TABLE AcBalanced"));
    // Tables and triggers come back in one list of names. Both sides are sorted before comparing,
    // so the order of creation is left free.
    QStringList added = Files::addMissingTables(company);
    added.sort();
    older.append(QStringLiteral("AcBalanced"));
    older.sort();
    EXPECT_EQ(added, older);
    // The objects were created anew, yet the list must equal the reference again, so
    // triggersAndViews has to return them in an order that does not depend on when they were made.
    EXPECT_EQ(definitions(company), wanted);

    // A file whose chart lacks a column: the triggers on the chart wait for the upgrade, the
    // others are made, and the accounts it listed are listed no more.
    for (const char *name : {"AcBalanced_LineAdded", "AcBalanced_AccountChanged",
                             "AcBalanced_AccountRemoved"})
        company.execute(QStringLiteral("DROP TRIGGER ") + QString::fromLatin1(name));
    // SQLite refuses to drop a column that a trigger still names, so such triggers have to be gone
    // before this statement.
    company.executeScript(QStringLiteral("ALTER TABLE Facmast DROP COLUMN MLoveDate; "
                                         "INSERT INTO AcBalanced (Account) VALUES (1101);"));
    company.schemaChanged();
    // Three triggers were dropped and only one returns, as the other two need the missing column.
    // The count of definitions below is therefore two short of the reference.
    EXPECT_EQ(Files::addMissingTables(company), QStringList{QStringLiteral("AcBalanced_LineAdded")});
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT count(*) FROM AcBalanced")).toInt(), 0);
    EXPECT_EQ(definitions(company).size(), wanted.size() - 2);
}

// Copies of the reference databases in a share folder that nobody may write to.
class ReadOnlyShareTest : public TestSupport::DatabaseTest
{
protected:
    // Both the copying in SetUp and the header check go through this list, and the test expects as
    // many files in the folder as it has names.
    static constexpr const char *References[] = {Files::EmptyCompanyFile, Files::UsersFile};

    void SetUp() override
    {
        // The share folder is a setting of the whole process, so the old value is kept for
        // TearDown to put back.
        m_installedShare = Platform::Paths::shareFolder();
        share = pathOf(QStringLiteral("share"));
        ASSERT_TRUE(QDir().mkpath(share));
        for (const char *name : References) {
            Connection reference(QStringLiteral("reference"));
            reference.openReadOnly(Files::referenceFile(name));
            // VACUUM INTO writes a complete new database without changing the one it reads, so it
            // works over a read-only connection.
            reference.execute(QStringLiteral("VACUUM INTO :to"),
                              {{QStringLiteral("to"), QDir(share).filePath(QLatin1String(name))}});
        }
        for (const QString &file : QDir(share).entryList(QDir::Files))
            QFile::setPermissions(QDir(share).filePath(file), QFile::ReadOwner | QFile::ReadGroup
                                                                  | QFile::ReadOther);
        // Without write permission on the folder SQLite cannot create a journal or WAL file beside
        // a reference. The execute bits stay, since without them the files inside could not be
        // opened. A process running as root is not held back by permissions; then the comparison
        // of digests still shows a write.
        QFile::setPermissions(share, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                         | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // Comes last, because referenceFile had to find the installed files while they were being
        // copied.
        Platform::Paths::setShareFolder(share);
    }

    void TearDown() override
    {
        // Later tests in the same process need the installed folder again.
        Platform::Paths::setShareFolder(m_installedShare);
        // Deleting files needs write permission on their folder, so it is given back before the
        // temporary folder is cleared away.
        QFile::setPermissions(share, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Every file of the share folder with a digest of its bytes.
    QMap<QString, QString> shareContents() const
    {
        QMap<QString, QString> contents;
        // Hidden files are listed as well, so a leftover with a dotted name also makes the
        // comparison fail.
        for (const QString &name : QDir(share).entryList(QDir::Files | QDir::Hidden)) {
            QFile file(QDir(share).filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray digest = QCryptographicHash::hash(file.readAll(),
                                                               QCryptographicHash::Sha1);
            contents.insert(name, QString::fromLatin1(digest.toHex()));
        }
        return contents;
    }

    QString share;

private:
    QString m_installedShare;
};

TEST_F(ReadOnlyShareTest, NewFilesAreCopiedWithoutTouchingTheReferences)
{
    const QMap<QString, QString> before = shareContents();
    ASSERT_EQ(before.size(), 2);
    const QString data = pathOf(QStringLiteral("data"));
    const QString users = QDir(data).filePath(QStringLiteral("GroupsUsers.mdb"));
    // The users database comes first: with a company file already in the folder,
    // ensureUsersDatabase would refuse. Neither call is given an existing folder, so the first has
    // to make it.
    ASSERT_NO_THROW(Files::ensureUsersDatabase(users));
    ASSERT_NO_THROW(Files::createCompanyFile(QDir(data).filePath(QStringLiteral("1.mdb"))));

    // Nothing was written there: no journal or WAL files, the same bytes, still in rollback
    // journal mode (the file format's read and write versions, bytes 18 and 19, are 1).
    EXPECT_EQ(shareContents(), before);
    for (const char *name : References) {
        SCOPED_TRACE(name);
        QFile file(QDir(share).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Twenty bytes are just enough to reach offsets 18 and 19. In a WAL database both would be
        // 2, and opening it could need files written beside it.
        const QByteArray header = file.read(20);
        EXPECT_EQ(int(header.at(18)), 1);
        EXPECT_EQ(int(header.at(19)), 1);
    }
    // Opens the copies for writing and counts rows, to show that they are usable databases taken
    // from the protected originals.
    Connection company(QStringLiteral("copied company"));
    company.open(QDir(data).filePath(QStringLiteral("1.mdb")));
    EXPECT_GE(company.scalar(QStringLiteral("SELECT count(*) FROM Counters")).toInt(), 60);
    Connection usersDatabase(QStringLiteral("copied users"));
    usersDatabase.open(users);
    EXPECT_EQ(usersDatabase.scalar(QStringLiteral("SELECT count(*) FROM Users")).toInt(), 1);
}

TEST(PasswordHashTest, TheFirstAdministratorLogsInWithAnExactPassword)
{
    const QString hash = Core::PasswordHash::make(QStringLiteral("Abc123"));
    EXPECT_NE(hash, QStringLiteral("Abc123"));
    EXPECT_LE(hash.size(), 128);
    // The near misses differ by letter case, by a trailing space or by being empty; verify must
    // not trim or fold case.
    const struct { const char *typed; bool accepted; } cases[] = {
        {"Abc123", true}, {"abc123", false}, {"Abc123 ", false}, {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Core::PasswordHash::verify(hash, QString::fromLatin1(c.typed)), c.accepted);
    }
    // A stored value that is not a hash opens nothing, even when the very same text is typed.
    EXPECT_FALSE(Core::PasswordHash::verify(QStringLiteral("Abc123"), QStringLiteral("Abc123")));

    Connection users(QStringLiteral("reference users"));
    users.openReadOnly(Core::DatabaseFiles::referenceFile(Core::DatabaseFiles::UsersFile));
    const QString stored = users.scalar(QStringLiteral("SELECT PassW FROM Users WHERE Code = :c"),
                                        {{QStringLiteral("c"), QStringLiteral("1")}}).toString();
    // Ties the hash stored in the reference users file to the constant in the code. Changing one
    // without the other would lock the first administrator out of a new installation.
    EXPECT_TRUE(Core::PasswordHash::verify(stored, QString::fromLatin1(Core::DatabaseFiles::FirstAdminPassword)));
}

// The password box shows bullets and the Arabic keyboard types Arabic-Indic digits: a password
// opens whichever kind of digits it is typed in, whether its hash is new or kept from when
// passwords were hashed as typed.
TEST(PasswordHashTest, DigitsOpenWhicheverKindTheyAreTypedIn)
{
    // "١٢٣٤" hashed as typed, as users' passwords were stored before.
    const QString keptArabic = QStringLiteral(
        "$argon2id$v=19$m=65536,t=2,p=1$iVQHIfuMrj4HxR8HBeuqow$"
        "N4G+vXuPaSQ2RbTDSI+aZHmv3QPtJTVCxgHKYtWEoso");
    // The first two hashes come from make as it is now. The third was made from the Arabic-Indic
    // digits themselves, so typing "1234" can match it only if verify also tries that form of the
    // digits.
    const struct { const char *name; QString hash; } hashes[] = {
        {"set with Latin digits", Core::PasswordHash::make(QStringLiteral("1234"))},
        {"set with Arabic-Indic digits",
         Core::PasswordHash::make(QString::fromUtf8("\u0661\u0662\u0663\u0664"))},
        {"kept from before, Arabic-Indic", keptArabic},
    };
    // The first four typings are the same number in different digits and must open each of the
    // three hashes. The other four have digits swapped, a space added or a digit missing and must
    // open none, which makes 12 acceptances and 12 refusals.
    const struct { const char *typed; bool accepted; } typings[] = {
        {"1234", true},
        {"\u0661\u0662\u0663\u0664", true},           // Arabic-Indic
        {"\u06F1\u06F2\u06F3\u06F4", true},           // Persian
        {"12\u0663\u0664", true},                     // kinds mixed
        {"1243", false},
        {"\u0661\u0662\u0664\u0663", false},
        {"1234 ", false},
        {"\u0661\u0662\u0663", false},
    };
    for (const auto &stored : hashes) {
        for (const auto &typing : typings) {
            SCOPED_TRACE(std::string(stored.name) + " / typed " + typing.typed);
            EXPECT_EQ(Core::PasswordHash::verify(stored.hash, QString::fromUtf8(typing.typed)),
                      typing.accepted);
        }
    }
    // Letters keep their case and are not folded with the digits.
    const QString mixed = Core::PasswordHash::make(QString::fromUtf8("Abc\u0661\u0662"));
    // Set as "Abc" with two Arabic-Indic digits and typed with Latin ones, it opens; with a small
    // "a" it does not.
    EXPECT_TRUE(Core::PasswordHash::verify(mixed, QStringLiteral("Abc12")));
    EXPECT_FALSE(Core::PasswordHash::verify(mixed, QStringLiteral("abc12")));
}

// The users database is made only in a folder without companies. Beside company files a missing
// one is refused with what is missing and how to bring it back, and nothing is made: a new one
// would hand the companies to whoever knows the first administrator's password.
TEST(UsersDatabaseTest, IsNeverMadeAgainBesideCompanyFiles)
{
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("data"));
    const QString users = QDir(data).filePath(QStringLiteral("GroupsUsers.mdb"));
    // A company file is made with no users database beside it, the state left when that database
    // has been lost. The call also makes the data folder.
    Files::createCompanyFile(QDir(data).filePath(QStringLiteral("7.mdb")));
    EXPECT_TRUE(Files::holdsCompanyFiles(data));
    try {
        Files::ensureUsersDatabase(users);
        ADD_FAILURE() << "a users database was made beside a company";
    } catch (const DatabaseError &error) {
        // The expected text comes from the function that composes it, so rewording the message
        // does not break this test.
        EXPECT_EQ(error.userMessage(), Files::missingUsersDatabaseMessage(users));
    }
    // The company file must be the only file left: a refusal that came after the users file had
    // been started would show here.
    EXPECT_EQ(QDir(data).entryList(QDir::Files), QStringList{QStringLiteral("7.mdb")});

    // A folder holding only other files (a notebook's folder, a key) is a first run.
    const QString fresh = folder.filePath(QStringLiteral("fresh"));
    // Makes the folder and a subfolder in one call. A subfolder does not count as a company, so
    // the users database is made.
    QDir().mkpath(QDir(fresh).filePath(QStringLiteral("Notebook")));
    EXPECT_FALSE(Files::holdsCompanyFiles(fresh));
    EXPECT_TRUE(
        Files::ensureUsersDatabase(QDir(fresh).filePath(QStringLiteral("GroupsUsers.mdb"))));
}

// The books are their owner's alone: a first run's folders are made 0700 and its users database
// and company 0600 (other accounts of the machine read neither the books nor the password
// hashes), whatever the process's umask.
TEST(PrivateFilesTest, AFirstRunsFoldersAndFilesAreTheOwnersAlone)
{
    QTemporaryDir folder;
    const QString root = folder.filePath(QStringLiteral("home/DafatirDB"));
    // With a umask of 0 the modes found below are exactly those the code asked for; a usual umask
    // could hide a mode that is too wide.
    const mode_t umaskBefore = ::umask(0);   // the loosest umask: nothing is taken off
    // The result is kept and checked only after the umask is restored, since a failing ASSERT
    // returns at once and would leave the whole process with a umask of 0.
    const bool prepared = Core::prepareFirstRun(root, Core::FirstCompany::Empty);
    ::umask(umaskBefore);
    ASSERT_TRUE(prepared);
    // Returns only the nine permission bits, without the file type. If stat fails, the zeroed
    // structure gives 0, which matches neither expected mode.
    const auto mode = [](const QString &path) {
        struct stat status{};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
        return int(status.st_mode & 0777);
    };
    // The parent folder did not exist either, so each level made on the way to the root must be
    // private, not just the last.
    EXPECT_EQ(mode(folder.filePath(QStringLiteral("home"))), 0700);
    EXPECT_EQ(mode(root), 0700);
    for (const char *name : {"GroupsUsers.mdb", "1.mdb"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(mode(QDir(root).filePath(QLatin1String(name))), 0600);
    }
}

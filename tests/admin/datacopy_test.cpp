#include "admin/datacopy.h"

#include "admin/autobackup.h"
#include "core/companyopening.h"
#include "core/databasefiles.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/databaseinuse.h"
#include "platform/errors.h"
#include "platform/fileaccess.h"
#include "platform/paths.h"
#include "tests/support/companytest.h"
#include "tests/support/heldlocks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Admin::DataCopy;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class DataCopyTest : public TestSupport::CompanyTest
{
protected:
    void SetUp() override
    {
        TestSupport::CompanyTest::SetUp();
        disk = pathOf(s("usb"));
        QDir().mkpath(disk);
        companyFile = Core::CompanyOpening::companyFilePath(root, s("1"));
    }

    int accounts(Platform::Connection &db, int number)
    {
        return db.scalar(s("SELECT count(*) FROM Facmast WHERE MS_NUM = :n"), {{s("n"), number}})
            .toInt();
    }

    QString disk;
    QString companyFile;
};

// An open company is copied out whole, rows still in its write-ahead log included; a copy is
// never written over it while this program or another one has it open (the open windows would
// go on over books changed under them), and the file stays as it was. Once closed it can be.
TEST_F(DataCopyTest, AnOpenCompanyIsCopiedOutWholeButNeverWrittenOver)
{
    ASSERT_TRUE(open("1"));
    Platform::Connection &live = dm1f->ADOAccnt;
    live.execute(s("PRAGMA wal_autocheckpoint=0"));
    live.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (101, 'الصندوق')"));
    ASSERT_GT(QFileInfo(companyFile + s("-wal")).size(), 0);

    const QString copy = QDir(disk).filePath(s("1.mdb"));
    Result result = copyFile(companyFile, copy);
    ASSERT_TRUE(result.ok) << result.detail.toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy + s(".part")));
    {
        Platform::Connection copied(s("copied"));
        copied.openReadOnly(copy);
        EXPECT_EQ(accounts(copied, 101), 1);
    }

    // Work goes on after the copy; the copy is refused over the open company.
    live.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (102, 'البنك')"));
    result = copyFile(copy, companyFile);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.detail.startsWith(s("الملف مفتوح الآن"))) << result.detail.toStdString();
    EXPECT_EQ(accounts(live, 101) + accounts(live, 102), 2);
    dm1f->ADOAccnt.close();
    {
        Platform::Connection otherUser(s("another user"));
        otherUser.open(companyFile);
        EXPECT_FALSE(copyFile(copy, companyFile).ok);
        EXPECT_EQ(accounts(otherUser, 101) + accounts(otherUser, 102), 2);
        EXPECT_EQ(otherUser.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));
    }

    // Nobody has it open: the copy takes its place.
    result = copyFile(copy, companyFile);
    ASSERT_TRUE(result.ok) << result.detail.toStdString();
    Platform::Connection reopened(s("reopened"));
    reopened.open(companyFile);
    EXPECT_EQ(accounts(reopened, 101) + accounts(reopened, 102) * 10, 1);
    EXPECT_EQ(reopened.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));
}

TEST_F(DataCopyTest, ADatabaseIsOnlyReplacedByASoundDatabase)
{
    const QString garbage = QDir(disk).filePath(s("1.mdb"));
    writeText(garbage, "not a database at all");
    const Result result = copyFile(garbage, companyFile);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.detail.isEmpty());
    Platform::Connection company(s("company"));
    company.open(companyFile);
    EXPECT_EQ(company.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));
}

TEST_F(DataCopyTest, PlainFilesReplaceTheirTargetWholeAndFailuresAreReported)
{
    const QString note = QDir(root).filePath(s("note.txt"));
    const QString target = QDir(disk).filePath(s("note.txt"));
    writeText(note, "new text");
    writeText(target, "old text that is longer");
    Result result = copyFile(note, target);
    ASSERT_TRUE(result.ok) << result.detail.toStdString();
    EXPECT_EQ(readText(target), QByteArray("new text"));

    const struct { const char *name; QString source; QString target; } failures[] = {
        {"missing source", QDir(root).filePath(s("none.txt")), target},
        {"folder as source", disk, QDir(root).filePath(s("usb2"))},
        {"missing target folder", note, QDir(disk).filePath(s("no/such/folder/note.txt"))},
        {"same file", note, note},
    };
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.name);
        result = copyFile(failure.source, failure.target);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.detail.isEmpty());
        EXPECT_TRUE(failureMessage(s("تعذر النسخ"), result).startsWith(s("تعذر النسخ\n")));
    }
    EXPECT_EQ(readText(target), QByteArray("new text"));
    EXPECT_EQ(QDir(disk).entryList(QDir::Files), QStringList{s("note.txt")});
}

TEST_F(DataCopyTest, DatedCopiesFoldersAndDeletions)
{
    EXPECT_EQ(datedCopyName(s("1.mdb"), QDate(2026, 3, 5)), s("1.mdb__05_03_2026"));
    EXPECT_EQ(datedCopyTarget(root, companyFile, QDate(2026, 11, 25)),
              root + s("/QmBuckUp/1.mdb__25_11_2026"));
    for (const char *name : {"1.mdb-wal", "1.mdb-shm", "x-journal", "1.mdb.part"})
        EXPECT_TRUE(isCompanionFile(s(name))) << name;
    EXPECT_FALSE(isCompanionFile(s("1.mdb")));

    Result result = makeFolder(disk, s("نسخ مارس"));
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(QFileInfo(QDir(disk).filePath(s("نسخ مارس"))).isDir());
    EXPECT_FALSE(makeFolder(disk, s("نسخ مارس")).ok);
    EXPECT_FALSE(makeFolder(disk, s("  ")).ok);
    EXPECT_FALSE(makeFolder(disk, s("a/b")).ok);

    // A database goes with its journal files; a folder only when it is empty.
    const QString copy = QDir(disk).filePath(s("نسخ مارس/1.mdb"));
    ASSERT_TRUE(copyFile(companyFile, copy).ok);
    writeText(copy + s("-wal"), "stale");
    result = remove(QDir(disk).filePath(s("نسخ مارس")));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.detail.isEmpty());
    ASSERT_TRUE(remove(copy).ok);
    EXPECT_FALSE(QFileInfo::exists(copy + s("-wal")));
    EXPECT_TRUE(remove(QDir(disk).filePath(s("نسخ مارس"))).ok);
    EXPECT_FALSE(remove(QDir(disk).filePath(s("نسخ مارس"))).ok);
}

// A database that a connection has open (the company being worked on here, or by another user)
// is not deleted: on this system the file would leave its folder while the connection went on
// writing into it, and what is still in its write-ahead log would be lost with the log. Once
// nobody has it open it goes, with its journal files.
TEST_F(DataCopyTest, ADatabaseInUseIsNotDeleted)
{
    ASSERT_TRUE(open("1"));
    Platform::Connection &live = dm1f->ADOAccnt;
    live.execute(s("PRAGMA wal_autocheckpoint=0"));
    live.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (101, 'الصندوق')"));
    const Result refused = remove(companyFile);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.detail.startsWith(s("الملف مفتوح الآن"))) << refused.detail.toStdString();
    EXPECT_TRUE(QFileInfo::exists(companyFile));
    EXPECT_GT(QFileInfo(companyFile + s("-wal")).size(), 0);
    live.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (102, 'البنك')"));
    dm1f->ADOAccnt.close();
    {
        Platform::Connection reopened(s("reopened"));
        reopened.open(companyFile);
        EXPECT_EQ(accounts(reopened, 101) + accounts(reopened, 102), 2);
        EXPECT_FALSE(remove(companyFile).ok);   // another user's connection
    }
    const Result deleted = remove(companyFile);
    EXPECT_TRUE(deleted.ok) << deleted.detail.toStdString();
    EXPECT_FALSE(QFileInfo::exists(companyFile));
    EXPECT_FALSE(QFileInfo::exists(companyFile + s("-wal")));
}

// Restoring never writes over a file of the data folder and takes only the program's own
// databases; each refusal says why, and nothing is written for it.
TEST_F(DataCopyTest, RestoringTakesOnlyTheProgramsDatabasesIntoAFreeName)
{
    ASSERT_TRUE(open("1"));
    dm1f->ADOAccnt.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (101, 'الصندوق')"));
    // A copy of the company, changed by `change` (statements run on the copy).
    auto companyCopy = [this](const char *name, const char *change) {
        const QString copy = QDir(disk).filePath(s(name));
        EXPECT_TRUE(copyFile(companyFile, copy).ok);
        if (*change) {
            Platform::Connection changed(s("changed"));
            changed.open(copy);
            changed.executeScript(s(change));
        }
        return copy;
    };
    const QString notOurs = s("الملف ليس قاعدة بيانات من قواعد هذا البرنامج");
    const QString usersFile = QDir(root).filePath(s("GroupsUsers.mdb"));
    const QString renamedUsers = QDir(disk).filePath(s("6.mdb"));
    ASSERT_TRUE(copyFile(usersFile, renamedUsers).ok);
    writeText(QDir(disk).filePath(s("10.mdb")), "a text file, not a database");
    const struct
    {
        const char *name;
        QString source;
        QString reason;   // empty: restored
    } cases[] = {
        {"a copy under a free name", companyCopy("5.mdb", ""), QString()},
        {"a copy over the company", companyCopy("1.mdb", ""),
         s("يوجد في مجلد البيانات ملف بهذا الاسم، ولا يكتب الإرجاع فوق ملف موجود")},
        {"the users database renamed", renamedUsers,
         notOurs + s("\nلا يوجد فيه الجدول GroupOptions")},
        {"a trigger of its own",
         companyCopy("7.mdb", "CREATE TRIGGER Spy AFTER INSERT ON Fbills BEGIN "
                              "DELETE FROM AcTran; END;"),
         s("الملف يحمل مشغلات أو طرق عرض ليست من البرنامج: Spy")},
        {"the program's trigger rewritten",
         companyCopy("8.mdb", "DROP TRIGGER AcTran_TakeEntry; "
                              "CREATE TRIGGER AcTran_TakeEntry AFTER INSERT ON AcTran BEGIN "
                              "DELETE FROM Facmast; END;"),
         s("الملف يحمل مشغلات أو طرق عرض ليست من البرنامج: AcTran_TakeEntry")},
        {"a view of its own", companyCopy("9.mdb", "CREATE VIEW Everything AS SELECT * FROM Facmast;"),
         s("الملف يحمل مشغلات أو طرق عرض ليست من البرنامج: Everything")},
        {"a column of its own",
         companyCopy("11.mdb", "ALTER TABLE Fbills ADD COLUMN Hidden TEXT;"),
         notOurs + s("\nأعمدة الجدول Fbills ليست أعمدة البرنامج")},
        // An earlier version's file lacks the later columns: the database upgrade adds them.
        {"a copy made before a column was added",
         companyCopy("12.mdb", "ALTER TABLE Fbills DROP COLUMN Bl_expnc3;"), QString()},
        {"not a database", QDir(disk).filePath(s("10.mdb")), s("الملف ليس قاعدة بيانات")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = QDir(root).filePath(QFileInfo(c.source).fileName());
        const bool existed = QFileInfo::exists(target);
        const Result result = restoreFile(c.source, root);
        EXPECT_EQ(result.ok, c.reason.isEmpty());
        EXPECT_EQ(result.detail, c.reason);
        EXPECT_EQ(result.target, target);
        EXPECT_EQ(QFileInfo::exists(target), existed || c.reason.isEmpty());
    }
    // The restored copy holds the company as copied; the open company is untouched.
    Platform::Connection restored(s("restored"));
    restored.openReadOnly(QDir(root).filePath(s("5.mdb")));
    EXPECT_EQ(accounts(restored, 101), 1);
    EXPECT_EQ(accounts(dm1f->ADOAccnt, 101), 1);

    // The users database comes back under its own name into a folder that lacks it.
    const QString emptyFolder = pathOf(s("new-data"));
    QDir().mkpath(emptyFolder);
    const QString usersCopy = QDir(disk).filePath(s("GroupsUsers.mdb"));
    ASSERT_TRUE(copyFile(usersFile, usersCopy).ok);
    EXPECT_TRUE(restoreFile(usersCopy, emptyFolder).ok);
    EXPECT_TRUE(QFileInfo::exists(QDir(emptyFolder).filePath(s("GroupsUsers.mdb"))));
}

// What the copy window cannot do is said in Arabic, naming no more than the paths; the technical
// words go to the log.
TEST_F(DataCopyTest, FailuresAreToldInArabicAndTheirDetailLogged)
{
    const QString folder = QDir(disk).filePath(s("full"));
    QDir().mkpath(folder);
    writeText(QDir(folder).filePath(s("notes.txt")), "kept");
    const QString text = QDir(disk).filePath(s("text.mdb"));
    writeText(text, "not a database");
    const QString copy = QDir(disk).filePath(s("1.mdb"));
    ASSERT_TRUE(copyFile(companyFile, copy).ok);
    const QString none = QDir(disk).filePath(s("none.mdb"));
    const struct
    {
        const char *what;
        std::function<Result()> run;
    } failures[] = {
        {"a missing file deleted", [&] { return remove(none); }},
        {"a folder that is not empty deleted", [&] { return remove(folder); }},
        {"a folder named with a slash", [&] { return makeFolder(disk, s("a/b")); }},
        {"a folder that exists made", [&] { return makeFolder(disk, s("full")); }},
        {"a missing file copied", [&] { return copyFile(none, copy); }},
        {"a file copied onto a folder", [&] { return copyFile(companyFile, folder); }},
        {"a file copied onto itself", [&] { return copyFile(copy, copy); }},
        {"a text copied over a database", [&] { return copyFile(text, copy); }},
    };
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.what);
        const Result result = failure.run();
        EXPECT_FALSE(result.ok);
        QString words = failureMessage(s("تعذر النسخ"), result);
        for (const QString &path : {result.target, companyFile, copy, text, folder, none})
            words.remove(QDir::toNativeSeparators(path));
        EXPECT_FALSE(words.contains(QRegularExpression(s("[A-Za-z]")))) << words.toStdString();
        EXPECT_FALSE(result.logDetail.isEmpty());
    }
}

// The copy window, the automatic and the dated backups and the start-up check, run on the open
// company and the open users database, on a local disk and on a share: each does what it does
// (or refuses what it must) and the program's locks on both files stay as they were. A lock
// given up would let another program take the file for nobody's and write it, or delete its log,
// under this one.
class OpenFilesTest : public DataCopyTest,
                      public ::testing::WithParamInterface<Platform::FileSystemKind>
{
protected:
    void SetUp() override
    {
        m_kind = std::make_unique<Platform::SimulatedFileSystem>(GetParam());
        DataCopyTest::SetUp();
    }

    void TearDown() override
    {
        DataCopyTest::TearDown();
        m_kind.reset();
    }

    std::unique_ptr<Platform::SimulatedFileSystem> m_kind;
};

TEST_P(OpenFilesTest, EveryLookAtTheOpenCompanyAndUsersDatabaseKeepsTheProgramsLocks)
{
    ASSERT_TRUE(open("1"));
    const QString users = dm1f->ADOGroupsUsers.path();
    const QDate day(2026, 3, 5);
    const struct
    {
        const char *what;
        std::function<bool()> look;   // whether it did what it does
    } looks[] = {
        {"isDatabaseFile", [&] { return Admin::AutoBackup::isDatabaseFile(companyFile); }},
        {"isUsersDatabase",
         [&] { return isUsersDatabase(users) && !isUsersDatabase(companyFile); }},
        {"copyRefusal",
         [&] {
             return !copyRefusal(companyFile, QDir(disk).filePath(s("1.mdb")), root)
                 && !copyRefusal(users, datedCopyTarget(root, users, day), root);
         }},
        {"deleteRefusal",
         [&] { return !deleteRefusal(companyFile, root) && deleteRefusal(users, root); }},
        {"copied out", [&] { return copyFile(companyFile, QDir(disk).filePath(s("1.mdb"))).ok; }},
        {"dated copy of the users database",
         [&] { return copyFile(users, datedCopyTarget(root, users, day)).ok; }},
        {"copied over, refused",
         [&] {
             const Result result = copyFile(QDir(disk).filePath(s("1.mdb")), companyFile);
             return !result.ok && result.detail.startsWith(s("الملف مفتوح الآن"));
         }},
        {"deleted, refused", [&] { return !remove(companyFile).ok; }},
        {"restored under its name, refused",
         [&] { return !restoreFile(QDir(disk).filePath(s("1.mdb")), root).ok; }},
        {"foreignDatabase",
         [&] {
             return !foreignDatabase(companyFile,
                                     Core::DatabaseFiles::referenceFile(
                                         Core::DatabaseFiles::EmptyCompanyFile),
                                     {s("Facmast")});
         }},
        {"the automatic backup",
         [&] {
             return Admin::AutoBackup::backupCompanyFile(companyFile, s("1"), s("D"), day).ok;
         }},
        {"the start-up check of the users database",
         [&] {
             Core::DatabaseFiles::requireSoundUsersDatabase(users);
             return true;
         }},
        {"isDatabaseInUse",
         [&] {
             return Platform::isDatabaseInUse(companyFile) && Platform::isDatabaseInUse(users);
         }},
    };
    Platform::Paths::setBackupRoot(pathOf(s("backups")));
    // A read under way on each holds its shared lock, on a share too.
    Platform::Statement readingCompany(dm1f->ADOAccnt, s("SELECT name FROM sqlite_master"));
    Platform::Statement readingUsers(dm1f->ADOGroupsUsers, s("SELECT Code FROM Users"));
    ASSERT_TRUE(readingCompany.next());
    ASSERT_TRUE(readingUsers.next());
    const QStringList companyLocks = TestSupport::locksHeldOn(companyFile);
    const QStringList usersLocks = TestSupport::locksHeldOn(users);
    ASSERT_FALSE(companyLocks.isEmpty());
    ASSERT_FALSE(usersLocks.isEmpty());
    for (const auto &look : looks) {
        SCOPED_TRACE(look.what);
        try {
            EXPECT_TRUE(look.look());
        } catch (const Platform::AppError &error) {
            ADD_FAILURE() << error.what();
        }
        EXPECT_EQ(TestSupport::locksHeldOn(companyFile).join(QStringLiteral(" | ")).toStdString(),
                  companyLocks.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(TestSupport::locksHeldOn(users).join(QStringLiteral(" | ")).toStdString(),
                  usersLocks.join(QStringLiteral(" | ")).toStdString());
    }
}

// A company another workstation has open, idle (over a share it then holds no lock of
// SQLite's): it is not deleted, copied over nor restored over, and the refusal names the
// program of this computer that holds it. Once it is closed, it can be.
TEST_P(OpenFilesTest, ACompanyOpenElsewhereIsSeenEvenIdle)
{
    const QString copy = QDir(disk).filePath(s("1.mdb"));
    ASSERT_TRUE(copyFile(companyFile, copy).ok);
    QProcess other;
    other.start(s(DAFATIR_SHARE_CHILD),
                {companyFile, GetParam() == Platform::FileSystemKind::Local ? s("local")
                                                                            : s("network"),
                 s("idle"), s("0")});
    ASSERT_TRUE(other.waitForStarted());
    ASSERT_TRUE(other.waitForReadyRead(10000));
    ASSERT_EQ(other.readLine().trimmed(), QByteArray("holding"));
    const QString holder = QString::number(other.processId());

    const Result deleted = remove(companyFile);
    EXPECT_FALSE(deleted.ok);
    EXPECT_EQ(deleted.detail, inUseRefusal(companyFile, s("الحذف")));
    EXPECT_TRUE(deleted.detail.contains(s("يفتحه على هذا الجهاز: ")) && deleted.detail.contains(holder))
        << deleted.detail.toStdString();
    const Result replaced = copyFile(copy, companyFile);
    EXPECT_FALSE(replaced.ok);
    EXPECT_TRUE(replaced.detail.startsWith(s("الملف مفتوح الآن في البرنامج أو عند مستخدم آخر: "
                                             "أغلق المجموعة ثم أعد النسخ")));
    EXPECT_TRUE(replaced.detail.contains(holder)) << replaced.detail.toStdString();
    EXPECT_FALSE(restoreFile(copy, root).ok);
    EXPECT_TRUE(QFileInfo::exists(companyFile));

    other.write("\n");
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    EXPECT_TRUE(copyFile(copy, companyFile).ok);
    EXPECT_TRUE(remove(companyFile).ok);
    EXPECT_FALSE(QFileInfo::exists(companyFile));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OpenFilesTest,
                         ::testing::Values(Platform::FileSystemKind::Local,
                                           Platform::FileSystemKind::Network),
                         [](const ::testing::TestParamInfo<Platform::FileSystemKind> &info) {
                             return std::string(info.param == Platform::FileSystemKind::Local
                                                    ? "local"
                                                    : "network");
                         });

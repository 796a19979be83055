#include "admin/datacopy.h"

#include "core/companyopening.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "tests/support/companytest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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

/*
 * Runs the company backup on real SQLite files and judges it by what is on the disk afterwards and
 * by opening the copy. The first two tests set the backup root, below which the company code and
 * the day make up the target folder. The failure and busy-file tests call copyDatabase directly,
 * so that they choose both paths themselves. Between them they cover rows still in the write-ahead
 * log, a second backup on one day, failures that must leave no file, and a source that changes
 * during the copy.
 */
#include "admin/autobackup.h"

#include "core/companyopening.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/paths.h"
#include "tests/support/companytest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <atomic>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace Admin::AutoBackup;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The mask keeps the nine permission bits and drops the file type. A path that cannot be read
// gives -1, which equals no mode, so a missing file fails the comparison.
int modeOf(const QString &path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 0777);
}

} // namespace

class AutoBackupTest : public TestSupport::CompanyTest
{
};

TEST_F(AutoBackupTest, TheCopyGoesIntoTheDayFolderOfTheCompanyBelowTheBackupRoot)
{
    Platform::Paths::setBackupRoot(pathOf(s("backups")));
    const QString backups = pathOf(s("backups"));
    // Once a backup root is set, the drive no longer matters: none, a capital or a small letter
    // all lead to the same folder.
    const struct { const char *drive; } drives[] = {{""}, {"C"}, {"d"}, {"E"}};
    for (const auto &d : drives) {
        SCOPED_TRACE(d.drive);
        EXPECT_EQ(backupRootOfDrive(s(d.drive)), backups);
    }
    // Month and day are padded to two digits, so 5 March gives 20260305 and the folder names sort
    // by date.
    EXPECT_EQ(dayFolder(backups, s("A7"), QDate(2026, 3, 5)), backups + s("/A7/20260305"));
    EXPECT_EQ(dayFolder(backups, s("A7"), QDate(2026, 11, 25)), backups + s("/A7/20261125"));
}

TEST_F(AutoBackupTest, ALiveFileIsCopiedWholeAndTheRestoredCopyOpens)
{
    Platform::Paths::setBackupRoot(pathOf(s("DafatirDbBackUp")));
    const QString companyFile = Core::CompanyOpening::companyFilePath(root, s("1"));

    // Another program still has the file open with rows in its write-ahead log.
    Platform::Connection live(s("live"));
    live.open(companyFile);
    // Without automatic checkpoints the new row stays in the -wal file, where copying the company
    // file alone would miss it.
    live.execute(s("PRAGMA wal_autocheckpoint=0"));
    live.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (101, 'الصندوق')"));
    ASSERT_TRUE(QFileInfo(companyFile + s("-wal")).size() > 0);

    const QDate day(2026, 3, 5);
    Result result = backupCompanyFile(companyFile, s("1"), s("D"), day);
    ASSERT_TRUE(result.ok) << result.detail.toStdString();
    const QString copy = pathOf(s("DafatirDbBackUp/1/20260305/1.mdb"));
    EXPECT_EQ(QFileInfo(result.target).absoluteFilePath(), QFileInfo(copy).absoluteFilePath());
    // The copy has to be complete in one file, since the restore below takes the .mdb alone.
    EXPECT_FALSE(QFileInfo::exists(copy + s("-wal")));
    EXPECT_FALSE(QFileInfo::exists(copy + s(".part")));
    // The backup folders and the copy are the owner's alone.
    for (const char *folder :
         {"DafatirDbBackUp", "DafatirDbBackUp/1", "DafatirDbBackUp/1/20260305"})
        EXPECT_EQ(modeOf(pathOf(s(folder))), 0700) << folder;
    EXPECT_EQ(modeOf(copy), 0600);

    // A second closing the same day replaces that day's copy with the later state.
    live.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (102, 'البنك')"));
    // The same day gives the same target, so there is still one day folder. Row 102, found in the
    // restored company, shows that the file in it was replaced.
    result = backupCompanyFile(companyFile, s("1"), s("D"), day);
    ASSERT_TRUE(result.ok) << result.detail.toStdString();
    EXPECT_EQ(QDir(pathOf(s("DafatirDbBackUp/1"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{s("20260305")});
    live.close();

    // Restored under another company code, the copy opens as a company with both rows.
    ASSERT_TRUE(QFile::copy(copy, Core::CompanyOpening::companyFilePath(root, s("9"))));
    ASSERT_TRUE(open("9"));
    Platform::Connection &restored = dm1f->ADOAccnt;
    EXPECT_EQ(restored.scalar(s("SELECT count(*) FROM Facmast WHERE MS_NUM IN (101, 102)")).toInt(),
              2);
    EXPECT_EQ(restored.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));
}

TEST_F(AutoBackupTest, AFailedCopyIsReportedAndLeavesNothingBehind)
{
    exec(s("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1);"));
    // The backup root is a plain file, so no folder can be made below it.
    QFile blocker(pathOf(s("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Each case fails for its own reason: a target below a plain file, a source that does not
    // exist, and a source that is no database.
    const struct { const char *name; QString source; QString target; } cases[] = {
        {"folder cannot be made", pathOf(s("test.db")), pathOf(s("blocked/1/20260305/test.db"))},
        {"company file missing", pathOf(s("none.db")), pathOf(s("out/none.db"))},
        {"not a database", pathOf(s("blocked")), pathOf(s("out/blocked.db"))},
    };
    QFile notDatabase(pathOf(s("blocked")));
    ASSERT_TRUE(notDatabase.open(QIODevice::WriteOnly));
    // The file needs content: SQLite takes an empty file for an empty database, and the copy could
    // then succeed. It goes on blocking the folder of the first case as well.
    notDatabase.write(QByteArray(4096, 'x'));
    notDatabase.close();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = copyDatabase(c.source, c.target);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.detail.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(c.target));
        EXPECT_FALSE(QFileInfo::exists(c.target + s(".part")));
        EXPECT_TRUE(failureMessage(result).contains(QDir::toNativeSeparators(c.target)));
        // Arabic on the screen, but for the paths it names; the technical words in the log.
        QString words = failureMessage(result);
        // The order matters: the target goes before its folder. Were the folder removed first, a
        // rest such as /none.db would stay in the text and its Latin letters would fail the check.
        for (const QString &path : {c.source, c.target, QFileInfo(c.target).absolutePath()})
            words.remove(QDir::toNativeSeparators(path));
        EXPECT_FALSE(words.contains(QRegularExpression(s("[A-Za-z]")))) << words.toStdString();
        EXPECT_FALSE(result.logDetail.isEmpty());
    }
}

// Another program writing the file all the time makes the online copy start again; the copy
// still ends, whole and sound, instead of starting again for ever.
TEST_F(AutoBackupTest, ACopyOfAFileWrittenAllTheTimeEnds)
{
    const QString source = pathOf(s("busy.db"));
    {
        // The inner block closes this connection before the writer starts. 3000 rows of 1000 hex
        // characters make about 3 MB, enough for writes to fall within the copy.
        Platform::Connection setup(s("setup"));
        setup.open(source, true);
        setup.executeScript(s("CREATE TABLE T (Id INTEGER PRIMARY KEY, Body TEXT);"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < 3000) INSERT INTO T (Body) SELECT hex(randomblob(500)) "
                              "FROM n;"));
    }
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    // The thread has a connection of its own, but takes source, stop and writes by reference, so
    // it must have ended before this test returns.
    QThread *writer = QThread::create([&] {
        Platform::Connection other(s("writer"));
        other.open(source);
        while (!stop) {
            // The ids go round: write 0 changes row 1, write 2999 row 3000, write 3000 row 1
            // again.
            other.execute(s("UPDATE T SET Body = hex(randomblob(500)) WHERE Id = :i"),
                          {{s("i"), writes % 3000 + 1}});
            ++writes;
        }
    });
    writer->start();
    // Five finished writes show that the writer is really at work before the copy begins.
    while (writes < 5)
        QThread::msleep(1);
    const Result result = copyDatabase(source, pathOf(s("copy/busy.db")));
    // The writer is stopped and waited for before the ASSERT, which returns at once on failure and
    // would leave the thread using variables that are gone. Only a finished thread may be deleted.
    stop = true;
    writer->wait();
    delete writer;
    ASSERT_TRUE(result.ok) << result.detail.toStdString();
    Platform::Connection copy(s("copy"));
    copy.open(result.target);
    // The writer changes rows but adds and removes none, so the count is 3000 whichever moment the
    // copy holds.
    EXPECT_EQ(copy.scalar(s("SELECT count(*) FROM T")).toInt(), 3000);
    EXPECT_EQ(copy.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));
}

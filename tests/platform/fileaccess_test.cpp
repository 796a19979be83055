#include "platform/connection.h"
#include "platform/databaseinuse.h"
#include "platform/errors.h"
#include "platform/fileaccess.h"
#include "platform/regularfile.h"
#include "tests/support/heldlocks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace Platform;
using TestSupport::locksHeldOn;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

const char *nameOf(FileSystemKind kind)
{
    switch (kind) {
    case FileSystemKind::Local:
        return "local";
    case FileSystemKind::Network:
        return "network";
    case FileSystemKind::Other:
        return "other";
    }
    return "?";
}

// A company-like file with one table, saved rows named by who saved them.
void makeFile(const QString &path)
{
    Connection connection(s("maker"));
    connection.open(path, true);
    connection.executeScript(s("CREATE TABLE Saved (Id INTEGER PRIMARY KEY, Who TEXT)"));
}

// Who saved the rows of the file, in their order, read as the file system in force reads it.
QStringList savedBy(const QString &path)
{
    Connection reader(s("reader"));
    reader.openReadOnly(path);
    QStringList who;
    Statement rows(reader, s("SELECT Who FROM Saved ORDER BY Id"));
    while (rows.next())
        who << rows.value(0).toString();
    return who;
}

} // namespace

// The statfs magic number and the mount type tell the kinds apart; a FUSE file system is a
// network one only when the program serving it is known to reach over the network.
TEST(FileSystemKinds, AreToldByMagicNumberAndMountType)
{
    const struct
    {
        quint64 magic;
        const char *mountType;
        FileSystemKind kind;
    } cases[] = {
        {0xEF53, "ext4", FileSystemKind::Local},
        {0x58465342, "xfs", FileSystemKind::Local},
        {0x01021994, "tmpfs", FileSystemKind::Local},
        {0x794C7630, "overlay", FileSystemKind::Local},
        {0x6969, "nfs4", FileSystemKind::Network},
        {0x517B, "smbfs", FileSystemKind::Network},
        {0xFE534D42, "smb3", FileSystemKind::Network},
        {0xFF534D42, "cifs", FileSystemKind::Network},
        {0x01021997, "9p", FileSystemKind::Network},
        {0x00C36400, "ceph", FileSystemKind::Network},
        {0x65735546, "fuse.sshfs", FileSystemKind::Network},
        {0x65735546, "fuse.rclone", FileSystemKind::Network},
        {0x65735546, "fuseblk", FileSystemKind::Other},
        {0x65735546, "fuse.encfs", FileSystemKind::Other},
        {0x4d44, "vfat", FileSystemKind::Other},
        {0x9fa0, "proc", FileSystemKind::Other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mountType);
        EXPECT_EQ(fileSystemKindOf(c.magic, s(c.mountType)), c.kind);
    }
}

// Folders of this machine: a temporary folder and a tmpfs are local disks, a file not made yet
// is judged by its folder, /proc is no disk the program knows; a simulated kind, then the
// environment, come before what the file system says.
TEST(FileSystemKinds, OfThisMachinesFoldersAndAsSimulatedOrSet)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notMadeYet = folder.filePath(s("new.mdb"));
    EXPECT_EQ(fileSystemKind(folder.path()), FileSystemKind::Local);
    EXPECT_EQ(fileSystemKind(notMadeYet), FileSystemKind::Local);
    if (QFileInfo(s("/dev/shm")).isWritable()) {
        QTemporaryDir inMemory(s("/dev/shm/fileaccess-XXXXXX"));
        EXPECT_EQ(fileSystemKind(inMemory.filePath(s("x.mdb"))), FileSystemKind::Local);
    }
    EXPECT_EQ(fileSystemKind(s("/proc/self/status")), FileSystemKind::Other);
    EXPECT_EQ(fileSystemKind(s("/no/such/folder/x.mdb")), FileSystemKind::Other);

    {
        const SimulatedFileSystem network(FileSystemKind::Network);
        EXPECT_EQ(fileSystemKind(notMadeYet), FileSystemKind::Network);
        {
            const SimulatedFileSystem other(FileSystemKind::Other);
            EXPECT_EQ(fileSystemKind(notMadeYet), FileSystemKind::Other);
        }
        EXPECT_EQ(fileSystemKind(notMadeYet), FileSystemKind::Network);
    }
    qputenv("DAFATIR_FILE_SYSTEM", "network");
    EXPECT_EQ(fileSystemKind(notMadeYet), FileSystemKind::Network);
    qunsetenv("DAFATIR_FILE_SYSTEM");
    EXPECT_EQ(fileSystemKind(notMadeYet), FileSystemKind::Local);
}

class SharedFileTest : public ::testing::Test
{
protected:
    QString pathOf(const char *name) const { return m_folder.filePath(s(name)); }

    QTemporaryDir m_folder;
};

// A local disk keeps write-ahead logging and the memory map; a network share, and a file system
// the program does not know, get the rollback journal, no memory map and no shared memory.
TEST_F(SharedFileTest, TheJournalFollowsTheKindOfFileSystem)
{
    const struct
    {
        FileSystemKind kind;
        const char *journal;
        bool mapped;
    } cases[] = {
        {FileSystemKind::Local, "wal", true},
        {FileSystemKind::Network, "delete", false},
        {FileSystemKind::Other, "delete", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(nameOf(c.kind));
        const SimulatedFileSystem kind(c.kind);
        const QString path = pathOf(nameOf(c.kind)) + s(".mdb");
        makeFile(path);
        Connection connection(s("company"));
        connection.open(path);
        EXPECT_EQ(connection.fileSystem(), c.kind);
        EXPECT_EQ(connection.scalar(s("PRAGMA journal_mode")).toString(), s(c.journal));
        EXPECT_EQ(connection.scalar(s("PRAGMA mmap_size")).toLongLong() > 0, c.mapped);
        EXPECT_EQ(connection.scalar(s("PRAGMA synchronous")).toInt(), 2);   // FULL
        TransactionGuard tx(connection);
        connection.execute(s("INSERT INTO Saved (Who) VALUES ('me')"));
        tx.commit();
        EXPECT_EQ(QFileInfo::exists(path + s("-shm")), c.kind == FileSystemKind::Local);
        EXPECT_EQ(isInWriteAheadLog(path), c.kind == FileSystemKind::Local);
    }
}

// A company file looked at as a file (before a copy, a restore or an opening) while this
// program reads it keeps the program's locks on it: were they given up, another workstation
// would write the file under the reader's feet.
TEST_F(SharedFileTest, LookingAtAnOpenCompanyFileKeepsItsLocks)
{
    for (const FileSystemKind kind : {FileSystemKind::Local, FileSystemKind::Network}) {
        SCOPED_TRACE(nameOf(kind));
        const SimulatedFileSystem simulated(kind);
        const QString path = pathOf(nameOf(kind)) + s("-locks.mdb");
        makeFile(path);
        Connection connection(s("company"));
        connection.open(path);
        connection.execute(s("INSERT INTO Saved (Who) VALUES ('a'), ('b')"));
        Statement reading(connection, s("SELECT Who FROM Saved"));
        ASSERT_TRUE(reading.next());   // a read under way holds the file's shared lock
        const QStringList held = locksHeldOn(path);
        ASSERT_FALSE(held.isEmpty());
        {
            const RegularFile looked(path, FileKind::Database);
            EXPECT_TRUE(looked.isOpen());
        }
        EXPECT_EQ(locksHeldOn(path), held);
        Connection second(s("second"));
        second.open(path);   // an opening looks at the file first too
        EXPECT_EQ(locksHeldOn(path), held);
    }
}

// Every look the program takes at a database file it may have open, read or asked about as a
// file, on a local disk and on a share: the program's locks on the file stay as they were after
// each (closing a descriptor of its own would give them all up), and each finds what it looks
// for.
TEST_F(SharedFileTest, EveryLookAtAnOpenDatabaseKeepsTheProgramsLocks)
{
    const struct
    {
        const char *what;
        std::function<bool(const QString &path)> look;   // whether it found what it looks for
    } looks[] = {
        {"its header read",
         [](const QString &path) {
             RegularFile file(path, FileKind::Database);
             return file.device().read(16) == QByteArray("SQLite format 3", 16);
         }},
        {"read whole",
         [](const QString &path) {
             const FileContents read = readRegularFile(path, FileKind::Database);
             return read.ok() && read.bytes.size() == QFileInfo(path).size()
                 && read.bytes.startsWith("SQLite format 3");
         }},
        {"its journal asked", [](const QString &path) {
             return isInWriteAheadLog(path) == (fileAccess(path).writeAheadLog());
         }},
        {"its state checked",
         [](const QString &path) {
             return databaseFileState(path, {s("Saved")}) == DatabaseFileState::Sound;
         }},
        {"asked whether in use", [](const QString &path) { return isDatabaseInUse(path); }},
        {"asked for its mark", [](const QString &path) { return isMarkedAsOpen(path); }},
        {"marked and the mark given up",
         [](const QString &path) { return HolderMark(path).isHeld(); }},
        {"opened and closed by another connection",
         [](const QString &path) {
             Connection other(s("other"));
             other.open(path);
             return other.scalar(s("SELECT count(*) FROM Saved")).toInt() == 2;
         }},
    };
    for (const FileSystemKind kind : {FileSystemKind::Local, FileSystemKind::Network}) {
        const SimulatedFileSystem simulated(kind);
        const QString path = pathOf(nameOf(kind)) + s("-looked.mdb");
        makeFile(path);
        Connection connection(s("company"));
        connection.open(path);
        connection.execute(s("INSERT INTO Saved (Who) VALUES ('a'), ('b')"));
        Statement reading(connection, s("SELECT Who FROM Saved"));
        ASSERT_TRUE(reading.next());   // a read under way holds the file's shared lock
        const QStringList held = locksHeldOn(path);
        ASSERT_FALSE(held.isEmpty());
        for (const auto &look : looks) {
            SCOPED_TRACE(std::string(nameOf(kind)) + ": " + look.what);
            EXPECT_TRUE(look.look(path));
            EXPECT_EQ(locksHeldOn(path), held);
        }
    }
}

// A database is read as the file that was looked at: one put at its name afterwards is not read.
TEST_F(SharedFileTest, ADatabaseIsReadAsTheFileLookedAt)
{
    const QString path = pathOf("looked.mdb");
    const QString other = pathOf("other.mdb");
    makeFile(path);
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    RegularFile looked(path, FileKind::Database);
    ASSERT_TRUE(looked.isOpen());
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));
    EXPECT_EQ(looked.device().read(16), QByteArray("SQLite format 3", 16));
}

// A connection marks the file it has open, and the mark is seen from another program whether
// the connection is reading or not, on a local disk and over a share, where an idle connection
// holds no lock of SQLite's; it goes when the connection closes, and with the program.
TEST_F(SharedFileTest, AnOpenFileIsMarkedAsOpenWhileItIsOpen)
{
    for (const FileSystemKind kind : {FileSystemKind::Local, FileSystemKind::Network}) {
        SCOPED_TRACE(nameOf(kind));
        const SimulatedFileSystem simulated(kind);
        const QString path = pathOf(nameOf(kind)) + s("-marked.mdb");
        makeFile(path);
        EXPECT_FALSE(isMarkedAsOpen(path));
        {
            Connection connection(s("company"));
            connection.open(path);
            EXPECT_TRUE(isMarkedAsOpen(path));
            EXPECT_TRUE(isDatabaseInUse(path));
            {
                Connection second(s("second"));
                second.openReadOnly(path);
            }
            EXPECT_TRUE(isMarkedAsOpen(path));   // the other connection's mark only went
        }
        EXPECT_FALSE(isMarkedAsOpen(path));
        EXPECT_FALSE(isDatabaseInUse(path));

        // Another program, idle: it holds no lock of SQLite's on the file, only its mark.
        QProcess other;
        other.start(s(DAFATIR_SHARE_CHILD), {path, s(nameOf(kind)), s("idle"), s("0")});
        ASSERT_TRUE(other.waitForStarted());
        ASSERT_TRUE(other.waitForReadyRead(10000));
        ASSERT_EQ(other.readLine().trimmed(), QByteArray("holding"));
        EXPECT_TRUE(isMarkedAsOpen(path));
        EXPECT_TRUE(isDatabaseInUse(path));
        EXPECT_TRUE(databaseHoldersLine(path).contains(QString::number(other.processId())));
        other.write("\n");
        ASSERT_TRUE(other.waitForFinished(10000));
        EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
        EXPECT_FALSE(isMarkedAsOpen(path));
        EXPECT_FALSE(isDatabaseInUse(path));

        // Killed while it had the file open: the system gave its mark up.
        other.start(s(DAFATIR_SHARE_CHILD), {path, s(nameOf(kind)), s("idle"), s("0")});
        ASSERT_TRUE(other.waitForStarted());
        ASSERT_TRUE(other.waitForReadyRead(10000));
        EXPECT_TRUE(isMarkedAsOpen(path));
        other.kill();
        ASSERT_TRUE(other.waitForFinished(10000));
        EXPECT_FALSE(isMarkedAsOpen(path));
    }
}

// A company a workstation kept in write-ahead logging, its last saves still in the log it left
// (it was switched off while saving), is opened over the share: the log is written into the
// file, nothing is lost, and the file goes on in the rollback journal without the log.
TEST_F(SharedFileTest, ALogLeftByAnotherWorkstationIsWrittenIntoTheFileFirst)
{
    const QString original = pathOf("kept.mdb");
    const QString left = pathOf("left.mdb");
    makeFile(original);
    {
        Connection workstation(s("workstation"));
        workstation.open(original);
        workstation.executeScript(s("PRAGMA wal_autocheckpoint=0"));
        for (const char *who : {"first", "second", "third"})
            workstation.execute(s("INSERT INTO Saved (Who) VALUES (:who)"), {{s("who"), s(who)}});
        // The files as the workstation left them when it went off.
        for (const char *suffix : {"", "-wal"})
            ASSERT_TRUE(QFile::copy(original + s(suffix), left + s(suffix)));
    }
    ASSERT_GT(QFileInfo(left + s("-wal")).size(), 0);

    const SimulatedFileSystem network(FileSystemKind::Network);
    {
        Connection company(s("company"));
        company.open(left);
        EXPECT_EQ(company.scalar(s("PRAGMA journal_mode")).toString(), s("delete"));
        EXPECT_FALSE(QFileInfo::exists(left + s("-wal")));
        EXPECT_FALSE(isInWriteAheadLog(left));
        company.execute(s("INSERT INTO Saved (Who) VALUES ('fourth')"));
    }
    EXPECT_EQ(savedBy(left), QStringList({s("first"), s("second"), s("third"), s("fourth")}));
}

// A workstation that works on the company from its own disk (write-ahead logging, the program
// taking that disk for a local one) while another reaches it over the share: the share's side
// never runs write-ahead logging over the network. It is refused in Arabic at opening while the
// other has the file open, and once the other has switched the file under it, its next read is
// refused instead of reading the log without the shared memory; nothing is written either time.
TEST_F(SharedFileTest, AWorkstationOnItsOwnDiskKeepsTheShareFromWriteAheadLogging)
{
    const QString path = pathOf("mixed.mdb");
    makeFile(path);
    auto local = std::make_unique<Connection>(s("on its own disk"));
    local->open(path);
    local->execute(s("INSERT INTO Saved (Who) VALUES ('local')"));

    const SimulatedFileSystem network(FileSystemKind::Network);
    Connection share(s("over the share"));
    share.setBusyTimeout(200);
    try {
        share.open(path);
        ADD_FAILURE() << "opened in write-ahead logging over the share";
    } catch (const BusyError &error) {
        EXPECT_EQ(error.userMessage(), Connection::sharedInWriteAheadLogMessage(path));
        EXPECT_TRUE(error.userMessage().contains(s("أغلق البرنامج على ذلك الجهاز")));
    }
    EXPECT_FALSE(share.isOpen());

    local.reset();
    share.open(path);
    EXPECT_EQ(share.scalar(s("PRAGMA journal_mode")).toString(), s("delete"));
    {
        const SimulatedFileSystem onItsOwnDisk(FileSystemKind::Local);
        local = std::make_unique<Connection>(s("on its own disk again"));
        local->open(path);
    }
    try {
        TransactionGuard tx(share);
        share.execute(s("INSERT INTO Saved (Who) VALUES ('share')"));
        tx.commit();
        ADD_FAILURE() << "wrote through a log it cannot share";
    } catch (const DatabaseError &error) {
        EXPECT_EQ(error.userMessage(), Connection::sharedInWriteAheadLogMessage(path));
    }
    local.reset();
    share.close();
    const SimulatedFileSystem onItsOwnDisk(FileSystemKind::Local);
    EXPECT_EQ(savedBy(path), QStringList({s("local")}));
}

// Two programs on one file, each as a separate process, behave alike in write-ahead logging on
// a local disk and in the rollback journal on a share: a save waits for another program's save
// and goes through when it ends within the busy timeout, is refused in Arabic with nothing
// written when it does not, and saves made at the same time by both are all kept.
class TwoWorkstationsTest : public SharedFileTest,
                            public ::testing::WithParamInterface<FileSystemKind>
{
protected:
    void SetUp() override
    {
        m_kind = std::make_unique<SimulatedFileSystem>(GetParam());
        m_path = pathOf("shared.mdb");
        makeFile(m_path);
        m_connection.open(m_path);
    }

    void TearDown() override
    {
        m_other.waitForFinished(30000);
        m_connection.close();
        m_kind.reset();
    }

    // Starts the other workstation and waits until it holds the file, for `action` (write or
    // read) held `milliseconds`, or for "save N".
    void startOther(const char *action, int amount, bool waitForHold = true)
    {
        m_other.start(s(DAFATIR_SHARE_CHILD),
                      {m_path, s(nameOf(GetParam())), s(action), QString::number(amount)});
        ASSERT_TRUE(m_other.waitForStarted());
        if (waitForHold) {
            ASSERT_TRUE(m_other.waitForReadyRead(10000));
            ASSERT_EQ(m_other.readLine().trimmed(), QByteArray("holding"));
        }
    }

    void finishOther()
    {
        ASSERT_TRUE(m_other.waitForFinished(30000));
        EXPECT_EQ(m_other.exitCode(), 0) << m_other.readAllStandardError().toStdString();
    }

    // Saves a row "me"; the milliseconds it took.
    qint64 save(int busyTimeout)
    {
        m_connection.setBusyTimeout(busyTimeout);
        QElapsedTimer took;
        took.start();
        TransactionGuard tx(m_connection);
        m_connection.execute(s("INSERT INTO Saved (Who) VALUES ('me')"));
        tx.commit();
        return took.elapsed();
    }

    std::unique_ptr<SimulatedFileSystem> m_kind;
    QString m_path;
    Connection m_connection{s("this workstation")};
    QProcess m_other;
};

TEST_P(TwoWorkstationsTest, ASaveIsRefusedWhileAnotherLastsTooLong)
{
    startOther("write", 1500);
    try {
        save(200);
        ADD_FAILURE() << "saved under another program's save";
    } catch (const BusyError &error) {
        EXPECT_EQ(error.userMessage(), Connection::busyMessage());
    }
    EXPECT_EQ(m_connection.transactionDepth(), 0);
    finishOther();
    EXPECT_EQ(savedBy(m_path), QStringList({s("child")}));
}

TEST_P(TwoWorkstationsTest, ASaveWaitsForAnotherThatEndsInTime)
{
    startOther("write", 400);
    EXPECT_GE(save(10000), 200);
    finishOther();
    EXPECT_EQ(savedBy(m_path), QStringList({s("child"), s("me")}));
}

// In the rollback journal a save waits for a reader of the file too, and is refused when the
// reader lasts past the busy timeout; in write-ahead logging the reader is not waited for.
TEST_P(TwoWorkstationsTest, AReaderIsWaitedForOnlyInTheRollbackJournal)
{
    const bool waitsForReaders = GetParam() != FileSystemKind::Local;
    startOther("read", 400);
    const qint64 took = save(10000);
    EXPECT_GE(took, waitsForReaders ? 200 : 0);
    finishOther();

    startOther("read", 1500);
    bool refused = false;
    try {
        save(200);
    } catch (const BusyError &error) {
        refused = true;
        EXPECT_EQ(error.userMessage(), Connection::busyMessage());
    }
    EXPECT_EQ(refused, waitsForReaders);
    finishOther();
    EXPECT_EQ(savedBy(m_path).count(s("me")), waitsForReaders ? 1 : 2);
}

TEST_P(TwoWorkstationsTest, SavesMadeAtOnceByBothAreAllKept)
{
    constexpr int Rows = 60;
    startOther("save", Rows, false);
    for (int row = 0; row < Rows; ++row)
        save(10000);
    finishOther();
    const QStringList saved = savedBy(m_path);
    EXPECT_EQ(saved.count(s("me")), Rows);
    for (int row = 1; row <= Rows; ++row)
        EXPECT_TRUE(saved.contains(s("child-%1").arg(row))) << row;
    EXPECT_EQ(m_connection.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, TwoWorkstationsTest,
                         ::testing::Values(FileSystemKind::Local, FileSystemKind::Network),
                         [](const ::testing::TestParamInfo<FileSystemKind> &info) {
                             return std::string(nameOf(info.param));
                         });

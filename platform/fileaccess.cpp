#include "fileaccess.h"

#include "regularfile.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <atomic>
#include <mutex>

#include <sqlite3.h>
#include <sys/vfs.h>

namespace Platform {

namespace {

constexpr quint64 FuseMagic = 0x65735546;

// The simulated kind (SimulatedFileSystem), or -1.
std::atomic<int> simulatedKind{-1};

// The mount type of the mount that holds the folder `canonicalPath`, as /proc/self/mountinfo
// names it; empty when it cannot be read.
QString mountTypeOf(const QString &canonicalPath)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Blanks and backslashes in mount points are written as octal escapes ("\040").
    const auto unescape = [](const QByteArray &field) {
        QByteArray plain;
        for (qsizetype at = 0; at < field.size(); ++at) {
            bool octal = false;
            const int code = at + 3 < field.size() && field.at(at) == '\\'
                ? field.mid(at + 1, 3).toInt(&octal, 8) : 0;
            plain += octal ? char(code) : field.at(at);
            if (octal)
                at += 3;
        }
        return QString::fromUtf8(plain);
    };
    QString best;
    QString type;
    const QList<QByteArray> lines = mounts.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 5 || separator < 0 || separator + 1 >= fields.size())
            continue;
        const QString point = unescape(fields.at(4));
        const bool holds = point == QLatin1String("/") || canonicalPath == point
            || canonicalPath.startsWith(point + QLatin1Char('/'));
        // A later mount on the same point hides the earlier one.
        if (holds && point.size() >= best.size()) {
            best = point;
            type = QString::fromUtf8(fields.at(separator + 1));
        }
    }
    return type;
}

// ---------------------------------------------------------------- VFS without shared memory

// A file of the VFS: SQLite's own file follows it in the same allocation.
struct ShareFile
{
    sqlite3_file base;
    sqlite3_file *real;
};

sqlite3_file *realOf(sqlite3_file *file)
{
    return reinterpret_cast<ShareFile *>(file)->real;
}

int shareClose(sqlite3_file *file)
{
    return realOf(file)->pMethods->xClose(realOf(file));
}
int shareRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    return realOf(file)->pMethods->xRead(realOf(file), buffer, amount, offset);
}
int shareWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    return realOf(file)->pMethods->xWrite(realOf(file), buffer, amount, offset);
}
int shareTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}
int shareSync(sqlite3_file *file, int flags)
{
    return realOf(file)->pMethods->xSync(realOf(file), flags);
}
int shareFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}
int shareLock(sqlite3_file *file, int level)
{
    return realOf(file)->pMethods->xLock(realOf(file), level);
}
int shareUnlock(sqlite3_file *file, int level)
{
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}
int shareCheckReservedLock(sqlite3_file *file, int *reserved)
{
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), reserved);
}
int shareFileControl(sqlite3_file *file, int operation, void *argument)
{
    return realOf(file)->pMethods->xFileControl(realOf(file), operation, argument);
}
int shareSectorSize(sqlite3_file *file)
{
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}
int shareDeviceCharacteristics(sqlite3_file *file)
{
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

// Version 1 of the file methods: no shared memory (so no write-ahead log outside exclusive
// locking) and no memory-mapped reads.
const sqlite3_io_methods shareMethods = {
    1,
    shareClose,
    shareRead,
    shareWrite,
    shareTruncate,
    shareSync,
    shareFileSize,
    shareLock,
    shareUnlock,
    shareCheckReservedLock,
    shareFileControl,
    shareSectorSize,
    shareDeviceCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

sqlite3_vfs shareVfs;

int shareOpen(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *file, int flags,
              int *outFlags)
{
    auto *base = static_cast<sqlite3_vfs *>(vfs->pAppData);
    auto *share = reinterpret_cast<ShareFile *>(file);
    share->real = reinterpret_cast<sqlite3_file *>(share + 1);
    const int result = base->xOpen(base, name, share->real, flags, outFlags);
    // SQLite closes a file whose methods are set, even when its opening failed.
    share->base.pMethods = share->real->pMethods ? &shareMethods : nullptr;
    return result;
}

const char *shareVfsName()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
        shareVfs = *base;
        shareVfs.zName = "dafatir-share";
        shareVfs.szOsFile = int(sizeof(ShareFile)) + base->szOsFile;
        shareVfs.pAppData = base;
        shareVfs.xOpen = shareOpen;
        shareVfs.pNext = nullptr;
        sqlite3_vfs_register(&shareVfs, 0);
    });
    return shareVfs.zName;
}

int runPragma(sqlite3 *db, const char *sql, QByteArray *answer = nullptr)
{
    sqlite3_stmt *statement = nullptr;
    int result = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (result == SQLITE_OK) {
        while ((result = sqlite3_step(statement)) == SQLITE_ROW)
            if (answer)
                *answer = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        if (result == SQLITE_DONE)
            result = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return result;
}

} // namespace

FileSystemKind fileSystemKindOf(quint64 magic, const QString &mountType)
{
    switch (magic) {
    case 0xEF53:       // ext2, ext3, ext4
    case 0x58465342:   // xfs
    case 0x9123683E:   // btrfs
    case 0xF2F52010:   // f2fs
    case 0x2FC12FC1:   // zfs
    case 0x01021994:   // tmpfs
    case 0x794C7630:   // overlayfs
        return FileSystemKind::Local;
    case 0x6969:       // NFS
    case 0x517B:       // SMB
    case 0xFE534D42:   // SMB2
    case 0xFF534D42:   // CIFS
    case 0x01021997:   // 9p
    case 0x00C36400:   // Ceph
    case 0x5346414F:   // AFS
    case 0x6B414653:   // kAFS
    case 0x73757245:   // Coda
    case 0x564C:       // NCP
    case 0x7461636F:   // OCFS2
    case 0x01161970:   // GFS2
    case 0x0BD00BD0:   // Lustre
    case 0x20030528:   // OrangeFS
    case 0x786F4256:   // VirtualBox shared folders
        return FileSystemKind::Network;
    case FuseMagic: {
        static const QStringList networkTypes = {
            QStringLiteral("sshfs"), QStringLiteral("rclone"), QStringLiteral("s3fs"),
            QStringLiteral("gcsfuse"), QStringLiteral("glusterfs"), QStringLiteral("ceph-fuse"),
            QStringLiteral("smbnetfs"), QStringLiteral("curlftpfs"), QStringLiteral("gvfsd-fuse"),
            QStringLiteral("davfs"), QStringLiteral("afpfs"), QStringLiteral("juicefs"),
            QStringLiteral("mfs"), QStringLiteral("lizardfs"), QStringLiteral("seaweedfs"),
            QStringLiteral("goofys"), QStringLiteral("blobfuse"), QStringLiteral("blobfuse2")};
        // "fuse.sshfs": the program that serves the mount follows the dot.
        const QString subtype = mountType.section(QLatin1Char('.'), 1);
        return networkTypes.contains(subtype) ? FileSystemKind::Network : FileSystemKind::Other;
    }
    default:
        return FileSystemKind::Other;
    }
}

FileSystemKind fileSystemKind(const QString &path)
{
    if (const int simulated = simulatedKind.load(); simulated >= 0)
        return FileSystemKind(simulated);
    const QString forced = qEnvironmentVariable("DAFATIR_FILE_SYSTEM").trimmed().toLower();
    if (forced == QLatin1String("local"))
        return FileSystemKind::Local;
    if (forced == QLatin1String("network"))
        return FileSystemKind::Network;
    if (forced == QLatin1String("other"))
        return FileSystemKind::Other;

    const QFileInfo file(path);
    const QString folder = file.exists() ? file.canonicalFilePath()
                                         : QFileInfo(file.absolutePath()).canonicalFilePath();
    struct statfs info = {};
    if (folder.isEmpty() || statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return FileSystemKind::Other;
    const auto magic = quint64(static_cast<unsigned long>(info.f_type));
    return fileSystemKindOf(magic, magic == FuseMagic ? mountTypeOf(folder) : QString());
}

SimulatedFileSystem::SimulatedFileSystem(FileSystemKind kind)
{
    const int previous = simulatedKind.exchange(int(kind));
    if (previous >= 0)
        m_previous = FileSystemKind(previous);
}

SimulatedFileSystem::~SimulatedFileSystem()
{
    simulatedKind.store(m_previous ? int(*m_previous) : -1);
}

const char *FileAccess::vfs() const
{
    return writeAheadLog() ? nullptr : shareVfsName();
}

FileAccess fileAccess(const QString &path)
{
    return {fileSystemKind(path)};
}

int useRollbackJournal(sqlite3 *db, int busyMilliseconds)
{
    // In exclusive locking mode SQLite reads a write-ahead log without shared memory; the
    // switch then writes the log into the file under an exclusive lock of its own. The lock
    // is asked for again while another program holds the file, as a busy timeout would.
    QElapsedTimer waited;
    waited.start();
    int result = SQLITE_OK;
    for (;;) {
        QByteArray mode;
        result = runPragma(db, "PRAGMA locking_mode=EXCLUSIVE");
        if (result == SQLITE_OK)
            result = runPragma(db, "PRAGMA journal_mode=DELETE", &mode);
        runPragma(db, "PRAGMA locking_mode=NORMAL");
        if (result == SQLITE_OK && mode != "delete")
            result = SQLITE_ERROR;
        if ((result & 0xff) != SQLITE_BUSY && (result & 0xff) != SQLITE_LOCKED)
            break;
        if (waited.elapsed() >= busyMilliseconds)
            return SQLITE_BUSY;
        sqlite3_sleep(50);
    }
    // The exclusive lock is given up at the next read.
    if (result == SQLITE_OK)
        result = runPragma(db, "SELECT count(*) FROM sqlite_master");
    return result;
}

bool isInWriteAheadLog(const QString &path)
{
    // Read as every database file's bytes are (RegularFile): the file may be open in this
    // program, whose locks on it a descriptor of its own closed again would give up.
    RegularFile file(path, FileKind::Database);
    if (!file.isOpen())
        return false;
    const QByteArray header = file.device().read(20);
    return header.size() == 20 && header.startsWith(QByteArray("SQLite format 3", 16))
        && header.at(18) == 2 && header.at(19) == 2;
}

} // namespace Platform

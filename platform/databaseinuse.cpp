#include "databaseinuse.h"

#include "fileaccess.h"
#include "regularfile.h"
#include "sqlitefile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <fcntl.h>

namespace Platform {

namespace {

// The HolderMarkByte of `file` locked (F_RDLCK), unlocked (F_UNLCK), or asked about (F_WRLCK,
// with F_OFD_GETLK): a lock of the open file description, not of the process.
bool markLock(SqliteFile *file, short type, int command, short *found = nullptr)
{
    if (!file || file->descriptor() < 0)
        return false;
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = HolderMarkByte;
    lock.l_len = 1;
    lock.l_pid = 0;
    if (::fcntl(file->descriptor(), command, &lock) != 0)
        return false;
    if (found)
        *found = lock.l_type;
    return true;
}

} // namespace

HolderMark::HolderMark(const QString &path)
    : m_file(std::make_unique<RegularFile>(path, FileKind::Database))
{
    if (m_file->isOpen())
        m_held = markLock(m_file->sqliteFile(), F_RDLCK, F_OFD_SETLK);
}

HolderMark::~HolderMark()
{
    // Given up at once: SQLite may keep the descriptor open a while longer (SqliteFile).
    if (m_held)
        markLock(m_file->sqliteFile(), F_UNLCK, F_OFD_SETLK);
}

bool isMarkedAsOpen(const QString &path)
{
    RegularFile file(path, FileKind::Database);
    short found = F_UNLCK;
    return file.isOpen() && markLock(file.sqliteFile(), F_WRLCK, F_OFD_GETLK, &found)
        && found != F_UNLCK;
}

bool isDatabaseInUse(const QString &path)
{
    if (!RegularFile(path, FileKind::Database).isOpen())
        return false;
    if (isMarkedAsOpen(path))
        return true;
    sqlite3 *db = nullptr;
    const QByteArray nativePath = path.toUtf8();
    if (sqlite3_open_v2(nativePath.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        fileAccess(path).vfs()) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_busy_timeout(db, 0);
    const auto busy = [](int result) {
        return (result & 0xff) == SQLITE_BUSY || (result & 0xff) == SQLITE_LOCKED;
    };
    // Leaving write-ahead logging takes the file for this connection alone, also on a share.
    const int left = useRollbackJournal(db, 0);
    const bool inUse = busy(left)
        || (left == SQLITE_OK
            && (busy(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr))
                || busy(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr))));
    sqlite3_close_v2(db);
    return inUse;
}

DatabaseFileState databaseFileState(const QString &path, const QStringList &requiredTables)
{
    const QFileInfo info(path);
    if (!info.exists())
        return DatabaseFileState::Missing;
    {
        // A special file (a FIFO, a device) is never opened: reading one may block for good.
        RegularFile file(path, FileKind::Database);
        switch (file.opening()) {
        case FileOpening::Opened:
            break;
        case FileOpening::Missing:
            return DatabaseFileState::Missing;
        case FileOpening::NotARegularFile:
        case FileOpening::TooLarge:
            return DatabaseFileState::NotADatabase;
        case FileOpening::Refused:
            return DatabaseFileState::Unreadable;
        }
        if (file.size() == 0)
            return DatabaseFileState::Empty;
        if (file.device().read(16) != QByteArray("SQLite format 3", 16))
            return DatabaseFileState::NotADatabase;
    }

    // Reading a database in WAL journaling makes its -wal and -shm files; those this check made
    // beside a file that failed it are taken away again, so that it is left as it was found.
    const QString wal = path + QStringLiteral("-wal");
    const QString shm = path + QStringLiteral("-shm");
    const bool hadWal = QFileInfo::exists(wal);
    const bool hadShm = QFileInfo::exists(shm);
    const auto leaveAsFound = [&](DatabaseFileState state) {
        if (state != DatabaseFileState::Sound && state != DatabaseFileState::Busy) {
            if (!hadWal && QFileInfo(wal).size() == 0)
                QFile::remove(wal);
            if (!hadShm)
                QFile::remove(shm);
        }
        return state;
    };
    // On a share a file left in write-ahead logging (by a workstation that had it on its own
    // disk, or by an earlier version of the program) cannot be read without the shared memory
    // the share does not give: its log is first written into it, as opening it would.
    const FileAccess access = fileAccess(path);
    if (!access.writeAheadLog() && isInWriteAheadLog(path)) {
        sqlite3 *db = nullptr;
        int result = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, access.vfs());
        if (result == SQLITE_OK)
            result = useRollbackJournal(db, 1500);
        sqlite3_close_v2(db);
        if ((result & 0xff) == SQLITE_BUSY || (result & 0xff) == SQLITE_LOCKED)
            return leaveAsFound(DatabaseFileState::Busy);
    }
    sqlite3 *db = nullptr;
    const QByteArray nativePath = path.toUtf8();
    if (sqlite3_open_v2(nativePath.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        access.vfs()) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return leaveAsFound(DatabaseFileState::Unreadable);
    }
    sqlite3_busy_timeout(db, 1500);
    DatabaseFileState state = DatabaseFileState::Sound;
    const auto classify = [&state](int result) {
        switch (result & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            state = DatabaseFileState::Busy;
            break;
        case SQLITE_NOTADB:
            state = DatabaseFileState::NotADatabase;
            break;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            state = DatabaseFileState::Unreadable;
            break;
        default:
            state = DatabaseFileState::Damaged;
            break;
        }
    };
    sqlite3_stmt *statement = nullptr;
    // The whole check, not the quick one: that one does not compare an index with its table,
    // and a row in one but not the other (a user in the index alone) would pass it.
    int result = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &statement, nullptr);
    if (result == SQLITE_OK) {
        result = sqlite3_step(statement);
        if (result == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            if (!text || qstrcmp(text, "ok") != 0)
                state = DatabaseFileState::Damaged;
        } else {
            classify(result);
        }
    } else {
        classify(sqlite3_errcode(db));
    }
    sqlite3_finalize(statement);
    for (const QString &table : requiredTables) {
        if (state != DatabaseFileState::Sound)
            break;
        statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                   "AND name = ?1 COLLATE NOCASE", -1, &statement, nullptr)
                != SQLITE_OK) {
            classify(sqlite3_errcode(db));
        } else {
            const QByteArray name = table.toUtf8();
            sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            result = sqlite3_step(statement);
            if (result == SQLITE_DONE)
                state = DatabaseFileState::LacksTables;
            else if (result != SQLITE_ROW)
                classify(result);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return leaveAsFound(state);
}

QStringList databaseHolders(const QString &path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return {};
    const QSet<QString> held = {file, file + QStringLiteral("-wal")};
    QStringList holders;
    const QDir processes(QStringLiteral("/proc"));
    for (const QString &pid : processes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        pid.toLongLong(&number);
        if (!number)
            continue;
        const QDir descriptors(processes.filePath(pid + QStringLiteral("/fd")));
        bool holds = false;
        // Only the processes of the same account can be looked into; the others are passed.
        for (const QFileInfo &descriptor : descriptors.entryInfoList(QDir::System | QDir::Files
                                                                     | QDir::NoDotAndDotDot)) {
            if (held.contains(descriptor.symLinkTarget())) {
                holds = true;
                break;
            }
        }
        if (!holds)
            continue;
        QFile name(processes.filePath(pid + QStringLiteral("/comm")));
        const QString program = name.open(QIODevice::ReadOnly)
            ? QString::fromUtf8(name.readAll()).trimmed()
            : QString();
        holders.append(program + QLatin1Char(' ') + pid);
    }
    return holders;
}

QString databaseHoldersLine(const QString &path)
{
    const QStringList holders = databaseHolders(path);
    if (holders.isEmpty())
        return {};
    return QStringLiteral("يفتحه على هذا الجهاز: ") + holders.join(QStringLiteral("، "));
}

} // namespace Platform

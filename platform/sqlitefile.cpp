#include "sqlitefile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

namespace Platform {

namespace {

// SQLite's unix file layer opens a file by its name and never follows a link in doing so; the
// program has it open the file an O_PATH descriptor looked at instead, through that
// descriptor's name under /proc. Its own open and stat are wrapped for that: while a thread
// opens a file here (a Pin of that thread), the name given is opened as the pinned descriptor,
// and is not found by stat, so that SQLite opens a descriptor of its own (whose number the pin
// learns) rather than taking one it keeps for reuse. Every other call goes through unchanged.
using OpenCall = int (*)(const char *, int, int);
using StatCall = int (*)(const char *, struct stat *);

OpenCall sqliteOpen = nullptr;
StatCall sqliteStat = nullptr;

struct Pin
{
    const char *name;     // the name SQLite is given
    QByteArray through;   // what is opened for it: /proc/self/fd/N of the O_PATH descriptor
    int opened = -1;      // the descriptor opened
};

thread_local Pin *pinned = nullptr;

int pinnedOpen(const char *name, int flags, int mode)
{
    if (Pin *pin = pinned; pin && std::strcmp(name, pin->name) == 0) {
        // A link is what /proc gives for the descriptor: followed on purpose, to the file itself.
        pin->opened = ::open(pin->through.constData(),
                             (flags & ~(O_NOFOLLOW | O_CREAT)) | O_CLOEXEC | O_NOCTTY, mode);
        return pin->opened;
    }
    return sqliteOpen(name, flags, mode);
}

int pinnedStat(const char *name, struct stat *found)
{
    if (Pin *pin = pinned; pin && std::strcmp(name, pin->name) == 0) {
        errno = ENOENT;
        return -1;
    }
    return sqliteStat(name, found);
}

sqlite3_vfs *unixFiles()
{
    sqlite3_initialize();
    return sqlite3_vfs_find("unix");
}

// Wraps SQLite's open and stat once for the whole process (every unix VFS shares them); false
// when this SQLite does not let them be wrapped.
bool pinning()
{
    static const bool installed = [] {
        sqlite3_vfs *vfs = unixFiles();
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            return false;
        sqliteOpen = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
        sqliteStat = reinterpret_cast<StatCall>(vfs->xGetSystemCall(vfs, "stat"));
        if (!sqliteOpen || !sqliteStat)
            return false;
        if (vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(pinnedOpen))
            != SQLITE_OK)
            return false;
        if (vfs->xSetSystemCall(vfs, "stat", reinterpret_cast<sqlite3_syscall_ptr>(pinnedStat))
            != SQLITE_OK) {
            vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(sqliteOpen));
            return false;
        }
        return true;
    }();
    return installed;
}

} // namespace

SqliteFile::SqliteFile(int pathDescriptor, const QString &name)
    : m_name(QFile::encodeName(name))
{
    sqlite3_vfs *vfs = unixFiles();
    if (!vfs || name.isEmpty())
        return;
    m_file = std::make_unique<char[]>(size_t(vfs->szOsFile));
    std::memset(m_file.get(), 0, size_t(vfs->szOsFile));
    auto *file = reinterpret_cast<sqlite3_file *>(m_file.get());
    // A main database: SQLite keeps count of the locks on it, and keeps its descriptor open
    // while there are any.
    const int flags = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY;
    int result = SQLITE_CANTOPEN;
    if (pathDescriptor >= 0 && pinning()) {
        Pin pin{m_name.constData(), QByteArrayLiteral("/proc/self/fd/")
                                        + QByteArray::number(pathDescriptor)};
        pinned = &pin;
        result = vfs->xOpen(vfs, m_name.constData(), file, flags, nullptr);
        pinned = nullptr;
        m_descriptor = result == SQLITE_OK ? pin.opened : -1;
    } else {
        // Without the wrapping: by name, still closed by SQLite.
        result = vfs->xOpen(vfs, m_name.constData(), file, flags, nullptr);
    }
    if (result == SQLITE_OK) {
        m_open = true;
    } else if (file->pMethods) {
        file->pMethods->xClose(file);
        file->pMethods = nullptr;
    }
}

SqliteFile::~SqliteFile()
{
    if (m_open) {
        auto *file = reinterpret_cast<sqlite3_file *>(m_file.get());
        file->pMethods->xClose(file);
    }
}

qint64 SqliteFile::size()
{
    if (!m_open)
        return -1;
    auto *file = reinterpret_cast<sqlite3_file *>(m_file.get());
    sqlite3_int64 bytes = 0;
    return file->pMethods->xFileSize(file, &bytes) == SQLITE_OK ? qint64(bytes) : -1;
}

qint64 SqliteFile::read(char *data, qint64 most, qint64 offset)
{
    if (!m_open || offset < 0 || most < 0)
        return -1;
    if (most == 0)
        return 0;
    auto *file = reinterpret_cast<sqlite3_file *>(m_file.get());
    const int amount = int(std::min<qint64>(most, 1 << 30));
    const int result = file->pMethods->xRead(file, data, amount, offset);
    if (result == SQLITE_OK)
        return amount;
    if (result == SQLITE_IOERR_SHORT_READ) {
        // SQLite fills the rest with zeros: what the file held is up to its end.
        const qint64 end = size();
        return end < 0 ? -1 : std::clamp<qint64>(end - offset, 0, amount);
    }
    return -1;
}

} // namespace Platform

#pragma once

#include <QString>

#include <optional>

struct sqlite3;

namespace Platform {

// What kind of file system a database file lies on, which decides how the program shares it.
//   Local    a disk of this computer whose file system the program knows (ext4, xfs, btrfs,
//            tmpfs...): write-ahead logging, whose readers never wait for a writer, and reads
//            through a memory map.
//   Network  a folder shared over the network (NFS, SMB/CIFS, sshfs and other network FUSE
//            file systems, 9p, Ceph...): the workstations do not share the memory that
//            write-ahead logging keeps beside the file, so two of them would damage it. The
//            rollback journal is used instead, and nothing is mapped into memory.
//   Other    a file system the program cannot tell (a USB stick's, a FUSE one it does not
//            know): treated as a network one, without telling the user so.
enum class FileSystemKind {
    Local,
    Network,
    Other,
};

// The kind of the file system whose statfs magic number is `magic`; `mountType` is the type its
// mount has in /proc/self/mountinfo, which tells FUSE file systems apart ("fuse.sshfs",
// "fuseblk").
FileSystemKind fileSystemKindOf(quint64 magic, const QString &mountType);

// The kind of the file system that holds `path` (the file, else the folder it would be made
// in). The environment variable DAFATIR_FILE_SYSTEM ("local", "network" or "other") sets it for
// every path, for a file system the program takes for another kind; a SimulatedFileSystem
// alive in the process comes first. Other when the path's folder cannot be reached.
FileSystemKind fileSystemKind(const QString &path);

// While it lives, fileSystemKind() gives `kind` for every path: tests, and the processes they
// start, put files on a network share that way without mounting one.
class SimulatedFileSystem
{
public:
    explicit SimulatedFileSystem(FileSystemKind kind);
    ~SimulatedFileSystem();
    SimulatedFileSystem(const SimulatedFileSystem &) = delete;
    SimulatedFileSystem &operator=(const SimulatedFileSystem &) = delete;

private:
    std::optional<FileSystemKind> m_previous;
};

// How the program's SQLite connections reach a database file on a file system of `kind`.
struct FileAccess
{
    FileSystemKind kind = FileSystemKind::Local;

    // Write-ahead logging (Local) or the rollback journal.
    bool writeAheadLog() const { return kind == FileSystemKind::Local; }
    // Reads through a memory map (Local only: a mapped read of a file whose share went away
    // would end the program instead of failing).
    bool mappedReads() const { return kind == FileSystemKind::Local; }
    // The SQLite VFS to open the file with: SQLite's own on a local disk, else one without
    // shared memory and memory maps, so that no connection of this program can run
    // write-ahead logging over a share, whoever switched the file to it: such a file can
    // only be read after useRollbackJournal().
    const char *vfs() const;
};

FileAccess fileAccess(const QString &path);

// Leaves write-ahead logging on the open connection `db` for the rollback journal: the
// connection takes the file for itself, writes whatever the log holds (a log another
// workstation or a crash left behind) into the file and deletes the log. Another program that
// has the file open in write-ahead logging keeps it from being taken; it is waited for up to
// `busyMilliseconds`. A file already in the rollback journal is only read. Returns SQLite's
// result code: SQLITE_OK, SQLITE_BUSY when the file could not be taken in time, another error
// when the file cannot be read. The connection is in normal locking mode again afterwards.
int useRollbackJournal(sqlite3 *db, int busyMilliseconds);

// Whether the database file `path` is kept in write-ahead logging (its header says so; false
// for a file that cannot be read or is no database).
bool isInWriteAheadLog(const QString &path);

} // namespace Platform

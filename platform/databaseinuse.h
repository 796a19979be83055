#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace Platform {

class RegularFile;

// The mark every connection of the program leaves on the database file it has open, seen by
// every program that reaches the file, on this computer or over a network share, where a
// connection between two reads or writes holds no lock of SQLite's: a shared lock on one byte
// of the page SQLite keeps free for its locks (HolderMarkByte), which SQLite itself never locks
// nor writes. It is taken on a descriptor SQLite's file layer opened (SqliteFile) as a lock of
// that open file alone, which the close of no other descriptor gives up, and given up when the
// connection closes; the system gives it up should the program end without closing. A file
// that is no regular file, or a file system that keeps no locks, takes no mark. Never throws.
class HolderMark
{
public:
    explicit HolderMark(const QString &path);
    ~HolderMark();
    HolderMark(const HolderMark &) = delete;
    HolderMark &operator=(const HolderMark &) = delete;

    bool isHeld() const { return m_held; }

private:
    std::unique_ptr<RegularFile> m_file;
    bool m_held = false;
};

// The byte of a database file that HolderMark locks: past the bytes SQLite locks (from 1 GiB on,
// 512 of them) in the page that holds them, which SQLite never writes (the program's files have
// pages of 4096 bytes).
inline constexpr qint64 HolderMarkByte = 0x40000000 + 0x300;

// Whether a connection of this program or of another, on this computer or over a share, holds
// its HolderMark on the database file `path`. Never throws.
bool isMarkedAsOpen(const QString &path);

// Whether a connection of this program or of another one has the database file `path` open,
// asked before the file is deleted or written over: such a connection would go on writing into
// a file gone from its folder, and what is still in its write-ahead log would go with the log.
// Its HolderMark tells (also of a workstation that has the file open over a share and is not
// reading or writing it at that moment); so does leaving WAL journaling, which only the one
// connection of a file may do, or an exclusive transaction, refused at once (a program that
// takes no mark). When nobody has it open the file is left in rollback journaling with its log
// written into it. False for a missing file or one that is not a database. Never throws.
bool isDatabaseInUse(const QString &path);

// What a database file the program is about to open is, found by reading only: nothing is
// written into it, whatever it holds (on a network share a file in write-ahead logging first
// has its log written into it, as any opening there does: FileAccess).
enum class DatabaseFileState {
    Sound,          // a database that passes its integrity check and holds the tables asked for
    Missing,        // no file of that name
    Unreadable,     // the file cannot be opened for reading (its permissions)
    Empty,          // a file of 0 bytes
    NotADatabase,   // bytes that are no database
    Damaged,        // a database that fails its integrity check (an index that disagrees with
                    // its table among the rest)
    Busy,           // another program holds it locked
    LacksTables,    // a database without one of the tables asked for
};

// The state of the database file `path`, which must hold `requiredTables`: meant for a small
// file (the users database), whose every page and index is read. A lock held by another
// program is waited for a moment before it counts as Busy. Never throws.
DatabaseFileState databaseFileState(const QString &path, const QStringList &requiredTables);

// The programs of this computer that have the database file `path` or its write-ahead log open,
// each as its name and process number ("dafatir 4211"); this program itself is among them when
// one of its connections holds the file. A workstation reaching the file over the network is
// not seen here, so an empty list does not mean the file is free. Never throws.
QStringList databaseHolders(const QString &path);

// The line of a refusal that names the programs of this computer holding the database file
// `path` ("يفتحه على هذا الجهاز: dafatir 4211"), empty when none is seen here (a workstation
// over the share). Never throws.
QString databaseHoldersLine(const QString &path);

} // namespace Platform

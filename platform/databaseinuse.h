#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// Whether a connection of this program or of another one has the database file `path` open,
// asked before the file is deleted: such a connection would go on writing into a file gone from
// its folder, and what is still in its write-ahead log would go with the log. Leaving WAL
// journaling, which only the one connection of a file may do, or an exclusive transaction,
// refused at once, tells. When nobody has it open the file is left in rollback journaling with
// its log written into it. On a network share a workstation that has the file open but is not
// reading or writing it at that moment is not seen. False for a missing file or one that is not
// a database. Never throws.
bool isDatabaseInUse(const QString &path);

// What a database file the program is about to open is, found by reading only: nothing is
// written into it, whatever it holds (on a network share a file in write-ahead logging first
// has its log written into it, as any opening there does: FileAccess).
enum class DatabaseFileState {
    Sound,          // a database that passes its quick check and holds the tables asked for
    Missing,        // no file of that name
    Unreadable,     // the file cannot be opened for reading (its permissions)
    Empty,          // a file of 0 bytes
    NotADatabase,   // bytes that are no database
    Damaged,        // a database that fails its quick check
    Busy,           // another program holds it locked
    LacksTables,    // a database without one of the tables asked for
};

// The state of the database file `path`, which must hold `requiredTables`. A lock held by
// another program is waited for a moment before it counts as Busy. Never throws.
DatabaseFileState databaseFileState(const QString &path, const QStringList &requiredTables);

// The programs of this computer that have the database file `path` or its write-ahead log open,
// each as its name and process number ("dafatir 4211"); this program itself is among them when
// one of its connections holds the file. A workstation reaching the file over the network is
// not seen here, so an empty list does not mean the file is free. Never throws.
QStringList databaseHolders(const QString &path);

} // namespace Platform

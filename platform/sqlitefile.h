#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace Platform {

// A database file opened for reading through SQLite's own file layer: the one way the program
// reads a database file's bytes (its header, a file copied whole) or takes a lock of its own on
// one (HolderMark) without a connection.
//
// SQLite's locks are POSIX locks, and on Linux closing ANY descriptor of a file gives up every
// lock the process holds on it: a descriptor the program opened on a file and closed again
// would give up the locks its open connections hold on that file, and another program would
// then write the file, or delete its log, under them. A file opened here is closed by SQLite,
// which keeps the descriptor open for as long as the process holds locks on the file and closes
// it with the last of them.
//
// The file opened is the very one the O_PATH descriptor given looked at (RegularFile), not
// whatever its name leads to by then: a FIFO put in its place is never opened.
class SqliteFile
{
public:
    // Opens for reading the file the O_PATH descriptor `pathDescriptor` stands for; `name` is
    // the name it was looked at by.
    SqliteFile(int pathDescriptor, const QString &name);
    ~SqliteFile();
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    bool isOpen() const { return m_open; }
    // Reads up to `most` bytes at `offset`: what was read, fewer at the file's end; -1 on an
    // error.
    qint64 read(char *data, qint64 most, qint64 offset);
    // The file's size now; -1 on an error.
    qint64 size();
    // The descriptor SQLite opened, for a lock of the program's own (an open file description
    // lock, which no other descriptor's close gives up); -1 when it is not known. Closed by this
    // object alone.
    int descriptor() const { return m_descriptor; }

private:
    QByteArray m_name;   // SQLite keeps the name it was given for as long as the file is open
    std::unique_ptr<char[]> m_file;   // SQLite's sqlite3_file and what follows it
    bool m_open = false;
    int m_descriptor = -1;
};

} // namespace Platform

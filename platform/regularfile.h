#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace Platform {

class SqliteFile;

// What a file the user names is read as. Each kind has the largest file of it the program
// reads (maxFileBytes) and the words its refusals use.
enum class FileKind {
    Picture,          // a picture: a logo, an item's, an employee's, one printed in a report
    SavedReport,      // a report saved from the preview
    ReportTemplate,   // the layout of a report
    ClockPunches,     // the text export of an attendance clock
    ClockDatabase,    // the Access database of an attendance clock
    Database,         // a company file, the users database or a copy of one (a restore's source)
    InstallationKey,  // the installation's key of the data root (Installation.key)
};

// The largest file of `kind` read: larger ones are refused unread.
constexpr qint64 maxFileBytes(FileKind kind)
{
    constexpr qint64 Megabyte = 1024 * 1024;
    switch (kind) {
    case FileKind::Picture:
        return 64 * Megabyte;
    case FileKind::SavedReport:
        return 1024 * Megabyte;   // tens of thousands of pages
    case FileKind::ReportTemplate:
        return 16 * Megabyte;
    case FileKind::ClockPunches:
        return 100 * Megabyte;   // some two million punches, years of a large firm's clocks
    case FileKind::ClockDatabase:
        return 2048 * Megabyte;   // the most an Access database holds
    case FileKind::Database:
        return 128 * 1024 * Megabyte;   // read as a stream, never into memory
    case FileKind::InstallationKey:
        return 4096;   // 32 bytes
    }
    return 0;
}

// How opening a file for reading went.
enum class FileOpening {
    Opened,
    Missing,           // no file of that name
    NotARegularFile,   // a folder, a FIFO, a device, a socket, or a link to one
    TooLarge,          // larger than its kind's maxFileBytes
    Refused,           // the system refused to open it (its rights)
};

// A file the user named, opened for reading: the one way the program opens such a file
// (pictures, saved reports, report layouts, clock exports, databases to restore or copy, and
// every look at a database file's bytes).
// Only a regular file (or a Qt resource) is opened: a FIFO would block the program until
// something wrote into it, and a link to a device such as /dev/zero or /dev/urandom would read
// without end. The path is looked at first, so that a device is never opened at all; then the
// file is opened without waiting and looked at again through the descriptor opened, so that a
// file swapped for another in between is refused too. A file larger than its kind's bound is
// refused before anything is read, and no more than the size seen at opening is ever read,
// whatever the file does later. Every refusal comes with its reason in Arabic. Never throws.
//
//     Platform::RegularFile file(path, Platform::FileKind::SavedReport);
//     if (!file.isOpen())
//         return refuse(file.refusal());
//     QDataStream in(&file.device());
class RegularFile
{
public:
    RegularFile(const QString &path, FileKind kind);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    FileOpening opening() const { return m_opening; }
    bool isOpen() const { return m_opening == FileOpening::Opened; }
    // Why the file was not opened, in Arabic, without its path (the caller adds it where the
    // message needs it); empty when it was opened.
    QString refusal() const;
    // The size seen at opening: what device() reads at most.
    qint64 size() const { return m_size; }
    // The open file, read from its start up to size(); a closed device when not opened.
    QIODevice &device();
    // The whole file; empty when it was not opened or could not be read to the end.
    QByteArray readAll();
    // A name that opens this very file again, for a library that opens files only by name:
    // the opened descriptor's name under /proc, else the path. Empty when not opened.
    QString openedName() const;
    // A database (FileKind::Database) as SQLite's file layer opened it for reading (SqliteFile),
    // for a lock of the program's own; null when not opened or of another kind.
    SqliteFile *sqliteFile();

private:
    class Bounded;
    class DatabaseDevice;
    bool openForReading(int descriptor);
    bool readable();   // opens a file only looked at so far for reading

    QString m_path;
    FileKind m_kind;
    QFile m_file;
    FileOpening m_opening = FileOpening::Missing;
    QString m_whatItIs;   // a file not regular: what it is, for the refusal
    qint64 m_size = 0;
    std::unique_ptr<QIODevice> m_device;
    // A database is looked at through a descriptor of its path and read only through SQLite's
    // file layer, which never gives up the program's own locks on it (SqliteFile).
    int m_pathDescriptor = -1;
    std::unique_ptr<SqliteFile> m_database;
};

// What readRegularFile read: the bytes, or why nothing was read.
struct FileContents
{
    QByteArray bytes;
    FileOpening opening = FileOpening::Missing;
    QString refusal;   // in Arabic, without the path; empty when read
    bool ok() const { return opening == FileOpening::Opened; }
};

// Reads the whole file `path` as a RegularFile of `kind` does.
FileContents readRegularFile(const QString &path, FileKind kind);

} // namespace Platform

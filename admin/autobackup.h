#pragma once

#include <QDate>
#include <QString>

namespace Admin {

// The dated backup copy of a company file that closing the accounting menu makes when the
// company's automatic-backup option is on:
//   <backup root>/<company code>/<yyyymmdd>/<company file name>
// The copy is taken with SQLite's online backup, so a file another program still has open is
// copied consistently, and is checked (integrity check) before it replaces a copy of the same
// day. Nothing is ever copied byte by byte.
namespace AutoBackup {

// The backup root of the option's drive letter: the folder D + ":\DafatirDbBackUp" mapped
// through Platform::Paths, which keeps the backups of every drive in its one backup root
// (DAFATIR_BACKUP, by default ~/DafatirDbBackUp).
QString backupRootOfDrive(const QString &driveLetter);

// The folder of one day's copy: <root>/<company code>/<yyyymmdd>.
QString dayFolder(const QString &root, const QString &companyCode, const QDate &day);

// What a backup came to: the copy's path, and on failure the reason: in Arabic for the message
// (detail), and the technical detail for the program's log (logDetail).
struct Result
{
    bool ok = false;
    QString target;
    QString detail;
    QString logDetail;
};

// Copies database `source` to `target` through SQLite's online backup, making the folders
// (new folders and the copy open to their owner alone, Platform::PrivateFiles), then opens the
// copy and runs PRAGMA integrity_check on it. The copy is written beside the
// target first and replaces an older copy of that name only once it has been checked; the
// copy keeps no journal of its own (journal mode DELETE). A source that is no regular file or
// is too large (Platform::RegularFile) is refused with the reason. Never throws.
Result copyDatabase(const QString &source, const QString &target);

// Puts the database `source` in place of the database `target`, which other connections (this
// program's among them) may have open: the source is checked first (integrity check), then
// its pages are written into the target through SQLite's online backup in one step, so every
// connection to the target sees either the old content or the new one, never a mixture. The
// target keeps its journal mode. Never throws.
Result replaceDatabase(const QString &source, const QString &target);

// True when the file is a regular file (Platform::RegularFile: no FIFO, no device, not larger
// than a database of the program) that begins with the SQLite database header.
bool isDatabaseFile(const QString &path);

// The backup made when the menu closes: `companyFile` into the day folder of `day` below the
// root of `driveLetter`, under the file's own name.
Result backupCompanyFile(const QString &companyFile, const QString &companyCode,
                         const QString &driveLetter, const QDate &day);

// Writes the technical detail of a failed backup to the program's log (the standard error).
void logFailure(const Result &result);

// The sentence shown when a backup failed: what failed, where, and why, in Arabic; the
// technical detail goes to the program's log (logFailure).
QString failureMessage(const Result &result);

} // namespace AutoBackup
} // namespace Admin

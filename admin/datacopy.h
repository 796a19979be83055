#pragma once

#include <QDate>
#include <QString>

namespace Admin {

// The file operations of the copy-and-restore window, each reporting what went wrong.
//
// Database files (the users database, company files, their copies) are never copied byte by
// byte: a copy is taken through SQLite's online backup, which reads a consistent state of a
// file that this or another program has open, and is checked before it takes the target's name.
// A database that already exists at the target is replaced through the online backup as well,
// so connections that have it open see the restored content at once and nothing is mixed.
// Other files are written to a temporary file beside the target and renamed over it.
namespace DataCopy {

// What an operation came to: the path it worked on, and on failure the reason (technical
// text, for the message).
struct Result
{
    bool ok = false;
    QString target;
    QString detail;
};

// Copies the file `source` to `target`, replacing a file already there (the caller asks the
// user first). A database is only ever replaced by a sound database. Never throws.
Result copyFile(const QString &source, const QString &target);

// The sub-folder of the data folder that keeps the dated copies.
inline constexpr const char *DatedCopiesFolder = "QmBuckUp";
// The name of the dated copy of `fileName` made on `day`: the name, "__" and the date as
// day_month_year ("1.mdb__05_03_2026").
QString datedCopyName(const QString &fileName, const QDate &day);
// Where the dated copy of `file` (in `dataFolder`) made on `day` goes.
QString datedCopyTarget(const QString &dataFolder, const QString &file, const QDate &day);

// Deletes a file (a database with its journal files) or an empty folder.
Result remove(const QString &path);
// Makes the folder `name` inside `parent`.
Result makeFolder(const QString &parent, const QString &name);

// The files that belong to a database beside it (its journals, an unfinished copy); the
// windows do not list them apart.
bool isCompanionFile(const QString &fileName);

// The sentence shown when an operation failed: what failed, the path and why.
QString failureMessage(const QString &what, const Result &result);

} // namespace DataCopy
} // namespace Admin

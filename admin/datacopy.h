#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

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

// What an operation came to: the path it worked on, and on failure the reason: in Arabic for
// the message (detail), and the technical detail for the program's log (logDetail).
struct Result
{
    bool ok = false;
    QString target;
    QString detail;
    QString logDetail;
};

// Copies the file `source` to `target`, replacing a file already there (the caller asks the
// user first). A database is only ever replaced by a sound database, and never while a
// connection of this program or of another one, on this computer or over a share, has it open
// (Platform::isDatabaseInUse): the copy is then refused with the programs of this computer that
// hold it named (inUseRefusal), and the target left as it was. A users database is never written over
// (isUsersDatabase). A source that is no regular file (a FIFO, a device) or is larger than any
// database of the program is refused at once, with the reason in Arabic
// (Platform::RegularFile). Never throws.
Result copyFile(const QString &source, const QString &target);

// Whether `path` is a users database: named "GroupsUsers.mdb", or a database holding the users
// tables (Users, Groups, GroupsUsers) under any name. The copy window never writes over one nor
// deletes one: another drive's users database replaced would let an administrator of this
// drive in as administrator there.
bool isUsersDatabase(const QString &path);

// Why the copy window may not write `target` (a copy of `source` out of the data folder
// `dataFolder`, or a dated copy), or nothing when it may, in Arabic for the message. Only the
// program's databases (company files, the users database, their dated copies) are copied; never
// over a users database, and never into the data folder of another drive
// (Platform::Paths::driveLetters), whose files only its own copy window restores.
std::optional<QString> copyRefusal(const QString &source, const QString &target,
                                   const QString &dataFolder);
// Why the copy window may not delete `path`, or nothing when it may: only company files and
// their copies (databases that are not users databases) and empty folders, outside the data
// folders of other drives.
std::optional<QString> deleteRefusal(const QString &path, const QString &dataFolder);

// Why the database `file` is not one of this program's, compared with the reference database
// `reference` (the empty company database, or the users database): nothing when it is one,
// else the reason in Arabic. It must be a database holding `requiredTables`; every table it
// shares with the reference may have only columns the reference has (a file made by an earlier
// version lacks the later columns and tables: the database upgrade adds them; tables the
// reference lacks are left alone); and it may carry no trigger or view that the reference does
// not carry word for word.
std::optional<QString> foreignDatabase(const QString &file, const QString &reference,
                                       const QStringList &requiredTables);

// Restores `source` into the data folder `dataFolder` under its own name, never over a file
// already there. Refused, with the reason in `detail` (in Arabic, for the message), when the
// source is no regular file or too large (Platform::RegularFile), when a file of that name is
// there, or when the source is not a database of this program
// (foreignDatabase: the users database under its own name, "GroupsUsers.mdb", against the
// reference users database; any other file against the empty company database). The copy is
// made as copyFile makes it. Never throws.
Result restoreFile(const QString &source, const QString &dataFolder);

// The sub-folder of the data folder that keeps the dated copies.
inline constexpr const char *DatedCopiesFolder = "QmBuckUp";
// The name of the dated copy of `fileName` made on `day`: the name, "__" and the date as
// day_month_year ("1.mdb__05_03_2026").
QString datedCopyName(const QString &fileName, const QDate &day);
// Where the dated copy of `file` (in `dataFolder`) made on `day` goes.
QString datedCopyTarget(const QString &dataFolder, const QString &file, const QDate &day);

// Deletes a file (a database with its journal files) or an empty folder. A database that a
// connection of this program or of another one has open, on this computer or over a share, is
// not deleted (Platform::isDatabaseInUse, inUseRefusal), nor a users database (isUsersDatabase).
Result remove(const QString &path);
// Makes the folder `name` inside `parent`.
Result makeFolder(const QString &parent, const QString &name);

// The files that belong to a database beside it (its journals, an unfinished copy); the
// windows do not list them apart.
bool isCompanionFile(const QString &fileName);

// Why a database in use (Platform::isDatabaseInUse) is left alone, in Arabic: someone has it
// open, the programs of this computer that hold it (Platform::databaseHoldersLine), and that
// `operation` ("النسخ", "الحذف", "الإرجاع", "التحديث") is to be done again once it is closed.
QString inUseRefusal(const QString &path, const QString &operation);

// The sentence shown when an operation failed: what failed, the path and why, in Arabic; the
// technical detail goes to the program's log (the standard error).
QString failureMessage(const QString &what, const Result &result);

} // namespace DataCopy
} // namespace Admin

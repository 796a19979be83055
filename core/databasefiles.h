#pragma once

#include "platform/clock.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace Platform {
class Connection;
}

namespace Core {

// The database files of the program: the reference databases shipped in the share folder
// ("Accnt.mdb", the empty company; "GroupsUsers.mdb", the users database of a new
// installation; "Templates.mdb", the ready chart of accounts) and the files made from them.
namespace DatabaseFiles {

inline constexpr const char *EmptyCompanyFile = "Accnt.mdb";
inline constexpr const char *UsersFile = "GroupsUsers.mdb";
inline constexpr const char *TemplatesFile = "Templates.mdb";

// The user number and password of the administrator a new users database starts with.
inline constexpr const char *FirstAdminCode = "1";
inline constexpr const char *FirstAdminPassword = "1234";

// Path of a reference database in the share folder.
QString referenceFile(const char *fileName);

// Makes a new company file at `path` as a copy of the empty company database, open to its owner
// alone (Platform::PrivateFiles), its fiscal year the calendar year of `today` (beg_econ_year 1
// January, end_econ_year 31 December, every document type's last number 0 and last date 1
// January). Refuses (with DatabaseError) to overwrite an existing file; a failure leaves no
// file. The copy is written by SQLite from a read-only connection to the reference, consistent
// even if the reference is open elsewhere; the reference file is never written, so the share
// folder may be read-only.
void createCompanyFile(const QString &path, const QDate &today = Platform::Clock::today());

// The item group a company given the ready chart starts with: a group item shown in the menu
// of the point of sale and the restaurant, which the items put under it (M_FLW) appear in.
inline constexpr double ReadyItemGroup = 1;
inline constexpr const char *ReadyItemGroupName = "أصناف عامة";

// Makes the company file at `companyFilePath` ready for its first documents, in one transaction:
// the ready chart of accounts of "Templates.mdb" (AcMastTabt) becomes the company's chart; every
// fixed account the ready chart has an account for (AccntsTabt: the bills and their returns,
// vouchers, cheques, bills of exchange, discounts, VAT, the restaurant's service, salesmen's
// commissions, the salaries' income tax, the stock count, the final accounts and the
// depreciation) is set to it, the other roles staying as they were; the sales bills and their
// returns show the items' barcode column (Counters.ShowOrgnNo), so that the point of sale takes
// a scanner; and the item group ReadyItemGroup is added. Meant for a new company file: throws
// DatabaseError (a missing templates database, a chart or an item file that already holds one
// of the rows), the file then unchanged.
void fillReadyChart(const QString &companyFilePath);

// Makes sure the users database exists at `path`, copying the reference users database (with
// its first administrator) when the file is missing, the same way as a company file: only in a
// folder without company files (a first run, a new data folder). Beside company files a missing
// users database is refused with DatabaseError (missingUsersDatabaseMessage) and nothing is
// made. Returns true when it was created.
bool ensureUsersDatabase(const QString &path);

// Checks the users database `path` by reading it only (Platform::databaseFileState): a sound
// database holding Users, Groups and GroupsUsers. Otherwise throws DatabaseError with an Arabic
// message that names the file, says what is wrong with it (empty, not a database, damaged,
// locked by another program, unreadable, not a users database) and how to mend it: a locked
// file once the program holding it is closed, any other from its last backup. Called before a
// users database is opened, so that nothing is ever written into a file that failed.
void requireSoundUsersDatabase(const QString &path);

// Whether `folder` holds company files: files "*.mdb" other than the users database.
bool holdsCompanyFiles(const QString &folder);

// What is shown when the users database `path` is missing beside company files: what is
// missing, and that it is to be brought back from a backup.
QString missingUsersDatabaseMessage(const QString &path);

// Makes the connection's scratch tables ("Temp"...): temporary tables of that connection, so
// that two users running the same report never see each other's rows, kept in memory with the
// savepoints' journals (Platform::keepScratchInMemory). Call after every connect of a company
// connection.
void prepareCompanyConnection(Platform::Connection &connection);

// Makes an existing company file current in its tables: every table of the empty company
// database that the file lacks is created with its indexes and its reference rows, and every
// trigger and view of the empty company database that the file lacks is made, all in one
// transaction (tables, triggers and views the file has are left as they are). A trigger or view
// is made only when the file has each table it names with every column the empty company
// database gives it; the others wait for the database upgrade. When a trigger is added to a
// file that already had the list of accounts in step with their lines (AcBalanced), the list is
// emptied: rows may have changed without the trigger. Company files made before a part of the
// program was built get that part's tables and triggers this way when they are opened. Returns
// the names of the tables, triggers and views added. Does nothing on a read-only connection or
// when the reference database is missing. Throws DatabaseError.
QStringList addMissingTables(Platform::Connection &company);

// Gives an existing company file the indexes of the empty company database that took the place
// of an index of older files (the account's bills by type and date with their cancel mark, in
// place of the same without it): each that the file lacks is created, and the index it replaces
// dropped, in one transaction. Returns the names of the indexes added. Does nothing on a
// read-only connection, when the reference database is missing or when the file lacks the
// table. Throws DatabaseError.
QStringList addNewIndexes(Platform::Connection &company);

// Runs a schema file (CREATE TABLE, CREATE INDEX, INSERT statements) on a connection.
void runSchemaFile(Platform::Connection &connection, const QString &filePath);

} // namespace DatabaseFiles
} // namespace Core

#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Platform {
class Connection;
}

namespace Admin {

// Brings a users database or a company file up to the reference database a new version of
// the program ships ("GroupsUsers.mdb", "Accnt.mdb" in the share folder):
//   - a table the file lacks is made as the reference has it, with its indexes and triggers;
//   - a column it lacks is added; a column of another kind takes the reference type; a text
//     column of another width takes the reference width, except that a column is never
//     narrowed below the longest value it holds;
//   - a primary key, index or trigger of the reference that the table lacks is made (a key or
//     unique index that the rows already break is left out);
//   - a company file also gets the rows of the reference code tables whose keys it lacks
//     (existing rows never change), its known empty or invalid values repaired, the
//     final-account sections the ready chart beside the reference ("Templates.mdb") gives its
//     accounts where the company's accounts of the ready chart lack them (a section set in the
//     company is kept), and its name written into its options row.
// Tables and columns the file has beyond the reference are left alone.
//
// A company file open anywhere (a connection of this program, that is a window on the company,
// or of another program: Platform::isDatabaseInUse) is refused before anything is done, with
// RuleError naming the programs that hold it (CompaniesFile::upgradeInUseMessage): rebuilding
// a table under a window would move its rows. Tables are rebuilt with their rows' rowids.
//
// Before anything changes, the file is copied with SQLite's online backup into the backup
// folder and the copy is checked; a file whose copy fails is not touched. All the changes to one
// file are made in one transaction: a failure leaves that file exactly as it was.
//
//     Admin::DatabaseUpgrade upgrade(backupFolder);
//     upgrade.onTable = [&](const QString &table, int done, int count) { ... };
//     upgrade.upgradeUsersDatabase(usersFile, referenceUsers);
//     upgrade.upgradeCompanyFile(companyFile, companyName, referenceCompany);
class DatabaseUpgrade
{
public:
    // The reference code tables whose missing rows a company receives, with their key column.
    struct SeedTable
    {
        const char *table;
        const char *key;
    };
    static const QList<SeedTable> &seedTables();

    // `backupFolder`: where the copies taken before the changes go, one file per upgraded file
    // under its own name.
    explicit DatabaseUpgrade(const QString &backupFolder);

    // Progress for the window: the table being compared (done of count tables), and the
    // columns compared in it.
    std::function<void(const QString &table, int done, int count)> onTable;
    std::function<void(int done, int count)> onColumn;

    // Upgrade one file; return the path of the checked copy taken before. Throw DatabaseError
    // (the Arabic message names the file; the detail is the engine's text) when the copy
    // fails or a change fails; the file is then unchanged.
    QString upgradeUsersDatabase(const QString &file, const QString &referenceFile);
    QString upgradeCompanyFile(const QString &file, const QString &companyName,
                               const QString &referenceFile);

    const QString &backupFolder() const { return m_backupFolder; }

private:
    QString upgradeFile(const QString &file, const QString &referenceFile,
                        const std::function<void(Platform::Connection &target,
                                                 Platform::Connection &reference)> &more);
    QString backUp(const QString &file);
    void upgradeSchema(Platform::Connection &target, Platform::Connection &reference);
    void upgradeTable(Platform::Connection &target, Platform::Connection &reference,
                      const QString &table);
    void addMissingObjects(Platform::Connection &target, Platform::Connection &reference,
                           const QString &table);
    void copySeedRows(Platform::Connection &target, Platform::Connection &reference);
    void repairValues(Platform::Connection &target);

    QString m_backupFolder;
};

// The companies list of the users database beside the company files of a data folder.
namespace CompanyFiles {

// Codes of registered companies (Groups) whose file <folder>/<code>.mdb is missing, in code
// order.
QStringList registeredWithoutFile(Platform::Connection &users, const QString &dataFolder);
// Names (without ".mdb") of the company files in the folder that are not registered; the users
// database itself is no company.
QStringList filesNotRegistered(Platform::Connection &users, const QString &dataFolder);
// The company name a company file keeps in its options row (GroupOptions.GroupName); empty
// when it has none or the file cannot be read.
QString nameInFile(const QString &companyFile);
// Registers a company file: a Groups row (the name "مجموعة مضافة" unless the file names
// itself) and access for `userCode`, in one transaction. Returns the name given.
QString registerFile(Platform::Connection &users, const QString &code, const QString &dataFolder,
                     const QString &drive, const QString &userCode);
// Removes a company from the list (its Groups row; the file is not touched).
void unregister(Platform::Connection &users, const QString &code);

} // namespace CompanyFiles
} // namespace Admin

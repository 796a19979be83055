#pragma once

#include "platform/clock.h"

#include <QDate>
#include <QString>

#include <functional>

class TDataModule1;
class TDm1F;

namespace Platform {
class Dataset;
}

namespace Admin {

// The rules of the companies file: the companies (table Groups of the users database) and their
// files. A new company is a copy of the empty company database in the data folder of its drive,
// named by its code, given the fiscal year of the current calendar year with every document type
// starting again at number 0, paired with the user who made it and, on request, given the ready
// chart of accounts of "Templates.mdb" with its fixed accounts (Core::DatabaseFiles::
// fillReadyChart, as the first run's company). Deleting a company removes its file from its own folder
// and the users' pairings with it. A drive letter stands for a data root (Platform::Paths).
//
// Works on the users-and-options module's tables (TGroups, TGroupsUsers) and never moves the
// company connection: the company open in the program stays open whatever is done here.
class CompaniesFile
{
public:
    enum class CodeCheck {
        Accepted,
        Empty,          // "يجب ادخال رقم المجموعة"
        NotAFileName,   // "رقم المجموعة يجب أن يتكون من أرقام وحروف فقط"
        Taken,          // "رقم المجموعة مسجل"
        FileExists,     // "ملف المجموعة موجود مسبقا" / "يمكن تسجيل المجموعة من تحديث ..."
    };

    enum class Deletion {
        Deleted,       // file and row deleted
        FileMissing,   // no file: the row deleted
        FileKept,      // the file could not be deleted: the row stays
        InUse,         // another connection has the file open: file and row stay
    };

    CompaniesFile(TDm1F &dm1f, TDataModule1 &dataModule);

    // The data folder of a drive letter, and the file of company `code` in it.
    static QString folderOfDrive(const QString &driveLetter);
    static QString companyFile(const QString &code, const QString &driveLetter);
    // What Groups.GPaht keeps for a company of that drive: the letter and ":\DafatirDB".
    static QString storedFolder(const QString &driveLetter);

    // Checks a code typed for a new company on drive `driveLetter`: not empty, a file name that
    // stays in the data folder (CompanyOpening::isValidCompanyCode), not a code of Groups
    // (bound query) and no file of that name in the folder. Throws DatabaseError.
    CodeCheck checkNewCode(const QString &code, const QString &driveLetter);
    // The message of a refused check (two lines for FileExists); empty for Accepted.
    static QString messageOf(CodeCheck check);

    // Makes the company whose code `groups` (TGroups, inserting) holds: checks the code (a
    // refusal throws RuleError with its message, changing nothing), makes the company file,
    // then in one transaction of the users database pairs `creatorCode` with the company and
    // posts the row with GPaht and GDrive of `driveLetter`. When the users database refuses,
    // the file is removed again. Throws DatabaseError.
    void createCompany(Platform::Dataset &groups, const QString &driveLetter,
                       const QString &creatorCode, const QDate &today = Platform::Clock::today());

    // Deletes the current company of `groups`: its file in the data folder of its own drive
    // (a connection of this program holding it is moved off it first), then its row and every
    // user's pairing with it. Nothing is deleted when the file cannot be, nor while another
    // connection, of this program or of another workstation, has it open
    // (Platform::isDatabaseInUse): on this system the file would leave its folder under the
    // colleague working in it, and all he saved would go when he closed. The program's own
    // connection is then put back on the file. Throws DatabaseError.
    Deletion deleteCompany(Platform::Dataset &groups);
    // The message of a company file refused as in use: the file, the programs of this computer
    // that hold it (Platform::databaseHolders) where any is seen, and what to do.
    static QString inUseMessage(const QString &filePath);
    // The message of a company file the database upgrade refuses because it is open, by a
    // window of this program or by another program: the file, the programs of this computer
    // that hold it (this program named as such) where any is seen, and what to do.
    static QString upgradeInUseMessage(const QString &filePath);

    // Whether the program's company connection (or the payroll's) is on `filePath`.
    bool holdsFile(const QString &filePath) const;
    // Moves the program's company connection off `filePath`, back to the empty company
    // database read-only as at start; true when it was on it.
    bool releaseFile(const QString &filePath);

    // Whether the data folder of `driveLetter` exists.
    static bool driveHasFolder(const QString &driveLetter);
    // How the program enters another users database: connects the users connection to the
    // file given, after the user logged in there (Tpasswf::moveToUsersDatabase); false when he
    // did not.
    using EnterUsersDatabase = std::function<bool(const QString &usersFile)>;

    // Switches the program to the data folder of `driveLetter`: with `create`, a missing folder
    // is made with a users database copied from the reference one; the users database of the
    // folder is entered through `enter` and TUsers, TGroups and TGroupsUsers opened;
    // DataModule1's DataFolder becomes the folder. Returns false, changing nothing more, when
    // the folder is missing and not to be made or `enter` refuses. Throws DatabaseError (also
    // for a folder of company files without its users database, which is not made again).
    bool openDrive(const QString &driveLetter, bool create, const EnterUsersDatabase &enter);
    // The drive letter of the data folder whose users database is connected.
    QString currentDrive() const;

private:
    TDm1F &m_dm1f;
    TDataModule1 &m_dataModule;
};

} // namespace Admin

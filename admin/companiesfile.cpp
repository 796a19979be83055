/*
 * Creates, deletes and finds company files, keeping each file in step with its rows in the users
 * database. A company lives in two places, a database file in the drive's data folder and rows in
 * Groups and GroupsUsers, and no single transaction covers both. The order of steps therefore
 * matters: creation makes the file before the rows and removes it again if they fail, and deletion
 * removes the file before the rows. The users tables are requeried after each change, and
 * openDrive moves the whole program to another drive's folder.
 */
#include "companiesfile.h"

#include "core/companyopening.h"
#include "core/databasefiles.h"
#include "core/tablehelpers.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"

#include "platform/connection.h"
#include "platform/databaseinuse.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/privatefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Admin {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The line naming the programs of this computer that hold the file `filePath`, this program
// named as such; empty when none is seen.
QString holdersLine(const QString &filePath)
{
    QStringList holders = Platform::databaseHolders(filePath);
    if (holders.isEmpty())
        return {};
    // The leading space makes the whole number match: process 412 marks a holder ending in " 412"
    // but not one ending in " 1412".
    const QString own = QLatin1Char(' ') + QString::number(QCoreApplication::applicationPid());
    for (QString &holder : holders)
        if (holder.endsWith(own))
            holder += s(" (هذا البرنامج)");
    return QLatin1Char('\n') + s("يفتحه على هذا الجهاز: ") + holders.join(s("، "));
}

// Compares absolute paths, so a relative and a full spelling can match. An empty path matches
// nothing, not even another empty one, which keeps a connection without a file from counting as a
// holder.
bool sameFile(const QString &first, const QString &second)
{
    return !first.isEmpty() && !second.isEmpty()
        && QFileInfo(first).absoluteFilePath() == QFileInfo(second).absoluteFilePath();
}

// Removes a company file with the journal files SQLite keeps beside it. False when the file
// itself could not be removed.
bool removeDatabaseFile(const QString &path)
{
    // A file that is already gone counts as removed.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return false;
    // These may not exist, so their results are not checked. A write-ahead log left behind could
    // be taken up by a later database of the same name.
    QFile::remove(path + s("-wal"));
    QFile::remove(path + s("-shm"));
    return true;
}

} // namespace

CompaniesFile::CompaniesFile(TDm1F &dm1f, TDataModule1 &dataModule)
    : m_dm1f(dm1f)
    , m_dataModule(dataModule)
{
}

QString CompaniesFile::folderOfDrive(const QString &driveLetter)
{
    return Platform::Paths::dataRootOfDrive(driveLetter);
}

QString CompaniesFile::companyFile(const QString &code, const QString &driveLetter)
{
    return Core::CompanyOpening::companyFilePath(folderOfDrive(driveLetter), code);
}

// The folder text written into the company's row, in drive-letter form: "d" gives "D:\DafatirDB",
// and an empty letter gives the C drive. Files are reached through folderOfDrive instead.
QString CompaniesFile::storedFolder(const QString &driveLetter)
{
    const QString letter = driveLetter.isEmpty() ? s("C") : driveLetter.left(1).toUpper();
    return letter + s(":\\DafatirDB");
}

CompaniesFile::CodeCheck CompaniesFile::checkNewCode(const QString &code,
                                                     const QString &driveLetter)
{
    if (code.isEmpty())
        return CodeCheck::Empty;
    // Must come before the file test below, because the code becomes part of a path there.
    if (!Core::CompanyOpening::isValidCompanyCode(code))
        return CodeCheck::NotAFileName;
    // Asked before looking for the file, so a registered company is reported as registered rather
    // than as a stray file.
    const QVariant found = m_dm1f.ADOGroupsUsers.scalar(
        s("select GCode from groups where gcode = :p0"), {{s("p0"), code}});
    if (found.isValid())
        return CodeCheck::Taken;
    if (QFileInfo::exists(companyFile(code, driveLetter)))
        return CodeCheck::FileExists;
    return CodeCheck::Accepted;
}

QString CompaniesFile::messageOf(CodeCheck check)
{
    switch (check) {
    case CodeCheck::Accepted:
        return QString();
    case CodeCheck::Empty:
        return s("يجب ادخال رقم المجموعة");
    case CodeCheck::NotAFileName:
        return s("رقم المجموعة يجب أن يتكون من أرقام وحروف فقط");
    case CodeCheck::Taken:
        return s("رقم المجموعة مسجل");
    case CodeCheck::FileExists:
        return s("ملف المجموعة موجود مسبقا") + QLatin1Char('\n')
            + s("يمكن تسجيل المجموعة من تحديث قاعدة البيانات");
    }
    return QString();
}

// Expects `groups` to stand on the new row with GCode filled in: the code is read from it, and the
// row is completed and posted here. Throws RuleError with the user's message when the code is
// refused, before anything is written.
void CompaniesFile::createCompany(Platform::Dataset &groups, const QString &driveLetter,
                                  const QString &creatorCode, const QDate &today)
{
    const QString code = groups.field(s("GCode")).asString();
    const CodeCheck check = checkNewCode(code, driveLetter);
    if (check != CodeCheck::Accepted)
        throw Platform::RuleError(messageOf(check));
    const QString file = companyFile(code, driveLetter);
    Core::DatabaseFiles::createCompanyFile(file, today);
    try {
        // The creator's access row and the company row are committed together, so neither is kept
        // without the other.
        Platform::TransactionGuard tx(m_dm1f.ADOGroupsUsers);
        m_dm1f.ADOGroupsUsers.execute(
            s("INSERT OR IGNORE INTO GroupsUsers (GCode, UCode) VALUES (:code, :user)"),
            {{s("code"), code}, {s("user"), creatorCode}});
        groups.field(s("GPaht")).setValue(storedFolder(driveLetter));
        groups.field(s("GDrive")).setValue(driveLetter.left(1).toUpper());
        groups.post();
        tx.commit();
    } catch (...) {
        removeDatabaseFile(file);   // no company file is left without its row
        throw;
    }
    // The access row was written by direct SQL, which an open table shows only after a requery.
    if (m_dm1f.TGroupsUsers.isActive())
        m_dm1f.TGroupsUsers.requery();
}

bool CompaniesFile::holdsFile(const QString &filePath) const
{
    return (m_dm1f.ADOAccnt.isOpen() && sameFile(m_dm1f.ADOAccnt.path(), filePath))
        || (m_dm1f.ADOPAYROLL.isOpen() && sameFile(m_dm1f.ADOPAYROLL.path(), filePath));
}

// True means this program itself had the company open, which tells deleteCompany to reconnect it
// if the deletion is refused.
bool CompaniesFile::releaseFile(const QString &filePath)
{
    // Back to the empty company database, read-only, as at start; its followers go with it.
    if (!sameFile(m_dm1f.ADOAccnt.path(), filePath)
        && !sameFile(m_dm1f.ADOPAYROLL.path(), filePath))
        return false;
    m_dm1f.ADOAccnt.openReadOnly(
        Core::DatabaseFiles::referenceFile(Core::DatabaseFiles::EmptyCompanyFile));
    return true;
}

QString CompaniesFile::inUseMessage(const QString &filePath)
{
    return s("لا يمكن حذف المجموعة: ملفها مفتوح الآن عند مستخدم آخر") + QLatin1Char('\n')
        + QDir::toNativeSeparators(filePath) + holdersLine(filePath) + QLatin1Char('\n')
        + s("أغلق المجموعة عند كل من يعمل فيها ثم أعد الحذف");
}

QString CompaniesFile::upgradeInUseMessage(const QString &filePath)
{
    return s("لا يمكن تحديث المجموعة: ملفها مفتوح الآن في نافذة من نوافذ البرنامج أو عند مستخدم "
             "آخر، ولم يتغير فيه شيء")
        + QLatin1Char('\n') + QDir::toNativeSeparators(filePath) + holdersLine(filePath)
        + QLatin1Char('\n')
        + s("أغلق نوافذ المجموعة في هذا البرنامج وأغلقها عند كل من يعمل فيها ثم أعد التحديث");
}

CompaniesFile::Deletion CompaniesFile::deleteCompany(Platform::Dataset &groups)
{
    const QString code = groups.field(s("GCode")).asString();
    const bool validCode = Core::CompanyOpening::isValidCompanyCode(code);
    // An invalid code never becomes a path. Its rows can still be deleted, but no file is touched
    // and the result is FileMissing.
    const QString file = validCode ? companyFile(code, groups.field(s("GDrive")).asString())
                                   : QString();
    const bool existed = validCode && QFileInfo::exists(file);
    if (existed) {
        // Our own connection has to let go first, or the test below would find the file in use
        // because of this program.
        const bool released = releaseFile(file);
        if (Platform::isDatabaseInUse(file)) {
            // The deletion is refused, so the company that was open before is connected again.
            if (released)
                m_dm1f.ConnectDb(m_dm1f.ADOAccnt, file);
            return Deletion::InUse;
        }
        // Returning here leaves the rows in place, so a company whose file remains is still
        // listed.
        if (!removeDatabaseFile(file))
            return Deletion::FileKept;
    }
    Platform::TransactionGuard tx(m_dm1f.ADOGroupsUsers);
    m_dm1f.ADOGroupsUsers.execute(s("DELETE FROM GroupsUsers WHERE GCode = :code"),
                                  {{s("code"), code}});
    groups.deleteRecord();
    tx.commit();
    if (m_dm1f.TGroupsUsers.isActive())
        m_dm1f.TGroupsUsers.requery();
    return existed ? Deletion::Deleted : Deletion::FileMissing;
}

bool CompaniesFile::driveHasFolder(const QString &driveLetter)
{
    return QDir(folderOfDrive(driveLetter)).exists();
}

// Returns false when the folder is missing and may not be made, or when `enter` is absent or
// declines; throws when the folder cannot be made.
bool CompaniesFile::openDrive(const QString &driveLetter, bool create,
                              const EnterUsersDatabase &enter)
{
    const QString folder = folderOfDrive(driveLetter);
    if (!QDir(folder).exists()) {
        if (!create)
            return false;
        if (!Platform::PrivateFiles::makeFolder(folder))
            throw Platform::DatabaseError(s("تعذر إنشاء المجلد: ") + folder,
                                          s("cannot make folder ") + folder);
    }
    const QString users = QDir(folder).filePath(s(Core::DatabaseFiles::UsersFile));
    Core::DatabaseFiles::ensureUsersDatabase(users);
    // Tables and DataFolder change only after `enter` accepts the users database, so a refusal
    // leaves DataFolder on the previous drive.
    if (!enter || !enter(users))
        return false;
    Core::OpenTablesByName(m_dm1f, {s("TUsers"), s("TGroups"), s("TGroupsUsers")});
    m_dataModule.DataFolder = folder;
    return true;
}

QString CompaniesFile::currentDrive() const
{
    // The folder of the connected users database tells the drive; without a path there, the
    // default data root does.
    const QString users = m_dm1f.ADOGroupsUsers.path();
    return Platform::Paths::driveOfDataRoot(users.isEmpty() ? Platform::Paths::dataRoot()
                                                            : QFileInfo(users).absolutePath());
}

} // namespace Admin

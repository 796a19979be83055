#include "admin/companiesfile.h"

#include "core/companyopening.h"
#include "core/databasefiles.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/fileaccess.h"
#include "platform/paths.h"
#include "tests/support/companytest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

using Admin::CompaniesFile;
using CodeCheck = CompaniesFile::CodeCheck;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QVariant scalarIn(const QString &file, const char *sql)
{
    Platform::Connection connection(s("look"));
    connection.openReadOnly(file);
    return connection.scalar(s(sql));
}

} // namespace

// The first-run data root (administrator 1, company 1) with a second user and a drive D of its
// own beside the default drive C.
class CompaniesFileTest : public TestSupport::CompanyTest
{
protected:
    void SetUp() override
    {
        qputenv("DAFATIR_DRIVES", QString(s("D=") + pathOf(s("DriveD"))).toUtf8());
        Platform::Paths::configure({});
        CompanyTest::SetUp();
        companies.emplace(*dm1f, *dm);
        exec2(s("INSERT INTO Users (Code, Name, Admin) VALUES ('2', 'محاسب', 0);"));
        dm1f->TGroups.open();
    }
    void TearDown() override
    {
        qunsetenv("DAFATIR_DRIVES");
        CompanyTest::TearDown();
    }
    void exec2(const QString &sql) { dm1f->ADOGroupsUsers.executeScript(sql); }
    // Whether the users connection is on the users database of `folder`.
    bool onUsersOf(const QString &folder) const
    {
        return QFileInfo(dm1f->ADOGroupsUsers.path()).absolutePath()
            == QFileInfo(folder).absoluteFilePath();
    }

    // Adds company `code` on `drive` as the companies window does, by the administrator.
    void create(const char *code, const char *drive = "C")
    {
        Platform::Dataset &groups = dm1f->TGroups;
        groups.append();
        groups.field(s("GCode")).setValue(s(code));
        companies->createCompany(groups, s(drive), s("1"));
    }
    int pairings(const char *code)
    {
        return dm1f->ADOGroupsUsers
            .scalar(s("SELECT COUNT(*) FROM GroupsUsers WHERE GCode = :c"), {{s("c"), s(code)}})
            .toInt();
    }

    std::optional<CompaniesFile> companies;
};

TEST_F(CompaniesFileTest, ANewCompanyStartsItsYearAndIsPairedWithItsCreator)
{
    create("7");
    const QString file = QDir(root).filePath(s("7.mdb"));
    ASSERT_TRUE(QFileInfo::exists(file));
    const int year = Platform::Clock::today().year();
    EXPECT_EQ(scalarIn(file, "SELECT beg_econ_year FROM GroupOptions").toDate(), QDate(year, 1, 1));
    EXPECT_EQ(scalarIn(file, "SELECT end_econ_year FROM GroupOptions").toDate(),
              QDate(year, 12, 31));
    const std::string firstOfYear =
        "SELECT COUNT(*) FROM Counters WHERE LNo <> 0 OR LNo IS NULL OR LDate IS NULL "
        "OR date(LDate) <> '" + std::to_string(year) + "-01-01'";
    EXPECT_EQ(scalarIn(file, firstOfYear.c_str()).toInt(), 0);
    EXPECT_EQ(scalarIn(file, "SELECT COUNT(*) FROM Facmast").toInt(), 0);   // an empty company

    EXPECT_EQ(dm1f->TGroups.field(s("GDrive")).asString(), s("C"));
    EXPECT_EQ(dm1f->TGroups.field(s("GPaht")).asString(), s("C:\\DafatirDB"));
    EXPECT_EQ(dm1f->ADOGroupsUsers.scalar(s("SELECT UCode FROM GroupsUsers WHERE GCode = '7'"))
                  .toString(),
              s("1"));
    // The creator opens it at once; the other user is not paired with it.
    EXPECT_TRUE(Core::CompanyOpening::openCompany(*dm1f, *dm, root, s("7"), s("جديدة"), root));
    EXPECT_EQ(pairings("7"), 1);
}

TEST_F(CompaniesFileTest, TheReadyChartFillsTheChartWithoutMovingTheCompanyConnection)
{
    ASSERT_TRUE(open());   // company 1 is open in the program
    create("8");
    const QString file = CompaniesFile::companyFile(s("8"), s("C"));
    Core::DatabaseFiles::fillReadyChart(file);
    const int ready = scalarIn(Core::DatabaseFiles::referenceFile(
                                   Core::DatabaseFiles::TemplatesFile),
                               "SELECT COUNT(*) FROM AcMastTabt")
                          .toInt();
    EXPECT_GT(ready, 0);
    EXPECT_EQ(scalarIn(file, "SELECT COUNT(*) FROM Facmast").toInt(), ready);
    EXPECT_EQ(QFileInfo(dm1f->ADOAccnt.path()).fileName(), s("1.mdb"));
    EXPECT_FALSE(dm1f->ADOAccnt.isReadOnly());
    // A second fill finds the accounts there and changes nothing.
    EXPECT_THROW(Core::DatabaseFiles::fillReadyChart(file), Platform::DatabaseError);
    EXPECT_EQ(scalarIn(file, "SELECT COUNT(*) FROM Facmast").toInt(), ready);
}

TEST_F(CompaniesFileTest, ACodeMustBeNewAndAFileNameInItsFolder)
{
    QFile stray(QDir(root).filePath(s("9.mdb")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    const struct { const char *code; CodeCheck expected; } cases[] = {
        {"", CodeCheck::Empty},
        {"1", CodeCheck::Taken},
        {"9", CodeCheck::FileExists},
        {"../1", CodeCheck::NotAFileName},
        {"a/b", CodeCheck::NotAFileName},
        {"a b", CodeCheck::NotAFileName},
        {".x", CodeCheck::NotAFileName},
        {"1'; DROP TABLE Groups; --", CodeCheck::NotAFileName},
        {"123456789012345678901", CodeCheck::NotAFileName},
        {"12", CodeCheck::Accepted},
        {"شركة_2", CodeCheck::Accepted},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(companies->checkNewCode(s(c.code), s("C")), c.expected);
    }
    // A refused code changes nothing.
    Platform::Dataset &groups = dm1f->TGroups;
    groups.append();
    groups.field(s("GCode")).setValue(s("9"));
    EXPECT_THROW(companies->createCompany(groups, s("C"), s("1")), Platform::RuleError);
    groups.cancel();
    EXPECT_EQ(QFileInfo(stray).size(), 0);
    EXPECT_EQ(dm1f->ADOGroupsUsers.scalar(s("SELECT COUNT(*) FROM Groups")).toInt(), 1);
}

TEST_F(CompaniesFileTest, ASavedNameReachesTheCompanyFile)
{
    create("7");
    Platform::Dataset &groups = dm1f->TGroups;
    ASSERT_TRUE(groups.locate(s("GCode"), s("7")));
    groups.edit();
    groups.field(s("GDesc")).setValue(s("شركة 'النور'"));
    groups.post();
    EXPECT_EQ(scalarIn(CompaniesFile::companyFile(s("7"), s("C")),
                       "SELECT GroupName FROM GroupOptions")
                  .toString(),
              s("شركة 'النور'"));
}

TEST_F(CompaniesFileTest, DeletingACompanyRemovesItsOwnFileAndItsPairings)
{
    create("7", "D");
    exec2(s("INSERT INTO GroupsUsers (GCode, UCode) VALUES ('7', '2');"));
    // A file of the same name in the folder of drive C is another company's business.
    const QString other = QDir(root).filePath(s("7.mdb"));
    Core::DatabaseFiles::createCompanyFile(other);
    const QString own = CompaniesFile::companyFile(s("7"), s("D"));
    ASSERT_TRUE(QFileInfo::exists(own));
    // The company is open in the program when it is deleted.
    dm1f->ConnectDb(dm1f->ADOAccnt, own);

    Platform::Dataset &groups = dm1f->TGroups;
    ASSERT_TRUE(groups.locate(s("GCode"), s("7")));
    EXPECT_EQ(companies->deleteCompany(groups), CompaniesFile::Deletion::Deleted);
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_FALSE(QFileInfo::exists(own + s("-wal")));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(pairings("7"), 0);
    EXPECT_FALSE(groups.locate(s("GCode"), s("7")));
    EXPECT_TRUE(dm1f->ADOAccnt.isReadOnly());   // moved off the deleted file

    // A company whose file is missing still goes, row and pairings.
    exec2(s("INSERT INTO Groups (GCode, GDesc, GDrive) VALUES ('5', 'قديمة', 'C');"
            "INSERT INTO GroupsUsers (GCode, UCode) VALUES ('5', '1');"));
    groups.requery();
    ASSERT_TRUE(groups.locate(s("GCode"), s("5")));
    EXPECT_EQ(companies->deleteCompany(groups), CompaniesFile::Deletion::FileMissing);
    EXPECT_EQ(pairings("5"), 0);
    EXPECT_FALSE(groups.locate(s("GCode"), s("5")));
}

// A company that another workstation has open is not deleted: on this system its file would
// leave the folder under the colleague, who would go on saving into it and lose everything at
// close. File, journal, row and pairings stay, and the program's own connection goes back to it.
TEST_F(CompaniesFileTest, ACompanyOpenElsewhereIsNotDeleted)
{
    create("7");
    const QString file = CompaniesFile::companyFile(s("7"), s("C"));
    dm1f->ConnectDb(dm1f->ADOAccnt, file);
    Platform::Connection colleague(s("colleague"));
    colleague.open(file);
    colleague.execute(s("PRAGMA wal_autocheckpoint=0"));
    colleague.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (101, 'الصندوق')"));

    Platform::Dataset &groups = dm1f->TGroups;
    ASSERT_TRUE(groups.locate(s("GCode"), s("7")));
    EXPECT_EQ(companies->deleteCompany(groups), CompaniesFile::Deletion::InUse);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_GT(QFileInfo(file + s("-wal")).size(), 0);
    EXPECT_TRUE(groups.locate(s("GCode"), s("7")));
    EXPECT_EQ(pairings("7"), 1);
    EXPECT_EQ(dm1f->ADOAccnt.path(), file);
    EXPECT_FALSE(dm1f->ADOAccnt.isReadOnly());
    colleague.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (102, 'البنك')"));
    EXPECT_EQ(colleague.scalar(s("SELECT count(*) FROM Facmast WHERE MS_NUM IN (101, 102)"))
                  .toInt(), 2);

    // The message names the file and, this program holding it here, the process.
    const QString message = CompaniesFile::inUseMessage(file);
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(file)));
    EXPECT_TRUE(message.contains(QString::number(QCoreApplication::applicationPid())))
        << message.toStdString();
}

// Over a share a workstation that has the company open, idle between two saves, holds no lock
// of SQLite's on it; it is seen all the same (its HolderMark), and the company is not deleted.
// The message names the program of this computer holding it. Once it has closed, the company
// goes.
TEST_F(CompaniesFileTest, ACompanyOpenOverAShareIsNotDeletedWhileItsHolderIsIdle)
{
    const Platform::SimulatedFileSystem share(Platform::FileSystemKind::Network);
    create("7");
    const QString file = CompaniesFile::companyFile(s("7"), s("C"));
    QProcess colleague;
    colleague.start(s(DAFATIR_SHARE_CHILD), {file, s("network"), s("idle"), s("0")});
    ASSERT_TRUE(colleague.waitForStarted());
    ASSERT_TRUE(colleague.waitForReadyRead(10000));
    ASSERT_EQ(colleague.readLine().trimmed(), QByteArray("holding"));

    Platform::Dataset &groups = dm1f->TGroups;
    ASSERT_TRUE(groups.locate(s("GCode"), s("7")));
    EXPECT_EQ(companies->deleteCompany(groups), CompaniesFile::Deletion::InUse);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(pairings("7"), 1);
    EXPECT_TRUE(CompaniesFile::inUseMessage(file).contains(
        s("يفتحه على هذا الجهاز: ") + s("platform_share_") + QLatin1Char(' ')
        + QString::number(colleague.processId())))
        << CompaniesFile::inUseMessage(file).toStdString();

    colleague.write("\n");
    ASSERT_TRUE(colleague.waitForFinished(10000));
    ASSERT_TRUE(groups.locate(s("GCode"), s("7")));
    EXPECT_EQ(companies->deleteCompany(groups), CompaniesFile::Deletion::Deleted);
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The users database of another drive is entered only through the log-in there (the windows
// hand Tpasswf::moveToUsersDatabase in): a refused log-in leaves the program where it was.
TEST_F(CompaniesFileTest, ANewDriveGetsItsFolderAndUsersDatabaseOnRequest)
{
    QStringList entered;
    bool logInSucceeds = false;
    const CompaniesFile::EnterUsersDatabase enter = [&](const QString &usersFile) {
        entered.append(usersFile);
        if (logInSucceeds)
            dm1f->ConnectUsersDb(dm1f->ADOGroupsUsers, usersFile);
        return logInSucceeds;
    };
    const QString folder = pathOf(s("DriveD"));
    const QString users = QDir(folder).filePath(s("GroupsUsers.mdb"));
    EXPECT_FALSE(CompaniesFile::driveHasFolder(s("D")));
    EXPECT_FALSE(companies->openDrive(s("D"), false, enter));
    EXPECT_TRUE(entered.isEmpty());

    EXPECT_FALSE(companies->openDrive(s("D"), true, enter));
    EXPECT_EQ(entered, QStringList{users});
    EXPECT_TRUE(QFileInfo::exists(users));   // made, but not entered
    EXPECT_TRUE(onUsersOf(root));
    EXPECT_NE(dm->DataFolder, folder);

    logInSucceeds = true;
    ASSERT_TRUE(companies->openDrive(s("D"), true, enter));
    EXPECT_TRUE(onUsersOf(folder));
    EXPECT_EQ(companies->currentDrive(), s("D"));
    EXPECT_EQ(dm->DataFolder, folder);
    EXPECT_TRUE(dm1f->TGroups.isActive());
    EXPECT_TRUE(dm1f->TGroups.isEmpty());   // the new folder has no companies yet
}

// A drive whose folder holds company files but lost its users database gets no new one (with
// the first administrator's known password): the choice is refused with what is missing.
TEST_F(CompaniesFileTest, ADriveWithCompaniesButNoUsersDatabaseIsRefused)
{
    const QString folder = pathOf(s("DriveD"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(Core::CompanyOpening::companyFilePath(root, s("1")),
                            QDir(folder).filePath(s("4.mdb"))));
    bool entered = false;
    try {
        companies->openDrive(s("D"), true, [&](const QString &) { return entered = true; });
        ADD_FAILURE() << "the drive was opened";
    } catch (const Platform::DatabaseError &error) {
        EXPECT_TRUE(error.userMessage().startsWith(s("ملف المستخدمين غير موجود")));
    }
    EXPECT_FALSE(entered);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(s("GroupsUsers.mdb"))));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{s("4.mdb")});
    EXPECT_TRUE(onUsersOf(root));
}

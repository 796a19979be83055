#include "admin/datacopy.h"
#include "admin/folderpane.h"
#include "admin/housekeepingwindows.h"
#include "admin/tcarsf.h"
#include "admin/tcopydataf.h"
#include "admin/tupgraddbf.h"

#include "core/companyopening.h"
#include "core/tfirstform.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/databaseinuse.h"
#include "platform/fileaccess.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/singleinstance.h"
#include "tests/core/startupfixture.h"
#include "tests/support/heldlocks.h"
#include "tests/support/keypaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QGroupBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Answer = Platform::MessageService::Answer;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The data modules of a first run; the launcher with its housekeeping windows and a
// logged-in administrator for the tests that need them (a log-in checks a password hash, which
// takes its time on purpose).
class HousekeepingWindowsTest : public StartUpFixture
{
protected:
    void logIn()
    {
        Core::LauncherPrograms programs;
        Admin::addHousekeepingPrograms(programs);
        launcher = std::make_unique<TFirstForm>(session, programs);
        FirstForm = launcher.get();
        ASSERT_EQ(session.logIn(s("1"), s("1234")), Core::UserSession::Result::Accepted);
        m_messages.clear();
    }

    void TearDown() override
    {
        launcher.reset();
        StartUpFixture::TearDown();
    }

    Platform::Dataset &cars() { return dm1f->Cars; }

    std::unique_ptr<TFirstForm> launcher;
};

// ---------------------------------------------------------------- vehicles

class CarsWindowTest : public HousekeepingWindowsTest
{
protected:
    void SetUp() override
    {
        HousekeepingWindowsTest::SetUp();
        window = std::make_unique<TCarsF>();
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        HousekeepingWindowsTest::TearDown();
    }

    // Adds a vehicle through the window as a user would, with its three dates.
    int addCar(const char *plate, bool remind, const QDate &licence, const QDate &insurance,
               const QDate &driver)
    {
        window->BNewClick();
        const int serial = cars().field(s("SerNo")).asInt();
        cars().field(s("CarNum ")).setValue(s(plate));
        cars().field(s("ShowHint")).setValue(remind);
        cars().field(s("CarLicUpDt")).setValue(licence);
        cars().field(s("InsurUpDt")).setValue(insurance);
        cars().field(s("DrLicUpDt")).setValue(driver);
        window->BSaveClick();
        EXPECT_FALSE(cars().isEditing());
        return serial;
    }

    std::unique_ptr<TCarsF> window;
};

TEST_F(CarsWindowTest, NewVehiclesTakeTheNextSerialAndASerialIsNeverRepeated)
{
    const QDate far = Platform::Clock::today().addYears(1);
    EXPECT_EQ(addCar("A-1", true, far, far, far), 1);
    EXPECT_EQ(addCar("B-2", false, far, far, far), 2);
    EXPECT_EQ(dm1f->ADOGroupsUsers.scalar(s("SELECT count(*) FROM Cars")).toInt(), 2);

    // Serial 0 keeps the vehicle being added; a serial another vehicle has drops it.
    window->BNewClick();
    window->DbEdit1->setText(s("0"));
    EXPECT_FALSE(window->serialLeft());
    EXPECT_EQ(cars().state(), Platform::DatasetState::Insert);
    EXPECT_TRUE(m_messages.shown().isEmpty());
    window->DbEdit1->setText(s("1"));
    EXPECT_FALSE(window->serialLeft());
    EXPECT_EQ(m_messages.lastText(), s("الرقم مسجل لا يمكن التكرار"));
    EXPECT_FALSE(cars().isEditing());
    EXPECT_EQ(cars().field(s("SerNo")).asInt(), 1);
    EXPECT_EQ(dm1f->ADOGroupsUsers.scalar(s("SELECT count(*) FROM Cars")).toInt(), 2);
}

TEST_F(CarsWindowTest, DeletingAsksAndNoKeepsTheVehicle)
{
    const QDate far = Platform::Clock::today().addYears(1);
    addCar("A-1", true, far, far, far);
    m_messages.clear();
    m_messages.queueAnswer(Answer::No);
    window->BDelClick();
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_EQ(m_messages.shown().first().text, s("هل تريد حذف هذا السجل "));
    EXPECT_EQ(m_messages.shown().first().title, s("تأكيد الحذف"));
    EXPECT_EQ(m_messages.shown().first().defaultAnswer, Answer::No);
    EXPECT_EQ(dm1f->ADOGroupsUsers.scalar(s("SELECT count(*) FROM Cars")).toInt(), 1);
    m_messages.queueAnswer(Answer::Yes);
    window->BDelClick();
    EXPECT_EQ(dm1f->ADOGroupsUsers.scalar(s("SELECT count(*) FROM Cars")).toInt(), 0);
}

TEST_F(CarsWindowTest, TheLauncherRemindsOfVehiclesDueWithinFifteenDays)
{
    const QDate today = Platform::Clock::today();
    const QDate far = today.addDays(16);
    const int lapsed = addCar("منتهي", true, far, today.addMonths(-1), far);
    addCar("بعيد", true, far, far, far);
    const int exactly = addCar("بعد 15", true, far, far, today.addDays(15));
    addCar("بلا تنبيه", false, today, today, today);

    window.reset();
    logIn();
    launcher->checkReminders();
    EXPECT_TRUE(launcher->GroupBox13->isVisibleTo(launcher.get()));
    QList<int> listed;
    for (int row = 0; row < launcher->QChkCars.recordCount(); ++row)
        listed.append(launcher->QChkCars.valueAt(row, launcher->QChkCars.field(s("SerNo")).index())
                          .toInt());
    EXPECT_EQ(listed, (QList<int>{lapsed, exactly}));
}

TEST_F(CarsWindowTest, TheListPrintsAndTheExportHasTheSevenTitledColumns)
{
    addCar("ب ج د 123", true, QDate(2026, 5, 1), QDate(2026, 6, 2), QDate(2027, 7, 3));
    Platform::Report report = window->carsReport();
    report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions, Platform::ReportDatasetMode::CurrentRow);
    dm1f->TGroupOptions.open();
    const Platform::PreparedReport pages = report.prepare();
    const QString text = pages.text();
    EXPECT_TRUE(text.contains(s("تقرير السيارات")));
    EXPECT_TRUE(text.contains(s("ب ج د 123")));
    EXPECT_TRUE(text.contains(s("2026/06/02")));

    Platform::Dataset &exported = window->exportQuery();
    exported.open();
    EXPECT_EQ(exported.fieldNames(),
              (QStringList{s("رقم السيارة"), s("نوع السيارة"), s("الموديل"), s("رخ السيارة"),
                           s("التأمين"), s("رخ السائق"), s("اسم السائق")}));
    EXPECT_EQ(exported.recordCount(), 1);
}

// ---------------------------------------------------------------- copy and restore

class CopyWindowTest : public HousekeepingWindowsTest
{
protected:
    void SetUp() override
    {
        HousekeepingWindowsTest::SetUp();
        disk = pathOf(s("usb"));
        QDir().mkpath(disk);
        window = new TCopyDataF(root, disk);
        window->today = [this] { return day; };
        window->show();
    }

    void TearDown() override
    {
        delete window;
        HousekeepingWindowsTest::TearDown();
    }

    QString disk;
    QDate day{2026, 3, 5};
    TCopyDataF *window = nullptr;
};

TEST_F(CopyWindowTest, CopyingOutAsksOncePerExistingFileAndNoSkipsOnlyThatFile)
{
    // Two company copies in the data folder; older copies of them on the disk, told apart by
    // an account of their own.
    const QString company = QDir(root).filePath(s("1.mdb"));
    for (const char *name : {"a.mdb", "b.mdb"}) {
        ASSERT_TRUE(Admin::DataCopy::copyFile(company, QDir(root).filePath(s(name))).ok);
        const QString old = QDir(disk).filePath(s(name));
        ASSERT_TRUE(Admin::DataCopy::copyFile(company, old).ok);
        Platform::Connection older(s("older"));
        older.open(old);
        older.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (909, 'قديم')"));
    }
    const auto isOld = [this](const char *name) {
        Platform::Connection look(s("look"));
        look.openReadOnly(QDir(disk).filePath(s(name)));
        return look.scalar(s("SELECT count(*) FROM Facmast WHERE MS_NUM = 909")).toInt() == 1;
    };
    window->dataPane()->refresh();

    // Nothing chosen: nothing happens.
    window->copyOut();
    EXPECT_TRUE(m_messages.shown().isEmpty());

    window->dataPane()->select({s("a.mdb"), s("b.mdb"), s("1.mdb")});
    m_messages.queueAnswer(Answer::No);
    m_messages.queueAnswer(Answer::Yes);
    window->copyOut();
    ASSERT_EQ(m_messages.shown().size(), 2);
    EXPECT_EQ(m_messages.shown().first().text, s("الملف موجود مسبقاً ..هل تريد النسخ ؟"));
    EXPECT_EQ(m_messages.shown().first().title, s("تأكيد"));
    EXPECT_EQ(m_messages.shown().first().defaultAnswer, Answer::No);
    EXPECT_TRUE(isOld("a.mdb"));
    EXPECT_FALSE(isOld("b.mdb"));
    EXPECT_TRUE(QFileInfo::exists(QDir(disk).filePath(s("1.mdb"))));
    EXPECT_TRUE(window->otherPane()->entryNames().contains(s("1.mdb")));
}

// A colleague's company open on another drive is never copied over: Enter on the question
// keeps it (No is the default), and Yes is refused with the reason; the file stays as it was.
// Once nobody has it open, Yes replaces it.
TEST_F(CopyWindowTest, ACompanyOpenElsewhereIsNeverCopiedOver)
{
    const QString theirs = QDir(disk).filePath(s("1.mdb"));
    ASSERT_TRUE(Admin::DataCopy::copyFile(QDir(root).filePath(s("1.mdb")), theirs).ok);
    auto colleague = std::make_unique<Platform::Connection>(s("colleague"));
    colleague->open(theirs);
    colleague->execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (101, 'الصندوق')"));
    const auto theirAccounts = [&] {
        return colleague->scalar(s("SELECT count(*) FROM Facmast WHERE MS_NUM = 101")).toInt();
    };
    window->dataPane()->refresh();
    window->otherPane()->refresh();
    window->dataPane()->select({s("1.mdb")});

    window->copyOut();   // the question left at its default
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_EQ(m_messages.shown().first().defaultAnswer, Answer::No);
    EXPECT_EQ(theirAccounts(), 1);

    m_messages.clear();
    m_messages.queueAnswer(Answer::Yes);
    window->copyOut();
    ASSERT_EQ(m_messages.shown().size(), 2);
    EXPECT_EQ(m_messages.lastText(),
              s("تعذر نسخ الملف\n") + QDir::toNativeSeparators(theirs)
                  + s("\nالملف مفتوح الآن في البرنامج أو عند مستخدم آخر: أغلق المجموعة ثم أعد "
                      "النسخ\nيفتحه على هذا الجهاز: ")
                  + Platform::databaseHolders(theirs).join(s("، ")));
    EXPECT_TRUE(m_messages.lastText().contains(
        QString::number(QCoreApplication::applicationPid())));
    EXPECT_EQ(theirAccounts(), 1);
    EXPECT_EQ(colleague->scalar(s("PRAGMA integrity_check")).toString(), s("ok"));

    colleague.reset();
    m_messages.clear();
    m_messages.queueAnswer(Answer::Yes);
    window->copyOut();
    EXPECT_EQ(m_messages.shown().size(), 1);   // the question only
    Platform::Connection replaced(s("replaced"));
    replaced.openReadOnly(theirs);
    EXPECT_EQ(replaced.scalar(s("SELECT count(*) FROM Facmast WHERE MS_NUM = 101")).toInt(), 0);
}

// The other pane reaches every folder, another drive's data folder included; from there an
// administrator of this drive could replace that drive's users database and so become its
// administrator. Nothing is copied into or deleted from another drive's data folder, no users
// database is written over or deleted anywhere, and only the program's databases are copied
// or deleted; each refusal is told and leaves the file byte for byte.
TEST_F(CopyWindowTest, AnotherDrivesFilesAndUsersDatabasesAreNeverReplacedNorDeleted)
{
    const QString driveD = pathOf(s("DriveD"));
    QDir().mkpath(driveD);
    // Drive D beside the fixture's folders, which stay where they are.
    const auto drives = [data = Platform::Paths::dataRoot(), share = Platform::Paths::shareFolder(),
                         backup = Platform::Paths::backupRoot()](const QByteArray &value) {
        if (value.isEmpty())
            qunsetenv("DAFATIR_DRIVES");
        else
            qputenv("DAFATIR_DRIVES", value);
        Platform::Paths::configure({});
        Platform::Paths::setDataRoot(data);
        Platform::Paths::setShareFolder(share);
        Platform::Paths::setBackupRoot(backup);
    };
    drives(QString(s("D=") + driveD).toUtf8());
    struct Unset { std::function<void(const QByteArray &)> drives; ~Unset() { drives({}); } } unset{drives};
    const QString users = QDir(root).filePath(s("GroupsUsers.mdb"));
    const QString company = QDir(root).filePath(s("1.mdb"));
    const QString theirUsers = QDir(driveD).filePath(s("GroupsUsers.mdb"));
    const QString theirCompany = QDir(driveD).filePath(s("1.mdb"));
    const QString usersElsewhere = QDir(disk).filePath(s("GroupsUsers.mdb"));
    ASSERT_TRUE(Admin::DataCopy::copyFile(users, theirUsers).ok);
    ASSERT_TRUE(Admin::DataCopy::copyFile(company, theirCompany).ok);
    ASSERT_TRUE(Admin::DataCopy::copyFile(users, QDir(disk).filePath(s("u.mdb"))).ok);
    {
        // Their users are not ours.
        Platform::Connection theirs(s("theirs"));
        theirs.open(theirUsers);
        theirs.execute(s("UPDATE Users SET Name = 'مدير الحاوية د'"));
    }
    ASSERT_TRUE(QFile::copy(QDir(disk).filePath(s("u.mdb")), usersElsewhere));
    writeText(QDir(root).filePath(s("notes.txt")), "notes");
    const QStringList kept = {theirUsers, theirCompany, users, usersElsewhere,
                              QDir(disk).filePath(s("u.mdb")), QDir(root).filePath(s("notes.txt"))};
    QHash<QString, QByteArray> before;
    for (const QString &file : kept)
        before.insert(file, readText(file));

    const QString otherDrive = s("المجلد من مجلدات بيانات حاوية أخرى، ولا تنسخ نافذة النسخ إليه ولا "
                                 "تحذف منه: افتح الحاوية من ملف المجموعات ثم انسخ من نافذتها");
    const QString usersDatabase = s("الملف قاعدة بيانات المستخدمين، ولا يكتب البرنامج فوقها ولا "
                                    "يحذفها من نافذة النسخ");
    const struct
    {
        const char *name;
        QString otherFolder;   // where the other pane is
        bool copy;             // copy out, else delete
        bool fromData;         // the entry is chosen in the data pane
        const char *entry;
        QString reason;
    } cases[] = {
        {"copy onto another drive's users database", driveD, true, true, "GroupsUsers.mdb",
         otherDrive},
        {"copy onto another drive's company", driveD, true, true, "1.mdb", otherDrive},
        {"copy onto a users database elsewhere", disk, true, true, "GroupsUsers.mdb",
         usersDatabase},
        {"copy of a file that is no database", disk, true, true, "notes.txt",
         s("لا تنسخ نافذة النسخ إلا ملفات المجموعات وقاعدة بيانات المستخدمين ونسخها "
           "الاحتياطية")},
        {"delete of another drive's users database", driveD, false, false, "GroupsUsers.mdb",
         otherDrive},
        {"delete of another drive's company", driveD, false, false, "1.mdb", otherDrive},
        {"delete of our users database", disk, false, true, "GroupsUsers.mdb", usersDatabase},
        {"delete of a renamed users database", disk, false, false, "u.mdb", usersDatabase},
        {"delete of a file that is no database", disk, false, true, "notes.txt",
         s("لا تحذف نافذة النسخ إلا ملفات المجموعات ونسخها الاحتياطية والمجلدات الفارغة")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(window->otherPane()->setFolder(c.otherFolder));
        Admin::FolderPane *pane = c.fromData ? window->dataPane() : window->otherPane();
        pane->refresh();
        pane->select({s(c.entry)});
        ASSERT_EQ(pane->selectedEntries().size(), 1);
        m_messages.clear();
        m_messages.queueAnswer(Answer::Yes);
        m_messages.queueAnswer(Answer::Yes);
        if (c.copy)
            window->copyOut();
        else
            window->deleteEntries(pane);
        ASSERT_EQ(m_messages.shown().size(), 1);   // no question: the refusal only
        EXPECT_TRUE(m_messages.lastText().endsWith(c.reason)) << m_messages.lastText().toStdString();
        for (const QString &file : kept)
            EXPECT_EQ(readText(file), before.value(file)) << file.toStdString();
    }

    // A company copy on the disk is the program's to delete.
    ASSERT_TRUE(window->otherPane()->setFolder(disk));
    window->dataPane()->select({s("1.mdb")});
    window->copyOut();
    window->otherPane()->refresh();
    window->otherPane()->select({s("1.mdb")});
    m_messages.clear();
    m_messages.queueAnswer(Answer::Yes);
    window->deleteEntries(window->otherPane());
    EXPECT_FALSE(QFileInfo::exists(QDir(disk).filePath(s("1.mdb"))));
}

TEST_F(CopyWindowTest, AnOpenCompanyCopiedOutIsRestoredOnlyUnderAFreeName)
{
    ASSERT_TRUE(Core::CompanyOpening::openCompany(*dm1f, *dm, root, s("1"), s("الشركة الأولى"), root));
    Platform::Connection &live = dm1f->ADOAccnt;
    live.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (101, 'الصندوق')"));
    window->dataPane()->refresh();
    window->dataPane()->select({s("1.mdb")});
    window->copyOut();
    EXPECT_TRUE(m_messages.shown().isEmpty());

    // Restoring never writes over the company of that name: today's work stays, and the
    // message says why nothing came back.
    live.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC) VALUES (102, 'البنك')"));
    window->otherPane()->refresh();
    window->otherPane()->select({s("1.mdb")});
    window->restore();
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_EQ(m_messages.lastText(),
              s("لم يتم إرجاع الملف\n") + QDir::toNativeSeparators(QDir(root).filePath(s("1.mdb")))
                  + s("\nيوجد في مجلد البيانات ملف بهذا الاسم، ولا يكتب الإرجاع فوق ملف موجود"));
    EXPECT_EQ(live.scalar(s("SELECT count(*) FROM Facmast WHERE MS_NUM IN (101, 102)")).toInt(), 2);

    // Under a free name it comes back as it was copied, without a question.
    ASSERT_TRUE(QFile::rename(QDir(disk).filePath(s("1.mdb")), QDir(disk).filePath(s("5.mdb"))));
    window->otherPane()->refresh();
    window->otherPane()->select({s("5.mdb")});
    m_messages.clear();
    window->restore();
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
    EXPECT_TRUE(window->dataPane()->entryNames().contains(s("5.mdb")));
    {
        Platform::Connection restored(s("restored"));
        restored.openReadOnly(QDir(root).filePath(s("5.mdb")));
        EXPECT_EQ(restored.scalar(s("SELECT count(*) FROM Facmast WHERE MS_NUM IN (101, 102)"))
                      .toInt(),
                  1);
    }

    // A file that is no database is refused; the refusal is told.
    writeText(QDir(disk).filePath(s("6.mdb")), "damaged");
    window->otherPane()->refresh();
    window->otherPane()->select({s("6.mdb")});
    m_messages.clear();
    window->restore();
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith(s("لم يتم إرجاع الملف")));
    EXPECT_TRUE(m_messages.lastText().endsWith(s("الملف ليس قاعدة بيانات")));
    EXPECT_FALSE(QFileInfo::exists(QDir(root).filePath(s("6.mdb"))));
    EXPECT_EQ(live.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));
}

TEST_F(CopyWindowTest, DatedCopiesAskBeforeTheSecondOfTheDayAndFoldersAreMadeAndDeleted)
{
    window->dataPane()->refresh();
    window->dataPane()->select({s("1.mdb")});
    window->datedCopy();
    const QString first = root + s("/QmBuckUp/1.mdb__05_03_2026");
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(m_messages.shown().isEmpty());
    m_messages.queueAnswer(Answer::No);
    window->datedCopy();
    EXPECT_EQ(m_messages.shown().size(), 1);
    day = day.addDays(1);
    window->datedCopy();
    EXPECT_TRUE(QFileInfo::exists(root + s("/QmBuckUp/1.mdb__06_03_2026")));
    EXPECT_TRUE(window->dataPane()->entryNames().contains(s("QmBuckUp")));

    window->askFolderName = [](QWidget *) { return std::optional<QString>(s("نسخ شهرية")); };
    window->newFolder(window->otherPane());
    EXPECT_TRUE(QFileInfo(QDir(disk).filePath(s("نسخ شهرية"))).isDir());
    window->newFolder(window->otherPane());   // it exists now: told
    EXPECT_TRUE(m_messages.lastText().startsWith(s("تعذر إنشاء المجلد")));
    window->askFolderName = [](QWidget *) { return std::optional<QString>(); };
    m_messages.clear();
    window->newFolder(window->otherPane());
    EXPECT_TRUE(m_messages.shown().isEmpty());

    // Deleting asks for each entry; a folder that is not empty stays and is told.
    window->dataPane()->select({s("QmBuckUp")});
    m_messages.queueAnswer(Answer::Yes);
    window->deleteEntries(window->dataPane());
    EXPECT_TRUE(QFileInfo(root + s("/QmBuckUp")).isDir());
    EXPECT_TRUE(m_messages.lastText().startsWith(s("تعذر الحذف")));
    window->otherPane()->refresh();
    window->otherPane()->select({s("نسخ شهرية")});
    m_messages.clear();
    m_messages.queueAnswer(Answer::Yes);
    window->deleteEntries(window->otherPane());
    EXPECT_EQ(m_messages.shown().size(), 1);
    EXPECT_EQ(m_messages.shown().first().text, s("هل أنت متأكد ؟"));
    EXPECT_FALSE(QFileInfo::exists(QDir(disk).filePath(s("نسخ شهرية"))));
}

// ---------------------------------------------------------------- database upgrade

class UpgradeWindowTest : public HousekeepingWindowsTest
{
protected:
    void SetUp() override
    {
        HousekeepingWindowsTest::SetUp();
        dm1f->CurUserCode = s("1");
        Platform::Paths::setBackupRoot(pathOf(s("backups")));
        window = std::make_unique<TUpgradDbF>();
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        HousekeepingWindowsTest::TearDown();
    }

    std::unique_ptr<TUpgradDbF> window;
};

// The upgrade by keys alone: the window comes up with the keyboard in the companies list, the
// space bar chooses the company, Shift+Tab reaches "إبدأ" and Enter runs the upgrade; Enter
// leaves its closing message, and Esc closes the window.
TEST_F(UpgradeWindowTest, TheUpgradeRunsAndIsLeftByKeysAlone)
{
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(TestSupport::waitForKeyboardIn(window->wwDBGrid1)) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Space);
    EXPECT_TRUE(window->chosenCompanies().contains(s("1")));
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window->BStart, 20,
                                               Qt::ShiftModifier))
        << TestSupport::focusName();
    m_messages.clear();
    TestSupport::pressKey(Qt::Key_Return);
    EXPECT_EQ(m_messages.lastText(), s("تمت عملية التحديث"));
    TestSupport::pressKey(Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(UpgradeWindowTest, TheChosenCompaniesAreUpgradedAfterTheUsersDatabase)
{
    const QString company = QDir(root).filePath(s("1.mdb"));
    {
        Platform::Connection older(s("older"));
        older.open(company);
        older.execute(s("DROP TABLE TablePeriod"));
    }
    dm1f->ADOGroupsUsers.execute(s("DROP TABLE Cars"));

    // With no company chosen only the users database is upgraded.
    window->BStartClick();
    EXPECT_EQ(m_messages.lastText(), s("تمت عملية التحديث"));
    EXPECT_TRUE(dm1f->ADOGroupsUsers.hasTable(s("Cars")));
    {
        Platform::Connection check(s("check"));
        check.openReadOnly(company);
        EXPECT_FALSE(check.hasTable(s("TablePeriod")));
    }

    ASSERT_TRUE(dm1f->TGroups.locate(s("GCode"), s("1")));
    window->toggleCurrent();
    EXPECT_TRUE(window->chosenCompanies().contains(s("1")));
    m_messages.clear();
    window->BStartClick();
    EXPECT_EQ(m_messages.shown().size(), 1);
    EXPECT_EQ(m_messages.lastText(), s("تمت عملية التحديث"));
    Platform::Connection check(s("check"));
    check.openReadOnly(company);
    EXPECT_TRUE(check.hasTable(s("TablePeriod")));
    EXPECT_EQ(check.scalar(s("SELECT GroupName FROM GroupOptions")).toString(), s("الشركة الأولى"));
    // Each run keeps the checked copies of what it changed.
    EXPECT_FALSE(QDir(pathOf(s("backups/Upgrade"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                     .isEmpty());
}

// The company the program has open is not upgraded while another of its windows may show it:
// "إبدأ" says so, naming this program, and changes nothing, not even the users database. With
// those windows closed the program's connection is taken off the company and the run goes
// through.
TEST_F(UpgradeWindowTest, TheCompanyOpenInAWindowIsRefusedUntilTheWindowCloses)
{
    const QString company = QDir(root).filePath(s("1.mdb"));
    ASSERT_TRUE(Core::CompanyOpening::openCompany(*dm1f, *dm, root, s("1"), s("الشركة الأولى"),
                                                  root));
    dm1f->ADOGroupsUsers.execute(s("DROP TABLE Cars"));
    QWidget menu;   // a window of the company, as the accounting menu
    menu.show();
    ASSERT_TRUE(dm1f->TGroups.locate(s("GCode"), s("1")));
    window->toggleCurrent();
    m_messages.clear();
    window->BStartClick();
    ASSERT_EQ(m_messages.shown().size(), 1);
    const QString refusal = m_messages.lastText();
    EXPECT_TRUE(refusal.startsWith(s("لا يمكن تحديث المجموعة"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QString::number(QCoreApplication::applicationPid())
                                 + s(" (هذا البرنامج)")))
        << refusal.toStdString();
    EXPECT_FALSE(dm1f->ADOGroupsUsers.hasTable(s("Cars")));
    EXPECT_EQ(dm1f->ADOAccnt.path(), company);
    EXPECT_FALSE(dm1f->ADOAccnt.isReadOnly());

    menu.close();
    m_messages.clear();
    window->BStartClick();
    EXPECT_EQ(m_messages.lastText(), s("تمت عملية التحديث"));
    EXPECT_TRUE(dm1f->ADOGroupsUsers.hasTable(s("Cars")));
    EXPECT_TRUE(dm1f->ADOAccnt.isReadOnly());   // taken off the company
}

TEST_F(UpgradeWindowTest, TheCompaniesListFollowsTheFilesAfterEachQuestion)
{
    dm1f->ADOGroupsUsers.execute(s("INSERT INTO Groups (GCode, GDesc) VALUES ('7', 'بلا ملف')"));
    ASSERT_TRUE(QFile::copy(QDir(root).filePath(s("1.mdb")), QDir(root).filePath(s("8.mdb"))));

    // A chosen company whose file is missing stops the run with a message.
    window->BSelectAllClick();
    EXPECT_FALSE(window->BSelectAll->isEnabled());
    EXPECT_TRUE(window->BClearAll->isEnabled());
    window->BStartClick();
    EXPECT_NE(m_messages.lastText(), s("تمت عملية التحديث"));
    EXPECT_TRUE(m_messages.lastText().contains(s("7.mdb")));
    window->BClearAllClick();
    EXPECT_TRUE(window->chosenCompanies().isEmpty());

    m_messages.clear();
    m_messages.queueAnswer(Answer::Yes);
    window->BRemoveMissingClick();
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_EQ(m_messages.shown().first().text, s("7"));
    EXPECT_EQ(m_messages.shown().first().title, s("تأكيد الحذف"));
    EXPECT_EQ(m_messages.shown().first().defaultAnswer, Answer::No);
    m_messages.queueAnswer(Answer::Yes);
    window->BAddUnregisteredClick();
    EXPECT_EQ(m_messages.shown().last().text, s("8"));
    EXPECT_EQ(m_messages.shown().last().title, s(" إضافة مجموعة غير مسجلة   "));
    EXPECT_EQ(dm1f->ADOGroupsUsers.scalar(s("SELECT group_concat(name, ' ') FROM (SELECT "
                                            "GCode || ':' || GDesc AS name FROM Groups "
                                            "ORDER BY GCode)")).toString(),
              s("1:الشركة الأولى 8:الشركة الأولى"));
    EXPECT_EQ(dm1f->ADOGroupsUsers.scalar(s("SELECT count(*) FROM GroupsUsers WHERE GCode = '8' "
                                            "AND UCode = '1'")).toInt(), 1);
}

// Opened from the launcher's menu by keys, the copy window has the keyboard: Tab walks its
// controls and Esc closes it, the launcher has the keyboard again (that the display gives it the
// keyboard without a window manager is KeyboardReturn's, tested on X11 itself). Its copies pane
// opens at the program's backup folder with the folders below it, not over the whole file
// system.
TEST_F(HousekeepingWindowsTest, TheCopyWindowOpenedFromTheLauncherTakesKeysAtTheBackups)
{
    const QString backups = pathOf(s("Backups"));
    Platform::Paths::setBackupRoot(backups);
    QDir().mkpath(backups + s("/1/20260305"));
    logIn();
    launcher->show();
    QApplication::setActiveWindow(launcher.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(launcher.get()));
    TestSupport::pressKey(Qt::Key_F10);
    for (int title = 0; title < 3; ++title)
        TestSupport::pressKey(Qt::Key_Left);   // "عمليات"
    TestSupport::pressKey(Qt::Key_Down);
    TestSupport::pressKey(Qt::Key_Return);      // "نسخ و إرجاع البيانات"
    const QPointer<TCopyDataF> copy = qobject_cast<TCopyDataF *>(QApplication::activeWindow());
    ASSERT_TRUE(copy) << TestSupport::focusName();
    EXPECT_EQ(copy->otherPane()->folder(), QDir::cleanPath(backups));
    // "1", the company's copies, read by the tree in the background.
    const auto *tree = copy->otherPane()->folderTree();
    EXPECT_TRUE(QTest::qWaitFor(
        [tree] { return tree->model()->rowCount(tree->rootIndex()) == 1; }));
    TestSupport::pressKey(Qt::Key_Tab);
    EXPECT_TRUE(TestSupport::focusIsIn(copy)) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_Escape);
    EXPECT_TRUE(!copy || !copy->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), launcher.get());
}

// The copy window's buttons on the users database and the open company, reached from the
// launcher's menu, on a local disk and on a share: the program's locks on both files stay as
// they were after each. Then another program on this computer opens, reads and closes the users
// database (had this one given up its locks, that close would delete the log and shared memory
// under it) and saves a user 7; this program opens a company, which writes into the users
// database, and ends. The users database is whole, with the work of both.
class OpenUsersDatabaseTest : public HousekeepingWindowsTest,
                              public ::testing::WithParamInterface<Platform::FileSystemKind>
{
protected:
    void SetUp() override
    {
        m_kind = std::make_unique<Platform::SimulatedFileSystem>(GetParam());
        HousekeepingWindowsTest::SetUp();
    }

    void TearDown() override
    {
        HousekeepingWindowsTest::TearDown();
        m_kind.reset();
    }

    const char *kindName() const
    {
        return GetParam() == Platform::FileSystemKind::Local ? "local" : "network";
    }

    // Runs `sql` on `file` in another program, which opens the file, runs it and closes it.
    void runElsewhere(const QString &file, const char *sql)
    {
        QProcess other;
        other.start(s(DAFATIR_SHARE_CHILD), {file, s(kindName()), s("run"), s(sql)});
        ASSERT_TRUE(other.waitForStarted());
        ASSERT_TRUE(other.waitForFinished(30000));
        EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    }

    std::unique_ptr<Platform::SimulatedFileSystem> m_kind;
};

TEST_P(OpenUsersDatabaseTest, TheCopyWindowKeepsTheProgramsLocksAndBothProgramsWorkIsKept)
{
    const QString users = QDir(root).filePath(s("GroupsUsers.mdb"));
    const QString company = QDir(root).filePath(s("1.mdb"));
    Platform::Paths::setBackupRoot(pathOf(s("Backups")));
    logIn();
    // Earlier work on the users database, still in its log (the users window saved a user).
    dm1f->ADOGroupsUsers.execute(s("UPDATE Users SET Name = 'المدير' WHERE Code = '1'"));
    // The company open beside the users database, as a window of another user's session in
    // this program would have it.
    Platform::Connection companyHeld(s("company"));
    companyHeld.open(company);
    launcher->show();
    QApplication::setActiveWindow(launcher.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(launcher.get()));
    TestSupport::pressKey(Qt::Key_F10);
    for (int title = 0; title < 3; ++title)
        TestSupport::pressKey(Qt::Key_Left);   // "عمليات"
    TestSupport::pressKey(Qt::Key_Down);
    TestSupport::pressKey(Qt::Key_Return);      // "نسخ و إرجاع البيانات"
    const QPointer<TCopyDataF> copy = qobject_cast<TCopyDataF *>(QApplication::activeWindow());
    ASSERT_TRUE(copy) << TestSupport::focusName();
    copy->today = [] { return QDate(2026, 3, 5); };

    const struct
    {
        const char *button;
        const char *file;
        const char *shown;   // the message the button shows, if any
    } presses[] = {
        {"BInternalCopy", "GroupsUsers.mdb", nullptr},        // "نسخ إحتياطي داخلي"
        {"BInternalCopy", "1.mdb", nullptr},
        {"BCopyOut", "GroupsUsers.mdb", nullptr},             // "< نسخ البيانات <"
        {"BCopyOut", "1.mdb", nullptr},
        {"BDeleteData", "GroupsUsers.mdb", "تعذر الحذف"},     // "حذف": refused
        {"BDeleteData", "1.mdb", "تعذر الحذف"},               // asked, then refused: open
    };
    // A read under way on each holds its shared lock, on a share too.
    auto readingUsers = std::make_unique<Platform::Statement>(dm1f->ADOGroupsUsers,
                                                              s("SELECT Code FROM Users"));
    auto readingCompany = std::make_unique<Platform::Statement>(
        companyHeld, s("SELECT name FROM sqlite_master"));
    ASSERT_TRUE(readingUsers->next());
    ASSERT_TRUE(readingCompany->next());
    const QStringList usersLocks = TestSupport::locksHeldOn(users);
    const QStringList companyLocks = TestSupport::locksHeldOn(company);
    ASSERT_FALSE(usersLocks.isEmpty());
    ASSERT_FALSE(companyLocks.isEmpty());
    for (const auto &press : presses) {
        SCOPED_TRACE(std::string(press.button) + " on " + press.file);
        copy->dataPane()->refresh();
        copy->dataPane()->select({s(press.file)});
        m_messages.clear();
        m_messages.queueAnswer(Answer::Yes);
        QTest::mouseClick(copy->findChild<QPushButton *>(s(press.button)), Qt::LeftButton);
        if (press.shown)
            EXPECT_TRUE(m_messages.lastText().startsWith(s(press.shown)))
                << m_messages.lastText().toStdString();
        else
            EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
        EXPECT_EQ(TestSupport::locksHeldOn(users).join(QStringLiteral(" | ")).toStdString(),
                  usersLocks.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(TestSupport::locksHeldOn(company).join(QStringLiteral(" | ")).toStdString(),
                  companyLocks.join(QStringLiteral(" | ")).toStdString());
    }
    EXPECT_TRUE(QFileInfo::exists(root + s("/QmBuckUp/GroupsUsers.mdb__05_03_2026")));
    EXPECT_TRUE(QFileInfo::exists(company));
    readingUsers.reset();
    readingCompany.reset();
    TestSupport::pressKey(Qt::Key_Escape);

    runElsewhere(users, "SELECT count(*) FROM Users;");
    // Its close left the log and the shared memory alone: this program still reads through them.
    if (GetParam() == Platform::FileSystemKind::Local) {
        EXPECT_TRUE(QFileInfo::exists(users + s("-wal")));
        EXPECT_TRUE(QFileInfo::exists(users + s("-shm")));
    }
    runElsewhere(users, "INSERT INTO Users (Code, Name) VALUES ('7', 'السابع');");
    companyHeld.close();
    // The opening writes the company chosen last into the user's row of the users database.
    ASSERT_TRUE(Core::CompanyOpening::openCompany(*dm1f, *dm, root, s("1"), s("الشركة الأولى"),
                                                  root));
    EXPECT_EQ(dm1f->ADOGroupsUsers.scalar(s("SELECT lgroup FROM Users WHERE Code = '1'"))
                  .toString(),
              s("1"));
    launcher.reset();
    dm.reset();
    dm1f.reset();

    Platform::Connection look(s("after both"));
    look.openReadOnly(users);
    EXPECT_EQ(look.scalar(s("PRAGMA integrity_check")).toString(), s("ok"));
    EXPECT_EQ(look.scalar(s("SELECT group_concat(Code, ' ') FROM (SELECT Code FROM Users "
                            "ORDER BY Code)")).toString(),
              s("1 7"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OpenUsersDatabaseTest,
                         ::testing::Values(Platform::FileSystemKind::Local,
                                           Platform::FileSystemKind::Network),
                         [](const ::testing::TestParamInfo<Platform::FileSystemKind> &info) {
                             return std::string(info.param == Platform::FileSystemKind::Local
                                                    ? "local"
                                                    : "network");
                         });

// Pictures of the windows for a person to look at: written only when DAFATIR_SCREENSHOTS
// names a folder.
TEST_F(HousekeepingWindowsTest, ScreenshotsOfTheWindows)
{
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "DAFATIR_SCREENSHOTS not set";
    QDir().mkpath(folder);
    auto grab = [&folder](QWidget &widget, const char *name) {
        widget.show();
        QTest::qWait(50);
        EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(s(name) + s(".png"))));
    };
    const QDate today = Platform::Clock::today();
    dm1f->ADOGroupsUsers.execute(
        s("INSERT INTO Cars (SerNo, [CarNum ], CarName, CarModel, DriverName, ShowHint, "
          "CarLicUpDt, InsurUpDt, DrLicUpDt) VALUES "
          "(1, '12-345', 'شاحنة', 2019, 'أحمد محمود', 1, :soon, :far, :far), "
          "(2, '67-890', 'سيارة صالون', 2022, 'خالد يوسف', 1, :far, :past, :far), "
          "(3, '11-222', 'حافلة', 2015, 'سامي علي', 0, :far, :far, :far)"),
        {{s("soon"), today.addDays(10)}, {s("far"), today.addYears(1)},
         {s("past"), today.addMonths(-1)}});
    {
        TCarsF cars;
        cars.resize(1100, 640);
        grab(cars, "cars");
    }
    logIn();
    launcher->checkReminders();
    launcher->resize(1000, 640);
    grab(*launcher, "launcher");
    {
        const QString disk = pathOf(s("usb"));
        QDir().mkpath(disk);
        TCopyDataF *copy = new TCopyDataF(root, disk);
        copy->resize(1200, 640);
        grab(*copy, "copydata");
        delete copy;
    }
    {
        TUpgradDbF upgrade;
        upgrade.resize(1000, 600);
        grab(upgrade, "upgrade");
    }
}

#include "core/companyopening.h"
#include "core/startup.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfirstform.h"
#include "core/tfsplash.h"
#include "core/tpasswf.h"
#include "core/usersession.h"
#include "platform/connection.h"
#include "platform/paths.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSaveFile>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A refusal reads in Arabic to its end: every line holds Arabic words, but for a line that is
// only the file it names; the technical detail stays in the log.
void expectArabicOnly(const QString &text)
{
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('/')) && !line.contains(QLatin1Char(' ')))
            continue;
        const bool arabic = std::any_of(line.cbegin(), line.cend(), [](QChar c) {
            return c.script() == QChar::Script_Arabic && c.isLetter();
        });
        EXPECT_TRUE(arabic) << "a line not in Arabic: " << line.toStdString();
    }
}

int modeOf(const QString &path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return int(status.st_mode & 0777);
}

// Runs the start on the data root `root` up to the login window, the splash cut short.
std::unique_ptr<Core::StartUp> startOn(const QString &root)
{
    Platform::Paths::setDataRoot(root);
    Core::StartUp::Steps steps;
    steps.createReportPreview = [] { return std::make_unique<QObject>(); };
    auto startUp = std::make_unique<Core::StartUp>(std::move(steps));
    startUp->splashMilliseconds = 10;
    EXPECT_TRUE(startUp->run());
    return startUp;
}

} // namespace

class StartUpTest : public TestSupport::DatabaseTest
{
protected:
    void TearDown() override { Platform::Paths::configure({}); }
};

TEST_F(StartUpTest, CreatesEverythingInItsOrderOnAFirstRun)
{
    const QString root = pathOf(s("DafatirDB"));
    Platform::Paths::setDataRoot(root);
    QStringList seen;   // what each step found already made
    Core::StartUp::Steps steps;
    steps.createPersonnelModule = [&seen] {
        seen << QStringLiteral("personnel after users module: %1, before main module: %2")
                    .arg(Dm1F != nullptr).arg(DataModule1 == nullptr);
        return std::make_unique<QObject>();
    };
    steps.createReportPreview = [] { return std::make_unique<QObject>(); };
    steps.createAccountingModule = [&seen] {
        seen << QStringLiteral("accounting after main module: %1").arg(DataModule1 != nullptr);
        return std::make_unique<QObject>();
    };
    {
        Core::StartUp startUp(std::move(steps));
        startUp.splashMilliseconds = 10;
        ASSERT_TRUE(startUp.run());
        EXPECT_EQ(startUp.creationOrder(),
                  QStringList({s("Tpasswf"), s("TDm1F"), s("TDM_WORKERS"), s("TDataModule1"),
                               s("TFrmPreview"), s("TDmAc"), s("TFSplash"), s("Tpasswf"),
                               s("TFirstForm")}));
        EXPECT_EQ(seen, QStringList({s("personnel after users module: 1, before main module: 1"),
                                     s("accounting after main module: 1")}));
        // The first login window is shown, the second one and the launcher wait hidden, and
        // the splash is gone.
        EXPECT_TRUE(startUp.mainLoginWindow()->isVisible());
        EXPECT_FALSE(startUp.loginWindow()->isVisible());
        EXPECT_EQ(passwf, startUp.loginWindow());
        EXPECT_EQ(FirstForm, startUp.launcher());
        EXPECT_FALSE(startUp.launcher()->isVisible());
        EXPECT_FALSE(startUp.splash()->isVisible());
        EXPECT_EQ(Dm1F->ADOGroupsUsers.path(), Platform::Paths::usersDatabase());
        EXPECT_TRUE(QFileInfo::exists(root + s("/1.mdb")));
        // The first administrator logs in with the first-run password.
        startUp.session().quit = [] {};
        startUp.mainLoginWindow()->Edit1->setText(s("1"));
        startUp.mainLoginWindow()->Edit2->setText(s("1234"));
        startUp.mainLoginWindow()->Button1Click();
        EXPECT_TRUE(startUp.launcher()->isVisible());
        EXPECT_FALSE(startUp.mainLoginWindow()->isVisible());
    }
    EXPECT_EQ(Dm1F, nullptr);
    EXPECT_EQ(DataModule1, nullptr);
    EXPECT_EQ(FirstForm, nullptr);
}

TEST_F(StartUpTest, AnEscPressedForTheSplashAsItEndsDoesNotEndTheProgram)
{
    Platform::Paths::setDataRoot(pathOf(s("DafatirDB")));
    Core::StartUp startUp;
    startUp.splashMilliseconds = 50;
    int quits = 0;
    // An Esc pressed on the splash just as its time ran out, still on its way when the wait
    // ends (start-up is busy then and delivers no key).
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!startUp.splash())
            return;
        watch.stop();
        QObject::connect(startUp.splash(), &TFSplash::finished, [&] {
            startUp.session().quit = [&quits] { ++quits; };
            Tpasswf *login = startUp.mainLoginWindow();
            QCoreApplication::postEvent(login->Edit1, new QKeyEvent(QEvent::KeyPress,
                                                                    Qt::Key_Escape,
                                                                    Qt::NoModifier));
        });
    });
    watch.start(0);
    ASSERT_TRUE(startUp.run());
    QApplication::processEvents();
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(startUp.mainLoginWindow()->isVisible());
    EXPECT_FALSE(startUp.splash()->isVisible());

    // Typed at once, the user number reaches the login window; an Esc too soon after the
    // swap to be meant for it (at once, or half a second later, before the person has seen
    // the new window) is still the splash's, a later one is the login window's exit.
    Tpasswf &login = *startUp.mainLoginWindow();
    QElapsedTimer sinceSwap;
    sinceSwap.start();
    QTest::keyClicks(login.Edit1, s("1"));
    QTest::keyClick(login.Edit1, Qt::Key_Escape);
    EXPECT_EQ(login.Edit1->text(), s("1"));
    EXPECT_EQ(quits, 0);
    QTest::qWait(500);
    QTest::keyClick(login.Edit1, Qt::Key_Escape);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(login.isVisible());
    QTest::qWait(int(TFSplash::EscGraceMilliseconds - sinceSwap.elapsed()) + 50);
    QTest::keyClick(login.Edit1, Qt::Key_Escape);
    EXPECT_EQ(quits, 1);
}

// An Esc typed within the grace but delivered only after it has run out, the program being busy
// then (a first start that reads its fonts and files for the first time), is still the
// splash's: the grace's own timer coming due with it does not let it through.
TEST_F(StartUpTest, AnEscTypedWithinTheGraceIsTheSplashsAlsoWhenTheStartIsBusy)
{
    Platform::Paths::setDataRoot(pathOf(s("DafatirDB")));
    Core::StartUp startUp;
    startUp.splashMilliseconds = 10;
    ASSERT_TRUE(startUp.run());
    int quits = 0;
    startUp.session().quit = [&quits] { ++quits; };
    Tpasswf *login = startUp.mainLoginWindow();
    QTimer::singleShot(TFSplash::EscGraceMilliseconds - 300, login, [login] {
        QCoreApplication::postEvent(login->Edit1, new QKeyEvent(QEvent::KeyPress,
                                                                Qt::Key_Escape,
                                                                Qt::NoModifier));
    });
    QThread::msleep(TFSplash::EscGraceMilliseconds + 100);
    QTest::qWait(100);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(login->isVisible());
    QTest::keyClick(login->Edit1, Qt::Key_Escape);
    EXPECT_EQ(quits, 1);
}

TEST_F(StartUpTest, AUsersDatabaseThatCannotBeOpenedEndsTheStart)
{
    // A data root that is a file: nothing can be made or opened in it.
    const QString root = pathOf(s("not-a-folder"));
    QFile file(root);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Platform::Paths::setDataRoot(root);
    Core::StartUp startUp;
    EXPECT_FALSE(startUp.run());
    EXPECT_EQ(m_messages.shown().size(), 1);
    expectArabicOnly(m_messages.lastText());
    EXPECT_EQ(startUp.creationOrder(), QStringList({s("Tpasswf")}));
}

// A data folder whose companies lost their users database (deleted, or never copied back): the
// start refuses, saying what is missing and how to bring it back, and makes nothing; a new users
// database would hand every company to whoever knows the first administrator's password.
TEST_F(StartUpTest, AUsersDatabaseMissingBesideCompaniesStopsTheStartAndIsNotMadeAgain)
{
    const QString root = pathOf(s("DafatirDB"));
    ASSERT_TRUE(Core::prepareFirstRun(root, Core::FirstCompany::Empty));
    const QString users = QDir(root).filePath(s("GroupsUsers.mdb"));
    ASSERT_TRUE(QFile::remove(users));
    const auto contents = [&root] {
        QStringList files;
        QDirIterator walk(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                          QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next();
            files << path + QLatin1Char(' ') + QString::number(QFileInfo(path).size());
        }
        files.sort();
        return files;
    };
    const QStringList before = contents();
    Platform::Paths::setDataRoot(root);
    Core::StartUp startUp;
    EXPECT_FALSE(startUp.run());
    ASSERT_EQ(m_messages.shown().size(), 1);
    const QString text = m_messages.lastText();
    EXPECT_TRUE(text.startsWith(s("ملف المستخدمين غير موجود:\n") + QDir::toNativeSeparators(users)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(s("أرجع الملف GroupsUsers.mdb إلى مجلد البيانات من آخر نسخة "
                                "احتياطية له")));
    expectArabicOnly(text);
    EXPECT_EQ(startUp.creationOrder(), QStringList({s("Tpasswf")}));
    EXPECT_FALSE(QFileInfo::exists(users));
    EXPECT_EQ(contents(), before);
}

// A users database that is empty, not a database, someone else's database, locked by another
// program or damaged (an index that disagrees with its table) stops the start with an Arabic message naming the file, what is wrong with it and
// how to mend it; nothing is written into it (SQLite would take an empty file for a new
// database, and the start would write a table into it).
TEST_F(StartUpTest, AUsersDatabaseThatFailsItsCheckStopsTheStartUntouched)
{
    const QString root = pathOf(s("DafatirDB"));
    ASSERT_TRUE(Core::prepareFirstRun(root, Core::FirstCompany::Empty));
    const QString users = QDir(root).filePath(s("GroupsUsers.mdb"));
    const QString sound = pathOf(s("GroupsUsers.sound"));
    ASSERT_TRUE(QFile::copy(users, sound));
    Platform::Paths::setDataRoot(root);
    const auto write = [&users](const QByteArray &bytes) {
        QFile::remove(users);
        QFile file(users);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const auto bytesOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString fromBackup = s("أرجع الملف GroupsUsers.mdb إلى مجلد البيانات من آخر نسخة "
                                 "احتياطية له");
    std::unique_ptr<Platform::Connection> locker;
    const struct
    {
        const char *name;
        std::function<void()> make;
        const char *first;    // the message's first line
        QString remedy;
    } cases[] = {
        {"empty", [&] { write(QByteArray()); }, "ملف المستخدمين فارغ:", fromBackup},
        {"random bytes", [&] { write(QByteArray(4096, '\x5a')); },
         "ملف المستخدمين ليس قاعدة بيانات:", fromBackup},
        {"a company file under its name",
         [&] {
             QFile::remove(users);
             ASSERT_TRUE(QFile::copy(QDir(root).filePath(s("1.mdb")), users));
         },
         "الملف ليس ملف مستخدمين لهذا البرنامج:", fromBackup},
        {"locked by another program",
         [&] {
             QFile::remove(users);
             ASSERT_TRUE(QFile::copy(sound, users));
             locker = std::make_unique<Platform::Connection>(s("locker"));
             locker->open(users);
             locker->execute(s("PRAGMA journal_mode=DELETE"));
             locker->execute(s("BEGIN EXCLUSIVE"));
             locker->execute(s("UPDATE Users SET Name = Name"));
         },
         "ملف المستخدمين مقفل الآن ببرنامج آخر:",
         s("أغلق البرنامج الذي يقفله ثم شغل البرنامج من جديد.")},
        // User 7 left in the index of the users' numbers alone, as two programs writing the
        // file without each other's locks left it: its quick check passes, its whole check
        // does not.
        {"a user in its index alone",
         [&] {
             locker.reset();
             QFile::remove(users);
             ASSERT_TRUE(QFile::copy(sound, users));
             // Each step on a connection of its own, which reads the schema as it is then.
             const auto run = [&users](const QString &sql) {
                 Platform::Connection step(s("damage"));
                 step.open(users);
                 const QVariant answer = step.scalar(sql);
                 step.executeScript(s("PRAGMA journal_mode=DELETE"));
                 return answer;
             };
             run(s("INSERT INTO Users (Code, Name) VALUES ('7', 'السابع')"));
             const int indexPage = run(s("SELECT rootpage FROM sqlite_master WHERE name = "
                                         "'sqlite_autoindex_Users_1'")).toInt();
             const auto runScript = [&users](const QString &sql) {
                 Platform::Connection step(s("damage"));
                 step.open(users);
                 step.executeScript(sql);
                 step.executeScript(s("PRAGMA journal_mode=DELETE"));
             };
             runScript(s("PRAGMA writable_schema=ON; "
                         "UPDATE sqlite_master SET sql = replace(sql, 'PRIMARY KEY', '') "
                         "WHERE name = 'Users'; "
                         "DELETE FROM sqlite_master WHERE name = 'sqlite_autoindex_Users_1'"));
             runScript(s("DELETE FROM Users WHERE Code = '7'"));
             runScript(s("PRAGMA writable_schema=ON; "
                         "UPDATE sqlite_master SET sql = replace(sql, 'NOT NULL ,', "
                         "'NOT NULL PRIMARY KEY,') WHERE name = 'Users'; "
                         "INSERT INTO sqlite_master VALUES ('index', 'sqlite_autoindex_Users_1', "
                         "'Users', %1, NULL)").arg(indexPage));
             Platform::Connection look(s("look"));
             look.openReadOnly(users);
             ASSERT_EQ(look.scalar(s("PRAGMA quick_check")).toString(), s("ok"));
             ASSERT_EQ(look.scalar(s("PRAGMA integrity_check")).toString(),
                       s("wrong # of entries in index sqlite_autoindex_Users_1"));
         },
         "ملف المستخدمين تالف:", fromBackup},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const QByteArray before = bytesOf(users);
        m_messages.clear();
        {
            Core::StartUp startUp;
            EXPECT_FALSE(startUp.run());
            EXPECT_EQ(startUp.creationOrder(), QStringList({s("Tpasswf"), s("TDm1F")}));
        }
        ASSERT_EQ(m_messages.shown().size(), 1);
        const QString text = m_messages.lastText();
        EXPECT_TRUE(text.startsWith(s(c.first) + QLatin1Char('\n')
                                    + QDir::toNativeSeparators(users)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(c.remedy)) << text.toStdString();
        expectArabicOnly(text);
        EXPECT_EQ(bytesOf(users), before);
        EXPECT_FALSE(QFileInfo::exists(users + s("-wal")));
    }
    locker.reset();
}

// A data folder made by an earlier version, or copied in, open to every account of the machine:
// the start takes every right but the owner's off the folders and the program's files (company
// files, users database, journals, dated copies, pictures, notebook), leaves other files alone,
// and whatever is written afterwards (an export) is the owner's alone too.
TEST_F(StartUpTest, TheStartTightensTheDataFolderAndWhatComesAfter)
{
    const mode_t startedWith = ::umask(0);
    ::umask(startedWith);
    struct Restore { mode_t mask; ~Restore() { ::umask(mask); } } restore{startedWith};
    ::umask(0);
    const QString root = pathOf(s("DafatirDB"));
    ASSERT_TRUE(Core::prepareFirstRun(root, Core::FirstCompany::Empty));
    const auto make = [&root](const char *relative) {
        const QString path = QDir(root).filePath(s(relative));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    };
    make("1.mdb-wal");
    make("1.mdb-shm");
    make("QmBuckUp/1.mdb__05_03_2026");
    make("1/InvImages/4.jpg");
    make("Notebook/Db.mdb");
    const QString notes = make("notes/readme.txt");
    QDirIterator everything(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
    QStringList files{root};
    while (everything.hasNext())
        files << everything.next();
    for (const QString &path : files)
        ::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0755 : 0644);

    const std::unique_ptr<Core::StartUp> startUp = startOn(root);
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        const bool other = path == notes || path == QFileInfo(notes).absolutePath();
        EXPECT_EQ(modeOf(path), other ? (QFileInfo(path).isDir() ? 0755 : 0644)
                                      : (QFileInfo(path).isDir() ? 0700 : 0600));
    }
    EXPECT_EQ(modeOf(root + s("/GroupsUsers.mdb-wal")), 0600);

    // An export written after the start.
    const QString exported = pathOf(s("list.csv"));
    QSaveFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1;2\r\n");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(modeOf(exported), 0600);
}

// The data kept on another disk, the data root a link to its folder: the start tightens that
// folder and the program's files in it as it tightens a plain data folder, and follows no link
// inside it to a folder elsewhere. A new journal beside the users database is the owner's alone.
TEST_F(StartUpTest, ALinkedDataRootIsTightenedAsItsFolderAndNothingBeyondIt)
{
    const mode_t startedWith = ::umask(0);
    struct Restore { mode_t mask; ~Restore() { ::umask(mask); } } restore{startedWith};
    const QString folder = pathOf(s("disk2/books"));
    const QString elsewhere = pathOf(s("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
    ASSERT_TRUE(Core::prepareFirstRun(folder, Core::FirstCompany::Empty));
    QFile outside(QDir(elsewhere).filePath(s("9.mdb")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    ASSERT_TRUE(QFile::link(elsewhere, QDir(folder).filePath(s("old"))));
    const QString root = pathOf(s("DafatirDB"));
    ASSERT_TRUE(QFile::link(folder, root));
    const QStringList paths = {folder, QDir(folder).filePath(s("GroupsUsers.mdb")),
                               QDir(folder).filePath(s("1.mdb")), elsewhere, outside.fileName()};
    for (const QString &path : paths)
        ::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0755 : 0644);

    const std::unique_ptr<Core::StartUp> startUp = startOn(root);
    const int expected[] = {0700, 0600, 0600, 0755, 0644};
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths.at(i).toStdString());
        EXPECT_EQ(modeOf(paths.at(i)), expected[i]);
    }
    EXPECT_EQ(modeOf(QDir(folder).filePath(s("GroupsUsers.mdb-shm"))), 0600);
}

TEST_F(StartUpTest, EscEndsTheSplashWaitAtOnceAndOtherKeysDoNot)
{
    TFSplash splash;
    EXPECT_EQ(splash.Timer1.interval(), 5000);
    EXPECT_TRUE(splash.Timer1.isSingleShot());
    splash.show();
    QTest::keyClick(&splash, Qt::Key_A);
    EXPECT_TRUE(splash.isWaiting());
    QTimer::singleShot(50, &splash, [&splash] { QTest::keyClick(&splash, Qt::Key_Escape); });
    QElapsedTimer clock;
    clock.start();
    splash.waitForEnd();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(splash.isWaiting());
}

TEST_F(StartUpTest, TheSplashTimerEndsTheWaitOnce)
{
    TFSplash splash;
    int ends = 0;
    QObject::connect(&splash, &TFSplash::finished, [&ends] { ++ends; });
    splash.Timer1.start(20);
    splash.waitForEnd();
    QTest::qWait(60);
    EXPECT_EQ(ends, 1);
    splash.waitForEnd();   // over already: returns at once
}

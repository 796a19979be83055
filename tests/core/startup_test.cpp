#include "core/companyopening.h"
#include "core/startup.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfirstform.h"
#include "core/tfsplash.h"
#include "core/tpasswf.h"
#include "core/usersession.h"
#include "platform/paths.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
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
    EXPECT_EQ(startUp.creationOrder(), QStringList({s("Tpasswf")}));
    EXPECT_FALSE(QFileInfo::exists(users));
    EXPECT_EQ(contents(), before);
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

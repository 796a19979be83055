#include "core/tfirstform.h"
#include "core/tpasswf.h"
#include "help/helptopics.h"
#include "platform/clock.h"
#include "platform/documentviewer.h"
#include "tests/core/startupfixture.h"
#include "platform/widgetmessageservice.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowtesting.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

void logIn(Tpasswf &window, const char *user, const char *password)
{
    window.Edit1->setText(s(user));
    window.Edit2->setText(s(password));
    window.Button1Click();
}

} // namespace

// The two login windows of a run and the launcher, over one session.
class LoginWindowsTest : public StartUpFixture
{
protected:
    void SetUp() override
    {
        StartUpFixture::SetUp();
        first = std::make_unique<Tpasswf>(session);
        second = std::make_unique<Tpasswf>(session);
        Core::LauncherPrograms programs;
        programs.accountingMenu = [this] { ++accountingRuns; };
        launcher = std::make_unique<TFirstForm>(session, programs);
        launcher->setLoginWindow(second.get());
        first->show();
    }

    void TearDown() override
    {
        launcher.reset();
        second.reset();
        first.reset();
        StartUpFixture::TearDown();
    }

    // The launcher items a user can reach: visible and enabled.
    QStringList usableItems() const
    {
        QStringList names;
        for (QAction *action : launcher->findChildren<QAction *>())
            if (action->isVisible() && action->isEnabled() && !action->menu()
                && !action->isSeparator() && !action->objectName().isEmpty())
                names << action->objectName();
        names.sort();
        return names;
    }

    QStringList panels(const Tpasswf &window) const
    {
        return {window.StatusBar1[0]->text(), window.StatusBar1[2]->text()};
    }

    std::unique_ptr<Tpasswf> first;
    std::unique_ptr<Tpasswf> second;
    std::unique_ptr<TFirstForm> launcher;
    int accountingRuns = 0;
};

TEST_F(LoginWindowsTest, BothWindowsCountTheSameFailures)
{
    EXPECT_EQ(panels(*first), QStringList({s("3"), s("0")}));
    logIn(*first, "1", "bad");
    EXPECT_EQ(panels(*first), QStringList({s("2"), s("1")}));
    EXPECT_EQ(panels(*second), QStringList({s("2"), s("1")}));
    EXPECT_TRUE(first->isVisible());
    logIn(*first, "1", "1234");   // a success: the count stays
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(launcher->isVisible());
    launcher->N14Click();         // log out, and log in again in the second window
    launcher->N14Click();
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(second->Edit1->text().isEmpty());
    logIn(*second, "1", "bad");
    EXPECT_EQ(panels(*first), QStringList({s("1"), s("2")}));
    EXPECT_EQ(quits, 0);
    logIn(*second, "1", "worse");
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(m_messages.shownTexts(),
              QStringList(3, s("تأكد من رقم المستخدم و كلمة المرور")));
}

// The Arabic keyboard's number row types Arabic-Indic digits, into the user number and into the
// password alike.
TEST_F(LoginWindowsTest, ArabicIndicDigitsTypedInBothBoxesLogIn)
{
    TestSupport::typeText(first->Edit1, s("١"));
    QTest::keyClick(first->Edit1, Qt::Key_Return);
    TestSupport::typeText(first->Edit2, s("١٢٣٤"));
    QTest::keyClick(first->Edit2, Qt::Key_Return);
    QTest::keyClick(first->Button1, Qt::Key_Return);
    TestSupport::settle();
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(launcher->isVisible());
    EXPECT_EQ(Dm1F->CurUserCode, s("1"));
    // The hidden log-in window keeps no password once it let him in.
    EXPECT_TRUE(first->Edit2->text().isEmpty());
}

TEST_F(LoginWindowsTest, AfterLogOutOnlyLogInAndExitAreUsable)
{
    addUser(s("2"), s("محاسب"), s("abc"), false, true, false);
    // Before anyone has logged in the launcher offers nothing either.
    EXPECT_EQ(usableItems(), QStringList({s("N12"), s("N14")}));
    logIn(*first, "1", "1234");
    EXPECT_TRUE(launcher->N2->isEnabled());
    // The personnel program and the companies file are not part of the program yet.
    EXPECT_FALSE(launcher->N3->isEnabled());
    EXPECT_FALSE(launcher->N19->isEnabled());
    EXPECT_TRUE(launcher->N13->menuAction()->isVisible());
    EXPECT_EQ(launcher->N14->text(), s("تسجيل خروج مستخدم..."));

    launcher->N14Click();
    EXPECT_EQ(usableItems(), QStringList({s("N12"), s("N14")}));
    EXPECT_EQ(launcher->N14->text(), s("تسجيل  دخول مستخدم..."));
    for (QMenu *menu : {launcher->N13, launcher->N26, launcher->N18, launcher->N23})
        EXPECT_FALSE(menu->menuAction()->isVisible());
    EXPECT_TRUE(Dm1F->CurUserCode.isEmpty());
    EXPECT_TRUE(Dm1F->ADOAccnt.isReadOnly());

    // Choosing log-in shows the login window and nothing else until the log-in succeeds.
    launcher->N14Click();
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(usableItems(), QStringList({s("N12"), s("N14")}));
    launcher->N2Click();   // even when called, nothing opens
    EXPECT_TRUE(m_messages.shown().isEmpty());

    logIn(*second, "2", "abc");
    EXPECT_FALSE(second->isVisible());
    // The guides are installed with the program: every user may read them.
    EXPECT_EQ(usableItems(), QStringList({s("N12"), s("N14"), s("N2"), s("N25"), s("N5")}));
    EXPECT_EQ(DataModule1->CurUserCode, s("2"));
    EXPECT_EQ(launcher->StatusBar1[2]->text(), s("محاسب"));
}

// A wrong password typed and confirmed by keys: the refusal comes up in its own box over the
// login window once the Enter that pressed OK has been handled (a box run inside that key's
// delivery is not drawn on X11 without a window manager), the keyboard in it; Esc leaves it
// without ending the program, and the keyboard is back in the user number, its text selected
// so that the next attempt types over it.
TEST_F(LoginWindowsTest, ARefusalShowsOverTheLoginAndLeavesTheKeyboardInTheUserNumber)
{
    Platform::WidgetMessageService boxes;
    Platform::MessageServiceScope realBoxes(&boxes);
    first->activateWindow();
    ASSERT_TRUE(TestSupport::waitForKeyboardIn(first->Edit1)) << TestSupport::focusName();
    TestSupport::typeKeys(s("1\r999\r"));
    ASSERT_EQ(QApplication::focusWidget(), first->Button1) << TestSupport::focusName();

    bool keyBeingDelivered = false;
    bool shownInsideTheKey = false;
    QString text;
    QWidget *over = nullptr;
    bool hadKeyboard = false;
    TestSupport::whenModal<QMessageBox>([&](QMessageBox &box) {
        shownInsideTheKey = keyBeingDelivered;
        text = box.text();
        over = box.parentWidget();
        hadKeyboard = TestSupport::waitForKeyboardIn(&box);
        QTest::keyClick(hadKeyboard ? QApplication::focusWidget() : &box, Qt::Key_Escape);
    });
    keyBeingDelivered = true;
    QTest::keyClick(first->Button1, Qt::Key_Return);
    keyBeingDelivered = false;
    TestSupport::settle();

    EXPECT_EQ(text, s("تأكد من رقم المستخدم و كلمة المرور"));
    EXPECT_FALSE(shownInsideTheKey);
    EXPECT_EQ(over, first.get());
    EXPECT_TRUE(hadKeyboard);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(panels(*first), QStringList({s("2"), s("1")}));
    ASSERT_EQ(QApplication::focusWidget(), first->Edit1) << TestSupport::focusName();
    EXPECT_EQ(first->Edit1->selectedText(), s("1"));
    TestSupport::typeKeys(s("2"));
    EXPECT_EQ(first->Edit1->text(), s("2"));
}

TEST_F(LoginWindowsTest, OnlyAFreshEscEndsTheProgram)
{
    // The repeats of an Esc held down (to skip the splash) are no exit.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(first->Edit1, &repeat);
    EXPECT_EQ(quits, 0);
    QTest::keyClick(first->Edit1, Qt::Key_Escape);
    EXPECT_EQ(quits, 1);
}

TEST_F(LoginWindowsTest, ExitAsksAndEndsOnlyOnYes)
{
    m_messages.queueAnswer(Platform::MessageService::Answer::No);
    launcher->N12Click();
    ASSERT_EQ(m_messages.shown().size(), 1);
    const Platform::MessageService::Message &question = m_messages.shown().first();
    EXPECT_EQ(question.text, s("خروج من النظام"));
    EXPECT_EQ(question.title, s("خروج"));
    EXPECT_EQ(question.buttons, Platform::MessageService::Buttons::YesNo);
    EXPECT_EQ(question.defaultAnswer, Platform::MessageService::Answer::No);
    EXPECT_EQ(quits, 0);
    m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    launcher->N12Click();
    EXPECT_EQ(quits, 1);
}

TEST_F(LoginWindowsTest, DueVehiclesShowAndAFailingUsersDatabaseIsReportedOnce)
{
    const QDate today = Platform::Clock::today();
    dm1f->ADOGroupsUsers.execute(
        s("INSERT INTO Cars (SerNo, [CarNum ], ShowHint, CarLicUpDt, InsurUpDt, DrLicUpDt) VALUES "
          "(1, 'A', 1, :far, :due, :far), (2, 'B', 1, :far, :far, :far), "
          "(3, 'C', 0, :due, :due, :due)"),
        {{s("far"), today.addDays(16)}, {s("due"), today.addDays(15)}});
    logIn(*first, "1", "1234");
    launcher->checkReminders();
    EXPECT_TRUE(launcher->GroupBox13->isVisible());
    EXPECT_EQ(launcher->QChkCars.recordCount(), 1);
    EXPECT_EQ(launcher->QChkCars.field(s("SerNo")).asInt(), 1);

    // The users database gone from under the launcher: one message, however often it checks.
    dm1f->ADOGroupsUsers.execute(s("DROP TABLE Cars"));
    const QDateTime now = Platform::Clock::now();
    for (int minute = 1; minute <= 3; ++minute)
        launcher->clockTick(now.addSecs(61 * minute));
    EXPECT_EQ(m_messages.shown().size(), 1);
}

TEST_F(LoginWindowsTest, DueVehiclesAreCheckedEveryMinuteAndAtADateChangeKeepingTheirRow)
{
    const QDate today = Platform::Clock::today();
    auto addDueCar = [this, today](int serial) {
        dm1f->ADOGroupsUsers.execute(
            s("INSERT INTO Cars (SerNo, [CarNum ], ShowHint, CarLicUpDt) "
              "VALUES (:n, 'A', 1, :due)"),
            {{s("n"), serial}, {s("due"), today.addDays(3)}});
    };
    for (int serial : {2, 3, 5})
        addDueCar(serial);
    logIn(*first, "1", "1234");
    ASSERT_EQ(launcher->QChkCars.recordCount(), 3);
    QTableView *grid = launcher->wwDBGrid3;
    grid->setCurrentIndex(grid->model()->index(1, 2));   // on vehicle 3
    int readings = 0;
    const Platform::Dataset::Event titles = launcher->QChkCars.afterOpen;
    launcher->QChkCars.afterOpen = [&readings, titles](Platform::Dataset &cars) {
        titles(cars);
        ++readings;
    };
    addDueCar(1);   // comes before it

    // Days after the log-in (whose check was at the real time), half a minute before midnight.
    const QDateTime late(today.addDays(10), QTime(23, 59, 30));
    const struct { const char *name; QDateTime at; int readings; } ticks[] = {
        {"long after the last check", late, 1},
        {"a second later", late.addSecs(1), 0},
        {"twenty seconds later", late.addSecs(20), 0},
        {"past midnight, a new date", late.addSecs(35), 1},
        {"seconds into the new day", late.addSecs(40), 0},
        {"a minute after the last check", late.addSecs(35 + 60), 1},
    };
    for (const auto &tick : ticks) {
        SCOPED_TRACE(tick.name);
        readings = 0;
        launcher->clockTick(tick.at);
        EXPECT_EQ(readings, tick.readings);
        // Still on vehicle 3, wherever its row is now.
        ASSERT_TRUE(grid->currentIndex().isValid());
        EXPECT_EQ(grid->currentIndex().column(), 2);
        EXPECT_EQ(grid->model()->index(grid->currentIndex().row(), 0).data().toInt(), 3);
    }
    EXPECT_EQ(launcher->QChkCars.recordCount(), 4);
}

TEST_F(LoginWindowsTest, ThePersonnelProgramIsGreyedUntilItsWindowExists)
{
    logIn(*first, "1", "1234");
    EXPECT_TRUE(launcher->N2->isEnabled());
    EXPECT_FALSE(launcher->N3->isEnabled());
    launcher->N3Click();   // even when called: no company selection, no message
    EXPECT_TRUE(m_messages.shown().isEmpty());

    Core::LauncherPrograms programs;
    programs.accountingMenu = [] {};
    programs.personnelWindow = [] {};
    TFirstForm complete(session, programs);
    EXPECT_TRUE(complete.N2->isEnabled());
    EXPECT_TRUE(complete.N3->isEnabled());
}

TEST_F(LoginWindowsTest, TheGuidesOpenInTheViewerAndAreGreyedWhenNotInstalled)
{
    Platform::RecordingDocumentViewer viewer;
    Platform::setDocumentViewer(&viewer);
    logIn(*first, "1", "1234");
    ASSERT_TRUE(launcher->N25->isEnabled());
    ASSERT_TRUE(launcher->N5->isEnabled());
    launcher->N25->trigger();
    launcher->N5->trigger();
    EXPECT_EQ(viewer.opened, QStringList({Help::guidePdf(Help::Guide::Steps),
                                          Help::guidePdf(Help::Guide::UserManual)}));
    EXPECT_TRUE(m_messages.shown().isEmpty());

    // Without a viewer on the desktop the user is told where the guide is.
    viewer.opens = false;
    launcher->N5->trigger();
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_TRUE(m_messages.shown().front().text.contains(
        Help::guidePdf(Help::Guide::UserManual)));

    QTemporaryDir empty;
    Platform::Paths::setShareFolder(empty.path());
    launcher->N14Click();   // out and in again: the items are set from the files there
    launcher->N14Click();
    logIn(*second, "1", "1234");
    EXPECT_FALSE(launcher->N25->isEnabled());
    EXPECT_FALSE(launcher->N5->isEnabled());
    Platform::setDocumentViewer(nullptr);
}

/*
 * Walks through the entries of the personnel main window and checks that each can be entered and
 * left with the keyboard alone. Each entry is started by name through runEntry. A modal window is
 * examined by a timer while runEntry is still waiting, a modeless one after runEntry has returned;
 * both go through the same walk function. Any message shown on the way fails the test at the end.
 */
#include "payrollfixture.h"

#include "payroll/payrollwindows.h"
#include "personnel/personnelwindows.h"
#include "personnel/twmain.h"
#include "platform/keyboard.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowtesting.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>

// The personnel main window's entries, each opened from the window as its menu item opens it.
class PersonnelMenuWalk : public PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        // The recording keyboard belongs to the fixture, so TearDown must unset it before the
        // fixture is destroyed.
        Platform::setKeyboard(&keyboard);
        Personnel::registerPersonnelWindows();
        Payroll::registerPayrollWindows();
        addEmployee(5, "سالم الأحمد");
    }

    void TearDown() override
    {
        // The window goes while the keyboard and the data modules still exist. Deleting a null
        // pointer is harmless if the test never created it.
        delete main.data();
        Platform::setKeyboard(nullptr);
        PayrollTest::TearDown();
    }

    Platform::RecordingKeyboard keyboard;
    QPointer<TWmain> main;
};

// Every entry comes up with the keyboard in its own window, and Esc there closes it: no entry
// needs the mouse to be entered or left, the modeless ones included.
TEST_F(PersonnelMenuWalk, EveryEntryTakesTheKeyboardAndClosesWithEsc)
{
    main = new TWmain;
    Wmain = main;
    main->show();
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    const char *entries[] = {"WorkerCard", "ScienceEntry", "ExperienceEntry", "TrainingEntry",
                             "AssignmentEntry", "PermissionEntry", "PunishmentEntry",
                             "RewardEntry", "LeaveEntry", "AdvanceEntry", "MonthlySalary",
                             "WeeklySalary", "EndOfService", "SalaryChange", "LeaveTypes",
                             "CurrencyPrices", "SalaryEntries", "SalaryShort", "LeaveBalances",
                             "CalendarButton", "ProjectsFile", "JobsFile", "BanksFile"};
    for (const char *entry : entries) {
        SCOPED_TRACE(entry);
        bool shown = false;
        bool hadKeyboard = false;
        bool closed = false;
        const auto walk = [&](QWidget &window) {
            shown = true;
            hadKeyboard = TestSupport::waitForKeyboardIn(&window, 1500);
            // Esc may destroy the window, so after that it is reached only through the guard,
            // which turns null.
            QPointer<QWidget> guard(&window);
            closed = TestSupport::escapeCloses(window);
            // A window that ignored Esc is closed by force, so that one failure does not block
            // runEntry or the entries that follow.
            if (!closed) {
                if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
                    dialog->reject();
                else
                    guard->close();
            }
        };
        // Set up before runEntry, because a modal window does not let that call return until it is
        // closed.
        QPointer<QTimer> watch = TestSupport::whenModal<QWidget>(walk);
        main->runEntry(QString::fromLatin1(entry));
        TestSupport::settle();
        if (watch) {   // a modeless window
            delete watch.data();
            // If no other window became active, walk is not run and shown stays false, which
            // reports the entry as not opened.
            if (QWidget *active = QApplication::activeWindow(); active && active != main)
                walk(*active);
        }
        EXPECT_TRUE(shown);
        EXPECT_TRUE(hadKeyboard) << TestSupport::focusName();
        EXPECT_TRUE(closed);
        // The next entry must start from the main window, or the focus left by this one could
        // affect its result.
        QApplication::setActiveWindow(main);
        TestSupport::settle();
    }
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
}

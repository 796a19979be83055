/*
 * Drives the calculator window through its buttons, keyboard, menu and clipboard, and checks the
 * text it displays. The fixture opens the window with ShowSciCalc before each test and afterwards
 * closes it and delivers its deferred deletion, so no test inherits the previous one's window.
 * Messages go to a scripted service, whose recorded texts can be compared. The later tests check
 * that two windows share one calculation, and that a calculator opened while a modal dialog runs
 * takes input and stays the only one.
 */
#include "core/tscicalcform.h"
#include "platform/messageservice.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

class SciCalcFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = ShowSciCalc();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }

    void TearDown() override
    {
        // Null when the test has already closed the window and had it destroyed, as the Esc test
        // does.
        if (form)
            form->close();
        // close() only posts the deletion, and no event loop runs between tests to carry it out;
        // sending it by hand destroys the window before the next set-up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void click(const char *name)
    {
        // The lookup is by object name, not caption. ASSERT leaves only this helper, so after an
        // unknown name the test goes on, already marked as failed.
        auto *key = form->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(key, nullptr) << name;
        key->click();
    }

    QAction *menuAction(const char *caption) const
    {
        // Looks one level deep, so every entry on the bar must own a menu and an item inside a
        // submenu is not found. The text must match in full; no match gives null.
        for (QAction *menu : form->findChild<QMenuBar *>()->actions())
            for (QAction *action : menu->menu()->actions())
                if (action->text() == s(caption))
                    return action;
        return nullptr;
    }

    Platform::ScriptedMessageService messages;
    // Members are destroyed in reverse order, so the scope ends before the service it points to.
    Platform::MessageServiceScope scope{&messages};
    // Turns null by itself when the window is destroyed, which is how the tests tell a deleted
    // window from a hidden one.
    QPointer<TSciCalcForm> form;
};

} // namespace

TEST_F(SciCalcFormTest, OpensInStandardModeAndSwitchesToScientific)
{
    EXPECT_EQ(form->windowTitle(), s("الحاسبة المكتبية "));
    EXPECT_EQ(form->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(form->width(), 270);
    EXPECT_FALSE(form->isScientific());
    // The key is found in standard mode too; its visibility, not its existence, separates the
    // modes.
    EXPECT_FALSE(form->findChild<QPushButton *>(QStringLiteral("FactorButton"))->isVisible());
    EXPECT_EQ(form->displayText(), s("0"));

    QAction *scientific = menuAction("علمي");
    ASSERT_NE(scientific, nullptr);
    scientific->trigger();
    EXPECT_EQ(form->width(), 402);
    EXPECT_TRUE(scientific->isChecked());
    EXPECT_TRUE(form->findChild<QPushButton *>(QStringLiteral("FactorButton"))->isVisible());

    menuAction("عادي")->trigger();
    EXPECT_EQ(form->width(), 270);
    EXPECT_FALSE(form->findChild<QPushButton *>(QStringLiteral("FactorButton"))->isVisible());
}

TEST_F(SciCalcFormTest, KeysByName)
{
    struct KeyCase
    {
        std::vector<const char *> keys;
        const char *display;
    };
    // Each row gives the keys in order and the display after the last one. The root row shows that
    // a digit typed after a result joins it: 9 gives 3, then 4 makes 34. The sign key changes the
    // number being entered, so -8 - 2 is -10. Division by zero leaves 0 on the display.
    const KeyCase cases[] = {
        {{"SevenButton", "PlusButton", "FiveButton", "EqualButton"}, "12"},
        {{"TwoButton", "xUPyButton", "OneButton", "ZeroButton", "EqualButton"}, "1024"},
        {{"FiveButton", "FactorButton"}, "120"},
        {{"NineButton", "RootButton", "FourButton"}, "34"},
        {{"OneButton", "CommaButton", "FiveButton", "MultiplyButton", "FourButton",
          "EqualButton"}, "6"},
        {{"EightButton", "SignButton", "MinusButton", "TwoButton", "EqualButton"}, "-10"},
        {{"ThreeButton", "DivideButton", "ZeroButton", "EqualButton"}, "0"},
    };
    for (const KeyCase &c : cases) {
        // Without this, an unfinished entry such as 34 would run into the next row.
        click("ClearAllButton");
        for (const char *key : c.keys)
            click(key);
        EXPECT_EQ(form->displayText(), s(c.display)) << c.keys.front();
    }
    // Compares the messages of the whole table at once: the division shows one and no other row
    // may add any.
    EXPECT_EQ(messages.shownTexts(), QStringList{s("Division by Zero")});
}

TEST_F(SciCalcFormTest, TypedKeys)
{
    // The keys go to whatever has the focus once the window is open, as a user's would.
    QWidget *edit = QApplication::focusWidget();
    ASSERT_NE(edit, nullptr);
    // 12 + 3.5 = 15.5, with Return acting as the equals key.
    QTest::keyClicks(edit, QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(edit, Qt::Key_3);
    QTest::keyClick(edit, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(edit, Qt::Key_5);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(form->displayText(), s("15.5"));

    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_EQ(form->displayText(), s("0"));
    // The letters around the digit must leave no trace on the display.
    QTest::keyClicks(edit, QStringLiteral("x7y"));
    EXPECT_EQ(form->displayText(), s("7"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(form->displayText(), s("0"));

    QTest::keyClick(edit, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST_F(SciCalcFormTest, CopyAndPasteTheDisplay)
{
    click("FourButton");
    click("TwoButton");
    menuAction("نسخ")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), s("42"));

    // The pasted number must work as an operand, not just as text: 2.5 × 4 = 10.
    QApplication::clipboard()->setText(QStringLiteral("2.5"));
    menuAction("لصق")->trigger();
    EXPECT_EQ(form->displayText(), s("2.5"));
    click("MultiplyButton");
    click("FourButton");
    click("EqualButton");
    EXPECT_EQ(form->displayText(), s("10"));
}

TEST_F(SciCalcFormTest, OpenCalculatorsShareOneStateAndClosingClearsIt)
{
    // F4 again shows the calculator that is open; a window of the class made otherwise still
    // shares its calculation.
    EXPECT_EQ(ShowSciCalc(), form.data());
    QPointer<TSciCalcForm> second = new TSciCalcForm;
    // Makes close() delete the window, which the null check further down needs.
    second->setAttribute(Qt::WA_DeleteOnClose);
    second->show();
    click("SixButton");
    EXPECT_EQ(second->displayText(), s("6"));
    click("MemPlusBtn");

    // Closing either window resets the shared state, so the one still open drops from 6 to 0.
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(form->displayText(), s("0"));
    EXPECT_EQ(Core::Calculator::shared().memory(), 0);
}

// Whether `window` belongs to `owner`: Qt lets a modal window's own windows take input beside
// it, and blocks every other window of the program.
bool belongsTo(const QWidget *window, const QWidget *owner)
{
    // The walk starts at the window itself, so a window belongs to itself. A null window or a null
    // owner gives false.
    for (const QWidget *parent = window; parent; parent = parent->parentWidget())
        if (parent == owner)
            return true;
    return false;
}

// Windows a modal window blocks (Qt tells each such window, and it then takes no keys or clicks
// from the user).
class BlockedWindows : public QObject
{
public:
    // A filter on the application sees the events of all objects in the main thread, so windows
    // created later are covered too.
    BlockedWindows() { qApp->installEventFilter(this); }
    bool isBlocked(QObject *window) const { return m_blocked.contains(window); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            m_blocked.insert(watched);
        else if (event->type() == QEvent::WindowUnblocked)
            m_blocked.remove(watched);
        // False passes the event on to its receiver; the filter only watches.
        return false;
    }

private:
    QSet<QObject *> m_blocked;
};

// A calculator opened from a modal window (the accounting menu, a data-entry window over it)
// takes the user's keys and clicks and closes with Esc; F4 there brings the one calculator
// beside that window rather than adding a copy nobody can use.
TEST_F(SciCalcFormTest, ACalculatorOpenedFromAModalWindowIsUsableAndAlone)
{
    // The fixture's calculator has to go first, so that the next ShowSciCalc makes one while the
    // modal window is up.
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(form.isNull());

    BlockedWindows blocked;
    QDialog menu;
    struct Seen
    {
        // The defaults are the failing values: if a timer callback never ran, the expectations at
        // the end would fail rather than pass unnoticed.
        bool blocked = true;
        bool besideModal = false;
        int calculators = 0;
        QString shown;
    } fromMenu, fromEntry;
    bool closedByEsc = false;
    auto look = [&blocked](TSciCalcForm *calculator, Seen &seen) {
        // Lets pending show and blocking events arrive before the state is read.
        QApplication::processEvents();
        seen.blocked = blocked.isBlocked(calculator);
        seen.besideModal = belongsTo(calculator, QApplication::activeModalWidget());
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<TSciCalcForm *>(window) && window->isVisible())
                ++seen.calculators;
    };
    // exec() does not return until the dialog closes, so the steps are queued beforehand and run
    // inside its event loop.
    QTimer::singleShot(0, &menu, [&] {
        TSciCalcForm *calculator = ShowSciCalc();
        ShowSciCalc();
        look(calculator, fromMenu);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        fromMenu.shown = calculator->displayText();

        // A window opened modally from the menu, and F4 there.
        QDialog entry(&menu);
        QTimer::singleShot(0, &entry, [&] {
            TSciCalcForm *again = ShowSciCalc();
            look(again, fromEntry);
            // Still the 7 typed over the menu: bringing the calculator beside another window must
            // keep its calculation.
            fromEntry.shown = again->displayText();
            QPointer<TSciCalcForm> watched = again;
            QTest::keyClick(again->findChild<QLineEdit *>(), Qt::Key_Escape);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Esc may already have deleted the window, so the null test comes before the
            // visibility test.
            closedByEsc = watched.isNull() || !watched->isVisible();
            entry.accept();
        });
        entry.exec();
        menu.accept();
    });
    menu.exec();
    EXPECT_TRUE(fromMenu.besideModal);
    EXPECT_FALSE(fromMenu.blocked);
    EXPECT_EQ(fromMenu.calculators, 1);
    EXPECT_EQ(fromMenu.shown, s("7"));
    EXPECT_TRUE(fromEntry.besideModal);
    EXPECT_FALSE(fromEntry.blocked);
    EXPECT_EQ(fromEntry.calculators, 1);
    EXPECT_EQ(fromEntry.shown, s("7"));
    EXPECT_TRUE(closedByEsc);
}

// The three main windows (the launcher, the accounting menu and the personnel main window)
// worked by keys: each title of their menus has its Alt letter; Alt pressed alone or F10 gives
// the menu bar the keyboard with its first title shown highlighted, ready for the arrows; and a
// window opened over one of them gives it the keyboard back when it closes.
#include "app/programwindows.h"
#include "admin/tgroupoptnsf.h"
#include "admin/tmenuform.h"
#include "core/companyopening.h"
#include "core/tfirstform.h"
#include "core/tgroupuserself.h"
#include "core/tscicalcform.h"
#include "personnel/tdm_workers.h"
#include "personnel/twmain.h"
#include "personnel/twworkers.h"
#include "platform/messageservice.h"
#include "tests/core/startupfixture.h"
#include "tests/support/keypaths.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

bool isAlef(QChar letter)
{
    return letter == QChar(0x0627) || letter == QChar(0x0623) || letter == QChar(0x0625)
        || letter == QChar(0x0622);
}

QList<QAction *> shownTitles(QMenuBar &bar)
{
    QList<QAction *> titles;
    for (QAction *title : bar.actions())
        if (title->isVisible() && !title->isSeparator())
            titles.append(title);
    return titles;
}

// Whether the picture of `bar` over `title` holds the highlight colour.
bool showsHighlighted(QMenuBar &bar, QAction *title)
{
    const QImage shown = bar.grab(bar.actionGeometry(title)).toImage();
    const QRgb highlight = bar.palette().color(QPalette::Highlight).rgb();
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) == highlight)
                return true;
    return false;
}

} // namespace

// Company 1 open, the administrator logged in, and the personnel data module loaded: the three
// main windows can be made as the program makes them.
class MainMenuKeys : public StartUpFixture
{
protected:
    void SetUp() override
    {
        StartUpFixture::SetUp();
        ASSERT_TRUE(Core::CompanyOpening::openCompany(*dm1f, *dm, root, s("1"),
                                                      s("الشركة الأولى"), root));
        workers = std::make_unique<TDM_WORKERS>(*dm1f);
        DM_WORKERS = workers.get();
        workers->DataModuleCreate();
        registerProgramWindows();
        launcher = std::make_unique<TFirstForm>(session, launcherPrograms());
        ASSERT_EQ(session.logIn(s("1"), s("1234")), Core::UserSession::Result::Accepted);
        launcher->hide();
    }

    void TearDown() override
    {
        launcher.reset();
        workers->closeAll();
        workers.reset();
        DM_WORKERS = nullptr;
        StartUpFixture::TearDown();
    }

    struct MainWindow
    {
        const char *name;
        std::function<QMainWindow *()> make;
    };

    // The three main windows, each made afresh by its own maker.
    std::vector<MainWindow> mainWindows()
    {
        return {
            {"the launcher", [this] { return static_cast<QMainWindow *>(launcher.get()); }},
            {"the accounting menu", [] { return static_cast<QMainWindow *>(new TMenuForm); }},
            {"the personnel main window", [] { return static_cast<QMainWindow *>(new TWmain); }},
        };
    }

    // Shows `window` active, runs `check` on it and puts it away.
    void withShown(const MainWindow &main, const std::function<void(QMainWindow &)> &check)
    {
        SCOPED_TRACE(main.name);
        QPointer<QMainWindow> window = main.make();
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        TestSupport::settle();
        check(*window);
        // Put away without closing: closing the accounting menu closes the company.
        if (window && window != launcher.get())
            delete window;
        else if (window)
            window->hide();
        TestSupport::settle();
    }

    Platform::ScriptedMessageService messages;
    Platform::MessageServiceScope scope{&messages};
    std::unique_ptr<TDM_WORKERS> workers;
    std::unique_ptr<TFirstForm> launcher;
};

// Every title of each main menu carries one Alt letter, an Arabic letter of the title other
// than an alef, which no other title of its bar has; Alt and that letter open its menu.
TEST_F(MainMenuKeys, EveryTitleOpensByItsAltLetter)
{
    for (const MainWindow &main : mainWindows()) {
        withShown(main, [](QMainWindow &window) {
            QSet<QChar> taken;
            for (QAction *title : shownTitles(*window.menuBar())) {
                const QString text = title->text();
                SCOPED_TRACE(text.toStdString());
                ASSERT_EQ(text.count(QLatin1Char('&')), 1);
                const QChar letter = text.at(text.indexOf(QLatin1Char('&')) + 1);
                EXPECT_TRUE(letter.script() == QChar::Script_Arabic && letter.isLetter()
                            && !isAlef(letter));
                EXPECT_FALSE(taken.contains(letter));
                taken.insert(letter);
                QTest::sendKeyEvent(QTest::Click, TestSupport::keyboardTarget(),
                                    Qt::Key(letter.unicode()), QString(letter),
                                    Qt::AltModifier);
                TestSupport::settle();
                EXPECT_EQ(QApplication::activePopupWidget(), title->menu());
                TestSupport::pressKey(Qt::Key_Escape);
                TestSupport::pressKey(Qt::Key_Escape);
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            }
        });
    }
}

// Alt pressed and released alone, or F10, gives the menu bar the keyboard with its first title
// (the right-hand one) highlighted and no menu open; Left goes on to the next title, Down opens
// it, and Esc closes the menu and then gives the keyboard back.
TEST_F(MainMenuKeys, AltOrF10GivesTheMenuBarTheKeyboard)
{
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } ways[] = {{"Alt", Qt::Key_Alt, Qt::NoModifier}, {"F10", Qt::Key_F10, Qt::NoModifier}};
    for (const MainWindow &main : mainWindows()) {
        for (const auto &way : ways) {
            SCOPED_TRACE(way.name);
            withShown(main, [this, &way](QMainWindow &window) {
                QMenuBar &bar = *window.menuBar();
                const QList<QAction *> titles = shownTitles(bar);
                ASSERT_GE(titles.size(), 2);
                EXPECT_FALSE(showsHighlighted(bar, titles.at(0)));
                QWidget *before = QApplication::focusWidget();
                TestSupport::pressKey(way.key, way.modifiers);
                EXPECT_EQ(bar.activeAction(), titles.at(0));
                EXPECT_TRUE(bar.hasFocus()) << TestSupport::focusName();
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
                EXPECT_TRUE(showsHighlighted(bar, titles.at(0)));
                EXPECT_GT(bar.actionGeometry(titles.at(0)).x(),
                          bar.actionGeometry(titles.at(1)).x());
                TestSupport::pressKey(Qt::Key_Left);
                EXPECT_EQ(bar.activeAction(), titles.at(1));
                TestSupport::pressKey(Qt::Key_Down);
                EXPECT_EQ(QApplication::activePopupWidget(), titles.at(1)->menu());
                TestSupport::pressKey(Qt::Key_Escape);
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
                TestSupport::pressKey(Qt::Key_Escape);
                EXPECT_EQ(bar.activeAction(), nullptr);
                EXPECT_FALSE(showsHighlighted(bar, titles.at(0)));
                EXPECT_EQ(QApplication::activeWindow(), &window);
                if (before) {
                    EXPECT_EQ(QApplication::focusWidget(), before) << TestSupport::focusName();
                }
                EXPECT_TRUE(messages.shownTexts().isEmpty());
            });
        }
    }
}

// A window opened over a main window, modally or not, gives it the keyboard back when it closes
// (the display gives none back by itself): the calculator over the launcher and over the
// accounting menu, the company options over the launcher after the company selection, the
// employee file over the personnel main window. The keys typed next reach the main window.
TEST_F(MainMenuKeys, AWindowOpenedOverAMainWindowGivesItTheKeyboardBack)
{
    const std::vector<MainWindow> mains = mainWindows();
    const struct
    {
        const char *name;
        size_t main;   // in mainWindows()
        std::function<void()> openAndLeave;   // opens the window by keys and leaves it by Esc
    } cases[] = {
        {"the calculator over the launcher", 0,
         [] {
             TestSupport::pressKey(Qt::Key_F4);
             ASSERT_TRUE(TestSupport::waitForKeyboardIn(QApplication::activeWindow()));
             ASSERT_TRUE(qobject_cast<TSciCalcForm *>(QApplication::activeWindow()));
             TestSupport::pressKey(Qt::Key_Escape);
         }},
        {"the company options over the launcher, after the company selection", 0,
         [] {
             TestSupport::whenModal<TGroupUserSelF>([](TGroupUserSelF &selection) {
                 TestSupport::waitForKeyboardIn(&selection);
                 TestSupport::pressKey(Qt::Key_Return);
             });
             bool optionsLeft = false;
             TestSupport::whenModal<TGroupOptnsf>([&optionsLeft](TGroupOptnsf &options) {
                 TestSupport::waitForKeyboardIn(&options);
                 TestSupport::pressKey(Qt::Key_Escape);
                 optionsLeft = !options.isVisible();
             });
             // "المجموعات" → "تعديل خصائص مجموعة"
             TestSupport::pressKey(Qt::Key_F10);
             TestSupport::pressKey(Qt::Key_Left);
             TestSupport::pressKey(Qt::Key_Down);
             TestSupport::pressKey(Qt::Key_Down);
             TestSupport::pressKey(Qt::Key_Return);
             EXPECT_TRUE(optionsLeft);
         }},
        {"the calculator over the accounting menu", 1,
         [] {
             TestSupport::pressKey(Qt::Key_F4);
             ASSERT_TRUE(qobject_cast<TSciCalcForm *>(QApplication::activeWindow()));
             TestSupport::pressKey(Qt::Key_Escape);
         }},
        {"the employee file over the personnel main window", 2,
         [] {
             // "ملف الموظفين" → "تسجيل بيانات موظف", shown without waiting.
             TestSupport::pressKey(Qt::Key_F10);
             TestSupport::pressKey(Qt::Key_Down);
             TestSupport::pressKey(Qt::Key_Return);
             ASSERT_TRUE(TestSupport::waitForKeyboardIn(QApplication::activeWindow()));
             ASSERT_TRUE(qobject_cast<TWWORKERS *>(QApplication::activeWindow()));
             TestSupport::pressKey(Qt::Key_Escape);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        withShown(mains.at(c.main), [&c](QMainWindow &window) {
            c.openAndLeave();
            TestSupport::settle();
            EXPECT_EQ(QApplication::activeWindow(), &window);
            TestSupport::pressKey(Qt::Key_F10);
            EXPECT_NE(window.menuBar()->activeAction(), nullptr);
            TestSupport::pressKey(Qt::Key_Escape);
        });
    }
}

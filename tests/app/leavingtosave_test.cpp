// The box that closes the typing of a record (a document's notes, the last box of its payment,
// a record's last field) sends the keyboard on to Save when it is left by the keyboard, in every
// window that has one; a click on another control keeps the focus where the person put it.
#include "programwindowservices.h"
#include "admin/menuwindows.h"
#include "admin/tusersf.h"
#include "core/tdm1f.h"
#include "platform/messageservice.h"
#include "platform/widgets/formwindow.h"
#include "tests/payroll/payrollfixture.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <memory>

namespace {

using Window = Platform::FormWindow;

QWidget *control(Window &window, const char *name)
{
    return window.findChild<QWidget *>(QString::fromLatin1(name));
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : QApplication::activeWindow(), key, modifiers);
    TestSupport::settle();
}

// New, as the person starts a record.
void startNew(Window &window)
{
    ASSERT_TRUE(window.clickButton(QStringLiteral("BNew")));
    TestSupport::settle();
}

// New, and Save enabled by the boxes typed before the one tried (their own rules, not tried
// here).
void startNewWithSave(Window &window)
{
    startNew(window);
    window.findButton(QStringLiteral("Bsave"))->setEnabled(true);
}

// New, the record's first boxes typed and left by a click on the next (name, text pairs), and
// Save enabled by them.
std::function<void(Window &)> startNewTyping(std::vector<std::pair<const char *, const char *>> boxes)
{
    return [boxes](Window &window) {
        startNew(window);
        for (const auto &[name, text] : boxes) {
            QWidget *box = window.findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(box, nullptr) << name;
            QTest::mouseClick(box, Qt::LeftButton);
            TestSupport::settle();
            TestSupport::typeText(box, QString::fromUtf8(text));
        }
        window.findButton(QStringLiteral("Bsave"))->setEnabled(true);
    };
}

std::string focusName()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : std::string("nothing");
}

} // namespace

class LeavingToSave : public PayrollTest
{
protected:
    void SetUp() override
    {
        PayrollTest::SetUp();
        dm->ScreenWidth = TestSupport::ScreenWidth;
        dm->AlwaysMaxScrn = false;
        dm->IsAdmin = true;
        services = std::make_unique<ProgramWindowServices>(
            *dm1f, ProgramWindowServices::Searches::PickNothing);
        // A chart with the fixed accounts the documents take: cash, sales, returns,
        // purchases and their returns, VAT.
        const struct
        {
            int role;
            int account;
            const char *name;
        } accounts[] = {{1, 1101, "الصندوق"},  {2, 4101, "المبيعات"},
                        {3, 4102, "مردودات المبيعات"}, {4, 5101, "المشتريات"},
                        {5, 5102, "مردودات المشتريات"}, {7, 2101, "ضريبة القيمة المضافة"}};
        for (const auto &account : accounts) {
            db().execute(s("INSERT OR REPLACE INTO Facmast (MS_NUM, MS_DESC, MS_CUR, MS_FLW) "
                           "VALUES (:n, :d, 1, 0)"),
                         {{s("n"), account.account}, {s("d"), s(account.name)}});
            db().execute(s("UPDATE Accnts SET acno = :a WHERE no = :r"),
                         {{s("a"), account.account}, {s("r"), account.role}});
        }
        db().execute(s("INSERT OR REPLACE INTO Facmast (MS_NUM, MS_DESC, MS_CUR, MS_FLW) "
                       "VALUES (1201, 'زبون', 1, 0)"));
        db().execute(s("INSERT OR REPLACE INTO Finmast (M_NUM, M_name, M_FLW) "
                       "VALUES (10, 'صابون', 0)"));
        dm->finmast.open();
        dm->facmast.open();
        // The employee whose day is typed: the daily attendance starts on his number.
        addEmployee(5, "سالم الأحمد");
    }

    void TearDown() override
    {
        services.reset();
        PayrollTest::TearDown();
    }

    // Opens the window registered as `name` (modally, as the menu does) with the document
    // type `type` and runs `act` on it once it is active; closes it afterwards, answering No
    // to the question of a record left unsaved.
    void withWindow(const char *name, int type, const std::function<void(Window &)> &act)
    {
        dm->DocType = type;
        dm->DocSide = 1;
        dm->BrowseMode = true;
        dm->NewRecordMode = false;
        const auto open = [this, name] {
            if (Admin::MenuWindows::contains(QString::fromLatin1(name))) {
                Admin::openRegisteredWindow(QString::fromLatin1(name), nullptr, 0);
            } else {
                // The users window, which the launcher opens.
                TUsersF users(*dm1f);
                users.showModal();
            }
        };
        EXPECT_TRUE(TestSupport::actOnModal<Window>(open, act, [this] {
            messages.queueAnswer(Platform::MessageService::Answer::No);
        }));
    }

    Platform::ScriptedMessageService messages;
    Platform::MessageServiceScope scope{&messages};
    std::unique_ptr<ProgramWindowServices> services;
};

// In each window: the box typed into and left by Tab gives the keyboard to Save, enabled; left
// by Shift+Tab the keyboard goes back to the controls before the box, one by one, never to Save;
// left by a click on another control, the keyboard stays there.
TEST_F(LeavingToSave, TheBoxThatClosesTheTypingSendsTheKeyboardToSave)
{
    const struct
    {
        const char *window;   // as registered for the menu
        int type;             // DataModule1.DocType
        const char *box;      // the box that closes the typing
        const char *typed;    // what is typed into it
        const char *clicked;  // another control, clicked instead of leaving by the keyboard
        std::function<void(Window &)> start;   // into a record being typed
    } cases[] = {
        {"Tbillform", 1, "DBMemo1", "تسليم فوري", "DbeAcNum", startNew},
        {"TSaleBilF", 1, "DBMemo1", "تسليم فوري", "DbeAcNum", startNewWithSave},
        {"TPetrSaleBilF", 1, "DBMemo1", "وردية الصباح", "DbeAcNum", startNew},
        {"TExpBillFrm", 50, "DBEdit13", "", "DbeAcNum", startNewWithSave},
        {"TInvtranKdF", 41, "DBMemo1", "تسليم فوري", "DbeAcNum", startNew},
        {"TMakerOperF", 200, "DBMemo1", "خلطة أولى", "DBEdit5", startNewWithSave},
        {"TSalePriceF", 0, "DBEdit6", "2", "DBEdit3",
         startNewTyping({{"DBEdit1", "1201"}, {"DBEdit2", "10"}, {"DBEdit3", "5"}})},
        {"Twholday", 0, "DBEdit6", "سفر", "DBEdit1", startNewTyping({{"DBEdit1", "5"}})},
        {"TWHoldTypeF", 0, "DBEdit4", "14", "DBEdit2",
         startNewTyping({{"DbEdit1", "77"}, {"DBEdit2", "إجازة حج"}})},
        {"Twdawam", 0, "DBEdit23", "5", "DBEdit24", startNewTyping({{"DBEdit2", "5"}})},
        {"TINVBRNCH", 0, "DBEditStoreKeeper", "سالم", "DBEditStoreName",
         startNewTyping({{"DBEditStoreNo", "9"}, {"DBEditStoreName", "مخزن الميناء"}})},
        {"TUsersF", 0, "DBEdit3", "pass5", "DBEdit2",
         [](Window &window) {
             // A user closed unsaved may stay in the users file: a new number each time.
             static int number = 5;
             const std::string typed = std::to_string(number++);
             startNewTyping({{"DBEdit1", typed.c_str()}, {"DBEdit2", "أمين الصندوق"}})(window);
         }},
    };
    for (const auto &c : cases) {
        for (const char *leave : {"Tab", "Backtab", "click"}) {
            SCOPED_TRACE(std::string(c.window) + ", " + leave);
            withWindow(c.window, c.type, [&](Window &window) {
                c.start(window);
                QWidget *box = control(window, c.box);
                QWidget *other = control(window, c.clicked);
                QAbstractButton *save = window.findButton(QStringLiteral("Bsave"));
                ASSERT_NE(box, nullptr);
                ASSERT_NE(other, nullptr);
                ASSERT_NE(save, nullptr);
                box->setFocus();
                TestSupport::settle();
                ASSERT_EQ(QApplication::focusWidget(), box)
                    << "focus on " << focusName() << ": "
                    << messages.shownTexts().join(QStringLiteral(" | ")).toStdString();
                // Typed over what the box shows, as when it is reached by the keyboard.
                if (auto *line = qobject_cast<QLineEdit *>(box))
                    line->selectAll();
                TestSupport::typeText(box, QString::fromUtf8(c.typed));
                if (leave == std::string("Tab")) {
                    press(Qt::Key_Tab);
                } else if (leave == std::string("Backtab")) {
                    press(Qt::Key_Backtab, Qt::ShiftModifier);
                } else {
                    QTest::mouseClick(other, Qt::LeftButton);
                    TestSupport::settle();
                }
                if (leave == std::string("click")) {
                    EXPECT_EQ(QApplication::focusWidget(), other)
                        << "focus on " << focusName() << ": "
                        << messages.shownTexts().join(QStringLiteral(" | ")).toStdString();
                } else if (leave == std::string("Backtab")) {
                    // Back to the control before the box, and on back from there: neither the
                    // box again nor Save.
                    for (int back = 0; back < 2; ++back) {
                        if (back > 0)
                            press(Qt::Key_Backtab, Qt::ShiftModifier);
                        QWidget *reached = QApplication::focusWidget();
                        EXPECT_NE(reached, box) << "focus on " << focusName();
                        EXPECT_NE(reached, static_cast<QWidget *>(save))
                            << "focus on " << focusName();
                        EXPECT_TRUE(reached && reached->window() == &window)
                            << "focus on " << focusName();
                    }
                } else {
                    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(save))
                        << "focus on " << focusName();
                    EXPECT_TRUE(save->isEnabled());
                }
            });
        }
    }
}

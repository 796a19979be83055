// Windows opened in the orders a person opens them, on a company as the first run makes it, and
// typed into by keys: a record saved in one window leaves the next one to open whole, and a
// cell's drop-down list closing under the keyboard takes nothing of its window with it.
#include "app/programwindows.h"
#include "accounting/tdmac.h"
#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "core/tfrmpreview.h"
#include "platform/messageservice.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/formwindow.h"
#include "tests/payroll/payrollfixture.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Window = Platform::FormWindow;

} // namespace

class WindowOrder : public PayrollTest
{
protected:
    void SetUp() override
    {
        firstCompany = Core::FirstCompany::ReadyChart;
        PayrollTest::SetUp();
        dm->ScreenWidth = TestSupport::ScreenWidth;
        dm->AlwaysMaxScrn = false;
        accounting = std::make_unique<TDmAc>(*dm1f);
        DmAc = accounting.get();
        preview = std::make_unique<TFrmPreview>();
        FrmPreview = preview.get();
        registerProgramWindows();
    }

    void TearDown() override
    {
        FrmPreview = nullptr;
        preview.reset();
        DmAc = nullptr;
        accounting.reset();
        PayrollTest::TearDown();
    }

    // Opens the accounting menu's entry `name` ("N25") as the menu does and runs `act` on its
    // window once it is active; the window is closed afterwards if `act` left it open.
    // Returns whether the window showed.
    bool withMenuWindow(const char *name, const std::function<void(Window &)> &act)
    {
        const Admin::MenuEntry *entry = Admin::findMenuEntry(QString::fromLatin1(name));
        EXPECT_NE(entry, nullptr) << name;
        if (!entry)
            return false;
        bool shown = false;
        QPointer<QTimer> watch = TestSupport::whenModal<Window>([&](Window &window) {
            shown = true;
            QApplication::setActiveWindow(&window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            act(window);
            messages.queueAnswer(Platform::MessageService::Answer::No);
            if (window.isVisible())
                window.close();
        });
        Admin::openMenuEntry(*entry, nullptr, s("الشركة الأولى"), *dm);
        delete watch;
        return shown;
    }

    std::string shownMessages() const
    {
        return messages.shownTexts().join(QStringLiteral(" | ")).toStdString();
    }

    Platform::ScriptedMessageService messages;
    Platform::MessageServiceScope scope{&messages};
    std::unique_ptr<TDmAc> accounting;
    std::unique_ptr<TFrmPreview> preview;
};

// A newcomer's first day: a new account saved in the account card, then the sales bill (and
// the purchases bill and the returns after it) open and close whole.
TEST_F(WindowOrder, ABillOpensAfterAnAccountWasSavedInTheAccountCard)
{
    ASSERT_TRUE(withMenuWindow("N25", [&](Window &) {
        TestSupport::pressKey(Qt::Key_F6);
        TestSupport::typeKeys(s("120302\r\r"));
        TestSupport::typeKeys(s("عميل جديد\r"));
        TestSupport::pressKey(Qt::Key_F8);
        TestSupport::pressKey(Qt::Key_Escape);
    })) << shownMessages();
    EXPECT_EQ(db().scalar(s("SELECT MS_DESC FROM Facmast WHERE MS_NUM = 120302")).toString(),
              s("عميل جديد"))
        << shownMessages();
    for (const char *bill : {"N8", "N9", "N10"}) {
        SCOPED_TRACE(bill);
        EXPECT_TRUE(withMenuWindow(bill, [](Window &window) {
            EXPECT_TRUE(TestSupport::escapeCloses(window));
        })) << shownMessages();
    }
}

// A receipt voucher's cheque: the bank's drop-down list, typed into and left by Enter, closes
// under the keyboard and the voucher goes on.
TEST_F(WindowOrder, TheChequesBankIsTypedAndLeftByEnter)
{
    ASSERT_TRUE(withMenuWindow("N19", [&](Window &window) {
        auto *cheques = window.findChild<Platform::DataGrid *>(s("wwDBGrid1"));
        ASSERT_NE(cheques, nullptr);
        TestSupport::pressKey(Qt::Key_F6);
        QWidget *account = window.findChild<QWidget *>(s("DBEAcNum"));
        ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, account, 10))
            << TestSupport::focusName();
        TestSupport::typeKeys(s("120301\r"));
        ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Return, cheques, 20))
            << TestSupport::focusName() << " " << shownMessages();
        TestSupport::typeKeys(s("1001\r500\r"));
        for (int press = 0; press < 10; ++press) {
            const QModelIndex current = cheques->currentIndex();
            if (current.isValid() && cheques->fieldOfColumn(current.column()) == s("WBankName"))
                break;
            TestSupport::pressKey(Qt::Key_Return);
        }
        ASSERT_EQ(cheques->fieldOfColumn(cheques->currentIndex().column()), s("WBankName"))
            << TestSupport::focusName();
        TestSupport::typeKeys(s("ب\r"));
        EXPECT_TRUE(window.isVisible());
        TestSupport::pressKey(Qt::Key_Escape);
    })) << shownMessages();
}

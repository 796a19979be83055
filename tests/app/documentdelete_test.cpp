// Deleting a document that was never saved, in every document window: after New, Delete and the
// window's delete buttons (cancel and erase) give up the new document and leave every saved
// document, line, entry and balance as it was; the window does not go on browsing while it
// still holds the new document.
#include "programwindowservices.h"
#include "admin/menuwindows.h"
#include "core/documentedits.h"
#include "core/tdm1f.h"
#include "platform/widgets/formwindow.h"
#include "tests/core/postingfixture.h"
#include "tests/support/keypaths.h"
#include "tests/support/storedbooks.h"
#include "tests/support/windowtesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <memory>
#include <ostream>
#include <string>

namespace {

enum class Account { Customer, Supplier, Cash };

// A document window, the saved document of its type it shows, and how that one was typed.
struct DocumentWindowCase
{
    const char *window;   // as registered for the menu
    int type;
    int billClass;        // Bl_Class of the saved document
    Account account;
    int lineFlag;         // a stock line moving in (1) or out (2); 0: no stock line
    bool expenseLine;     // an expense line instead (expense bills)
    bool cashBox;         // a voucher's cash box (Bl_AcNext)
};

void PrintTo(const DocumentWindowCase &c, std::ostream *out)
{
    *out << c.window;
}

using Window = Platform::FormWindow;

} // namespace

class DeletingANewDocument : public PostingTest,
                             public ::testing::WithParamInterface<DocumentWindowCase>
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        setFixed(1, Cash);
        addAccount(NoteCounterpart, "مقابل إشعار مدين صادر");
        setFixed(51, NoteCounterpart);
        dm->IsAdmin = true;
        services = std::make_unique<ProgramWindowServices>(
            *dm1f, ProgramWindowServices::Searches::PickNothing);
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
    }

    void TearDown() override
    {
        services.reset();
        PostingTest::TearDown();
    }

    // The saved document the window shows: a line of 2 at 50 (or an expense of 100), its
    // amounts, its entry.
    qint64 saveDocument(const DocumentWindowCase &c)
    {
        startDocument(c.type, c.account == Account::Customer   ? Customer
                              : c.account == Account::Supplier ? Supplier
                                                               : Cash);
        setColumn("Bl_Class", c.billClass);
        dm->fbills.post();
        if (c.lineFlag > 0)
            addLine(2, 50, c.lineFlag);
        if (c.expenseLine)
            addExtraLine(Expense, 100, "إيجار");
        if (c.cashBox) {   // a voucher's amount and cash box
            setAmounts({{"Bl_vatam", 100}, {"Bl_pay", 100}});
            setColumn("Bl_AcNext", Cash);
        } else {
            setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
        }
        dm->fbills.post();
        dm->BrowseMode = false;
        save();
        dm->BrowseMode = true;
        dm->NewRecordMode = false;
        return current();
    }

    // Opens the window as the menu does and runs `act` on it once it is active; closes it
    // afterwards, answering No to what closing asks.
    void withWindow(const DocumentWindowCase &c, const std::function<void(Window &)> &act)
    {
        dm->DocType = c.type;
        dm->DocSide = 1;
        EXPECT_TRUE(TestSupport::actOnModal<Window>(
            [&c] { Admin::openRegisteredWindow(QString::fromLatin1(c.window), nullptr, 0); },
            act, [this] {
                m_messages.clear();
                for (int i = 0; i < 3; ++i)
                    m_messages.queueAnswer(Platform::MessageService::Answer::No);
            }));
    }

    // Clicks `button` when the window shows it enabled, answering Yes to its question.
    void clickIfOffered(Window &window, const char *button)
    {
        QAbstractButton *found = window.findButton(QString::fromLatin1(button));
        if (!found || !found->isVisibleTo(&window) || !found->isEnabled())
            return;
        SCOPED_TRACE(button);
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        found->click();
        TestSupport::settle();
    }

    static constexpr double NoteCounterpart = 4601;
    std::unique_ptr<ProgramWindowServices> services;
};

TEST_P(DeletingANewDocument, LeavesEverySavedDocumentAsItWas)
{
    const DocumentWindowCase &c = GetParam();
    const qint64 saved = saveDocument(c);
    ASSERT_GT(saved, 0) << messagesShown().toStdString();
    const TestSupport::StoredBooks books = TestSupport::storedBooks(db());
    withWindow(c, [&](Window &window) {
        ASSERT_EQ(current(), saved) << "the window shows its saved document";
        // New, the number left by Enter, then Delete and every delete button the window offers.
        TestSupport::pressKey(Qt::Key_F6);
        ASSERT_TRUE(Core::DocumentNeverSaved());
        TestSupport::pressKey(Qt::Key_Return);
        m_messages.clear();
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        TestSupport::pressKey(Qt::Key_Delete);
        for (const char *button : {"BDel", "BErase"})
            clickIfOffered(window, button);
        TestSupport::expectBooksUnchanged(books, db());
        EXPECT_FALSE(dm->BrowseMode && Core::HasDocumentEdits())
            << "browsing with the new document still held";
        if (dm->BrowseMode) {
            EXPECT_EQ(current(), saved);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DeletingANewDocument,
    ::testing::Values(
        DocumentWindowCase{"Tbillform", 1, 0, Account::Customer, 2, false, false},
        DocumentWindowCase{"TSaleBilF", 1, 4, Account::Customer, 2, false, false},
        DocumentWindowCase{"TRestSaleBilF", 1, 3, Account::Customer, 2, false, false},
        DocumentWindowCase{"TPetrSaleBilF", 1, 1, Account::Cash, 2, false, false},
        DocumentWindowCase{"TSndfrm", 57, 0, Account::Customer, 0, false, true},
        DocumentWindowCase{"TIrsFrm", 20, 0, Account::Customer, 2, false, false},
        DocumentWindowCase{"TInvtranKdF", 41, 0, Account::Supplier, 1, false, false},
        DocumentWindowCase{"TBayanF", 130, 0, Account::Supplier, 1, false, false},
        DocumentWindowCase{"TExpBillFrm", 50, 0, Account::Supplier, 0, true, false},
        DocumentWindowCase{"TIsharF", 51, 0, Account::Customer, 0, false, false}),
    [](const ::testing::TestParamInfo<DocumentWindowCase> &info) {
        return std::string(info.param.window);
    });

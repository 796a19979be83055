/*
 * Drives the TOperations window page by page on a test company, then checks the database, the
 * messages and the window's own state. Two tests open it through Admin::openMenuEntry, which comes
 * back only once the window is closed, so their steps sit in a callback handed to whenModal
 * beforehand. The others show it with openOn and close it themselves. Where a tool is run, the
 * answer to its question is queued in m_messages before the button is pressed, because the
 * question is asked and the tool finishes within that press.
 */
#include "admin/toperations.h"
#include "tests/admin/maintenancefixture.h"

#include "admin/adminwindows.h"
#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include "platform/widgets/datagrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

using Answer = Platform::MessageService::Answer;

// The maintenance window as the administrator uses it: opened from the tools menu on a page,
// each tool run after its question, the grids sorted by their titles.
class TOperationsTest : public MaintenanceTest
{
protected:
    // The fixture's own setup runs first; the windows are then registered so that a menu entry can
    // open one.
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        Admin::registerAdministrationWindows();
    }

    // A window on page `index`, shown (not modally).
    TOperations *openOn(int index)
    {
        auto *window = new TOperations;
        // This path does not go through the menu, so the global Operations is pointed at the new
        // window by hand.
        Operations = window;
        window->setPage(index);
        window->resize(1000, 640);
        window->show();
        // Handles the pending show and layout events, so that tests can read visibility and text
        // as soon as this returns.
        QApplication::processEvents();
        return window;
    }

    // Clicks the title of column `column` of `grid` `times` times.
    void clickTitle(Platform::DataGrid *grid, int column, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            emit grid->horizontalHeader()->sectionClicked(column);
        QApplication::processEvents();
    }
};

// The tools menu opens the window on the item's page with its caption; a new account number is
// carried after the question and the statement stays whole.
TEST_F(TOperationsTest, TheMenuOpensThePageAndAnAccountTakesItsNewNumber)
{
    saveBill(1, Customer, QDate(2026, 3, 1));
    // Taken under the old number before the change; the same text must come back under 1299 at the
    // end, which shows that the movements went along with the account.
    const QString statementBefore = statement(Customer);
    const Admin::MenuEntry *entry = Admin::findMenuEntry(s("N167"));
    ASSERT_NE(entry, nullptr);
    bool acted = false;
    // This must be set up before openMenuEntry, which does not return while the window is open.
    // The acted flag proves that the callback ran; without it, a window that never opened would
    // skip the checks inside unnoticed.
    TestSupport::whenModal<TOperations>([&](TOperations &window) {
        acted = true;
        EXPECT_EQ(window.page(), 0);
        EXPECT_EQ(window.windowTitle(), s("تعديل رقم حساب"));
        EXPECT_FALSE(window.BAccount->isEnabled());
        // setText does not emit editingFinished, so the handler for leaving the box is called by
        // hand here and after each later change.
        window.EOldAccount->setText(s("9999"));
        window.oldAccountLeft();
        EXPECT_EQ(window.LOldAccountName->text(), s("رقم الحساب غير مسجل .. نقر مزدوج للبحث"));
        window.EOldAccount->setText(QString::number(Customer));
        window.oldAccountLeft();
        EXPECT_EQ(window.LOldAccountName->text(), s("زبون"));
        // The supplier's number is already in use, so it must be refused and the button must stay
        // disabled; only the free number 1299 enables it.
        window.ENewAccount->setText(QString::number(Supplier));
        window.newAccountLeft();
        EXPECT_EQ(m_messages.lastText(), s("رقم الحساب الجديد مسجل"));
        EXPECT_FALSE(window.BAccount->isEnabled());
        window.ENewAccount->setText(s("1299"));
        window.newAccountLeft();
        EXPECT_TRUE(window.BAccount->isEnabled());
        TestSupport::screenshot(window, "operations-0-account.png");
        m_messages.queueAnswer(Answer::Yes);
        window.BAccount->click();
        window.close();
    });
    Admin::openMenuEntry(*entry, nullptr, s("الشركة الأولى"), *dm);
    EXPECT_TRUE(acted);
    EXPECT_TRUE(m_messages.lastText().startsWith(s("تم تعديل رقم الحساب 1201 إلى 1299")))
        << messagesShown().toStdString();
    EXPECT_EQ(statement(1299), statementBefore);
    EXPECT_EQ(Operations, nullptr);
}

TEST_F(TOperationsTest, AnItemTakesItsNewNumber)
{
    saveBill(1, Customer, QDate(2026, 3, 1), 0, 3);
    // Stock is read under item 10 before the change and under item 15 after it. Equal figures mean
    // that the item's movements followed it to the new number.
    const double stockBefore = stock(10);
    TOperations *window = openOn(1);
    window->EOldItem->setText(s("10"));
    window->oldItemLeft();
    EXPECT_EQ(window->LOldItemName->text(), s("صنف"));
    window->ENewItem->setText(s("15"));
    window->newItemLeft();
    TestSupport::screenshot(*window, "operations-1-item.png");
    m_messages.queueAnswer(Answer::Yes);
    window->BItem->click();
    EXPECT_DOUBLE_EQ(stock(15), stockBefore);
    window->close();
}

// By keys alone, on both number pages: Enter goes from the old number to the new one, and from
// a new number not taken to the "موافق" it enables, which Enter presses; a number already taken
// is refused and keeps the keyboard in its box.
TEST_F(TOperationsTest, TheNumberPagesAreWalkedByEnter)
{
    // One row per page: the menu entry, the number to change, a number already in use, a free
    // number, and the start of the closing message. The same key walk runs on both rows.
    const struct
    {
        const char *entry;
        QString oldNumber, taken, free;
        QString done;
    } pages[] = {
        {"N167", QStringLiteral("1201"), QStringLiteral("2101"), QStringLiteral("1299"),
         s("تم تعديل رقم الحساب 1201 إلى 1299")},
        {"N168", QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("15"),
         s("تم تعديل رقم الصنف 10 إلى 15")},
    };
    for (const auto &page : pages) {
        SCOPED_TRACE(page.entry);
        // A window closed earlier is released first: the menu opens a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(Operations, nullptr);
        m_messages.clear();
        const Admin::MenuEntry *entry = Admin::findMenuEntry(s(page.entry));
        ASSERT_NE(entry, nullptr);
        bool acted = false;
        TestSupport::whenModal<TOperations>([&](TOperations &window) {
            acted = true;
            // Page 0 is the account page; the other row of the table opens the item page, so the
            // three widgets are chosen once and the steps below stay the same.
            const bool accounts = window.page() == 0;
            QLineEdit *oldBox = accounts ? window.EOldAccount : window.EOldItem;
            QLineEdit *newBox = accounts ? window.ENewAccount : window.ENewItem;
            QPushButton *ok = accounts ? window.BAccount : window.BItem;
            ASSERT_TRUE(TestSupport::waitForKeyboardIn(oldBox)) << TestSupport::focusName();
            // The carriage return at the end is typed as Enter, which is what moves the keyboard
            // to the next box.
            TestSupport::typeKeys(page.oldNumber + QLatin1Char('\r'));
            EXPECT_TRUE(TestSupport::focusIsIn(newBox)) << TestSupport::focusName();
            TestSupport::typeKeys(page.taken + QLatin1Char('\r'));
            EXPECT_TRUE(TestSupport::focusIsIn(newBox)) << TestSupport::focusName();
            // The refused number must be wiped, because the next keys go into the same box:
            // otherwise 1299 typed after 2101 would read 21011299.
            EXPECT_TRUE(newBox->text().isEmpty());
            EXPECT_FALSE(ok->isEnabled());
            TestSupport::typeKeys(page.free + QLatin1Char('\r'));
            EXPECT_TRUE(TestSupport::focusIsIn(ok)) << TestSupport::focusName();
            m_messages.queueAnswer(Answer::Yes);
            TestSupport::pressKey(Qt::Key_Return);
            // Escape may close and delete the window, so it is watched through a QPointer, which
            // turns null on deletion, rather than through the reference.
            QPointer<TOperations> shown(&window);
            TestSupport::pressKey(Qt::Key_Escape);
            EXPECT_TRUE(!shown || !shown->isVisible());
            // If Escape did not close the window, it is closed here, so that openMenuEntry can
            // return and the test fails instead of hanging.
            if (shown && shown->isVisible())
                shown->close();
        });
        Admin::openMenuEntry(*entry, nullptr, s("الشركة الأولى"), *dm);
        EXPECT_TRUE(acted);
        EXPECT_TRUE(m_messages.lastText().startsWith(page.done)) << messagesShown().toStdString();
        EXPECT_EQ(Operations, nullptr);
    }
}

// Documents are numbered in the order the grid shows: sorted by date descending, the newest
// takes the start number.
TEST_F(TOperationsTest, DocumentsAreRenumberedInTheGridsOrder)
{
    const qint64 older = saveBill(1, Customer, QDate(2026, 3, 1), 5);
    const qint64 newer = saveBill(1, Customer, QDate(2026, 3, 2), 6);
    TOperations *window = openOn(3);
    window->ComboBox1->setCurrentIndex(0);
    // Qt emits a combo box's activated signal only for a user's choice, not for setCurrentIndex,
    // so typeChosen is called directly.
    window->typeChosen();
    EXPECT_EQ(window->EDocCount->text(), s("2"));
    // No start number has been entered yet, so this press must end in the message alone; no answer
    // is queued for it.
    window->BRenumberDocuments->click();
    EXPECT_EQ(m_messages.lastText(), s("يحب تحديد رقم لبدء الترقيم الجديد"));
    clickTitle(window->wwDBGrid2, 1, 2);   // descending
    EXPECT_EQ(window->wwDBGrid2->sortIndicatorOrder(), Qt::DescendingOrder);
    window->EDocStart->setText(s("1"));
    TestSupport::screenshot(*window, "operations-3-documents.png");
    m_messages.queueAnswer(Answer::Yes);
    window->BRenumberDocuments->click();
    // Bills 5 (1 March) and 6 (2 March) are shown newest first, so counting from 1 turns 6 into 1
    // and 5 into 2. Ascending order would give the reverse. The newer bill's entry must carry the
    // new number as well.
    EXPECT_EQ(numberOf(newer), 1);
    EXPECT_EQ(numberOf(older), 2);
    EXPECT_EQ(entryNumbers(newer), s("1"));
    window->close();
}

// Entries are numbered by date whatever order a title click gave the grid.
TEST_F(TOperationsTest, EntriesAreRenumberedByDateAfterATitleClick)
{
    // The later bill is saved first, so the order of saving and the order of dates disagree, and
    // numbering by date can be told apart from numbering by saving.
    const qint64 late = saveBill(1, Customer, QDate(2026, 3, 3));
    const qint64 early = saveBill(1, Customer, QDate(2026, 3, 1));
    TOperations *window = openOn(4);
    EXPECT_EQ(window->EEntryCount->text(), s("2"));
    EXPECT_EQ(window->EEntryStart->text(), s("1"));
    clickTitle(window->wwDBGrid3, 0, 2);
    TestSupport::screenshot(*window, "operations-4-entries.png");
    m_messages.queueAnswer(Answer::Yes);
    window->BRenumberEntries->click();
    // Finds the entry through its document's serial, which stays the same while the entry number
    // Dl_rcrd changes.
    auto entryOf = [&](qint64 serial) {
        return value("SELECT Dl_rcrd FROM AcDaly WHERE Dl_BlSerNo = :s", {{s("s"), serial}})
            .toLongLong();
    };
    EXPECT_EQ(entryOf(early), 1);
    EXPECT_EQ(entryOf(late), 2);
    window->close();
}

// The list of documents without entries and its button; reposting empties it.
TEST_F(TOperationsTest, ADocumentThatLostItsEntryIsListedAndReposted)
{
    dm->FiscalBegin = QDate(2026, 1, 1);
    dm->FiscalEnd = QDate(2026, 12, 31);
    saveBill(1, Customer, QDate(2026, 3, 1));
    // With every bill still holding its entry, the button must be hidden; this is the contrast for
    // the second opening below.
    TOperations *window = openOn(2);
    EXPECT_FALSE(window->Button1->isVisible());
    window->close();

    const qint64 bill = saveBill(1, Customer, QDate(2026, 3, 2));
    // The entry's lines are kept before they are deleted, so the reposted ones can be compared
    // with them.
    const std::vector<Line> lines = entryLines(bill);
    // Only the lines in AcTran go; the AcDaly row stays. A document whose entry has a header but
    // no lines must therefore be listed too.
    db().execute(s("DELETE FROM AcTran WHERE Tr_DlSerNo IN (SELECT Dl_SerNo FROM AcDaly "
                   "WHERE Dl_BlSerNo = :s)"), {{s("s"), bill}});
    window = openOn(2);
    EXPECT_TRUE(window->Button1->isVisible());
    EXPECT_EQ(window->QBillsNoKaed.recordCount(), 1);
    TestSupport::screenshot(*window, "operations-2-without-entries.png");
    m_messages.queueAnswer(Answer::Yes);
    window->Button1->click();
    EXPECT_TRUE(m_messages.lastText().startsWith(s("إنتهت عملية الصيانة")))
        << messagesShown().toStdString();
    // The window is not reopened here, so it has to refresh its list and hide the button by itself
    // after the run.
    EXPECT_EQ(window->QBillsNoKaed.recordCount(), 0);
    EXPECT_FALSE(window->Button1->isVisible());
    expectLines(bill, lines);
    window->close();
}

TEST_F(TOperationsTest, TheRebuildPagesRunTheirTools)
{
    // Sets item 10 up for automatic manufacturing from item 20 with a share of 1, so that the sale
    // below gives the tool something to make.
    db().executeScript(s("INSERT INTO MakerMast (MK_SANF, MK_TYPE, MK_AUTO) VALUES (10, 1, 1);"
                         "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) "
                         "VALUES (10, 1, 20, 1);"));
    // The sale is type 1 with number 4, which is why the button's text is later expected to start
    // with "1 4".
    const qint64 sale = saveBill(1, Customer, QDate(2026, 3, 1), 4);
    TOperations *window = openOn(5);
    TestSupport::screenshot(*window, "operations-5-manufacturing.png");
    window->RbBills->setChecked(true);
    window->CbDeleteRecorded->setChecked(true);
    m_messages.queueAnswer(Answer::Yes);
    window->BManufacturing->click();
    EXPECT_TRUE(m_messages.lastText().startsWith(s("إنتهى"))) << messagesShown().toStdString();
    // The button keeps the last source it showed.
    EXPECT_TRUE(window->BManufacturing->text().startsWith(s("1 4")))
        << window->BManufacturing->text().toStdString();
    // The run must leave exactly one document of type 200 pointing back to the sale through
    // Bl_expnc4; a second one would mean the sale was handled twice.
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 200 AND Bl_expnc4 = :s",
                    {{s("s"), sale}}).toInt(), 1);
    window->setPage(6);
    TestSupport::screenshot(*window, "operations-6-transfers.png");
    m_messages.queueAnswer(Answer::Yes);
    window->BTransfers->click();
    EXPECT_TRUE(m_messages.lastText().startsWith(s("Done"))) << messagesShown().toStdString();
    window->close();
}

// Every page fits the smallest screen the program runs on, its buttons in reach.
TEST_F(TOperationsTest, EveryPageFitsTheScreen)
{
    TOperations *window = openOn(0);
    for (int page = 0; page < 7; ++page) {
        SCOPED_TRACE(page);
        window->setPage(page);
        // The page change is processed before measuring, so that the least size belongs to the
        // page now shown.
        QApplication::processEvents();
        EXPECT_LE(TestSupport::leastSize(*window).width(), 1280);
        EXPECT_LE(TestSupport::leastSize(*window).height(), 800);
    }
    window->close();
}

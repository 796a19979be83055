#include "documents/documentwindows.h"
#include "documents/tbillform.h"
#include "tests/core/postingfixture.h"
#include "tests/support/windowtesting.h"

#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "core/documentedits.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>

using TestSupport::screenshot;
using TestSupport::whenModal;

// The bill window driven as a user drives it, offscreen.
class TbillformTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        setFixed(1, Cash);
        Documents::registerDocumentWindows();
        dm->DocType = 1;
        dm->DocSide = 1;
    }

    // Opens the bill window from the menu's registry with `tag` and runs `act` on it once it
    // shows; the window is closed afterwards when `act` left it open.
    void withWindow(int tag, const std::function<void(Tbillform &)> &act)
    {
        QPointer<QTimer> watch = whenModal<Tbillform>([act](Tbillform &window) {
            QApplication::setActiveWindow(&window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            act(window);
            if (window.isVisible())
                window.close();
        });
        Admin::openRegisteredWindow(s("Tbillform"), nullptr, tag);
        delete watch;
    }

    // A new bill typed into the window: a customer, a 10% discount, VAT 16 and two lines.
    void typeBill(Tbillform &window)
    {
        window.BNew->click();
        // The account typed and left, as a user does: the save button comes on.
        window.DbeAcNum->setFocus();
        TestSupport::typeText(window.DbeAcNum, QString::number(Customer));
        window.DbeName->setFocus();
        EXPECT_TRUE(window.Bsave->isEnabled());
        Platform::Dataset &bill = dm->fbills;
        EXPECT_EQ(bill.field(s("Bl_acno")).asFloat(), Customer);
        if (!bill.isEditing())
            bill.edit();
        bill.field(s("Bl_vatpc")).setValue(16);
        bill.field(s("Bl_redpc")).setValue(10);
        bill.post();
        Platform::Dataset &lines = dm->fborder;
        for (const auto &[quantity, price] : {std::pair{2.0, 12.5}, std::pair{1.0, 19.99}}) {
            lines.append();
            lines.field(s("Or_InvNum")).setValue(10);
            lines.field(s("Or_InvNo")).setValue(1);
            lines.field(s("Or_qnt")).setValue(quantity);
            lines.field(s("Or_prc")).setValue(price);
            lines.post();
        }
        window.WwDbGrid1Exit();
    }
};

TEST_F(TbillformTest, IsRegisteredForTheMenuRows)
{
    EXPECT_TRUE(Admin::MenuWindows::contains(s("Tbillform")));
}

TEST_F(TbillformTest, EntersAndSavesABillWithDiscountAndVat)
{
    qint64 serial = 0;
    withWindow(0, [&](Tbillform &window) {
        EXPECT_TRUE(window.windowTitle().startsWith(s("تسجيل : ")));
        typeBill(window);
        // Nothing of the bill is in the file before the save.
        EXPECT_EQ(count("Fbills"), 0);
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_pay")).asFloat(), 46.97);
        screenshot(window, "tbillform.png");
        window.Bsave->click();
        EXPECT_TRUE(m_messages.shownTexts().isEmpty()) << messagesShown().toStdString();
        serial = current();
        EXPECT_TRUE(dm->BrowseMode);
        EXPECT_TRUE(window.BNew->isEnabled());
    });
    // 44.99 less 4.50 is 40.49; VAT 6.48; payable 46.97.
    EXPECT_DOUBLE_EQ(value("SELECT Bl_pay FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), serial}})
                         .toDouble(), 46.97);
    EXPECT_FALSE(entryLines(serial).empty());
    expectBooksAgree();
}

TEST_F(TbillformTest, ClosingDropsANewBillWithoutLines)
{
    withWindow(0, [&](Tbillform &window) {
        window.BNew->click();
        dm->fbills.field(s("Bl_acno")).setValue(Customer);
    });
    EXPECT_EQ(count("Fbills"), 0);
    EXPECT_TRUE(m_messages.shownTexts().join(u'|').contains(s("بيانات الفاتورة غير كاملة")));
    EXPECT_FALSE(Core::HasDocumentEdits());
}

TEST_F(TbillformTest, FitsTheScreenWithEveryButtonReachable)
{
    withWindow(0, [&](Tbillform &window) {
        EXPECT_LE(window.frameGeometry().width(), 1280);
        EXPECT_LE(window.frameGeometry().height(), 800);
        for (QPushButton *button : window.findChildren<QPushButton *>()) {
            if (!button->isVisibleTo(&window))
                continue;
            const QRect area = QRect(button->mapTo(&window, QPoint()), button->size());
            EXPECT_TRUE(window.rect().contains(area)) << button->objectName().toStdString();
        }
    });
}

// The road of a bill in the window: saved with a cash part, cancelled, restored and erased;
// its entry is there while it stands.
TEST_F(TbillformTest, SavesWithACashPartThenCancelsRestoresAndErases)
{
    dm->BilPayAmnt = true;
    logInAs("1");
    qint64 serial = 0;
    withWindow(0, [&](Tbillform &window) {
        typeBill(window);
        Platform::Dataset &bill = dm->fbills;
        if (!bill.isEditing())
            bill.edit();
        bill.field(s("Bl_CashAc")).setValue(Cash);
        bill.field(s("Bl_CashAm")).setValue(20);
        window.Bsave->click();
        serial = current();
        EXPECT_DOUBLE_EQ(value("SELECT Bl_CashAm2 FROM Fbills WHERE Bl_SerNo = :s",
                               {{s("s"), serial}}).toDouble(), 20);
        expectBooksAgree();
        EXPECT_FALSE(entryLines(serial).empty());

        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        window.BDel->click();
        EXPECT_EQ(value("SELECT Deleted FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), serial}})
                      .toInt(), 1);
        EXPECT_TRUE(entryLines(serial).empty());
        EXPECT_TRUE(window.BCancel->isEnabled());

        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        window.BCancel->click();
        EXPECT_EQ(value("SELECT Deleted FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), serial}})
                      .toInt(), 0);
        EXPECT_FALSE(entryLines(serial).empty());

        ASSERT_TRUE(window.BErase->isEnabled());
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        window.BErase->click();
    });
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), serial}}).toInt(),
              0);
    EXPECT_EQ(count("AcTran"), 0);
    expectBooksAgree();
}

// Opened on a dispatch (Tag 9): a new bill with the dispatch's account and lines; saving marks
// the dispatch billed and closes the window.
TEST_F(TbillformTest, MakesABillFromADispatch)
{
    const qint64 dispatch = addDocument(20, 4, QDate(2026, 2, 20), Customer);
    db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt, Or_prc, Or_prc2, Or_total, "
                   "Or_Flag) VALUES (:d, 10, 2, 15, 15, 30, 2)"), {{s("d"), dispatch}});
    dm->OpenBillSerNo = dispatch;
    dm->LinkSerNo = dispatch;
    bool closed = false;
    withWindow(9, [&](Tbillform &window) {
        EXPECT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), Customer);
        EXPECT_EQ(dm->fborder.recordCount(), 1);
        ASSERT_TRUE(window.Bsave->isEnabled());
        window.Bsave->click();
        closed = !window.isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_GT(value("SELECT BL_bill FROM Fbills WHERE Bl_SerNo = :d", {{s("d"), dispatch}})
                  .toLongLong(), 0);
    expectBooksAgree();
}

// The bill currency's rate: read from the day's rates when the currency is left; an empty rate
// of a foreign currency is refused with the currency's name.
TEST_F(TbillformTest, AForeignCurrencyTakesTheDaysRateOrAsksForOne)
{
    addCurrency(2, "دولار");
    withWindow(0, [&](Tbillform &window) {
        window.BNew->click();
        const QDate day = dm->fbills.field(s("Bl_date")).asDate();
        addRate(2, day, 3.75);
        window.DBLCurrency->setFocus();
        window.DBLCurrency->selectAll();
        TestSupport::typeText(window.DBLCurrency, s("2"));
        window.DbeCurPrice->setFocus();
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_CurPrice")).asFloat(), 3.75);

        dm->fbills.field(s("Bl_CurPrice")).clear();
        window.DbeCurPrice->setFocus();
        window.DbeAcNum->setFocus();
        EXPECT_EQ(messagesShown(), s("يجب أدخال سعر العملة") + QLatin1Char('\n') + s("دولار"));
    });
}

// The menu's bill rows open the bill window on their type.
TEST_F(TbillformTest, TheMenuRowsOpenTheWindowOnTheirType)
{
    const struct { const char *row; int type; } rows[] = {
        {"N8", 1}, {"N10", 2}, {"N9", 3}, {"N11", 4}, {"N116", 11}, {"N122", 13}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        const Admin::MenuEntry *entry = Admin::findMenuEntry(s(row.row));
        ASSERT_NE(entry, nullptr);
        int shownType = 0;
        QString title;
        QPointer<QTimer> watch = whenModal<Tbillform>([&](Tbillform &window) {
            shownType = dm->DocType;
            title = window.windowTitle();
            window.close();
        });
        EXPECT_TRUE(Admin::openMenuEntry(*entry, nullptr, s("الشركة"), *dm));
        delete watch;
        EXPECT_EQ(shownType, row.type);
        EXPECT_TRUE(title.startsWith(s("تسجيل : "))) << title.toStdString();
    }
}

// Opened from a list on a serial that is no longer there: the message names the serial and
// the window shows the type's bills.
TEST_F(TbillformTest, SaysSoWhenTheBillItWasOpenedOnIsMissing)
{
    dm->OpenBillSerNo = 777;
    withWindow(2, [&](Tbillform &window) {
        EXPECT_EQ(messagesShown(), s(" خطأ : لم أجد السجل") + s("777"));
        EXPECT_TRUE(window.BClose->hasFocus());
    });
}

// The voucher of a bill is asked for only once the bill is saved.
TEST_F(TbillformTest, TheVoucherButtonWantsASavedBill)
{
    withWindow(0, [&](Tbillform &window) {
        typeBill(window);
        window.BSand->setEnabled(true);
        window.BSand->click();
        EXPECT_EQ(messagesShown(), s("يجب حفظ الفاتورة قبل تسجيل سند"));
    });
}

#include "documents/documentwindows.h"
#include "documents/tbillform.h"
#include "tests/core/postingfixture.h"
#include "tests/support/keypaths.h"
#include "tests/support/storedbooks.h"
#include "tests/support/printedasshown.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "core/documentedits.h"
#include "core/tfrmpreview.h"
#include "documents/billprint.h"
#include "core/searchwindows.h"
#include "platform/keyboard.h"
#include "tests/support/realmessageboxes.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datacombobox.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datalookupcombobox.h"
#include "platform/widgets/datamemo.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>

#include <map>

using TestSupport::queueKey;
using TestSupport::queueKeys;
using TestSupport::screenshot;
using TestSupport::settle;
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
        Platform::setKeyboard(&keyboard);
    }

    void TearDown() override
    {
        Platform::setKeyboard(nullptr);
        Core::SearchWindows::setAccountSearch({});
        PostingTest::TearDown();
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

    // What the window said, less the notice naming the fixed account of a type that has no
    // bill yet, which every test's first opening shows.
    QString messagesShown() const
    {
        QStringList texts = m_messages.shownTexts();
        texts.removeIf([](const QString &text) { return text.startsWith(s("رقم حساب [")); });
        return texts.join(s(" | "));
    }

    // Types `text` into the current cell of `grid` and presses Enter, as a user does.
    static void typeIntoGrid(Platform::DataGrid *grid, const QString &text)
    {
        QTest::keyClicks(grid, text.left(1));
        QWidget *editor = QApplication::focusWidget();
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // Starts a new bill on the customer, typed and left as a user does.
    static void startBill(Tbillform &window)
    {
        window.BNew->click();
        window.DbeAcNum->setFocus();
        TestSupport::typeText(window.DbeAcNum, QString::number(Customer));
        window.DbeName->setFocus();
    }

    // The customer's number as typed.
    static QString customerKeys() { return QString::number(Customer, 'f', 0); }

    // Whether the keyboard is in the lines grid (in a cell's editor or on the grid).
    static bool typingInLines(Tbillform &window)
    {
        QWidget *focus = QApplication::focusWidget();
        return focus == window.WwDbGrid1 || window.WwDbGrid1->isAncestorOf(focus);
    }

    void showCounterOption(int type, const char *option)
    {
        db().execute(s("UPDATE Counters SET ") + s(option) + s(" = 1 WHERE Counter_No = :t"),
                     {{s("t"), type}});
    }

    Platform::RecordingKeyboard keyboard;

    // A new bill typed into the window: the account (the customer unless named), a 10%
    // discount, VAT 16 and lines of item 10 at their quantities and prices (two unless named).
    void typeBill(Tbillform &window, double account = Customer,
                  std::initializer_list<std::pair<double, double>> quantitiesAndPrices = {
                      {2.0, 12.5}, {1.0, 19.99}})
    {
        window.BNew->click();
        // The account typed and left, as a user does: the save button comes on.
        window.DbeAcNum->setFocus();
        TestSupport::typeText(window.DbeAcNum, QString::number(account));
        window.DbeName->setFocus();
        EXPECT_TRUE(window.Bsave->isEnabled());
        Platform::Dataset &bill = dm->fbills;
        EXPECT_EQ(bill.field(s("Bl_acno")).asFloat(), account);
        if (!bill.isEditing())
            bill.edit();
        bill.field(s("Bl_vatpc")).setValue(16);
        bill.field(s("Bl_redpc")).setValue(10);
        bill.post();
        Platform::Dataset &lines = dm->fborder;
        for (const auto &[quantity, price] : quantitiesAndPrices) {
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
        EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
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

// A sales bill of a new company shows the barcode column: its lines still need no sideways
// scroll on the screen.
TEST_F(TbillformTest, TheBarcodeColumnLeavesTheLinesWithoutASidewaysScroll)
{
    db().execute(s("UPDATE Counters SET ShowOrgnNo = 1 WHERE Counter_No = 1"));
    withWindow(0, [&](Tbillform &window) {
        ASSERT_FALSE(window.WwDbGrid1->isColumnHidden(
            window.WwDbGrid1->columnOfField(s("Or_OrigNo"))));
        EXPECT_EQ(TestSupport::columnsCutShort(*window.WwDbGrid1).join(u'|').toStdString(), "");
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

// A new bill started over a cancelled one: its restore button, which stays on, gives up the new
// bill and leaves the cancelled bill cancelled, with its entry and stock as they were.
TEST_F(TbillformTest, RestoreOnANewBillLeavesTheCancelledBillCancelled)
{
    startDocument(1, Customer);
    addLine(2, 50);
    setAmounts({{"Bl_total", 100}, {"Bl_ntotal", 100}, {"Bl_pay", 100}});
    save();
    const qint64 cancelled = current();
    dm->BillMarkDeleted(true);
    dm->BrowseMode = true;
    dm->NewRecordMode = false;
    const TestSupport::StoredBooks books = TestSupport::storedBooks(db());
    withWindow(0, [&](Tbillform &window) {
        ASSERT_EQ(current(), cancelled);
        // New, the number left by Enter.
        TestSupport::pressKey(Qt::Key_F6);
        TestSupport::pressKey(Qt::Key_Return);
        ASSERT_TRUE(Core::DocumentNeverSaved());
        ASSERT_TRUE(window.BCancel->isEnabled());
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        window.BCancel->click();
        TestSupport::expectBooksUnchanged(books, db());
        EXPECT_TRUE(dm->BrowseMode);
        EXPECT_FALSE(Core::HasDocumentEdits());
        EXPECT_EQ(current(), cancelled);
    });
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

// The local currency's rate is 1: its rate box takes no typing, so Enter from the currency
// passes it (a foreign currency's rate box Enter stops on), and a foreign currency's rate left
// behind goes back to 1 when the local one is chosen.
TEST_F(TbillformTest, TheLocalCurrencysRateStaysOne)
{
    addCurrency(2, "دولار");
    withWindow(0, [&](Tbillform &window) {
        startBill(window);
        addRate(2, dm->fbills.field(s("Bl_date")).asDate(), 3.75);
        const struct { const char *currency; bool typable; double rate; } choices[] = {
            {"1", false, 1},
            {"2", true, 7},
            {"1", false, 1},
        };
        for (const auto &choice : choices) {
            SCOPED_TRACE(std::string("currency ") + choice.currency);
            window.DBLCurrency->setFocus();
            window.DBLCurrency->selectAll();
            TestSupport::typeText(window.DBLCurrency, s(choice.currency));
            QTest::keyClick(window.DBLCurrency, Qt::Key_Return);
            // Enter stops on the rate only when it takes typing; the local one it passes.
            EXPECT_EQ(QApplication::focusWidget() == window.DbeCurPrice, choice.typable);
            EXPECT_EQ(window.DbeCurPrice->isReadOnly(), !choice.typable);
            window.DbeCurPrice->setFocus();
            window.DbeCurPrice->selectAll();
            TestSupport::typeText(window.DbeCurPrice, s("7"));
            QTest::keyClick(window.DbeCurPrice, Qt::Key_Return);
            const Platform::Field &rate = dm->fbills.field(s("Bl_CurPrice"));
            EXPECT_TRUE(rate.isNull() || rate.asFloat() == choice.rate) << rate.asFloat();
        }
        // The account's rate box: the customer's currency and the bill's are local.
        window.DBEdit5->setFocus();
        EXPECT_TRUE(window.DBEdit5->isReadOnly());
        EXPECT_EQ(messagesShown(), QString());
    });
}

// A currency number the file does not hold (an account number typed one box early) is refused
// with its message and the currency box keeps the keyboard; a held one is taken.
TEST_F(TbillformTest, ACurrencyTheFileDoesNotHoldIsRefused)
{
    addCurrency(2, "دولار");
    withWindow(0, [&](Tbillform &window) {
        startBill(window);
        window.DBLCurrency->setFocus();
        window.DBLCurrency->selectAll();
        TestSupport::typeText(window.DBLCurrency, customerKeys());
        QTest::keyClick(window.DBLCurrency, Qt::Key_Return);
        EXPECT_EQ(messagesShown(), s("رقم العملة غير مسجل يمكنك اضافة عملات من ملف العملات"));
        EXPECT_EQ(QApplication::focusWidget(), window.DBLCurrency);
        window.DBLCurrency->selectAll();
        TestSupport::typeText(window.DBLCurrency, s("2"));
        QTest::keyClick(window.DBLCurrency, Qt::Key_Return);
        EXPECT_EQ(dm->fbills.field(s("Bl_cur")).asInt(), 2);
        EXPECT_EQ(QApplication::focusWidget(), window.DbeCurPrice);
    });
}

// Enter from the name reaches the choice of whether the prices include VAT, where an arrow
// chooses, and Enter there goes on to the lines; an arrow pressed one Tab short, in the due
// date, leaves the date as it is.
TEST_F(TbillformTest, EnterReachesThePricesIncludeVatChoiceAndArrowsLeaveTheDueDate)
{
    withWindow(0, [&](Tbillform &window) {
        startBill(window);
        auto *due = window.findChild<QDateEdit *>(s("wwDBDateTimePicker3"));
        ASSERT_NE(due, nullptr);
        window.DbeName->setFocus();
        QApplication::processEvents();
        TestSupport::pressKey(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window.CBIncVat))
            << TestSupport::focusName();
        TestSupport::pressKey(Qt::Key_Down);
        EXPECT_EQ(window.CBIncVat->currentIndex(), 1);
        TestSupport::pressKey(Qt::Key_Return);
        EXPECT_TRUE(typingInLines(window)) << TestSupport::focusName();
        EXPECT_EQ(dm->fbills.field(s("Bl_IncVat")).asInt(), 1);

        const QDate dueDate = due->date();
        due->setFocus();
        QApplication::processEvents();
        for (const Qt::Key arrow : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Down}) {
            TestSupport::pressKey(arrow);
            EXPECT_EQ(due->date(), dueDate);
        }
        EXPECT_EQ(dm->fbills.field(s("Bl_EstDate")).asDate(), dueDate);
        EXPECT_EQ(messagesShown(), QString());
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

// Leaving the item of a line shows the item's earlier lines for the account (the saved bill,
// not the one being typed) and the item's figures; the account's balance shows once the
// account is left.
TEST_F(TbillformTest, ShowsTheItemsEarlierLinesAndFiguresForTheAccount)
{
    logInAs("1");
    db().execute(s("UPDATE Finmast SET M_slpr1 = 12.5, M_lprpr = 9.75 WHERE M_NUM = 10"));
    withWindow(0, [&](Tbillform &window) {
        typeBill(window);
        window.Bsave->click();
        db().execute(s("UPDATE Facmast SET MS_LBAL = -46.97 WHERE MS_NUM = :a"),
                     {{s("a"), Customer}});
        startBill(window);
        // A credit balance with its minus in front, as the lists show it.
        EXPECT_EQ(window.Label20->text(), s("-46.97"));
        EXPECT_EQ(window.Label20->layoutDirection(), Qt::LeftToRight);
        EXPECT_FALSE(window.AcSanfGr->isVisible());
        window.WwDbGrid1->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(window.PageControl2->currentWidget(), window.TabSheet3);
        typeIntoGrid(window.WwDbGrid1, s("10"));
        EXPECT_TRUE(window.AcSanfGr->isVisible());
        EXPECT_EQ(dm->QSanfBills.recordCount(), 2);   // the saved bill's two lines of item 10
        EXPECT_DOUBLE_EQ(dm->QSanfBills.field(s("Or_prc")).asFloat(), 12.5);
        EXPECT_TRUE(window.Panel4->isVisible());
        EXPECT_EQ(window.Label25->text(), s("12.50"));
        EXPECT_EQ(window.Label24->text(), s("9.75"));
        EXPECT_EQ(window.Label22->text(), s("17.000"));   // 20 less the 3 sold
        for (const QLabel *figure : {window.Label22, window.Label24, window.Label25})
            EXPECT_EQ(figure->layoutDirection(), Qt::LeftToRight)
                << figure->objectName().toStdString();
        EXPECT_TRUE(window.Label24->isVisible());
        screenshot(window, "tbillform-movement.png");
        EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    });
}

// While a line is typed on a sales or a purchase bill, the item's earlier lines for the account
// show beside the price panel with their titles and figures whole and several rows in sight,
// with the bonus, sizes and wholesale quantity columns of the lines shown or not; the window
// still fits the screen with eight lines in sight.
TEST_F(TbillformTest, TheItemsEarlierLinesShowTheirTitlesFiguresAndRowsWhole)
{
    logInAs("1");
    db().execute(s("UPDATE Finmast SET M_slpr1 = 12345.5, M_lprpr = 9876.25, "
                   "M_slpr11 = 3456.75, M_Lprpr2 = 2765.5 WHERE M_NUM = 10"));
    const struct
    {
        const char *name;
        int type;
        double account;
        bool moreColumns;
    } cases[] = {
        {"sales", 1, Customer, false},
        {"sales with bonus, sizes and wholesale", 1, Customer, true},
        {"purchase", 3, Supplier, false},
        {"purchase with bonus, sizes and wholesale", 3, Supplier, true},
    };
    // The earlier lines of item 10 on each type's bills, those of the cases before included.
    std::map<int, int> earlierLines;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm->DocType = c.type;
        dm->DocSide = c.type == 1 ? 1 : 2;
        // The purchase bill numbered by the program, as the sales bill is.
        showCounterOption(c.type, "GiveSerNo");
        for (const char *option : {"ShowBonus", "ShowJmlhQnt"})
            db().execute(s("UPDATE Counters SET ") + s(option) + s(" = :on WHERE Counter_No = :t"),
                         {{s("on"), int(c.moreColumns)}, {s("t"), c.type}});
        dm->SnfUseSize = dm->SnfLenght = dm->SnfWidth = dm->SnfHeight = dm->SnfCntr =
            c.moreColumns;
        withWindow(0, [&](Tbillform &window) {
            settle();
            const int widthShown = window.width();
            for (const double quantity : {125.0, 37.5}) {
                typeBill(window, c.account, {{quantity, 1234.5}, {quantity * 2, 1189.25}});
                window.Bsave->click();
                // The totals beside the pages show their amounts whole.
                EXPECT_EQ(TestSupport::editsCutShort(*window.PageControl1)
                              .join(s(", ")).toStdString(), "")
                    << window.DbeTotal->width() << " px wide beside pages "
                    << window.PageControl2->width() << " px wide";
            }
            window.BNew->click();
            window.DbeAcNum->setFocus();
            // The account, the name, the VAT choice, the item.
            queueKeys(QString::number(c.account, 'f', 0) + s("\r\r\r10\r"));
            settle();
            ASSERT_TRUE(typingInLines(window)) << messagesShown().toStdString();
            EXPECT_EQ(window.PageControl2->currentWidget(), window.TabSheet3);
            Platform::DataGrid &earlier = *window.AcSanfGr;
            ASSERT_TRUE(earlier.isVisible());
            earlierLines[c.type] += 4;
            ASSERT_EQ(dm->QSanfBills.recordCount(), earlierLines[c.type]);
            EXPECT_EQ(earlier.isColumnVisible(s("Or_qnt2")), c.moreColumns);
            screenshot(window, c.moreColumns ? "tbillform-earlier-lines-more.png"
                                             : "tbillform-earlier-lines.png");
            // Titles and figures whole, every column in sight without scrolling sideways.
            EXPECT_EQ(TestSupport::columnsCutShort(earlier).join(s(", ")).toStdString(), "")
                << earlier.width() << " px wide";
            EXPECT_EQ(TestSupport::cellsCutShort(earlier).join(s(", ")).toStdString(), "");
            const QHeaderView &titles = *earlier.horizontalHeader();
            EXPECT_GE(titles.height(), titles.sizeHint().height());
            // Three rows whole below the titles.
            EXPECT_GE(TestSupport::visibleRows(earlier), 3)
                << earlier.viewport()->height() << " px of rows";
            // The price panel beside it shows its captions and figures whole.
            EXPECT_EQ(TestSupport::labelsCutShort(*window.Panel4).join(s(", ")).toStdString(),
                      "");
            EXPECT_EQ(window.Label25->text(), s("12,345.50"));
            TestSupport::expectWindowFits(window, window.WwDbGrid1);
            // The window kept the width it came up with: the rows read did not widen it under
            // the person typing.
            EXPECT_EQ(window.width(), widthShown);
            EXPECT_GE(window.width(), window.minimumSizeHint().width());
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
        });
        m_messages.clear();
    }
}

// The notes page gives its note the room its facts leave: the facts stand in one column, the
// note has more than half the page's width, as shown and at the window's least size.
TEST_F(TbillformTest, TheNoteTakesTheRoomItsFactsLeave)
{
    withWindow(0, [&](Tbillform &window) {
        settle();
        window.PageControl2->setCurrentWidget(window.TabSheet7);
        for (const bool least : {false, true}) {
            SCOPED_TRACE(least ? "least size" : "as shown");
            if (least) {
                window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
                settle();
            }
            EXPECT_GT(window.DBMemo1->width(), window.TabSheet7->width() / 2)
                << window.TabSheet7->width() << " px page";
            EXPECT_GE(window.DBMemo1->height(), window.TabSheet7->height() * 3 / 4);
            EXPECT_EQ(TestSupport::labelsCutShort(*window.TabSheet7).join(s(", ")).toStdString(),
                      "");
        }
        screenshot(window, "tbillform-notes.png");
    });
}

// A user who is neither an administrator nor holds the purchases' All right does not see the
// purchase price.
TEST_F(TbillformTest, ThePurchasePriceIsHiddenFromUsersWithoutThePurchaseRight)
{
    dm->IsAdmin = false;
    dm->PurchaseAllRight = false;
    withWindow(0, [&](Tbillform &window) {
        EXPECT_TRUE(window.Label24->isHidden());
        EXPECT_TRUE(window.Label38->isHidden());
        EXPECT_FALSE(window.Label25->isHidden());
    });
}

// A sales bill under work type 3 shows the restaurant totals with the service, and the tab of
// the salesman names the waiter, chosen from the waiters' list.
TEST_F(TbillformTest, ARestaurantBillShowsItsTotalsPageAndTheWaiter)
{
    dm->WorkType = 3;
    showCounterOption(1, "ShowSalesMan");
    db().execute(s("INSERT INTO Nadel (Num, Name) VALUES (1, 'سامر'), (2, 'نادر')"));
    withWindow(0, [&](Tbillform &window) {
        EXPECT_EQ(window.PageControl1->currentWidget(), static_cast<QWidget *>(window.GroupBox5));
        typeBill(window);
        window.DBEdit11->setFocus();
        window.DBEdit11->selectAll();
        TestSupport::typeText(window.DBEdit11, s("10"));
        window.DBEdit6->setFocus();
        // 44.99 less 4.50 is 40.49; service 4.05; VAT on 44.54 is 7.13; payable 51.67.
        Platform::Dataset &bill = dm->fbills;
        EXPECT_DOUBLE_EQ(bill.field(s("Bl_expnc2")).asFloat(), 4.05);
        EXPECT_DOUBLE_EQ(bill.field(s("Bl_pay")).asFloat(), 51.67);
        EXPECT_EQ(window.DBEdit3->text(), s("51.67"));
        EXPECT_EQ(window.PageControl2->currentWidget(), window.TabSheet7);

        window.PageControl2->setCurrentWidget(window.TabSheet4);
        EXPECT_TRUE(window.DBLookupComboBox5->isVisible());
        EXPECT_FALSE(window.DBEdit21->isVisible());
        // The user picks the waiter from the list.
        const int waiter = window.DBLookupComboBox5->findText(s("نادر"));
        window.DBLookupComboBox5->setCurrentIndex(waiter);
        emit window.DBLookupComboBox5->activated(waiter);
        EXPECT_EQ(bill.field(s("Bl_AcNext")).asInt(), 2);
        EXPECT_EQ(bill.field(s("GrsnName")).asString(), s("نادر"));
        screenshot(window, "tbillform-restaurant.png");
        window.Bsave->click();
        EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    });
    EXPECT_EQ(value("SELECT Bl_AcNext FROM Fbills").toInt(), 2);
    expectBooksAgree();
}

// Other bills, and sales bills of other work types, keep the ordinary totals page.
TEST_F(TbillformTest, OtherBillsShowTheOrdinaryTotalsPage)
{
    const struct { int type; int workType; } cases[] = {{1, 0}, {3, 3}, {2, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type * 10 + c.workType);
        dm->DocType = c.type;
        withWindow(0, [&](Tbillform &window) {
            EXPECT_EQ(window.PageControl1->currentWidget(), static_cast<QWidget *>(window.GroupBox3));
        });
    }
}

// The salesman is picked with the account search, preset to salesmen, by a double-click on his
// number; his name shows beside it.
TEST_F(TbillformTest, TheSalesmanIsPickedWithTheAccountSearch)
{
    showCounterOption(1, "ShowSalesMan");
    int classification = 0;
    Core::SearchWindows::setAccountSearch([this, &classification] {
        classification = dm->AcSearchClassif;
        dm->facmast.locate(s("MS_NUM"), Salesman);
        dm->SearchPicked = true;
    });
    withWindow(0, [&](Tbillform &window) {
        // Browsing, a double-click picks nothing.
        window.PageControl2->setCurrentWidget(window.TabSheet4);
        if (!dm->fbills.isEmpty())
            QTest::mouseDClick(window.DBEdit21, Qt::LeftButton);
        EXPECT_EQ(classification, 0);

        startBill(window);
        window.PageControl2->setCurrentWidget(window.TabSheet4);
        EXPECT_TRUE(window.DBEdit21->isVisible());
        EXPECT_FALSE(window.DBLookupComboBox5->isVisible());
        QTest::mouseDClick(window.DBEdit21, Qt::LeftButton);
        EXPECT_EQ(classification, 6);
        EXPECT_EQ(dm->fbills.field(s("Bl_SaleMan")).asFloat(), Salesman);
        EXPECT_EQ(window.DBEdit21->text(), QString::number(Salesman, 'f', 0));
        EXPECT_EQ(window.DBText7->text(), s("مندوب المبيعات"));
        screenshot(window, "tbillform-salesman.png");
    });
}

// The product serial numbers are typed in the Latin layout with Caps Lock on; moving between
// the grid's cells keeps it, leaving the grid goes back to Arabic.
TEST_F(TbillformTest, TheSerialNumberGridTakesLatinText)
{
    showCounterOption(1, "ShowSerNo");
    withWindow(0, [&](Tbillform &window) {
        startBill(window);
        window.PageControl2->setCurrentWidget(window.wwDBGrid2);
        window.wwDBGrid2->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(keyboard.layout(), Platform::Keyboard::Layout::Latin);
        EXPECT_TRUE(keyboard.capsLock());
        const int switches = keyboard.layoutCalls();
        window.wwDBGrid2->setCurrentField(s("Ord_Number"));
        QTest::keyClicks(window.wwDBGrid2, s("A"));
        QApplication::processEvents();
        EXPECT_EQ(keyboard.layoutCalls(), switches);   // the cell's editor is inside the grid
        window.DbeName->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(keyboard.layout(), Platform::Keyboard::Layout::Arabic);
        EXPECT_FALSE(keyboard.capsLock());
    });
}

// Opening on a type that has no bill yet names the account its bills will be posted to.
TEST_F(TbillformTest, OpeningATypeWithoutBillsNamesItsFixedAccount)
{
    withWindow(0, [&](Tbillform &) {});
    const QStringList shown = m_messages.shownTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(s("رقم حساب [المبيعات]المسجل في ملف الحسابات ")))
        << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(QString::number(Sales, 'f', 0) + s("[المبيعات]")));
}

// The project fields show when the type asks for them, and the project is chosen by name.
TEST_F(TbillformTest, TheProjectShowsByTheTypesOption)
{
    withWindow(0, [&](Tbillform &window) {
        EXPECT_TRUE(window.findChild<QWidget *>(s("DBEdit14"))->isHidden());
    });
    showCounterOption(1, "ShowProject");
    db().execute(s("INSERT INTO Projects (Num, Name) VALUES (7, 'مشروع البرج')"));
    withWindow(0, [&](Tbillform &window) {
        auto *projects = window.findChild<Platform::DataLookupComboBox *>(s("DBLookupComboBox1"));
        ASSERT_TRUE(projects);
        EXPECT_TRUE(projects->isVisible());
        startBill(window);
        const int project = projects->findText(s("مشروع البرج"));
        projects->setCurrentIndex(project);
        emit projects->activated(project);
        EXPECT_EQ(dm->fbills.field(s("Bl_Project")).asInt(), 7);
    });
}

// On a sales bill an expiry date the line's item does not hold is refused with its message and
// the expiry-date picker offered for the item; a double click in the expiry column offers it
// too. The browsing state is kept across the picker; a date the item holds passes.
TEST_F(TbillformTest, AWrongOrDoubleClickedExpiryDateOffersThePicker)
{
    showCounterOption(1, "ExpDate");
    db().execute(s("INSERT INTO INVExpDate (INV_NUM, ExpDate, LBalQnt) VALUES (10, :d, 5)"),
                 {{s("d"), QDate(2027, 1, 31)}});
    QList<double> opened;   // the item each opening of the picker was for
    Admin::MenuWindow picker;
    picker.instance = [&](QWidget *, bool) -> QWidget * {
        opened.append(dm->LineItemNo);
        dm->BrowseMode = !dm->BrowseMode;   // the picker's own browsing, put back by the window
        return nullptr;
    };
    Admin::MenuWindows::add(s("TExpDateF"), picker);
    withWindow(0, [&](Tbillform &window) {
        typeBill(window);
        ASSERT_EQ(dm->CountersFlag, 2);
        Platform::DataGrid *grid = window.WwDbGrid1;
        const int column = grid->columnOfField(s("Or_ExpDate"));
        ASSERT_GE(column, 0);
        EXPECT_FALSE(grid->isColumnHidden(column));
        const bool browseMode = dm->BrowseMode;
        Platform::Dataset &line = dm->fborder;
        const struct
        {
            QDate date;
            bool offered;
        } cases[] = {{QDate(2027, 2, 1), true}, {QDate(2027, 1, 31), false}};
        for (const auto &entry : cases) {
            SCOPED_TRACE(entry.date.toString(Qt::ISODate).toStdString());
            opened.clear();
            m_messages.clear();
            line.edit();
            line.field(s("Or_ExpDate")).setValue(entry.date);
            const Platform::ColumnExit exit = grid->columnExitRule()(s("Or_ExpDate"));
            EXPECT_EQ(exit.allowed, !entry.offered);
            ASSERT_EQ(opened.size(), entry.offered ? 1 : 0);
            EXPECT_EQ(messagesShown(), entry.offered ? s("تاريخ الصلاحية غير صحيح") : QString());
            if (entry.offered) {
                EXPECT_DOUBLE_EQ(opened.first(), 10);
            }
            EXPECT_EQ(dm->BrowseMode, browseMode);
        }
        line.post();
        opened.clear();
        // The user clicks the current line's expiry cell, then double-clicks it.
        const QRect cell =
            grid->visualRect(grid->model()->index(grid->currentIndex().row(), column));
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(opened.isEmpty());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(opened.size(), 1);
        EXPECT_DOUBLE_EQ(opened.first(), 10);
        EXPECT_EQ(dm->BrowseMode, browseMode);
    });
    Admin::MenuWindows::remove(s("TExpDateF"));
}

// A barcode scanned into a new bill (its digits and Enter at a scanner's speed, after the account
// and three Enters: the account, the name, the VAT choice) lands in the item of the bill's line, on the window's first bill and on every
// one after it, whatever column the last bill was left in; the header stays as it was typed and
// F8 saves.
TEST_F(TbillformTest, AScannedItemLandsInItsLineOnEveryBillOfTheWindow)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 12.5 WHERE M_NUM = 10"));
    withWindow(0, [&](Tbillform &window) {
        for (int bill = 1; bill <= 3; ++bill) {
            SCOPED_TRACE(bill);
            window.BNew->click();
            const QString number = dm->fbills.field(s("Bl_num")).asString();
            window.DbeAcNum->setFocus();
            queueKeys(customerKeys() + s("\r\r\r10\r"));
            settle();
            EXPECT_EQ(dm->fbills.field(s("Bl_num")).asString(), number);
            EXPECT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), Customer);
            ASSERT_EQ(dm->fborder.recordCount(), 1);
            EXPECT_EQ(dm->fborder.field(s("Or_InvNum")).asFloat(), 10);
            EXPECT_TRUE(typingInLines(window));
            queueKey(Qt::Key_F8);
            settle();
            EXPECT_EQ(count("Fbills"), bill);
            EXPECT_TRUE(dm->BrowseMode);
        }
        EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
    });
    EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_InvNum = 10").toInt(), 3);
}

// The item's figures beside the lines (its balance and prices) appear with the first line
// without moving anything: the window keeps its size and its grid its place.
TEST_F(TbillformTest, TheFirstLineMovesNothingInTheWindow)
{
    withWindow(0, [&](Tbillform &window) {
        window.BNew->click();
        window.DbeAcNum->setFocus();
        settle();
        const QSize hint = window.sizeHint();
        const QSize least = window.minimumSizeHint();
        const QRect grid = window.WwDbGrid1->geometry();
        queueKeys(customerKeys() + s("\r\r\r10\r"));
        settle();
        ASSERT_EQ(dm->fborder.recordCount(), 1);
        ASSERT_TRUE(window.findChild<QWidget *>(s("Panel4"))->isVisible());
        EXPECT_EQ(window.sizeHint(), hint);
        EXPECT_EQ(window.minimumSizeHint(), least);
        EXPECT_EQ(window.WwDbGrid1->geometry(), grid);
    });
}

// The first line typed fast: the item and Enter, the quantity and Enter, then the price, which
// lands in the price cell; the unit is passed with Enter unless the type skips the name and
// the unit.
TEST_F(TbillformTest, EnterTakesTheFirstLineFromTheItemToTheQuantityAndThePrice)
{
    const struct
    {
        int skipNameUnit;
        const char *keys;
    } cases[] = {{0, "10\r\r3\r18\r"}, {1, "10\r3\r18\r"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        db().execute(s("UPDATE Counters SET SkipNameUnit = :k WHERE Counter_No = 1"),
                     {{s("k"), c.skipNameUnit}});
        withWindow(0, [&](Tbillform &window) {
            window.BNew->click();
            const QString number = dm->fbills.field(s("Bl_num")).asString();
            window.DbeAcNum->setFocus();
            queueKeys(customerKeys() + s("\r\r\r") + s(c.keys));
            settle();
            EXPECT_EQ(dm->fbills.field(s("Bl_num")).asString(), number);
            EXPECT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), Customer);
            Platform::Dataset &line = dm->fborder;
            ASSERT_EQ(line.recordCount(), 1);
            EXPECT_EQ(line.field(s("Or_InvNum")).asFloat(), 10);
            EXPECT_EQ(line.field(s("Or_qnt")).asFloat(), 3);
            EXPECT_EQ(line.field(s("Or_prc")).asFloat(), 18);
            EXPECT_EQ(line.field(s("Or_total")).asFloat(), 54);
            EXPECT_TRUE(typingInLines(window));
            EXPECT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_descnt"));
        });
    }
}

// The price after discount and the total of a plain item follow from the price, the discount
// and the quantity whenever a line is kept: Enter passes the price after discount, which takes
// no typing, and a total typed over is refused with where to mend it, never dropped unseen.
TEST_F(TbillformTest, ALinesWorkedOutFiguresAreNotTypedOverUnseen)
{
    withWindow(0, [&](Tbillform &window) {
        window.BNew->click();
        window.DbeAcNum->setFocus();
        queueKeys(customerKeys() + s("\r\r\r10\r\r3\r18\r"));
        settle();
        ASSERT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_descnt"));
        EXPECT_TRUE(window.WwDbGrid1->isColumnReadOnly(s("Or_prc2")));
        queueKeys(s("\r"));
        settle();
        ASSERT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_total"));
        queueKeys(s("100\r"));
        settle();
        EXPECT_TRUE(messagesShown().contains(s("لا يسجل مجموع الصنف مباشرة")))
            << messagesShown().toStdString();
        EXPECT_TRUE(messagesShown().contains(s("خيارات إحتساب السعر والكمية")));
        queueKey(Qt::Key_F8);
        settle();
        EXPECT_EQ(value("SELECT Or_total FROM Fborder WHERE Or_InvNum = 10").toDouble(), 54);
    });
}

// A price is typed as the grid shows prices, grouped by thousands, and is kept in the
// company's price decimals: a third decimal at two is refused where it is typed, with the
// number boxes' message and where the price decimals are set, the line keeping the price it had.
TEST_F(TbillformTest, APriceIsTypedAsItShowsAndKeptInThePriceDecimals)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 0.5 WHERE M_NUM = 10"));
    const struct
    {
        const char *price;
        double kept;
        const char *message;
    } cases[] = {
        {"1,200", 1200, nullptr},
        {"١٬٢٠٠", 1200, nullptr},
        {"0.375", 0.5,
         "عدد المنازل العشرية في هذا الحقل 2 على الأكثر: 0.375\nتحدد المنازل العشرية للأسعار في "
         "خصائص المجموعة ← خيارات المجموعة ← «عدد الكسور العشرية للسعر (2-5)»، ويسري تغييرها "
         "عند فتح المجموعة من جديد"},
        {"12,5", 0.5, "الفاصلة تفصل آلاف الرقم فقط"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.price);
        m_messages.clear();
        withWindow(0, [&](Tbillform &window) {
            window.BNew->click();
            window.DbeAcNum->setFocus();
            queueKeys(customerKeys() + s("\r\r\r10\r\r40\r") + s(c.price) + s("\r"));
            settle();
            Platform::Dataset &line = dm->fborder;
            ASSERT_EQ(line.recordCount(), 1);
            EXPECT_DOUBLE_EQ(line.field(s("Or_prc")).asFloat(), c.kept);
            EXPECT_DOUBLE_EQ(line.field(s("Or_qnt")).asFloat(), 40);
            // The warning of a quantity beyond the stock is not what this is about.
            QString shown = messagesShown();
            shown.remove(s("الكمية أكبر من الرصيد | ")).remove(s("الكمية أكبر من الرصيد"));
            if (c.message)
                EXPECT_TRUE(shown.startsWith(s(c.message))) << shown.toStdString();
            else
                EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
        });
    }
}

// An item's price kept finer than the price decimals (stored before they were lowered) comes
// into a line whole, and the grid shows it as kept beside the total it makes: 40 x 0.375 is
// 15.00, the price reading "0.375", not "0.37"; the price taken without typing is not refused.
TEST_F(TbillformTest, APriceKeptFinerThanThePriceDecimalsShowsAsKept)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 0.375 WHERE M_NUM = 10"));
    m_messages.clear();
    withWindow(0, [&](Tbillform &window) {
        window.BNew->click();
        window.DbeAcNum->setFocus();
        queueKeys(customerKeys() + s("\r\r\r10\r\r40\r\r"));
        settle();
        Platform::Dataset &line = dm->fborder;
        ASSERT_EQ(line.recordCount(), 1);
        EXPECT_DOUBLE_EQ(line.field(s("Or_prc")).asFloat(), 0.375);
        EXPECT_DOUBLE_EQ(line.field(s("Or_total")).asFloat(), 15);
        const auto shown = [&window](const char *field) {
            return window.WwDbGrid1->model()
                ->index(0, window.WwDbGrid1->columnOfField(s(field)))
                .data()
                .toString();
        };
        EXPECT_EQ(shown("Or_prc"), s("0.375"));
        EXPECT_EQ(shown("Or_total"), s("15.00"));
        QString messages = messagesShown();
        messages.remove(s("الكمية أكبر من الرصيد | ")).remove(s("الكمية أكبر من الرصيد"));
        EXPECT_TRUE(messages.isEmpty()) << messages.toStdString();
    });
}

// Enter on the name goes to the choice of whether the prices include VAT and on to the lines, on
// the item of the line. Tab goes on from the name
// through the rest of the header (address, taxpayer number, the account's rate, due date, prices
// with or without VAT) to the lines, and Enter from the address follows it, passing the rate of
// a local account that only shows.
TEST_F(TbillformTest, EnterOnTheNameGoesToTheLinesAndTabThroughTheRestOfTheHeader)
{
    const struct
    {
        const char *name;
        const char *start;
        Qt::Key key;
        QStringList path;
    } cases[] = {
        {"Enter on the name", "DbeName", Qt::Key_Return, {s("CBIncVat"), s("WwDbGrid1")}},
        {"Tab from the name", "DbeName", Qt::Key_Tab,
         {s("DbeAdrs"), s("DbeTaxno"), s("DBEdit5"), s("wwDBDateTimePicker3"), s("CBIncVat"),
          s("WwDbGrid1")}},
        {"Enter from the address", "DbeAdrs", Qt::Key_Return,
         {s("DbeTaxno"), s("wwDBDateTimePicker3"), s("CBIncVat"), s("WwDbGrid1")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        withWindow(0, [&](Tbillform &window) {
            startBill(window);
            window.findChild<QWidget *>(s(c.start))->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(TestSupport::focusPath(c.key, int(c.path.size())), c.path);
            EXPECT_TRUE(window.WwDbGrid1->hasFocus());
            EXPECT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_InvNum"));
            EXPECT_EQ(dm->fborder.recordCount(), 1);
        });
    }
}

// Enter on a line without its item opens the item search for a line's item (no item groups),
// which takes the keys typed into it; once it closes the bill window has the keyboard again in
// its lines, so that F8 saves without a click.
TEST_F(TbillformTest, AfterTheItemSearchTheKeysGoOnInTheLines)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 12.5 WHERE M_NUM = 10"));
    int searches = 0;
    QList<Core::SearchWindows::ItemChoice> choices;
    Core::SearchWindows::setItemSearch([this, &searches, &choices] {
        ++searches;
        choices << Core::SearchWindows::itemChoice();
        QDialog search;
        auto *number = new QLineEdit(&search);
        QObject::connect(number, &QLineEdit::returnPressed, &search, &QDialog::accept);
        // The person types the item's number once the search has the keyboard.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &search, [&search, &watch] {
            if (QGuiApplication::focusWindow() != search.windowHandle())
                return;
            watch.stop();
            queueKeys(s("10\r"));
        });
        watch.start(5);
        if (search.exec() == QDialog::Accepted
            && dm->finmast.locate(s("M_NUM"), number->text().toDouble()))
            dm->SearchPicked = true;
    });
    withWindow(0, [&](Tbillform &window) {
        startBill(window);
        window.DbeName->setFocus();
        queueKeys(s("\r\r\r"));
        settle();
        EXPECT_EQ(searches, 1);
        EXPECT_EQ(choices, QList{Core::SearchWindows::ItemChoice::LineItem});
        ASSERT_EQ(dm->fborder.recordCount(), 1);
        EXPECT_EQ(dm->fborder.field(s("Or_InvNum")).asFloat(), 10);
        EXPECT_EQ(QApplication::activeWindow(), &window);
        EXPECT_TRUE(typingInLines(window));
        queueKey(Qt::Key_F8);
        settle();
        EXPECT_EQ(count("Fbills"), 1);
    });
    Core::SearchWindows::setItemSearch({});
}

// From the new line waiting for the next item, a click on the quantity of the line above and the
// digits typed: the item search does not come up for the empty new line, which goes, and the
// digits land in the quantity clicked (not in a search nor in an item of the new line).
TEST_F(TbillformTest, AClickFromTheNewLineOntoAnotherLineTypesIntoTheCellClicked)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 12.5 WHERE M_NUM = 10"));
    int searches = 0;
    Core::SearchWindows::setItemSearch([&searches] { ++searches; });
    withWindow(0, [&](Tbillform &window) {
        window.BNew->click();
        window.DbeAcNum->setFocus();
        queueKeys(customerKeys() + s("\r\r\r10\r\r3\r"));
        settle();
        for (int enters = 0; enters < 12 && dm->fborder.recordCount() < 2; ++enters) {
            queueKeys(s("\r"));
            settle();
        }
        ASSERT_EQ(dm->fborder.recordCount(), 2);
        Platform::DataGrid *grid = window.WwDbGrid1;
        ASSERT_EQ(grid->currentFieldName(), s("Or_InvNum"));
        const QRect quantity =
            grid->visualRect(grid->model()->index(0, grid->columnOfField(s("Or_qnt"))));
        ASSERT_TRUE(grid->viewport()->rect().contains(quantity.center()));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, quantity.center());
        queueKeys(s("7\r"));
        settle();
        EXPECT_EQ(searches, 0);
        ASSERT_EQ(dm->fborder.recordCount(), 1);
        EXPECT_EQ(dm->fborder.field(s("Or_InvNum")).asFloat(), 10);
        EXPECT_EQ(dm->fborder.field(s("Or_qnt")).asFloat(), 7);
        EXPECT_TRUE(typingInLines(window));
    });
    Core::SearchWindows::setItemSearch({});
}

// A bill being added has no serial yet: the notes page shows none until the save numbers it.
// The original/copy mark belongs to a stored bill: F6 over a bill never printed, a printed one
// or a cancelled one starts a bill with no mark of its own, and the mark of the bill shown
// before it does not stay on it (the header's fields do not move for it); saving the new bill
// gives it its own mark.
TEST_F(TbillformTest, ANewBillCarriesNoMarkUntilSaved)
{
    const qint64 shown = addDocument(1, 900, QDate(2026, 3, 1), Customer);
    const struct
    {
        const char *name;
        int flag;
        bool cancelled;
        const char *mark;
    } cases[] = {
        {"never printed", 0, false, " أصـــل "},
        {"printed", 1, false, " صــورة "},
        {"cancelled", 0, true, " ملغاة "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(s("UPDATE Fbills SET Bl_flag = :f, Deleted = :d WHERE Bl_SerNo = :s"),
                     {{s("f"), c.flag}, {s("d"), c.cancelled}, {s("s"), shown}});
        withWindow(0, [&](Tbillform &window) {
            EXPECT_EQ(window.LCopyOriginal->text(), s(c.mark));
            const QRect name = window.DbeName->geometry();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            ASSERT_TRUE(dm->NewRecordMode);
            EXPECT_TRUE(window.LCopyOriginal->text().trimmed().isEmpty())
                << window.LCopyOriginal->text().toStdString();
            settle();
            EXPECT_EQ(window.DbeName->geometry(), name);   // the header's fields stay put
        });
    }
    withWindow(0, [&](Tbillform &window) {
        typeBill(window);
        EXPECT_TRUE(window.LCopyOriginal->text().trimmed().isEmpty());
        window.Bsave->click();
        EXPECT_EQ(window.LCopyOriginal->text(), s(" أصـــل "));
    });
}

TEST_F(TbillformTest, ANewBillShowsItsSerialOnlyOnceSaved)
{
    withWindow(0, [&](Tbillform &window) {
        Platform::DataLabel *serial = nullptr;
        for (Platform::DataLabel *label : window.TabSheet7->findChildren<Platform::DataLabel *>())
            if (label->fieldName().compare(s("Bl_SerNo"), Qt::CaseInsensitive) == 0)
                serial = label;
        ASSERT_TRUE(serial);
        typeBill(window);
        EXPECT_TRUE(serial->text().isEmpty()) << serial->text().toStdString();
        window.Bsave->click();
        EXPECT_EQ(serial->text(), QString::number(current()));
    });
}

// A clerk typing fast enters a twenty-line sale by the keyboard alone: the account and two
// Enters, then each line's item, Enter, Enter past the unit, the quantity (one of each), the price, and Enter
// on to the next line; F8 saves. The first line is typed key by key, to learn how many Enters
// lead from its price to the next line; the other nineteen are all queued at once. Every item
// lands on its line with its quantity and price, and the header is exactly as typed.
TEST_F(TbillformTest, ATwentyLineSaleTypedFastKeepsEveryLine)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 12.5 WHERE M_NUM IN (10, 20)"));
    withWindow(0, [&](Tbillform &window) {
        window.BNew->click();
        const QString number = dm->fbills.field(s("Bl_num")).asString();
        window.DbeAcNum->setFocus();
        queueKeys(customerKeys() + s("\r\r\r10\r\r1\r11\r"));
        settle();
        ASSERT_EQ(dm->fborder.recordCount(), 1) << messagesShown().toStdString();
        int enters = 0;
        for (; enters < 12 && dm->fborder.recordCount() < 2; ++enters) {
            queueKeys(s("\r"));
            settle();
        }
        ASSERT_EQ(dm->fborder.recordCount(), 2) << "no Enter leads to the next line";
        ASSERT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_InvNum"));
        const QString toNextLine(enters, u'\r');
        for (int line = 2; line <= 20; ++line)
            queueKeys(s(line % 2 ? "10\r\r1\r" : "20\r\r1\r") + QString::number(10 + line)
                      + s("\r") + toNextLine);
        settle();
        Platform::Dataset &lines = dm->fborder;
        const int item = lines.field(s("Or_InvNum")).index();
        const int quantity = lines.field(s("Or_qnt")).index();
        const int price = lines.field(s("Or_prc")).index();
        int typed = 0;
        for (int row = 0; row < lines.recordCount(); ++row) {
            if (lines.valueAt(row, item).toDouble() == 0)
                continue; // the new line waiting for the next item
            ++typed;
            SCOPED_TRACE(typed);
            EXPECT_EQ(lines.valueAt(row, item).toDouble(), typed % 2 ? 10 : 20);
            EXPECT_EQ(lines.valueAt(row, quantity).toDouble(), 1);
            EXPECT_EQ(lines.valueAt(row, price).toDouble(), 10 + typed);
        }
        EXPECT_EQ(typed, 20);
        EXPECT_EQ(dm->fbills.field(s("Bl_num")).asString(), number);
        EXPECT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), Customer);
        EXPECT_TRUE(typingInLines(window));
        queueKey(Qt::Key_F8);
        settle();
        EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
    });
    EXPECT_EQ(count("Fbills"), 1);
    EXPECT_EQ(count("Fborder"), 20);
    // 11 + 12 + ... + 30
    EXPECT_DOUBLE_EQ(value("SELECT Bl_total FROM Fbills").toDouble(), 410);
}

// The profit of a sales bill, figured when it is saved, shows beside its caption in the totals,
// not as a bare figure; a purchase bill shows neither.
TEST_F(TbillformTest, TheProfitOfASalesBillShowsBesideItsCaption)
{
    for (const int type : {1, 3}) {
        SCOPED_TRACE(type);
        dm->DocType = type;
        dm->DocSide = type == 1 ? 1 : 2;
        withWindow(0, [&](Tbillform &window) {
            auto *profit = window.findChild<QLabel *>(s("DBText11"));
            auto *caption = window.findChild<QLabel *>(s("LProfit"));
            ASSERT_NE(profit, nullptr);
            ASSERT_NE(caption, nullptr) << "the profit has no caption";
            EXPECT_EQ(caption->text(), s("الربح"));
            EXPECT_EQ(caption->buddy(), profit);
            EXPECT_EQ(profit->isVisible(), type == 1);
            EXPECT_EQ(caption->isVisible(), type == 1);
            EXPECT_NEAR(caption->mapTo(&window, caption->rect().center()).y(),
                        profit->mapTo(&window, profit->rect().center()).y(), 4);
        });
    }
}

// The line count shows the lines of the bill: the empty line the grid offers for the next item
// is none of them, when the lines are left for the totals on it, nor once the bill is saved.
TEST_F(TbillformTest, TheLineCountLeavesOutTheEmptyNewLine)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 12.5 WHERE M_NUM = 10"));
    withWindow(0, [&](Tbillform &window) {
        window.BNew->click();
        window.DbeAcNum->setFocus();
        queueKeys(customerKeys() + s("\r\r\r10\r\r2\r11\r"));
        settle();
        for (int enters = 0; enters < 12 && dm->fborder.recordCount() < 2; ++enters) {
            queueKeys(s("\r"));
            settle();
        }
        ASSERT_EQ(dm->fborder.recordCount(), 2) << "no Enter leads to the next line";
        QTest::mouseClick(window.DbeRpc, Qt::LeftButton);
        settle();
        EXPECT_TRUE(window.DbeRpc->hasFocus());
        EXPECT_TRUE(window.Label270->isVisible());
        EXPECT_EQ(window.Label270->text(), s("1")) << "the empty new line counted";
        queueKey(Qt::Key_F8);
        settle();
        EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        EXPECT_EQ(count("Fborder"), 1);
        EXPECT_EQ(window.Label270->text(), s("1"));
    });
}

// An item number the file does not hold is refused on a new line ("رقم الصنف غير موجود") and
// the number typed next goes into a line of its own: it does not replace the item of the line
// above (the pen typed first stays a pen), and on a bill without another line it is not lost.
TEST_F(TbillformTest, TheNumberTypedAfterAnUnknownItemGoesIntoANewLine)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 12.5 WHERE M_NUM IN (10, 20)"));
    const struct
    {
        const char *name;
        bool lineBefore;
    } cases[] = {{"the first line", false}, {"a line after another", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        withWindow(0, [&](Tbillform &window) {
            window.BNew->click();
            window.DbeAcNum->setFocus();
            queueKeys(customerKeys() + s("\r\r\r"));
            settle();
            ASSERT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_InvNum"));
            if (c.lineBefore) {
                queueKeys(s("10\r\r3\r"));
                settle();
                for (int enters = 0; enters < 12 && dm->fborder.recordCount() < 2; ++enters) {
                    queueKeys(s("\r"));
                    settle();
                }
                ASSERT_EQ(dm->fborder.recordCount(), 2);
            }
            queueKeys(s("999\r"));
            settle();
            EXPECT_TRUE(messagesShown().contains(s("رقم الصنف غير موجود")))
                << messagesShown().toStdString();
            EXPECT_TRUE(typingInLines(window));
            EXPECT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_InvNum"));
            queueKeys(s("20\r"));
            settle();
            Platform::Dataset &lines = dm->fborder;
            const int item = lines.field(s("Or_InvNum")).index();
            const int quantity = lines.field(s("Or_qnt")).index();
            QList<double> items;
            for (int row = 0; row < lines.recordCount(); ++row)
                items.append(lines.valueAt(row, item).toDouble());
            const QList<double> expected = c.lineBefore ? QList<double>{10, 20} : QList<double>{20};
            EXPECT_EQ(items, expected);
            if (c.lineBefore) {
                EXPECT_EQ(lines.valueAt(0, quantity).toDouble(), 3);
            }
            EXPECT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), Customer);
        });
        m_messages.clear();
    }
}

// A scanner types an item's barcode (its original number) into the item column: no item is
// numbered by it, so the item that has it takes the line, with its name and price, and the
// quantity is next; a code that starts with zeros is found too, though the number typed loses
// them.
TEST_F(TbillformTest, ABarcodeTypedAsTheItemNumberTakesItsItem)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 12.5, M_orgn = '6281234567890' "
                   "WHERE M_NUM = 10"));
    db().execute(s("UPDATE Finmast SET M_slpr1 = 7, M_orgn = '0012345' WHERE M_NUM = 20"));
    const struct
    {
        const char *code;
        double item;
        double price;
    } cases[] = {{"6281234567890", 10, 12.5}, {"0012345", 20, 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        m_messages.clear();
        withWindow(0, [&](Tbillform &window) {
            window.BNew->click();
            window.DbeAcNum->setFocus();
            queueKeys(customerKeys() + s("\r\r\r") + s(c.code) + s("\r"));
            settle();
            EXPECT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
            Platform::Dataset &line = dm->fborder;
            ASSERT_EQ(line.recordCount(), 1);
            EXPECT_EQ(line.field(s("Or_InvNum")).asFloat(), c.item);
            EXPECT_EQ(line.field(s("Or_OrigNo")).asString(), s(c.code));
            EXPECT_DOUBLE_EQ(line.field(s("Or_prc")).asFloat(), c.price);
            EXPECT_TRUE(typingInLines(window));
            EXPECT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_unit"));
        });
    }
}

// A purchase return typed as a person types it: the item's number proposes what the item cost,
// its last purchase price as the price panel shows it beside the line (4.500), or its default
// purchase price when it has one; with VAT taken from the total the lines keep their VAT, so the
// cost comes with it.
TEST_F(TbillformTest, APurchaseReturnProposesWhatTheItemCost)
{
    const int priceDecimals = dm->PriceDecimals;
    const auto restore = qScopeGuard([this, priceDecimals] {
        dm->PriceDecimals = priceDecimals;
        db().execute(s("UPDATE Counters SET VatFromTot = 0, IncVat = 0 WHERE Counter_No = 4"));
    });
    dm->PriceDecimals = 3;
    const struct
    {
        double defaultPrice;
        bool vatFromTotal;
        double proposed;
    } cases[] = {
        {0, false, 4.5}, {4.25, false, 4.25}, {0, true, 4.5 * 1.16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("default %1, VAT from total %2")
                         .arg(c.defaultPrice).arg(c.vatFromTotal).toStdString());
        db().execute(s("UPDATE Finmast SET M_lprpr = 4.5, M_DefPurPrice = :d WHERE M_NUM = 10"),
                     {{s("d"), c.defaultPrice}});
        db().execute(s("UPDATE Counters SET VatPc = 16, IncVat = 1, VatFromTot = :v "
                       "WHERE Counter_No = 4"),
                     {{s("v"), c.vatFromTotal ? 1 : 0}});
        dm->DocType = 4;
        dm->DocSide = 2;
        withWindow(0, [&](Tbillform &window) {
            window.BNew->click();
            window.DbeAcNum->setFocus();
            queueKeys(QString::number(Supplier, 'f', 0) + s("\r\r\r10\r"));
            settle();
            Platform::Dataset &line = dm->fborder;
            ASSERT_EQ(line.recordCount(), 1) << messagesShown().toStdString();
            EXPECT_NEAR(line.field(s("Or_prc")).asFloat(), c.proposed, 1e-9);
            EXPECT_EQ(window.Label24->text(), s("4.500"));
        });
    }
}

// The printed bill reads like the window it is printed from: its line's quantity (twelve, not
// "12.000"), price and total as the lines grid shows them and its date day first as the date box
// shows it, each drawn in the faces the window draws it in.
TEST_F(TbillformTest, ThePrintedBillReadsLikeTheWindow)
{
    withWindow(0, [&](Tbillform &window) {
        startBill(window);
        Platform::Dataset &lines = dm->fborder;
        lines.append();
        lines.field(s("Or_InvNum")).setValue(10);
        lines.field(s("Or_InvNo")).setValue(1);
        lines.field(s("Or_qnt")).setValue(12);
        lines.field(s("Or_prc")).setValue(450);
        lines.post();
        window.WwDbGrid1Exit();
        window.Bsave->click();
        ASSERT_TRUE(messagesShown().isEmpty()) << messagesShown().toStdString();
        settle();

        std::vector<TestSupport::ShownText> shown;
        const QAbstractItemModel *grid = window.WwDbGrid1->model();
        for (const char *field : {"Or_qnt", "Or_prc2", "Or_total"}) {
            const int column = window.WwDbGrid1->columnOfField(s(field));
            ASSERT_GE(column, 0) << field;
            shown.push_back({grid->index(0, column).data().toString(),
                             window.WwDbGrid1->viewport()});
        }
        shown.push_back({window.wwDBDateTimePicker1->text(), window.wwDBDateTimePicker1});
        // The totals boxes show the bill's amount and the amount to pay as the layout prints them.
        window.WwDbGrid1->setFocus();
        for (QLineEdit *total : {static_cast<QLineEdit *>(window.DbeTotal),
                                 static_cast<QLineEdit *>(window.DbePayam)}) {
            EXPECT_EQ(total->text(), s("5,400.00"));
            shown.push_back({total->text(), total});
        }
        QStringList texts;
        for (const TestSupport::ShownText &text : shown)
            texts << text.text;
        EXPECT_EQ(texts.mid(0, 3), (QStringList{s("12"), s("450.00"), s("5,400.00")}))
            << texts.join(s(" | ")).toStdString();
        EXPECT_EQ(texts.at(3),
                  window.wwDBDateTimePicker1->dateValue().toString(s("dd/MM/yyyy")));

        Platform::Report report = Documents::billReport();
        TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
        TestSupport::expectPrintedAsShown(report.prepare().page(0), shown);
    });
}

// A line typed at the keyboard: the item, Enter past the unit, the quantity, Enter through the
// price, discount and net price to the total; Enter on the total, the last column, opens the
// next line with the cursor on its item, whether the window catches up between keys or all the
// keys wait for it.
TEST_F(TbillformTest, EnterOnTheLastColumnOpensTheNextLine)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 12.5 WHERE M_NUM = 10"));
    for (const bool paced : {true, false}) {
        SCOPED_TRACE(paced ? "paced" : "at once");
        withWindow(0, [&](Tbillform &window) {
            window.BNew->click();
            window.DbeAcNum->setFocus();
            const QString keys = customerKeys() + s("\r\r\r") + s("10\r\r3\r\r\r\r\r");
            if (paced) {
                for (const QChar key : keys) {
                    TestSupport::queueKeys(QString(key));
                    TestSupport::settle();
                }
            } else {
                TestSupport::queueKeys(keys);
            }
            TestSupport::settle();
            Platform::Dataset &lines = dm->fborder;
            ASSERT_EQ(lines.recordCount(), 2) << messagesShown().toStdString();
            EXPECT_EQ(lines.valueAt(0, lines.field(s("Or_InvNum")).index()).toDouble(), 10);
            EXPECT_EQ(lines.valueAt(0, lines.field(s("Or_qnt")).index()).toDouble(), 3);
            EXPECT_DOUBLE_EQ(lines.valueAt(0, lines.field(s("Or_total")).index()).toDouble(),
                             37.5);
            EXPECT_EQ(lines.currentRow(), 1);
            EXPECT_TRUE(typingInLines(window));
            EXPECT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_InvNum"));
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
        });
        m_messages.clear();
    }
}

// Esc in the lines leaves them for the totals, by keys alone: the empty new line goes, the
// lines typed stay, the keyboard is on the gross amount, and Tab reaches the discount and the
// VAT, which the totals take in before F8 saves. Esc there never closes the window; a cell being
// typed is written first.
TEST_F(TbillformTest, EscInTheLinesGoesToTheTotalsWhoseBoxesTabReaches)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 12.5 WHERE M_NUM = 10"));
    const struct
    {
        const char *name;
        const char *lineKeys;   // after the account and the two Enters that reach the lines
    } cases[] = {
        {"from the empty new line", "10\r\r3\r\r\r\r\r"},
        {"from the item being typed", "10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        withWindow(0, [&](Tbillform &window) {
            window.BNew->click();
            window.DbeAcNum->setFocus();
            queueKeys(customerKeys() + s("\r\r\r") + s(c.lineKeys));
            settle();
            ASSERT_TRUE(typingInLines(window));
            TestSupport::pressKey(Qt::Key_Escape);
            ASSERT_TRUE(window.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), window.DbeTotal) << TestSupport::focusName();
            // Shift+Tab goes back the way Tab came, through the notes the totals show, the
            // pages' tabs and the time, to the lines; and Esc out of them again.
            EXPECT_EQ(TestSupport::focusPath(Qt::Key_Tab, 3, Qt::ShiftModifier),
                      (QStringList{s("DBMemo1"), s("qt_tabwidget_tabbar"),
                                   s("wwDBDateTimePicker2")}));
            TestSupport::pressKey(Qt::Key_Tab, Qt::ShiftModifier);
            EXPECT_TRUE(TestSupport::focusIsIn(window.WwDbGrid1)) << TestSupport::focusName();
            TestSupport::pressKey(Qt::Key_Escape);
            ASSERT_EQ(QApplication::focusWidget(), window.DbeTotal) << TestSupport::focusName();
            Platform::Dataset &lines = dm->fborder;
            ASSERT_EQ(lines.recordCount(), 1) << messagesShown().toStdString();
            EXPECT_EQ(lines.field(s("Or_InvNum")).asFloat(), 10);
            const double gross = lines.field(s("Or_total")).asFloat();
            EXPECT_GT(gross, 0);
            EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_total")).asFloat(), gross);

            // Tab stops on the boxes typed into and passes by the amounts worked out from them
            // (the net after the discount, the VAT amount).
            EXPECT_EQ(TestSupport::focusPath(Qt::Key_Tab, 1), QStringList{s("DbeRpc")});
            ASSERT_TRUE(TestSupport::focusIsIn(window.DbeRpc)) << TestSupport::focusName();
            TestSupport::typeKeys(s("10"));
            EXPECT_EQ(TestSupport::focusPath(Qt::Key_Tab, 2),
                      (QStringList{s("DbeRedAm"), s("DbeVpc")}));
            ASSERT_TRUE(TestSupport::focusIsIn(window.DbeVpc)) << TestSupport::focusName();
            TestSupport::typeKeys(s("16\t"));
            EXPECT_EQ(QApplication::focusWidget(), window.DbePayam) << TestSupport::focusName();
            Platform::Dataset &bill = dm->fbills;
            EXPECT_DOUBLE_EQ(bill.field(s("Bl_redpc")).asFloat(), 10);
            EXPECT_DOUBLE_EQ(bill.field(s("Bl_vatpc")).asFloat(), 16);
            EXPECT_NEAR(bill.field(s("Bl_pay")).asFloat(), gross * 0.9 * 1.16, 0.01);
            TestSupport::pressKey(Qt::Key_F8);
            EXPECT_EQ(count("Fbills"), 1) << messagesShown().toStdString();
            EXPECT_NEAR(db().scalar(s("SELECT Bl_vatpc FROM Fbills")).toDouble(), 16, 1e-9);
        });
        db().execute(s("DELETE FROM Fborder"));
        db().execute(s("DELETE FROM Fbills"));
        m_messages.clear();
    }
}

// After F7 the keys go from the account into the lines, and out of them again: Ctrl+Tab leaves
// the lines for the next control, and Esc for the totals; Ctrl+PageDown shows the next page
// beside the totals.
// A box whose exit sends the keyboard on (the payable amount to the notes, a known cash account
// to the amount paid) does so when left forwards; Shift+Tab goes back to the
// control before it, so that the boxes before it are reached backwards too.
TEST_F(TbillformTest, ShiftTabGoesBackFromABoxThatSendsTheKeyboardOn)
{
    const struct
    {
        const char *name;
        bool cashPage;   // the cash payment's page
        const char *box;
        const char *back;     // where Shift+Tab goes
        const char *onward;   // where Tab goes
    } cases[] = {
        {"the payable amount", false, "DbePayam", "DbeVpc", "DBMemo1"},
        {"a known cash account", true, "DBEdit13", "qt_tabwidget_tabbar", "DBEdit15"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm->BilPayAmnt = c.cashPage;
        withWindow(0, [&](Tbillform &window) {
            typeBill(window);
            if (c.cashPage) {
                window.PageControl2->setCurrentWidget(window.GBCashPay);
                ASSERT_EQ(dm->fbills.field(s("Bl_CashAc")).asFloat(), Cash);
            }
            auto *box = window.findChild<QWidget *>(s(c.box));
            ASSERT_TRUE(box);
            for (const bool forwards : {false, true}) {
                box->setFocus();
                settle();
                ASSERT_EQ(QApplication::focusWidget(), box) << TestSupport::focusName();
                TestSupport::pressKey(Qt::Key_Tab,
                                      forwards ? Qt::NoModifier : Qt::ShiftModifier);
                EXPECT_EQ(TestSupport::nearestName(QApplication::focusWidget()).toStdString(),
                          forwards ? c.onward : c.back)
                    << (forwards ? "Tab" : "Shift+Tab");
            }
        });
    }
}

TEST_F(TbillformTest, AfterEditTheKeysLeaveTheLinesAgain)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 12.5 WHERE M_NUM = 10"));
    withWindow(0, [&](Tbillform &window) {
        window.BNew->click();
        window.DbeAcNum->setFocus();
        queueKeys(customerKeys() + s("\r\r\r10\r\r3\r"));
        settle();
        TestSupport::pressKey(Qt::Key_F8);
        ASSERT_EQ(count("Fbills"), 1) << messagesShown().toStdString();
        for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Escape}) {
            SCOPED_TRACE(leave == Qt::Key_Tab ? "Ctrl+Tab" : "Esc");
            TestSupport::pressKey(Qt::Key_F7);
            ASSERT_EQ(QApplication::focusWidget(), window.DbeAcNum) << TestSupport::focusName();
            ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window.WwDbGrid1, 10))
                << TestSupport::focusName();
            TestSupport::pressKey(leave, leave == Qt::Key_Tab ? Qt::ControlModifier
                                                              : Qt::NoModifier);
            EXPECT_FALSE(typingInLines(window)) << TestSupport::focusName();
            EXPECT_TRUE(window.isVisible());
            if (leave == Qt::Key_Escape) {
                EXPECT_EQ(QApplication::focusWidget(), window.DbeTotal);
            }
            const int page = window.PageControl2->currentIndex();
            TestSupport::pressKey(Qt::Key_PageDown, Qt::ControlModifier);
            EXPECT_NE(window.PageControl2->currentIndex(), page);
            TestSupport::pressKey(Qt::Key_F8);
            EXPECT_EQ(dm->fborder.recordCount(), 1);
        }
    });
}

// Esc on a cell whose rule warns and lets the person go on (a sale price under the purchase
// price), the warning in its real box closed by Enter: the keyboard still ends on the gross
// amount, not back in the lines.
TEST_F(TbillformTest, EscPastAWarningStillGoesToTheTotals)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 12.5, M_lprpr = 20 WHERE M_NUM = 10"));
    withWindow(0, [&](Tbillform &window) {
        window.BNew->click();
        window.DbeAcNum->setFocus();
        queueKeys(customerKeys() + s("\r\r\r10\r\r3\r"));
        settle();
        ASSERT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_prc"));
        TestSupport::RealMessageBoxes boxes;
        // The price typed again, as the person does, then Esc.
        TestSupport::typeKeys(s("12.5"));
        TestSupport::pressKey(Qt::Key_Escape);
        for (int i = 0; i < 20; ++i)
            QTest::qWait(5);
        boxes.stop();
        EXPECT_EQ(boxes.shown(), QStringList({s("سعر البيع أقل من سعر الشراء")}));
        EXPECT_EQ(QApplication::focusWidget(), window.DbeTotal) << TestSupport::focusName();
    });
}

// Tab on the empty new line opens the item search; the search left by Esc gives the keyboard
// back to the line it came from, not to a box of the header.
TEST_F(TbillformTest, TheItemSearchLeftByEscReturnsToTheLine)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 12.5 WHERE M_NUM = 10"));
    int searches = 0;
    Core::SearchWindows::setItemSearch([&searches] {
        ++searches;
        QDialog search;
        new QLineEdit(&search);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &search, [&search, &watch] {
            if (QGuiApplication::focusWindow() != search.windowHandle())
                return;
            watch.stop();
            TestSupport::queueKey(Qt::Key_Escape);
        });
        watch.start(5);
        search.exec();
    });
    withWindow(0, [&](Tbillform &window) {
        window.BNew->click();
        window.DbeAcNum->setFocus();
        queueKeys(customerKeys() + s("\r\r\r10\r\r3\r\r\r\r"));
        settle();
        ASSERT_TRUE(typingInLines(window)) << TestSupport::focusName();
        const int row = window.WwDbGrid1->currentIndex().row();
        TestSupport::pressKey(Qt::Key_Tab);
        settle();
        EXPECT_EQ(searches, 1);
        EXPECT_EQ(QApplication::activeWindow(), &window);
        EXPECT_TRUE(typingInLines(window)) << TestSupport::focusName();
        EXPECT_EQ(window.WwDbGrid1->currentIndex().row(), row);
        // The keys go on in the line: the item typed lands in it.
        queueKeys(s("10\r"));
        settle();
        EXPECT_EQ(dm->fborder.recordCount(), 2) << messagesShown().toStdString();
    });
    Core::SearchWindows::setItemSearch({});
}

// The bill's currency is named beside it when the window opens in a new session, where the
// bills were read before the currencies' names.
TEST_F(TbillformTest, TheCurrencysNameShowsWhenTheWindowOpens)
{
    withWindow(0, [&](Tbillform &window) {
        typeBill(window);
        window.Bsave->click();
        ASSERT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
    });
    const QString local = value("SELECT Cur_Desc FROM CurTypes WHERE Cur_Code = 1").toString();
    ASSERT_FALSE(local.isEmpty());
    dm->TCurType.close();
    dm->fbills.setFilter(QString());
    dm->fbills.requery();
    withWindow(0, [&](Tbillform &window) {
        TestSupport::settle();
        ASSERT_FALSE(dm->fbills.isEmpty());
        QStringList shown;
        for (const QLabel *label : window.GroupBox2->findChildren<QLabel *>())
            shown << label->text();
        EXPECT_TRUE(shown.contains(local)) << shown.join(s(" | ")).toStdString();
    });
}

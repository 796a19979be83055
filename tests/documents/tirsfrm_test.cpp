#include "documents/dispatchprint.h"
#include "documents/documentwindows.h"
#include "documents/tbilldeliveries.h"
#include "documents/tbillform.h"
#include "documents/tirsfrm.h"
#include "documents/tirslistf.h"
#include "tests/core/postingfixture.h"
#include "tests/support/keypaths.h"
#include "tests/support/printedpdf.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowtesting.h"

#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "core/documentedits.h"
#include "core/searchwindows.h"
#include "platform/keyboard.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportprinter.h"
#include "platform/clock.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datalookupcombobox.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>

using TestSupport::screenshot;
using TestSupport::whenModal;

// The dispatch window and the dispatch list driven as a user drives them, offscreen.
class TIrsFrmTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        setFixed(1, Cash);
        Documents::registerDocumentWindows();
        dm->DocType = 20;
        dm->DocSide = 1;
        Platform::setKeyboard(&keyboard);
    }

    void TearDown() override
    {
        Platform::setKeyboard(nullptr);
        Core::SearchWindows::setAccountSearch({});
        PostingTest::TearDown();
    }

    template<class Window>
    void withWindow(const char *windowClass, int tag, const std::function<void(Window &)> &act)
    {
        QPointer<QTimer> watch = whenModal<Window>([act](Window &window) {
            QApplication::setActiveWindow(&window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            act(window);
            if (window.isVisible())
                window.close();
        });
        Admin::openRegisteredWindow(s(windowClass), nullptr, tag);
        delete watch;
    }

    // A new document typed into the window: the customer, two lines of item 10.
    void typeDispatch(TIrsFrm &window, double account = Customer)
    {
        window.BNew->click();
        window.DbeAcNum->setFocus();
        TestSupport::typeText(window.DbeAcNum, QString::number(account));
        window.DbeName->setFocus();
        EXPECT_TRUE(window.Bsave->isEnabled());
        Platform::Dataset &lines = dm->fborder;
        for (const auto &[quantity, price] : {std::pair{2.0, 12.5}, std::pair{1.0, 19.99}}) {
            lines.append();
            lines.field(s("Or_InvNum")).setValue(10);
            lines.field(s("Or_InvNo")).setValue(1);
            lines.field(s("Or_qnt")).setValue(quantity);
            lines.field(s("Or_prc")).setValue(price);
            lines.field(s("Or_prc2")).setValue(price);
            lines.field(s("Or_total")).setValue(quantity * price);
            lines.post();
        }
        window.WwDbGrid1Exit();
    }

    // A saved document of `type` on the customer with one line (2 × 15 of item 10).
    qint64 addWithLine(int type, double number, const QDate &date, double account = Customer)
    {
        const qint64 serial = addDocument(type, number, date, account);
        db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_desc, Or_qnt, Or_prc, "
                       "Or_prc2, Or_total, Or_total2, Or_Flag, Or_InvNo) "
                       "VALUES (:d, 10, 'صنف', 2, 15, 15, 30, 30, :f, 1)"),
                     {{s("d"), serial},
                      {s("f"), value("SELECT Flag FROM Counters WHERE Counter_No = :t",
                                     {{s("t"), type}})}});
        db().execute(s("UPDATE Fbills SET Bl_total = 30, Bl_total2 = 30 WHERE Bl_SerNo = :s"),
                     {{s("s"), serial}});
        return serial;
    }

    QVariant stored(qint64 serial, const char *column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Fbills WHERE Bl_SerNo = :s")
                               .arg(QString::fromUtf8(column)),
                           {{s("s"), serial}});
    }

    Platform::RecordingKeyboard keyboard;
};

TEST_F(TIrsFrmTest, BothWindowsAreRegisteredForTheMenuRows)
{
    EXPECT_TRUE(Admin::MenuWindows::contains(s("TIrsFrm")));
    EXPECT_TRUE(Admin::MenuWindows::contains(s("TIrsListf")));
}

// The lists of sales dispatches opened from the menu bear their item's caption: the restaurant's
// orders are not called the sales dispatches, though the list shows the same type.
TEST_F(TIrsFrmTest, TheDispatchListsTakeTheirMenuItemsCaption)
{
    dm->WorkType = 3;
    const struct { const char *row; const char *title; } rows[] = {
        {"N234", "تقرير طلبيات مطعم [ الشركة ]"}, {"N53", "تقرير ارساليات مبيعات [ الشركة ]"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        const Admin::MenuEntry *entry = Admin::findMenuEntry(s(row.row));
        ASSERT_NE(entry, nullptr);
        dm->CurGroupName = s("الشركة");
        QString title;
        QPointer<QTimer> watch = whenModal<TIrsListf>([&](TIrsListf &window) {
            title = window.windowTitle();
            window.close();
        });
        EXPECT_TRUE(Admin::openMenuEntry(*entry, nullptr, s("الشركة"), *dm));
        delete watch;
        EXPECT_EQ(title, s(row.title));
    }
}

// The restaurant's orders list shows its orders alone, not a sales dispatch of the same type; the
// delete of the period's orders takes the orders a bill consumed and never a sales dispatch,
// consumed by a bill or not, whether it is pressed in the orders list or in the sales
// dispatches' list, which shows the orders beside the dispatches.
TEST_F(TIrsFrmTest, TheOrdersListShowsOrdersAloneAndItsDeleteNeverTakesADispatch)
{
    dm->WorkType = 3;
    dm->IsAdmin = true;
    const QDate today = Platform::Clock::today();
    double number = 0;
    for (const char *row : {"N234", "N53"}) {
        SCOPED_TRACE(row);
        const qint64 bill = addWithLine(1, ++number, today);
        const qint64 dispatch = addWithLine(20, ++number, today);
        const qint64 consumed = addWithLine(20, ++number, today);
        const qint64 open = addWithLine(20, ++number, today);
        db().execute(s("UPDATE Fbills SET Bl_Class = 3 WHERE Bl_SerNo IN (:c, :o)"),
                     {{s("c"), consumed}, {s("o"), open}});
        db().execute(s("UPDATE Fbills SET BL_bill = :b WHERE Bl_SerNo IN (:d, :c)"),
                     {{s("b"), bill}, {s("d"), dispatch}, {s("c"), consumed}});
        const bool ordersList = QByteArray(row) == "N234";
        QList<qint64> listed;
        QList<qint64> afterDelete;
        QPointer<QTimer> watch = whenModal<TIrsListf>([&](TIrsListf &window) {
            listed = window.list().listedSerials();
            EXPECT_TRUE(window.Button2->isVisible());
            EXPECT_TRUE(window.Button2->isEnabled());
            m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
            window.Button2->click();
            afterDelete = window.list().listedSerials();
            window.close();
        });
        EXPECT_TRUE(Admin::openMenuEntry(*Admin::findMenuEntry(s(row)), nullptr, s("الشركة"),
                                         *dm));
        delete watch;
        const QList<qint64> orders{consumed, open};
        EXPECT_EQ(listed.contains(dispatch), !ordersList);
        for (const qint64 order : orders)
            EXPECT_TRUE(listed.contains(order));
        EXPECT_FALSE(afterDelete.contains(consumed));
        EXPECT_TRUE(afterDelete.contains(open));
        EXPECT_EQ(stored(dispatch, "Bl_type").toInt(), 20);
        EXPECT_EQ(stored(dispatch, "BL_bill").toLongLong(), bill);
        EXPECT_EQ(stored(open, "Bl_type").toInt(), 20);
        EXPECT_FALSE(stored(consumed, "Bl_type").isValid());
    }
}

// A sales dispatch typed and saved; nothing reaches the file before Save; it fits the screen.
TEST_F(TIrsFrmTest, EntersAndSavesASalesDispatch)
{
    db().execute(s("UPDATE Counters SET Accnt = 1 WHERE Counter_No = 20"));
    qint64 serial = 0;
    withWindow<TIrsFrm>("TIrsFrm", 0, [&](TIrsFrm &window) {
        EXPECT_TRUE(window.windowTitle().startsWith(s("تسجيل : إرسالية مبيعات")));
        EXPECT_TRUE(window.GBTimeCar->isVisible());
        typeDispatch(window);
        dm->fbills.edit();
        dm->fbills.field(s("Bl_Driver")).setValue(s("سائق الشركة"));
        dm->fbills.field(s("Bl_Car")).setValue(s("12-345"));
        dm->fbills.post();
        EXPECT_EQ(count("Fbills"), 0);
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_total")).asFloat(), 44.99);
        EXPECT_LE(window.frameGeometry().width(), 1280);
        EXPECT_LE(window.frameGeometry().height(), 800);
        for (QPushButton *button : window.findChildren<QPushButton *>()) {
            if (!button->isVisibleTo(&window))
                continue;
            const QRect area = QRect(button->mapTo(&window, QPoint()), button->size());
            EXPECT_TRUE(window.rect().contains(area)) << button->objectName().toStdString();
        }
        screenshot(window, "tirsfrm.png");
        window.Bsave->click();
        serial = current();
        EXPECT_TRUE(dm->BrowseMode);
        EXPECT_TRUE(window.BNew->isEnabled());
    });
    EXPECT_DOUBLE_EQ(stored(serial, "Bl_total").toDouble(), 44.99);
    EXPECT_EQ(stored(serial, "Bl_Driver").toString(), s("سائق الشركة"));
    expectLines(serial, {{Customer, 1, 44.99}, {ItemSales, 2, 44.99}});
    expectBooksAgree();
}

// In the local currency the rate is 1 and takes no typing: Enter from the currency goes past it,
// so an account typed next lands in the account box, in the dispatch, the order and the
// quotation alike.
TEST_F(TIrsFrmTest, EnterFromTheLocalCurrencyGoesPastItsRateToTheAccount)
{
    for (const int type : {20, 22, 23}) {
        SCOPED_TRACE(type);
        dm->DocType = type;
        withWindow<TIrsFrm>("TIrsFrm", 0, [&](TIrsFrm &window) {
            window.BNew->click();
            ASSERT_TRUE(window.DBLCurrency->isVisible());
            window.DBLCurrency->setFocus(Qt::TabFocusReason);
            TestSupport::queueKeys(s("\r") + QString::number(Customer) + s("\r"));
            TestSupport::settle();
            EXPECT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), Customer)
                << messagesShown().toStdString();
            EXPECT_TRUE(window.DbeCurPrice->isReadOnly());
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
        });
        m_messages.clear();
    }
}

// Leaving the account by Enter goes on to the lines, on the item of the line; Tab goes on from
// the account through the name, address and taxpayer number to the lines, and Shift+Tab goes back
// to the rate and the rest of the header before it. The account typed is taken each way.
TEST_F(TIrsFrmTest, EnterOnTheAccountGoesToTheLinesAndTabThroughTheRestOfTheHeader)
{
    const struct
    {
        const char *name;
        Qt::Key key;
        QStringList path;
    } cases[] = {
        {"Enter", Qt::Key_Return, {s("WwDbGrid1")}},
        {"Tab", Qt::Key_Tab, {s("DbeName"), s("DbeAdrs"), s("DbeTaxno"), s("WwDbGrid1")}},
        {"Shift+Tab", Qt::Key_Backtab,
         {s("DbeCurPrice"), s("DBLCurrency"), s("wwDBDateTimePicker2"),
          s("wwDBDateTimePicker1"), s("Dbedit1")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        withWindow<TIrsFrm>("TIrsFrm", 0, [&](TIrsFrm &window) {
            window.BNew->click();
            window.DbeAcNum->setFocus(Qt::TabFocusReason);
            TestSupport::typeKeys(QString::number(Customer, 'f', 0));
            const Qt::KeyboardModifiers modifiers =
                c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
            EXPECT_EQ(TestSupport::focusPath(c.key, int(c.path.size()), modifiers).join(s(" > ")),
                      c.path.join(s(" > ")));
            EXPECT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), Customer)
                << messagesShown().toStdString();
            if (c.key != Qt::Key_Backtab) {
                EXPECT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_InvNum"));
            }
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
        });
        m_messages.clear();
    }
}

// A transfer shows its two stores (with sub-stores), no account and no driver.
TEST_F(TIrsFrmTest, ATransferShowsItsStoresInsteadOfTheAccount)
{
    dm->UseSubStores = true;
    dm->DocType = 30;
    withWindow<TIrsFrm>("TIrsFrm", 0, [&](TIrsFrm &window) {
        EXPECT_TRUE(window.DBLookupComboBox2->isVisible());
        EXPECT_TRUE(window.DBLookupComboBox1->isVisible());
        EXPECT_FALSE(window.DbeAcNum->isVisible());
        EXPECT_FALSE(window.GBTimeCar->isVisible());
        EXPECT_EQ(window.LStore2->text(), s("مخزن الصادر"));
        EXPECT_EQ(window.LStore1->text(), s("مخزن الوارد"));
        // The stores take the account's row of the header, even with its other boxes: as high
        // as the number, as wide as each other, under the number and the date.
        const QRect out = window.DBLookupComboBox2->geometry();
        const QRect in = window.DBLookupComboBox1->geometry();
        const QRect number = window.Dbedit1->geometry();
        const QRect date = window.wwDBDateTimePicker1->geometry();
        EXPECT_EQ(window.DBLookupComboBox2->parentWidget(), window.Dbedit1->parentWidget());
        EXPECT_EQ(out.height(), number.height());
        EXPECT_EQ(in.height(), number.height());
        EXPECT_EQ(out.width(), in.width());
        EXPECT_EQ(out.right(), number.right());
        EXPECT_EQ(out.width(), number.width());
        EXPECT_EQ(in.right(), date.right());
        EXPECT_EQ(in.width(), date.width());
        EXPECT_GT(out.top(), number.top());
    });
}

// Every caption of the header shows exactly when its field shows: a transfer between stores
// has no account, so the captions of the account's fields and of the consuming document go
// with them; a distribution dispatch and a transfer without sub-stores keep them.
TEST_F(TIrsFrmTest, CaptionsGoWithTheirFields)
{
    const struct
    {
        int type;
        bool subStores;
        bool accountShown;
    } cases[] = {{30, true, false}, {31, true, false}, {30, false, true}, {32, true, true}};
    for (const auto &kind : cases) {
        SCOPED_TRACE(kind.type);
        SCOPED_TRACE(kind.subStores);
        dm->UseSubStores = kind.subStores;
        dm->DocType = kind.type;
        withWindow<TIrsFrm>("TIrsFrm", 0, [&](TIrsFrm &window) {
            QStringList shown;
            int captioned = 0;
            for (QLabel *label : window.findChildren<QLabel *>()) {
                if (!label->buddy())
                    continue;
                ++captioned;
                EXPECT_EQ(label->isVisible(), label->buddy()->isVisible())
                    << label->text().toStdString();
                if (label->isVisible())
                    shown << label->text();
            }
            EXPECT_GE(captioned, 8);
            EXPECT_EQ(window.DbeAcNum->isVisible(), kind.accountShown);
            for (const char *caption : {"رقم الحساب", "عملة الحساب", "الإرسالية"})
                EXPECT_EQ(shown.contains(s(caption)), kind.accountShown) << caption;
            if (kind.type == 30 && kind.subStores)
                screenshot(window, "transfer-header.png");
        });
    }
}

// Posting a quotation's prices into the customer's sale prices belongs to the quotations the
// firm issues; no other document offers it.
TEST_F(TIrsFrmTest, OnlyAnIssuedQuotationOffersToPostItsPrices)
{
    for (const auto &[type, offered] : {std::pair{62, true}, std::pair{63, false},
                                        std::pair{60, false}, std::pair{20, false}}) {
        SCOPED_TRACE(type);
        dm->DocType = type;
        withWindow<TIrsFrm>("TIrsFrm", 0, [&](TIrsFrm &window) {
            EXPECT_EQ(window.Button2->isVisibleTo(&window), offered);
        });
    }
}

// A transfer has no account whose exit turns Save on: its line typed, Esc in the lines goes to
// the total and Enter there leaves it, after which F8 saves the transfer from the keyboard.
TEST_F(TIrsFrmTest, ATransferTypedAtTheKeyboardSavesOnF8)
{
    dm->UseSubStores = true;
    dm->DocType = 30;
    withWindow<TIrsFrm>("TIrsFrm", 0, [&](TIrsFrm &window) {
        window.BNew->click();
        Platform::Dataset &transfer = dm->fbills;
        if (!transfer.isEditing())
            transfer.edit();
        transfer.field(s("Bl_InvNo")).setValue(2);
        transfer.field(s("Bl_InvNo2")).setValue(1);
        transfer.post();
        window.WwDbGrid1->setFocus();
        TestSupport::queueKeys(s("10\r\r4\r"));
        TestSupport::settle();
        ASSERT_EQ(dm->fborder.recordCount(), 1);
        EXPECT_EQ(dm->fborder.field(s("Or_qnt")).asFloat(), 4);
        TestSupport::queueKey(Qt::Key_Escape);
        TestSupport::settle();
        EXPECT_TRUE(window.DbeTotal->hasFocus());
        EXPECT_TRUE(window.isVisible());
        TestSupport::queueKeys(s("\r"));
        TestSupport::settle();
        EXPECT_TRUE(window.Bsave->isEnabled());
        TestSupport::queueKey(Qt::Key_F8);
        TestSupport::settle();
        EXPECT_TRUE(dm->BrowseMode);
    });
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 30").toInt(), 1);
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 31").toInt(), 1);
    EXPECT_DOUBLE_EQ(value("SELECT sum(Or_qnt) FROM Fborder WHERE Or_InvNum = 10").toDouble(), 8);
}

// Closing on a new sales dispatch without lines discards it; closing on a saved one whose
// lines are gone keeps it.
TEST_F(TIrsFrmTest, ClosingKeepsASavedDispatchWithoutLines)
{
    const qint64 saved = addDocument(20, 1, QDate(2026, 3, 1), Customer);
    withWindow<TIrsFrm>("TIrsFrm", 0, [&](TIrsFrm &window) {
        window.BNew->click();
        dm->fbills.field(s("Bl_acno")).setValue(Customer);
    });
    EXPECT_TRUE(m_messages.shownTexts().contains(s("لا توجد اصناف")));
    EXPECT_EQ(count("Fbills"), 1);
    dm->OpenBillSerNo = saved;
    withWindow<TIrsFrm>("TIrsFrm", 2, [&](TIrsFrm &) {
        EXPECT_EQ(current(), saved);
    });
    EXPECT_EQ(stored(saved, "Bl_type").toInt(), 20);
    EXPECT_FALSE(Core::HasDocumentEdits());
}

// From the list: an order converted to a dispatch (the window opened with Tag 9 saves and
// closes), the dispatch converted to a bill; the list stands on the source row each time and
// the source can no longer be converted.
TEST_F(TIrsFrmTest, TheListConvertsAnOrderAndADispatch)
{
    const qint64 order = addWithLine(60, 7, QDate(2026, 3, 1));
    dm->DocType = 60;
    withWindow<TIrsListf>("TIrsListf", 0, [&](TIrsListf &list) {
        ASSERT_TRUE(list.list().rows().locate(s("Bl_SerNo"), order));
        EXPECT_TRUE(list.Button3->isVisible());
        EXPECT_EQ(list.Button3->text(), s("تحويل طلبية إلى إرسالية"));
        ASSERT_TRUE(list.Button3->isEnabled());
        QPointer<QTimer> target = whenModal<TIrsFrm>([this](TIrsFrm &window) {
            EXPECT_EQ(dm->fborder.recordCount(), 1);
            EXPECT_TRUE(dm->fbills.field(s("Bl_note")).asString().startsWith(s("طلبية 7")));
            window.Bsave->click();
        });
        list.Button3->click();
        delete target;
        EXPECT_EQ(list.list().rows().field(s("Bl_SerNo")).asLongLong(), order);
        EXPECT_FALSE(list.Button3->isEnabled());
        screenshot(list, "tirslistf.png");
    });
    const qint64 dispatch = stored(order, "BL_bill").toLongLong();
    ASSERT_GT(dispatch, 0);
    EXPECT_EQ(stored(dispatch, "Bl_type").toInt(), 20);

    dm->DocType = 20;
    withWindow<TIrsListf>("TIrsListf", 0, [&](TIrsListf &list) {
        ASSERT_TRUE(list.list().rows().locate(s("Bl_SerNo"), dispatch));
        EXPECT_EQ(list.Button3->text(), s("تحويل الإرسالية إلى فاتورة"));
        QPointer<QTimer> target = whenModal<Tbillform>([](Tbillform &window) {
            window.Bsave->click();
        });
        list.convertRow();
        delete target;
        EXPECT_EQ(list.list().rows().field(s("Bl_SerNo")).asLongLong(), dispatch);
    });
    const qint64 bill = stored(dispatch, "BL_bill").toLongLong();
    EXPECT_EQ(stored(bill, "Bl_type").toInt(), 1);
    expectBooksAgree();
}

// The list's filters: driver and vehicle texts, consumed or not, the total beside the count.
TEST_F(TIrsFrmTest, TheListFiltersByDriverVehicleAndConsumption)
{
    const qint64 first = addWithLine(20, 1, QDate(2026, 3, 1));
    const qint64 second = addWithLine(20, 2, QDate(2026, 3, 2));
    db().execute(s("UPDATE Fbills SET Bl_Driver = 'أحمد', Bl_Car = '55-1' WHERE Bl_SerNo = :s"),
                 {{s("s"), first}});
    db().execute(s("UPDATE Fbills SET BL_bill = 99 WHERE Bl_SerNo = :s"), {{s("s"), second}});
    withWindow<TIrsListf>("TIrsListf", 0, [&](TIrsListf &list) {
        list.RbDateAll->click();
        EXPECT_EQ(list.Count->text(), s("2"));
        EXPECT_EQ(list.DBEdit1->text(), s("60.00"));
        struct Case
        {
            int textMode;
            const char *text;
            int billed;
            QList<qint64> rows;
        };
        const std::vector<Case> cases = {
            {2, "أحم", 0, {first}}, {3, "55", 0, {first}}, {3, "77", 0, {}},
            {0, "", 1, {second}},   {0, "", 2, {first}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.text);
            list.ComboBox6->setCurrentIndex(c.textMode);
            list.Edit4->setText(s(c.text));
            list.ComboBox4->setCurrentIndex(c.billed);
            Q_EMIT list.ComboBox4->activated(c.billed);
            EXPECT_EQ(list.list().listedSerials(), c.rows);
        }
    });
}

// With every account listed, the greyed account boxes name the account of the row the cursor
// is on, and nothing once no row is listed: never an account the list is not narrowed to.
TEST_F(TIrsFrmTest, WithEveryAccountTheListsBoxesNameOnlyTheCurrentRowsAccount)
{
    addWithLine(20, 1, QDate(2026, 3, 1));
    withWindow<TIrsListf>("TIrsListf", 0, [&](TIrsListf &list) {
        list.RbDateAll->click();
        ASSERT_EQ(list.ComboBox5->currentIndex(), 0);
        ASSERT_EQ(list.list().listedSerials().size(), 1);
        EXPECT_EQ(list.EdAcNum->text(), QString::number(Customer, 'f', 0));
        list.ComboBox6->setCurrentIndex(3);
        list.Edit4->setText(s("77"));
        Q_EMIT list.ComboBox4->activated(0);
        ASSERT_TRUE(list.list().listedSerials().isEmpty());
        EXPECT_EQ(list.EdAcNum->text(), QString());
        EXPECT_EQ(list.EdAcDesc->text(), QString());
    });
}

// The list of dispatches and that of stock received alike: Tab from the first focus reaches
// every filter box, list and choice, the grid and the buttons, and Shift+Tab walks back through
// them; leaving the dates reruns the list without taking the keyboard from where Tab sent it,
// and Enter moves on from every filter.
TEST_F(TIrsFrmTest, TabAndShiftTabReachEveryFilterOfTheList)
{
    for (int type : {20, 41}) {
        SCOPED_TRACE(type);
        addWithLine(type, 1, QDate(2026, 3, 1));
        dm->DocType = type;
        withWindow<TIrsListf>("TIrsListf", 0, [&](TIrsListf &list) {
            EXPECT_EQ(TestSupport::missedByTab(list), "");
            list.wwDBDateTimePicker2->setFocus();
            TestSupport::pressKey(Qt::Key_Tab);
            EXPECT_TRUE(TestSupport::focusIsIn(list.ComboBox5)) << TestSupport::focusName();
            EXPECT_EQ(TestSupport::controlsKeepingKey(list, Qt::Key_Return), "");
        });
    }
}

// Every layout prepares with a dispatch; the printed dispatch goes through cups-pdf and reads
// back its title, the copy mark and its lines.
TEST_F(TIrsFrmTest, EveryLayoutPreparesAndADispatchPrintsThroughCups)
{
    const qint64 serial = addWithLine(20, 3, QDate(2026, 3, 1));
    dm->fbills.setFilter(QString());
    dm->fbills.requery();
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), serial));
    dm->fborder.open();
    if (!dm1f->TGroupOptions.isActive())
        dm1f->TGroupOptions.open();
    for (const char *layout : {"IrsPrint", "IrsPrintOrgn", "IrsPrintQty", "IrsPrintQtyOrgn",
                               "IrsPrintA5", "IrsPrintQtyA5", "IrsPrintRudan", "IrsIntA4",
                               "IrsIntA5", "IrsInKirdal"}) {
        SCOPED_TRACE(layout);
        Platform::Report report = Documents::dispatchReport();
        Platform::Report chosen = Platform::Report::fromTemplate(s(layout));
        Q_UNUSED(report);
        chosen.setDataset(s("fbills"), &dm->fbills);
        chosen.setDataset(s("Fborder"), &dm->fborder);
        chosen.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
        EXPECT_GE(chosen.prepare().pageCount(), 1);
    }

    const QString queue = qEnvironmentVariable("DAFATIR_CUPS_QUEUE", QStringLiteral("PDF"));
    if (!Platform::ReportPrinter::printerNames().contains(queue)
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "no CUPS queue " << queue.toStdString() << " or no pdftotext";
    const QString stamp = TestSupport::printStamp(QStringLiteral("Dispatch"));
    db().execute(s("UPDATE Fbills SET Bl_name = :n WHERE Bl_SerNo = :s"),
                 {{s("n"), stamp}, {s("s"), serial}});
    dm->fbills.requery();
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), serial));
    QString layout;
    Platform::Report report = Documents::dispatchReport(&layout);
    EXPECT_EQ(layout, s("IrsPrint"));
    report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
    const Platform::PreparedReport prepared = report.prepare();
    const QHash<QString, QDateTime> before = TestSupport::pdfFiles();
    ASSERT_TRUE(Platform::ReportPrinter::printDirect(prepared, queue));
    const QString text = TestSupport::printedText(stamp, before);
    ASSERT_FALSE(text.isEmpty()) << "no printed PDF";
    for (const char *expected : {"إرسالية مبيعات", "أصل", "صنف", "30.00"})
        EXPECT_TRUE(text.contains(s(expected))) << expected << "\n" << text.toStdString();
}

// Leaving the account of a new sales dispatch offers the customer's open orders; the lines
// chosen come in, and the save marks the order consumed by the dispatch.
TEST_F(TIrsFrmTest, LeavingTheAccountOffersTheOpenOrders)
{
    const qint64 order = addWithLine(60, 5, QDate(2026, 1, 1));
    qint64 dispatch = 0;
    withWindow<TIrsFrm>("TIrsFrm", 0, [&](TIrsFrm &window) {
        window.BNew->click();
        QPointer<QTimer> watchPicker = whenModal<TBillDeliveries>([](TBillDeliveries &picker) {
            picker.wwDBGrid1->setFocus();
            QTest::keyClick(picker.wwDBGrid1, Qt::Key_Space);
            picker.Button3->click();
        });
        window.DbeAcNum->setFocus();
        TestSupport::typeText(window.DbeAcNum, QString::number(Customer));
        window.DbeName->setFocus();
        delete watchPicker;
        EXPECT_EQ(dm->fborder.recordCount(), 1);
        EXPECT_DOUBLE_EQ(dm->fbills.field(s("Bl_total")).asFloat(), 30);
        EXPECT_EQ(value("SELECT ifnull(BL_bill, 0) FROM Fbills WHERE Bl_SerNo = :s",
                        {{s("s"), order}}).toLongLong(), 0);
        window.Bsave->click();
        dispatch = current();
    });
    ASSERT_GT(dispatch, 0);
    EXPECT_EQ(stored(order, "BL_bill").toLongLong(), dispatch);
    EXPECT_TRUE(stored(dispatch, "Bl_note").toString().contains(s("طلبية 5")));
    EXPECT_EQ(value("SELECT Or_Flag FROM Fborder WHERE Or_BlSerNo = :s", {{s("s"), dispatch}})
                  .toInt(), 2);
}

// While browsing, the strip below the lines shows the line sums: the quantity with the option
// SumOrdQnt, the count with it or in poultry trade (work type 7), the width and the height
// times the count in poultry trade; without either nothing.
TEST_F(TIrsFrmTest, BrowsingShowsTheLineSumsTheCompanyAsksFor)
{
    const qint64 saved = addWithLine(20, 1, QDate(2026, 3, 1));
    db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_desc, Or_qnt, Or_prc, Or_prc2, "
                   "Or_total, Or_total2, Or_InvNo, Or_Cntr, Or_Width, Or_Height) "
                   "VALUES (:d, 10, 'صنف', 3, 15, 15, 45, 45, 1, 2, 10, 1.5)"),
                 {{s("d"), saved}});
    const struct
    {
        bool sumOrdQnt;
        int workType;
        bool shown[4];   // quantity, count, width, height
    } cases[] = {
        {true, 0, {true, true, false, false}},
        {false, 7, {false, true, true, true}},
        {true, 7, {true, true, true, true}},
        {false, 0, {false, false, false, false}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.sumOrdQnt << " " << entry.workType);
        dm->SumOrdQnt = entry.sumOrdQnt;
        dm->WorkType = entry.workType;
        dm->OpenBillSerNo = saved;
        bool checked = false;
        withWindow<TIrsFrm>("TIrsFrm", 2, [&](TIrsFrm &window) {
            checked = true;
            EXPECT_EQ(current(), saved);
            const Platform::DataLabel *sums[] = {window.DBText10, window.DBText12,
                                                 window.DBText13, window.DBText14};
            const double expected[] = {5, 2, 10, 3};
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(sums[i]->isVisibleTo(&window), entry.shown[i]);
                if (entry.shown[i]) {
                    EXPECT_DOUBLE_EQ(sums[i]->text().toDouble(), expected[i]);
                }
            }
        });
        EXPECT_TRUE(checked);
    }
}

// An outgoing dispatch offers the expiry-date picker for the line's item when a typed expiry
// date is not one the item holds (after its message) and on a double click in the expiry
// column; the browsing state is kept across the picker.
TEST_F(TIrsFrmTest, AWrongOrDoubleClickedExpiryDateOffersThePicker)
{
    dm->ExpDate = true;
    db().execute(s("INSERT INTO INVExpDate (INV_NUM, ExpDate, LBalQnt) VALUES (10, :d, 5)"),
                 {{s("d"), QDate(2027, 1, 31)}});
    struct Opened
    {
        double item;
        bool browseMode;
    };
    QList<Opened> opened;
    Admin::MenuWindow picker;
    picker.instance = [&](QWidget *, bool) -> QWidget * {
        opened.append({dm->LineItemNo, dm->BrowseMode});
        dm->BrowseMode = !dm->BrowseMode;   // the picker's own browsing, put back by the caller
        return nullptr;
    };
    Admin::MenuWindows::add(s("TExpDateF"), picker);
    withWindow<TIrsFrm>("TIrsFrm", 0, [&](TIrsFrm &window) {
        typeDispatch(window);
        ASSERT_EQ(dm->CountersFlag, 2);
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
            line.edit();
            line.field(s("Or_ExpDate")).setValue(entry.date);
            const Platform::ColumnExit exit = window.WwDbGrid1->columnExitRule()(s("Or_ExpDate"));
            EXPECT_EQ(exit.allowed, !entry.offered);
            ASSERT_EQ(opened.size(), entry.offered ? 1 : 0);
            if (entry.offered) {
                EXPECT_DOUBLE_EQ(opened.first().item, 10);
                EXPECT_TRUE(m_messages.shownTexts().contains(s("تاريخ الصلاحية غير صحيح")));
            }
            EXPECT_EQ(dm->BrowseMode, browseMode);
        }
        opened.clear();
        const int column = window.WwDbGrid1->columnOfField(s("Or_ExpDate"));
        ASSERT_GE(column, 0);
        emit window.WwDbGrid1->doubleClicked(window.WwDbGrid1->model()->index(0, column));
        EXPECT_EQ(opened.size(), 1);
        line.cancel();
    });
    Admin::MenuWindows::remove(s("TExpDateF"));
}

// An item's code scanned into the lines of a new dispatch (its digits and Enter at a scanner's
// speed) lands in the item of the line, on the window's first dispatch and on the next one; the
// number and the account stay as they were typed.
TEST_F(TIrsFrmTest, AScannedItemLandsInItsLineOnEveryDispatch)
{
    withWindow<TIrsFrm>("TIrsFrm", 0, [&](TIrsFrm &window) {
        for (int dispatch = 1; dispatch <= 2; ++dispatch) {
            SCOPED_TRACE(dispatch);
            window.BNew->click();
            window.DbeAcNum->setFocus();
            TestSupport::typeText(window.DbeAcNum, QString::number(Customer));
            window.DbeName->setFocus();
            const QString number = dm->fbills.field(s("Bl_num")).asString();
            window.WwDbGrid1->setFocus(Qt::TabFocusReason);
            TestSupport::queueKeys(s("10\r"));
            TestSupport::settle();
            ASSERT_EQ(dm->fborder.recordCount(), 1) << messagesShown().toStdString();
            EXPECT_EQ(dm->fborder.field(s("Or_InvNum")).asFloat(), 10);
            EXPECT_EQ(dm->fbills.field(s("Bl_num")).asString(), number);
            EXPECT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), Customer);
            QWidget *focus = QApplication::focusWidget();
            EXPECT_TRUE(focus == window.WwDbGrid1 || window.WwDbGrid1->isAncestorOf(focus));
            // The rest of the line, so that the dispatch saves and the next one starts.
            Platform::Dataset &line = dm->fborder;
            if (!line.isEditing())
                line.edit();
            line.field(s("Or_qnt")).setValue(1);
            line.field(s("Or_prc")).setValue(12.5);
            line.field(s("Or_prc2")).setValue(12.5);
            line.field(s("Or_total")).setValue(12.5);
            line.post();
            window.WwDbGrid1Exit();
            window.Bsave->click();
            EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
        }
    });
    EXPECT_EQ(value("SELECT count(*) FROM Fborder WHERE Or_InvNum = 10").toInt(), 2);
}

// A line typed to its end leaves the cursor on the next, empty line; F8 there saves the dispatch
// at the first press, the empty line left out.
TEST_F(TIrsFrmTest, F8OnTheEmptyNewLineSavesAtOnce)
{
    withWindow<TIrsFrm>("TIrsFrm", 0, [&](TIrsFrm &window) {
        window.BNew->click();
        window.DbeAcNum->setFocus();
        TestSupport::typeKeys(QString::number(Customer, 'f', 0) + s("\r10\r\r2\r5\r"));
        for (int enters = 0; enters < 8 && dm->fborder.recordCount() < 2; ++enters)
            TestSupport::typeKeys(s("\r"));
        ASSERT_EQ(dm->fborder.recordCount(), 2) << messagesShown().toStdString();
        ASSERT_EQ(window.WwDbGrid1->currentFieldName(), s("Or_InvNum"));
        TestSupport::pressKey(Qt::Key_F8);
        EXPECT_TRUE(dm->BrowseMode) << messagesShown().toStdString();
    });
    EXPECT_EQ(count("Fbills"), 1);
    EXPECT_EQ(value("SELECT count(*) FROM Fborder").toInt(), 1);
    EXPECT_DOUBLE_EQ(value("SELECT Or_total FROM Fborder").toDouble(), 10);
}

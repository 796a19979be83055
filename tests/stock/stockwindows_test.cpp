#include "stockfixture.h"

#include "tests/support/keypaths.h"
#include "tests/support/columnswhole.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "core/printers.h"
#include "core/searchwindows.h"
#include "core/tfrmpreview.h"
#include "platform/keyboard.h"
#include "platform/report/preparedreport.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datalabel.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/singleinstance.h"
#include "stock/barcodeview.h"
#include "stock/itemrules.h"
#include "stock/stockwindows.h"
#include "stock/texpdatef.h"
#include "stock/tinmstform.h"
#include "stock/tinvbrnch.h"
#include "stock/tsrchinvf.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using TestSupport::screenshot;
using TestSupport::typeText;
using TestSupport::whenModal;

// A document window as the registry opens it: records what it was handed and closes.
class DocumentStandIn : public Platform::FormWindow
{
public:
    struct Opening
    {
        int tag = -1;
        int docType = 0;
        qint64 serial = 0;
        double cardNum = 0;
    };
    static QList<Opening> &openings()
    {
        static QList<Opening> list;
        return list;
    }

    explicit DocumentStandIn(QWidget *parent = nullptr) : Platform::FormWindow(parent)
    {
        setObjectName(QStringLiteral("billform"));
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        Platform::FormWindow::showEvent(event);
        openings().append({tag(), DataModule1->DocType, DataModule1->OpenBillSerNo,
                           DataModule1->CardNum});
        // The document window moves the items table as it shows its lines.
        DataModule1->finmast.first();
        QTimer::singleShot(0, this, &QWidget::close);
    }
};

} // namespace

class StockWindowsTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        Platform::setKeyboard(&keyboard);
        Stock::registerStockWindows();
        dm->DocType = 40;
        addItem(500, "مجموعة المواد الغذائية");
        addItem(600, "مجموعة المنظفات");
        addItem(601, "صابون", 600);
        addItem(602, "شامبو", 600);
        addItem(603, "مسحوق غسيل");
    }

    void TearDown() override
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<TInMstform *>(window) || qobject_cast<TSrchInvf *>(window)
                || qobject_cast<TINVBRNCH *>(window))
                windows.append(window);
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
        Admin::MenuWindows::remove(s("Tbillform"));
        Platform::setKeyboard(nullptr);
        StockTest::TearDown();
    }

    TInMstform &showCard(int tag)
    {
        TInMstform *card = Platform::SingleInstance<TInMstform>::open();
        card->setTag(tag);
        card->show();
        QApplication::setActiveWindow(card);
        EXPECT_TRUE(QTest::qWaitForWindowActive(card));
        return *card;
    }

    void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

    void type(QWidget *widget, const QString &text)
    {
        widget->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->selectAll();
        typeText(widget, text);
    }

    Platform::RecordingKeyboard keyboard;
};

TEST_F(StockWindowsTest, TheCardNumbersNewItemsInTheirGroup)
{
    const struct
    {
        const char *name;
        int tag;
        double cardNum;
        const char *typed;   // nullptr: the proposed number is kept
        double number;
        double group;
    } cases[] = {
        {"menu: after the largest", 0, 0, nullptr, 604, 0},
        {"under a group whose next member is taken", 9, 600, nullptr, 604, 600},
        {"under a group without members", 9, 500, nullptr, 501, 500},
        {"typing a group without members", 0, 0, "500", 501, 500},
        {"typing a group whose largest member + 1 is taken", 0, 0, "600", 604, 600},
        {"typing a free number keeps it", 0, 0, "777", 777, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm->CardNum = c.cardNum;
        TInMstform &card = showCard(c.tag);
        if (c.tag != 9)
            press(Qt::Key_F6);
        ASSERT_EQ(dm->finmast.state(), Platform::DatasetState::Insert);
        if (c.typed) {
            type(card.DbEdit1, s(c.typed));
            press(Qt::Key_Tab);
        }
        EXPECT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), c.number);
        EXPECT_EQ(dm->finmast.field(s("M_FLW")).asFloat(), c.group);
        type(card.DBEditName, s("صنف جديد"));
        press(Qt::Key_F8);
        EXPECT_EQ(dm->finmast.state(), Platform::DatasetState::Browse);
        EXPECT_EQ(value("SELECT M_FLW FROM Finmast WHERE M_NUM = :n", {{s("n"), c.number}})
                      .toDouble(),
                  c.group);
        card.close();
        db().execute(s("DELETE FROM Finmast WHERE M_NAME = 'صنف جديد'"));
        dm->finmast.requery();
    }
    EXPECT_TRUE(m_messages.shownTexts().isEmpty())
        << m_messages.shownTexts().join(s("|")).toStdString();
}

// A new item saved without sale prices shows its five levels, local and foreign, alike: each
// empty price is stored as 0, the fourth and fifth levels as the first three.
TEST_F(StockWindowsTest, ANewItemsFiveSalePricesReadAlike)
{
    dm->CardNum = 0;
    TInMstform &card = showCard(0);
    press(Qt::Key_F6);
    ASSERT_EQ(dm->finmast.state(), Platform::DatasetState::Insert);
    const double number = dm->finmast.field(s("M_NUM")).asFloat();
    type(card.DBEditName, s("صنف بلا أسعار"));
    press(Qt::Key_F8);
    ASSERT_EQ(dm->finmast.state(), Platform::DatasetState::Browse);
    card.PageControl1->setCurrentWidget(card.TabPrices);
    QApplication::processEvents();
    const char *const prices[] = {"M_slpr1", "M_slpr2", "M_slpr4", "M_slpr5", "M_slpr6",
                                  "M_slpr11", "M_slpr22", "M_slpr44", "M_slpr55", "M_slpr66"};
    const auto *first = card.findChild<QLineEdit *>(s("DBEditM_slpr1"));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->text().isEmpty());
    for (const char *price : prices) {
        SCOPED_TRACE(price);
        const auto *field = card.findChild<QLineEdit *>(s("DBEdit") + s(price));
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->isVisible());
        EXPECT_EQ(field->text(), first->text());
        const QVariant stored = db().scalar(
            s("SELECT ") + s(price) + s(" FROM Finmast WHERE M_NUM = :n"), {{s("n"), number}});
        EXPECT_FALSE(stored.isNull());
        EXPECT_EQ(stored.toDouble(), 0);
    }
}

// A sale price is typed in the card as the windows show prices, grouped by thousands, and no
// finer than the company's price decimals: "0.375" at two is refused with the boxes' message
// and the price kept, so that no window and no print shows a price other than it is kept.
TEST_F(StockWindowsTest, TheCardsPriceIsTypedAsItShowsAndKeptInThePriceDecimals)
{
    const struct
    {
        const char *typed;
        double kept;
        const char *message;
    } cases[] = {
        {"1,200", 1200, nullptr},
        {"١٬٢٠٠٫٥", 1200.5, nullptr},
        {"0.375", 0.5,
         "عدد المنازل العشرية في هذا الحقل 2 على الأكثر: 0.375\nتحدد المنازل العشرية للأسعار في "
         "خصائص المجموعة ← خيارات المجموعة ← «عدد الكسور العشرية للسعر (2-5)»، ويسري تغييرها "
         "عند فتح المجموعة من جديد"},
        {"12,5", 0.5, "الفاصلة تفصل آلاف الرقم فقط"},
    };
    db().execute(s("UPDATE Finmast SET M_slpr1 = 0.5 WHERE M_NUM = 601"));
    dm->CardNum = 601;
    TInMstform &card = showCard(0);
    card.PageControl1->setCurrentWidget(card.TabPrices);
    QApplication::processEvents();
    auto *price = card.findChild<QLineEdit *>(s("DBEditM_slpr1"));
    ASSERT_NE(price, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        db().execute(s("UPDATE Finmast SET M_slpr1 = 0.5 WHERE M_NUM = 601"));
        dm->finmast.requery();
        ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 601.0));
        m_messages.clear();
        press(Qt::Key_F7);
        type(price, s(c.typed));
        press(Qt::Key_Tab);
        press(Qt::Key_F8);
        EXPECT_DOUBLE_EQ(db().scalar(s("SELECT M_slpr1 FROM Finmast WHERE M_NUM = 601")).toDouble(),
                         c.kept);
        if (c.message) {
            EXPECT_TRUE(m_messages.shownTexts().join(s("|")).startsWith(s(c.message)))
                << m_messages.shownTexts().join(s("|")).toStdString();
        }
        if (dm->finmast.state() != Platform::DatasetState::Browse)
            dm->finmast.cancel();
    }
    // Shown in the card the company's way.
    db().execute(s("UPDATE Finmast SET M_slpr1 = 1234.5 WHERE M_NUM = 601"));
    dm->finmast.requery();
    ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 601.0));
    QApplication::processEvents();
    card.DBEditName->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(price->text(), s("1,234.50"));
    // A price kept finer than the price decimals (stored before they were lowered) shows in
    // them, and passing through its box without typing keeps it.
    for (const auto &[stored, shown] :
         {std::pair{1234.567, "1,234.57"}, {0.375, "0.37"}, {12.5, "12.50"}}) {
        SCOPED_TRACE(shown);
        db().execute(s("UPDATE Finmast SET M_slpr1 = :p WHERE M_NUM = 601"), {{s("p"), stored}});
        dm->finmast.requery();
        ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 601.0));
        QApplication::processEvents();
        EXPECT_EQ(price->text(), s(shown));
        m_messages.clear();
        press(Qt::Key_F7);
        price->setFocus();
        QApplication::processEvents();
        press(Qt::Key_Tab);
        press(Qt::Key_F8);
        EXPECT_TRUE(m_messages.shownTexts().isEmpty())
            << m_messages.shownTexts().join(s("|")).toStdString();
        EXPECT_DOUBLE_EQ(
            db().scalar(s("SELECT M_slpr1 FROM Finmast WHERE M_NUM = 601")).toDouble(), stored);
        if (dm->finmast.state() != Platform::DatasetState::Browse)
            dm->finmast.cancel();
    }
    // A negative balance reads with its minus in front, as in the lists.
    db().execute(s("UPDATE Finmast SET M_BBAL = -277, M_LBAL = -277 WHERE M_NUM = 601"));
    dm->finmast.requery();
    ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 601.0));
    QApplication::processEvents();
    EXPECT_EQ(card.Dbedit8->text(), s("-277"));
    EXPECT_EQ(card.Dbedit8->layoutDirection(), Qt::LeftToRight);
}

// Costs a declaration's expenses worked out finer than prices show, and the item's sums: the
// card's statistics page and the item search show prices in the price decimals and amounts in
// the amounts'.
TEST_F(StockWindowsTest, CostsAndSumsShowInTheCompanysDecimals)
{
    dm->PriceDecimals = 2;
    // Ten bought through a customs declaration, their landed cost worked out finer than prices
    // show, and four sold.
    const qint64 declaration = addBill(130, 1, QDate(2026, 3, 1));
    addLine(declaration, 601, 1, 10, 63.33);
    db().execute(s("UPDATE Fborder SET Or_qnt3 = 4.5534818941504178 WHERE Or_BlSerNo = :b"),
                 {{s("b"), declaration}});
    addLine(addBill(1, 1, QDate(2026, 3, 2)), 601, 2, 4, 80);
    db().execute(s("UPDATE Finmast SET M_slpr1 = 12.142618384 WHERE M_NUM = 601"));
    dm->CardNum = 601;
    TInMstform &card = showCard(0);
    dm->finmast.requery();
    ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 601.0));
    card.PageControl1->setCurrentWidget(card.TabStatistics);
    QApplication::processEvents();
    const struct
    {
        const char *box;
        const char *shown;
    } figures[] = {{"DBEditM_lprpr", "4.55"},
                   {"DBEditM_putot", "633.30"},
                   {"DBEditM_satot", "320.00"},
                   {"DBEditM_SALPRS", "80.00"}};
    for (const auto &figure : figures) {
        SCOPED_TRACE(figure.box);
        auto *box = card.findChild<QLineEdit *>(s(figure.box));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), s(figure.shown));
    }
    card.close();

    dm->finmast.open();
    whenModal<TSrchInvf>([this](TSrchInvf &search) {
        search.setMode(2);
        typeText(search.SearchEd, s("صابون"));
        ASSERT_EQ(search.QInvSearch.recordCount(), 1);
        QStringList shown;
        for (const char *price : {"m_lprpr", "M_slpr1"})
            shown << search.wwDBGrid1->model()
                         ->index(0, search.wwDBGrid1->columnOfField(s(price)))
                         .data()
                         .toString();
        EXPECT_EQ(shown, (QStringList{s("4.55"), s("12.14")}));
        search.BitBtn2->click();
    });
    TSrchInvf::pick(0);
}

// A new item is typed by Enter alone from its number to its prices: the Enter chain passes the
// picture's buttons (reached after the pages by Tab) and goes on to the page of the prices, and
// Ctrl+PageDown shows the next page, the keyboard on its first box or, before a grid, its tab.
TEST_F(StockWindowsTest, EnterGoesFromTheNumberToThePricesPage)
{
    dm->CardNum = 0;
    TInMstform &card = showCard(0);
    TestSupport::pressKey(Qt::Key_F6);
    ASSERT_EQ(dm->finmast.state(), Platform::DatasetState::Insert);
    QWidget *price = card.findChild<QWidget *>(s("DBEditM_slpr1"));
    ASSERT_NE(price, nullptr);
    ASSERT_EQ(card.PageControl1->currentWidget(), card.TabPrices);
    QStringList passed;
    for (int enters = 0; enters < 40 && !TestSupport::focusIsIn(price); ++enters) {
        if (QApplication::focusWidget() == card.DBEditName)
            TestSupport::typeKeys(s("صنف بالمفاتيح"));
        TestSupport::pressKey(Qt::Key_Return);
        passed << TestSupport::nearestName(QApplication::focusWidget());
    }
    EXPECT_TRUE(TestSupport::focusIsIn(price)) << passed.join(u' ').toStdString();
    EXPECT_FALSE(passed.contains(s("BLoadPicture"))) << passed.join(u' ').toStdString();
    TestSupport::typeKeys(s("7"));
    TestSupport::pressKey(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_NE(card.PageControl1->currentWidget(), card.TabPrices);
    EXPECT_TRUE(TestSupport::focusIsIn(card.PageControl1)) << TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_F8);
    EXPECT_EQ(dm->finmast.state(), Platform::DatasetState::Browse)
        << m_messages.lastText().toStdString();
    EXPECT_DOUBLE_EQ(dm->finmast.field(s("M_slpr1")).asFloat(), 7);
    // The picture's buttons are still reached by Tab, after the pages.
    EXPECT_TRUE(TestSupport::pressUntilFocusIn(
        Qt::Key_Tab, card.PictureGroup->findChild<QWidget *>(s("BLoadPicture")), 80));
}

TEST_F(StockWindowsTest, TheCardRemovesItemsOnlyWhenNothingUsesThem)
{
    const qint64 bill = addBill(1, 9, QDate(2026, 1, 5), 0, true);
    addLine(bill, 603, 2, 1);
    TInMstform &card = showCard(0);
    const struct
    {
        double item;
        const char *message;   // nullptr: asked, and removed on Yes
    } cases[] = {
        {603, "الحذف غير ممكن توجد حركات مسجلة على الصنف\nعددها 1"},
        {600, "الحذف غير ممكن\nأصناف تتبع له 2"},
        {602, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        m_messages.clear();
        ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), c.item));
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        card.BdelClick();
        ASSERT_EQ(m_messages.shown().size(), 1);
        if (c.message) {
            EXPECT_EQ(m_messages.lastText(), s(c.message));
            EXPECT_TRUE(Stock::ItemRules(db()).exists(qint64(c.item)));
            m_messages.clear();
        } else {
            EXPECT_EQ(m_messages.lastText(), s("هل تريد حذف هذا السجل "));
            EXPECT_FALSE(Stock::ItemRules(db()).exists(qint64(c.item)));
        }
    }
    // A saved item left without a name goes when the card closes; so does a new one.
    addItem(610, "");
    dm->finmast.requery();
    ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 610.0));
    card.close();
    EXPECT_FALSE(Stock::ItemRules(db()).exists(610));
    TInMstform &again = showCard(0);
    press(Qt::Key_F6);
    const double proposed = dm->finmast.field(s("M_NUM")).asFloat();
    again.close();
    EXPECT_FALSE(Stock::ItemRules(db()).exists(qint64(proposed)));
    EXPECT_EQ(dm->finmast.state(), Platform::DatasetState::Browse);
    EXPECT_EQ(dm->InMstform, nullptr);
}

// A thirteen-digit barcode scanned into the original number, and a model number as long, show
// whole in their boxes at the card's least size, and the original number is stored as scanned.
TEST_F(StockWindowsTest, AScannedBarcodeShowsWholeInTheCard)
{
    TInMstform &card = showCard(0);
    card.resize(card.minimumSizeHint().expandedTo(card.minimumSize()));
    QApplication::processEvents();
    press(Qt::Key_F7);
    const struct { Platform::DataEdit *box; const char *scanned; } cases[] = {
        {card.DBEditOrgn, "6281001234567"}, {card.DBEditOrgn2, "MX-2026-00017"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scanned);
        type(c.box, s(c.scanned));
        EXPECT_EQ(c.box->text(), s(c.scanned));
        QWidget &panel = *c.box->parentWidget();
        EXPECT_EQ(TestSupport::editsCutShort(panel).filter(c.box->objectName()).join(s(", "))
                      .toStdString(),
                  "");
    }
    press(Qt::Key_F8);
    EXPECT_EQ(dm->finmast.field(s("M_orgn")).asString(), s("6281001234567"));
    TestSupport::expectWindowFits(card);
}

TEST_F(StockWindowsTest, AMovementLineOpensItsDocumentThroughTheRegistry)
{
    DocumentStandIn::openings().clear();
    Admin::MenuWindow standIn;
    standIn.instance = [](QWidget *owner, bool) -> QWidget * {
        auto *window = new DocumentStandIn(owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    };
    Admin::MenuWindows::add(s("Tbillform"), standIn);
    addAccount(1201, "زبون نقدي");
    const qint64 sale = addBill(1, 17, QDate(2026, 2, 3), 1201);
    addLine(sale, 601, 2, 4, 2.5);
    const qint64 cancelled = addBill(1, 18, QDate(2026, 2, 4), 1201, true);
    addLine(cancelled, 601, 2, 1, 3);
    db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_Flag, Or_qnt2) "
                   "VALUES (:b, 601, 2, 2)"),
                 {{s("b"), cancelled}});   // a bonus line without a quantity
    const qint64 dispatch = addBill(20, 3, QDate(2026, 2, 5), 1201);
    addLine(dispatch, 601, 2, 1);
    const qint64 issue = addBill(59, 4, QDate(2026, 2, 6), 1201);
    addLine(issue, 601, 2, 1);

    dm->CardNum = 601;
    TInMstform &card = showCard(5);
    ASSERT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), 601);
    // Lines of cancelled documents count; a line without a quantity is no movement.
    EXPECT_EQ(card.queries.QInvSader.recordCount(), 5);
    EXPECT_DOUBLE_EQ(card.queries.QInvSaderSum.field(s("SQnt")).asFloat(), 9);
    EXPECT_EQ(card.queries.QInvSaderSum.field(s("Cntr")).asInt(), 4);
    EXPECT_DOUBLE_EQ(card.queries.QInvPrcs.field(s("MaxSal")).asFloat(), 3);
    EXPECT_DOUBLE_EQ(card.queries.QAvrPrice.field(s("AvrSal")).asFloat(), 13.0 / 5);
    EXPECT_TRUE(card.queries.QAvrPrice.field(s("AvrPur")).isNull());   // never bought

    const struct
    {
        qint64 serial;
        bool opens;   // the registry has a window for the type
    } cases[] = {{sale, true}, {dispatch, false}, {issue, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serial);
        DocumentStandIn::openings().clear();
        dm->CardNum = 601;
        ASSERT_TRUE(card.queries.QInvSader.locate(s("Bl_SerNO"), c.serial));
        card.WardSadrDblClick(card.queries.QInvSader);
        ASSERT_EQ(DocumentStandIn::openings().size(), c.opens ? 1 : 0);
        if (c.opens) {
            const DocumentStandIn::Opening &opened = DocumentStandIn::openings().first();
            EXPECT_EQ(opened.tag, 2);
            EXPECT_EQ(opened.docType, 1);
            EXPECT_EQ(opened.serial, c.serial);
            EXPECT_EQ(opened.cardNum, 1201);
            EXPECT_EQ(dm->CardNum, 1201);   // the document's account stays
        }
        // Back on the same item, under the card's own rights type.
        EXPECT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), 601);
        EXPECT_EQ(dm->DocType, 40);
    }
    // No document opens while a document window is at work.
    QWidget busy;
    busy.setObjectName(s("billform"));
    busy.show();
    DocumentStandIn::openings().clear();
    ASSERT_TRUE(card.queries.QInvSader.locate(s("Bl_SerNO"), sale));
    card.WardSadrDblClick(card.queries.QInvSader);
    EXPECT_TRUE(DocumentStandIn::openings().isEmpty());
    EXPECT_EQ(m_messages.lastText(),
              s("خطأ : لا يمكن الدخول إلى الفواتير / الإرساليات أثناء العمل فيها"));
}

// A new item was never bought or sold: F6 empties the price analysis and the movements the
// card showed for the item before it, and giving the new item up shows them again.
TEST_F(StockWindowsTest, ANewItemShowsNoneOfThePreviousItemsFigures)
{
    addAccount(1201, "زبون نقدي");
    addLine(addBill(1, 17, QDate(2026, 2, 3), 1201), 601, 2, 4, 5);
    dm->CardNum = 601;
    TInMstform &card = showCard(5);
    const struct { const char *label; const char *shown; } figures[] = {
        {"LMinSal", "5.00"}, {"LAvrSal", "5.00"}, {"LMaxSal", "5.00"},
        {"TabSaderSQnt", "4.000"}, {"TabSaderCntr", "1"},
    };
    auto expectFigures = [&](bool shown) {
        for (const auto &figure : figures) {
            SCOPED_TRACE(figure.label);
            const auto *label = card.findChild<Platform::DataLabel *>(s(figure.label));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), shown ? s(figure.shown) : QString());
        }
        EXPECT_EQ(card.GridSader->model()->rowCount(), shown ? 1 : 0);
    };
    expectFigures(true);
    press(Qt::Key_F6);
    ASSERT_EQ(dm->finmast.state(), Platform::DatasetState::Insert);
    expectFigures(false);
    dm->finmast.cancel();   // the new item given up: the card is back on the item before it
    ASSERT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), 601);
    expectFigures(true);
}

// A new item can be left as soon as it is started: Esc closes the card while there is nothing
// to save yet (the number not yet left), and "تجاهل" drops the new item or the changes at any
// time, the card browsing the item it was on.
TEST_F(StockWindowsTest, ANewOrChangedItemCanBeLeft)
{
    const int itemsBefore = countWhere("SELECT count(*) FROM Finmast");
    dm->CardNum = 602;
    {
        TInMstform &card = showCard(5);
        EXPECT_FALSE(card.findButton(s("BCancel"))->isEnabled());   // browsing: nothing to drop
        press(Qt::Key_F6);
        ASSERT_EQ(dm->finmast.state(), Platform::DatasetState::Insert);
        ASSERT_TRUE(card.DbEdit1->hasFocus());
        EXPECT_TRUE(card.findButton(s("BCancel"))->isEnabled());
        press(Qt::Key_Escape);
        EXPECT_FALSE(card.isVisible());
    }
    EXPECT_EQ(countWhere("SELECT count(*) FROM Finmast"), itemsBefore);

    const struct
    {
        const char *how;
        Qt::Key start;
    } cases[] = {{"a new item, its number left", Qt::Key_F6}, {"an item changed", Qt::Key_F7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        TInMstform &card = showCard(5);
        ASSERT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), 602);
        press(c.start);
        type(card.DBEditName, s("اسم مكتوب"));
        press(Qt::Key_Tab);
        ASSERT_TRUE(dm->finmast.isEditing());
        QAbstractButton *cancel = card.findButton(s("BCancel"));
        ASSERT_TRUE(cancel->isEnabled());
        // There is something to save: Esc leaves it to the person and says what to press.
        m_messages.clear();
        press(Qt::Key_Escape);
        ASSERT_TRUE(card.isVisible());
        ASSERT_EQ(m_messages.shown().size(), 1);
        for (const char *key : {"F8", "«تجاهل»", "Esc"})
            EXPECT_TRUE(m_messages.lastText().contains(s(key))) << m_messages.lastText().toStdString();
        m_messages.clear();
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_EQ(dm->finmast.state(), Platform::DatasetState::Browse);
        EXPECT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), 602);
        EXPECT_EQ(dm->finmast.field(s("M_name")).asString(), s("شامبو"));
        EXPECT_FALSE(cancel->isEnabled());
        EXPECT_TRUE(card.findButton(s("BNew"))->isEnabled());
        press(Qt::Key_Escape);
        EXPECT_FALSE(card.isVisible());
        EXPECT_EQ(countWhere("SELECT count(*) FROM Finmast"), itemsBefore);
    }
    EXPECT_EQ(value("SELECT M_name FROM Finmast WHERE M_NUM = 602").toString(), s("شامبو"));
    EXPECT_TRUE(m_messages.shownTexts().isEmpty())
        << m_messages.shownTexts().join(s("|")).toStdString();
}

// A name longer than the card's column holds is refused as it is typed, by the box's caption;
// the fifty characters that fit are saved.
TEST_F(StockWindowsTest, TheCardRefusesALongNameAsItIsTyped)
{
    dm->CardNum = 602;
    TInMstform &card = showCard(0);
    ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 602.0));
    press(Qt::Key_F7);
    const QString name = s("شامبو بالأعشاب الطبيعية للشعر الجاف والمتقصف حجم كبير");
    ASSERT_GT(name.size(), 50);
    m_messages.clear();
    type(card.DBEditName, name);
    EXPECT_EQ(card.DBEditName->text(), name.left(50));
    EXPECT_EQ(m_messages.shownTexts(),
              QStringList{s("النص أطول مما يتسع له «اســـم الصنف» (الحد 50 حرفاً)")});
    press(Qt::Key_Tab);
    press(Qt::Key_F8);
    EXPECT_EQ(value("SELECT M_name FROM Finmast WHERE M_NUM = 602").toString(), name.left(50));
}

// The card's lists show the item's type and currency whole, read as the card shows, and the
// card still fits the 1280 x 800 screen.
TEST_F(StockWindowsTest, TheCardsListsShowTheirEntriesWhole)
{
    dm->ScreenWidth = TestSupport::ScreenWidth;
    dm->AlwaysMaxScrn = false;
    db().execute(s("UPDATE Finmast SET M_CUR = 1, M_type = 2 WHERE M_NUM = 602"));
    dm->CardNum = 602;
    TInMstform &card = showCard(5);
    QApplication::processEvents();
    EXPECT_EQ(card.findChild<QComboBox *>(s("DBLookupComboBox2"))->currentText(),
              s("عملة محلية"));
    EXPECT_EQ(card.findChild<QComboBox *>(s("DBLookupComboBox1"))->currentText(),
              s("أصول ثابتة"));
    TestSupport::expectWindowFits(card);
    screenshot(card, "item-card-lists.png");
}

TEST_F(StockWindowsTest, TheCardShowsTheOriginalNumberAsABarcode)
{
    db().execute(s("UPDATE Finmast SET M_orgn = 'SH-250', M_unit = 'حبة', M_slpr1 = 1.75, "
                   "M_BBAL = 40, M_LBAL = 40 WHERE M_NUM = 602"));
    addAccount(1201, "زبون نقدي");
    const qint64 sale = addBill(1, 17, QDate(2026, 2, 3), 1201);
    addLine(sale, 602, 2, 4, 1.75);
    dm->CardNum = 602;
    TInMstform &card = showCard(5);
    EXPECT_TRUE(card.Barcode->hasBarcode());
    EXPECT_EQ(card.Barcode->text(), s("SH-250"));
    EXPECT_EQ(card.findChild<QLabel *>(s("LFollowName"))->text(), s("مجموعة المنظفات"));
    card.resize(1180, 740);
    QApplication::processEvents();
    screenshot(card, "item-card.png");
    for (QWidget *page : {card.TabSader, card.TabAccounts, card.TabStatistics, card.TabOther}) {
        card.PageControl1->setCurrentWidget(page);
        QApplication::processEvents();
        const QByteArray file = "item-card-" + page->objectName().toLatin1() + ".png";
        screenshot(card, file.constData());
    }
    // A text Code 39 cannot carry shows no barcode.
    press(Qt::Key_F7);
    type(card.DBEditOrgn, s("ab"));
    EXPECT_EQ(card.DBEditOrgn->text(), s("AB"));   // typed as capitals
    dm->finmast.field(s("M_orgn")).setValue(s("عربي"));
    EXPECT_FALSE(card.Barcode->hasBarcode());
    card.findButton(s("BCancel"))->click();
}

// The card's outgoing and incoming lines show every column whole, the account's name of a long
// firm's name among them, at the size the card comes up with: no sideways scroll to read whose
// the line is.
TEST_F(StockWindowsTest, TheCardsMovementsShowTheAccountNameWhole)
{
    addAccount(1201, "مؤسسة النور للتجارة العامة والمقاولات");
    addLine(addBill(1, 17, QDate(2026, 2, 3), 1201), 602, 2, 4, 1.75);
    addLine(addBill(3, 18, QDate(2026, 2, 4), 1201), 602, 1, 3, 1.25);
    db().execute(s("UPDATE Fbills SET Bl_name = 'مؤسسة النور للتجارة العامة والمقاولات' "
                   "WHERE Bl_acno = 1201"));
    dm->CardNum = 602;
    TInMstform &card = showCard(5);
    for (QWidget *page : {card.TabSader, card.TabWared}) {
        SCOPED_TRACE(page->objectName().toStdString());
        card.PageControl1->setCurrentWidget(page);
        QApplication::processEvents();
        Platform::DataGrid *grid = page == card.TabSader ? card.GridSader : card.GridWared;
        ASSERT_GT(grid->model()->rowCount(), 0);
        EXPECT_EQ(TestSupport::gridPartsCutShort(*grid, false).join(u'|').toStdString(), "");
        TestSupport::expectColumnsWhole(card, {grid});
    }
    screenshot(card, "item-card-movements.png");
}

TEST_F(StockWindowsTest, TheSearchHandsThePickBackByTag)
{
    db().execute(s("UPDATE Finmast SET M_type = 3 WHERE M_NUM IN (601, 602)"));
    dm->finmast.open();
    const struct
    {
        int tag;
        bool cancel;
        double finmastAfter;
        bool picked;
    } cases[] = {
        {0, false, 602, true},
        {2, false, 602, true},
        {9, false, 602, true},
        {7, false, 500, true},    // the card is editing finmast: it does not move
        {0, true, 500, false},    // cancel after an earlier pick
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 500));
        dm->PickedNum = 0;
        dm->LineItemNo = 0;
        whenModal<TSrchInvf>([&](TSrchInvf &search) {
            EXPECT_EQ(search.BitBtn3->isVisible(), c.tag != 7 && c.tag != 9);
            if (c.cancel) {
                search.BitBtn2->click();
                return;
            }
            search.setMode(2);
            typeText(search.SearchEd, s("شامبو"));
            ASSERT_EQ(search.QInvSearch.recordCount(), 1);
            QTest::keyClick(search.SearchEd, Qt::Key_Return);
        });
        EXPECT_EQ(TSrchInvf::pick(c.tag), c.picked);
        EXPECT_EQ(dm->SearchPicked, c.picked);
        EXPECT_EQ(dm->LineItemNo, c.picked ? 602 : 0);
        EXPECT_EQ(dm->PickedNum, c.tag == 2 ? 602 : 0);
        EXPECT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), c.finmastAfter);
    }
    // The type filter lives on between openings; "الكل" clears it; the mode stays too.
    whenModal<TSrchInvf>([this](TSrchInvf &search) {
        search.chooseType(s("مواد خام"));
        EXPECT_EQ(search.QInvSearch.recordCount(), 2);
        EXPECT_EQ(search.Label3->text(), s("عدد الأصناف 2"));
        search.BitBtn2->click();
    });
    TSrchInvf::pick(0);
    EXPECT_EQ(dm->InSearchType, 3);
    whenModal<TSrchInvf>([this](TSrchInvf &search) {
        EXPECT_TRUE(search.RadioButton2->isChecked());
        EXPECT_EQ(search.QInvSearch.recordCount(), 2);
        search.chooseAllTypes();
        EXPECT_EQ(search.QInvSearch.recordCount(), 5);
        search.setMode(0);
        typeText(search.SearchEd, s("60"));
        EXPECT_EQ(search.QInvSearch.field(s("M_NUM")).asFloat(), 600);
        typeText(search.SearchEd, s("3"));
        EXPECT_EQ(search.QInvSearch.field(s("M_NUM")).asFloat(), 603);
        QApplication::processEvents();
        screenshot(search, "item-search.png");
        search.BitBtn2->click();
    });
    EXPECT_FALSE(TSrchInvf::pick(0));
    EXPECT_EQ(dm->InSearchType, 0);
    EXPECT_EQ(dm->InSearchTypeAll, 9);
    EXPECT_EQ(dm->InSearchMode, 0);
}

// Asked for a document line's item, the search the program registers offers no group item (an
// item others are filed under, or a top item shown as a group tab of the point of sale before
// anything is filed under it): Enter picks the first item a line takes. Asked for any item (a
// report's range, the card), the groups are listed too.
TEST_F(StockWindowsTest, TheSearchForALineOffersItemsNotTheirGroups)
{
    using Choice = Core::SearchWindows::ItemChoice;
    db().execute(s("UPDATE Finmast SET M_ShowInMenu = 1 WHERE M_NUM = 500"));
    const struct
    {
        Choice choice;
        int listed;
        double picked;
    } cases[] = {{Choice::LineItem, 3, 601}, {Choice::AnyItem, 5, 500}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.choice));
        int listed = 0;
        whenModal<TSrchInvf>([&listed](TSrchInvf &search) {
            search.setMode(0);
            listed = search.QInvSearch.recordCount();
            QTest::keyClick(search.SearchEd, Qt::Key_Return);
        });
        EXPECT_TRUE(Core::SearchWindows::pickItem(c.choice));
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(dm->LineItemNo, c.picked);
    }
}

// A number typed or scanned into the search that no item begins with (a barcode in the item
// number mode) is refused on Enter with the item left unpicked: the row the list shows is not
// the one typed. The next number typed replaces it and is picked.
TEST_F(StockWindowsTest, TheSearchRefusesATypedTextNoItemBeginsWith)
{
    const struct
    {
        int mode;
        const char *missing;
        const char *message;
        const char *found;
        double picked;
    } cases[] = {
        {0, "6281000000024", "رقم الصنف غير موجود", "602", 602},
        {1, "قلم", "اسم الصنف غير موجود", "شامبو", 602},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        dm->LineItemNo = 0;
        whenModal<TSrchInvf>([&](TSrchInvf &search) {
            search.setMode(c.mode);
            typeText(search.SearchEd, s(c.missing));
            m_messages.clear();
            QTest::keyClick(search.SearchEd, Qt::Key_Return);
            EXPECT_EQ(m_messages.shownTexts(), QStringList{s(c.message)});
            EXPECT_TRUE(search.isVisible());
            EXPECT_EQ(dm->LineItemNo, 0);
            typeText(search.SearchEd, s(c.found));
            EXPECT_EQ(search.SearchEd->text(), s(c.found));
            QTest::keyClick(search.SearchEd, Qt::Key_Return);
        });
        EXPECT_TRUE(TSrchInvf::pick(0));
        EXPECT_EQ(dm->LineItemNo, c.picked);
    }
}

TEST_F(StockWindowsTest, TheSearchFiltersByStoreAndHidesPurchasePrices)
{
    dm->UseSubStores = true;
    db().execute(s("INSERT INTO INVENTORY (INVN_NO, INVN_DESC) VALUES (2, 'الفرع')"));
    db().execute(s("INSERT INTO INVMAST (INV_NO, INV_NUM) VALUES (2, 601), (2, 603), (1, 602)"));
    logInClerk(40, true, true);
    dm->IsAdmin = false;
    dm->PurchaseAllRight = false;
    whenModal<TSrchInvf>([this](TSrchInvf &search) {
        EXPECT_TRUE(search.StoreGroup->isVisible());
        EXPECT_FALSE(search.wwDBGrid1->isColumnVisible(s("m_lprpr")));
        search.chooseSomeStores();   // the first store is chosen at once
        EXPECT_EQ(search.chosenStore(), 1);
        EXPECT_EQ(search.QInvSearch.recordCount(), 1);
        search.chooseStore(s("2 الفرع"));
        EXPECT_EQ(search.QInvSearch.recordCount(), 2);
        search.chooseStore(s("لا يوجد"));   // no match: the last store
        EXPECT_EQ(search.chosenStore(), 2);
        search.chooseAllStores();
        EXPECT_EQ(search.QInvSearch.recordCount(), 5);
        search.BitBtn2->click();
    });
    TSrchInvf::pick(0);
}

TEST_F(StockWindowsTest, TheSearchOpensTheCardOnThePickAndTheCardsFindKeyComesBack)
{
    dm->finmast.open();
    int cardTag = -1;
    whenModal<TSrchInvf>([&](TSrchInvf &search) {
        search.setMode(2);
        typeText(search.SearchEd, s("صابون"));
        whenModal<TInMstform>([&](TInMstform &card) {
            cardTag = card.tag();
            EXPECT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), 601);
            card.BFindClick();   // F9 of a card opened from the search closes it
        });
        search.BitBtn1->click();
    });
    EXPECT_TRUE(TSrchInvf::pick(1));
    EXPECT_EQ(cardTag, 8);
    EXPECT_EQ(dm->DocType, 40);
    EXPECT_EQ(Platform::SingleInstance<TSrchInvf>::instance(), nullptr);
    // "تسجيل صنف جديد" starts a top-level item whatever CardNum last held, and the list then
    // shows it.
    dm->CardNum = 600;
    whenModal<TSrchInvf>([this](TSrchInvf &search) {
        whenModal<TInMstform>([this](TInMstform &card) {
            EXPECT_EQ(card.tag(), 9);
            EXPECT_EQ(dm->finmast.state(), Platform::DatasetState::Insert);
            EXPECT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), 604);
            EXPECT_EQ(dm->finmast.field(s("M_FLW")).asFloat(), 0);
            dm->finmast.field(s("M_name")).setValue(s("صنف من البحث"));
            card.BsaveClick();
            card.close();
        });
        search.BitBtn3->click();
        EXPECT_EQ(search.QInvSearch.recordCount(), 6);
        search.BitBtn2->click();
    });
    EXPECT_FALSE(TSrchInvf::pick(0));
    EXPECT_EQ(value("SELECT M_FLW FROM Finmast WHERE M_NUM = 604").toDouble(), 0);
    // The pickers of other windows reach the search through the registry.
    whenModal<TSrchInvf>([](TSrchInvf &search) {
        search.setMode(1);
        typeText(search.SearchEd, s("مسحوق"));
        search.wwDBGrid1->setFocus();
        QTest::keyClick(search.wwDBGrid1, Qt::Key_Return);
    });
    EXPECT_TRUE(Core::SearchWindows::pickItem());
    EXPECT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), 603);
}

TEST_F(StockWindowsTest, ThePickerWritesAnExpiryDateIntoTheLine)
{
    db().executeScript(s(
        "INSERT INTO INVExpDate (INV_NUM, ExpDate, BBalQnt, WardQnt, SadrQnt, LBalQnt) VALUES "
        "(601, '2026-09-30', 0, 10, 4, 6), (601, '2026-06-30', 0, 5, 5, 0),"
        "(601, '2027-01-31', 2, 0, 0, 2), (602, '2026-12-31', 0, 1, 3, -2);"));
    const qint64 bill = addBill(2, 1, QDate(2026, 3, 1));
    addLine(bill, 601, 2, 1);
    addLine(bill, 602, 2, 1);
    dm->fbills.open();
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), bill));
    dm->fborder.open();
    ASSERT_EQ(dm->fborder.recordCount(), 2);
    dm->finmast.open();
    ASSERT_TRUE(dm->finmast.locate(s("M_NUM"), 500));
    dm->BrowseMode = false;

    // OK on the second date listed.
    dm->LineItemNo = 601;
    whenModal<TExpDateF>([](TExpDateF &picker) {
        EXPECT_EQ(picker.EditItemName->text(), s("صابون"));
        EXPECT_EQ(picker.QExpDates.recordCount(), 2);   // balances above 0 only
        picker.QExpDates.last();
        picker.BitBtn1->click();
    });
    TExpDateF::pick();
    EXPECT_EQ(dm->fborder.field(s("Or_ExpDate")).asDate(), QDate(2027, 1, 31));
    EXPECT_EQ(dm->fborder.state(), Platform::DatasetState::Edit);
    EXPECT_TRUE(dm->SearchPicked);
    EXPECT_FALSE(dm->BrowseMode);
    EXPECT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), 601);
    dm->fborder.cancel();

    // A double click writes and stays; cancel then keeps the date.
    whenModal<TExpDateF>([](TExpDateF &picker) {
        picker.QExpDates.first();
        picker.chooseRow();
        EXPECT_TRUE(picker.isVisible());
        picker.BitBtn2->click();
    });
    TExpDateF::pick();
    EXPECT_EQ(dm->fborder.field(s("Or_ExpDate")).asDate(), QDate(2026, 9, 30));
    dm->fborder.cancel();

    // An item without a date in stock lists nothing and OK writes nothing.
    dm->fborder.next();
    dm->LineItemNo = 602;
    whenModal<TExpDateF>([](TExpDateF &picker) {
        EXPECT_EQ(picker.QExpDates.recordCount(), 0);
        picker.BitBtn1->click();
    });
    TExpDateF::pick();
    EXPECT_TRUE(dm->fborder.field(s("Or_ExpDate")).isNull());
    EXPECT_EQ(dm->fborder.state(), Platform::DatasetState::Browse);
}

TEST_F(StockWindowsTest, ThePersonnelListsAreEditedThroughTheRegistry)
{
    db().executeScript(s("INSERT INTO WDegree (Num, Name) VALUES (1, 'الأولى');"
                         "INSERT INTO Worker (W_Num, W_Degree) VALUES (1, 1);"));
    dm->DocType = 228;
    whenModal<TINVBRNCH>([this](TINVBRNCH &window) {
        ASSERT_NE(window.CodeTable(), nullptr);
        EXPECT_EQ(window.CodeTable()->tableName(), s("WDegree"));
        EXPECT_EQ(window.PageControl->currentWidget(), window.TabGeneral);
        EXPECT_EQ(window.GeneralGroup->title(), s("الدرجة الوظيفية"));
        window.BNewClick();
        EXPECT_EQ(window.CodeTable()->field(s("Num")).asInt(), 2);
        window.CodeTable()->field(s("Name")).setValue(s("الثانية"));
        window.BSaveClick();
        // Degree 1 is held by an employee.
        ASSERT_TRUE(window.CodeTable()->locate(s("Num"), 1));
        window.BDelClick();
        EXPECT_EQ(m_messages.lastText(), s("يوجد ملفات مرتبطة به  .. لا يمكن حذفه"));
        QApplication::processEvents();
        screenshot(window, "code-table-general.png");
        window.close();
    });
    EXPECT_TRUE(Admin::openRegisteredWindow(s("TINVBRNCH"), nullptr, 14, s("الدرجة الوظيفية")));
    EXPECT_EQ(value("SELECT group_concat(Name, '|') FROM WDegree").toString(),
              s("الأولى|الثانية"));

    // An opener may hand over its own dataset of the list; it is edited and left open.
    Platform::Dataset handed(&db());
    handed.setTableName(s("WDegree"));
    handed.setIndexFieldNames(s("Num"));
    QWidget *instance = Admin::MenuWindows::find(s("TINVBRNCH"))->instance(nullptr, false);
    instance->setProperty("CodeDataset", QVariant::fromValue<QObject *>(&handed));
    whenModal<TINVBRNCH>([&handed](TINVBRNCH &window) {
        EXPECT_EQ(window.CodeTable(), &handed);
        EXPECT_EQ(handed.recordCount(), 2);
        window.close();
    });
    EXPECT_TRUE(Admin::openRegisteredWindow(s("TINVBRNCH"), nullptr, 14, s("الدرجة الوظيفية")));
    EXPECT_TRUE(handed.isActive());
}

TEST_F(StockWindowsTest, EnterAfterASaveInTheCodeTablesAddsAndNeverDeletes)
{
    // New, the name typed, Enter to Save, Enter: saved, the keyboard on New (never on Delete,
    // which stands next to Save), and the next Enter starts another row.
    const struct
    {
        const char *entry;
        const char *table;
    } cases[] = {{"N286", "Projects"}, {"N253", "UnitsTypes"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        const QString count = s("SELECT COUNT(*) FROM ") + s(c.table);
        const int before = db().scalar(count).toInt();
        whenModal<TINVBRNCH>([&](TINVBRNCH &window) {
            QApplication::setActiveWindow(&window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            QAbstractButton *newButton = window.findButton(s("BNew"));
            newButton->setFocus();
            press(Qt::Key_Return);
            press(Qt::Key_Return);   // the proposed number
            typeText(QApplication::focusWidget(), s("مشروع الميناء"));
            press(Qt::Key_Return);
            ASSERT_EQ(QApplication::focusWidget(), window.findButton(s("Bsave")));
            press(Qt::Key_Return);
            EXPECT_EQ(window.CodeTable()->state(), Platform::DatasetState::Browse);
            EXPECT_EQ(QApplication::focusWidget(), newButton);
            press(Qt::Key_Return);
            EXPECT_EQ(window.CodeTable()->state(), Platform::DatasetState::Insert);
            window.CodeTable()->cancel();
            window.close();
        });
        const Admin::MenuEntry *entry = Admin::findMenuEntry(s(c.entry));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(Admin::openMenuEntry(*entry, nullptr, s("الشركة الأولى"), *dm));
        EXPECT_EQ(db().scalar(count).toInt(), before + 1);
        EXPECT_EQ(db().scalar(count + s(" WHERE Name = :n"), {{s("n"), s("مشروع الميناء")}}).toInt(),
                  1);
    }
}

TEST_F(StockWindowsTest, TheStoresPrintListsEveryStore)
{
    db().execute(s("INSERT INTO INVENTORY (INVN_NO, INVN_DESC, INVN_ADRS, INVN_TEL, INVN_AMEN) "
                   "VALUES (2, 'مخزن الفرع', 'إربد - شارع الجامعة', '027250000', 'محمود')"));
    dm->DocType = 45;
    whenModal<TINVBRNCH>([this](TINVBRNCH &window) {
        EXPECT_EQ(window.PageControl->currentWidget(), window.TabStores);
        EXPECT_EQ(window.QInvStat.recordCount(), 0);
        window.addStoreToAllItems();   // the current store (the last) to the five items
        EXPECT_EQ(window.QInvStatSum.field(s("cinv_num")).asInt(), 5);
        QApplication::processEvents();
        // Both lists of stores show eight rows, the statistics its columns whole, and the
        // window still fits the screen.
        TestSupport::expectWindowFits(window, window.StoresGrid);
        TestSupport::expectWindowFits(window, window.StatisticsGrid);
        // Both show their columns whole beside the fields, however narrow the window is made.
        TestSupport::expectColumnsWhole(window, {window.StoresGrid, window.StatisticsGrid});
        screenshot(window, "code-table-stores.png");
        Platform::Report report = window.storesReport();
        TFrmPreview preview;
        TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
        ASSERT_TRUE(preview.prepareReport(report));
        const QString printed = preview.preparedReport()->text();
        for (const char *expected : {"المخازن الفرعية", "المخزن الرئيسي", "مخزن الفرع",
                                     "إربد - شارع الجامعة", "027250000", "محمود", "أمين المخزن",
                                     "رقم التلفون"})
            EXPECT_TRUE(printed.contains(s(expected))) << expected << "\n" << printed.toStdString();
        preview.resize(1000, 760);
        preview.show();
        QApplication::processEvents();
        screenshot(preview, "stores-print.png");
        window.close();
    });
    const Admin::MenuEntry *entry = Admin::findMenuEntry(s("N21"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(Admin::openMenuEntry(*entry, nullptr, s("الشركة الأولى"), *dm));
}

TEST_F(StockWindowsTest, TheKitchensChooseAmongTheInstalledPrinters)
{
    const QStringList printers = Core::Printers::printerNames();
    if (printers.isEmpty())
        GTEST_SKIP() << "no print queue";
    db().execute(s("INSERT INTO Kitchens (Num, Name, PrinterName) VALUES (1, 'المطبخ', :p)"),
                 {{s("p"), printers.first()}});
    dm->DocType = 202;
    whenModal<TINVBRNCH>([&](TINVBRNCH &window) {
        EXPECT_EQ(window.PageControl->currentWidget(), window.TabKitchens);
        QStringList listed;
        for (int i = 0; i < window.ComboBox1->count(); ++i)
            listed.append(window.ComboBox1->itemText(i));
        EXPECT_EQ(listed, printers);
        EXPECT_EQ(window.ComboBox1->currentText(), printers.first());
        window.close();
    });
    const Admin::MenuEntry *entry = Admin::findMenuEntry(s("N236"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(Admin::openMenuEntry(*entry, nullptr, s("الشركة الأولى"), *dm));
}

// A hall saved, then edited, takes its tables in its tables grid as a person types them: the
// number typed starts the first table, and Enter past the last cell, Down on the last row and
// Insert each start the next; Save stores them under the hall.
TEST_F(StockWindowsTest, AHallTakesItsTablesFromTheKeyboard)
{
    dm->DocType = 201;
    whenModal<TINVBRNCH>([&](TINVBRNCH &window) {
        const auto closing = qScopeGuard([&window] { window.close(); });
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(window.PageControl->currentWidget(), window.TabHalls);
        window.findButton(s("BNew"))->click();
        typeText(QApplication::focusWidget(), s("4"));
        press(Qt::Key_Return);
        typeText(QApplication::focusWidget(), s("الصالة الرئيسية"));
        press(Qt::Key_Return);
        window.findButton(s("Bsave"))->click();
        ASSERT_EQ(countWhere("SELECT count(*) FROM Hales WHERE Num = 4"), 1)
            << m_messages.shownTexts().join(s("|")).toStdString();

        window.findButton(s("BEdit"))->click();
        Platform::DataGrid *tables = window.TablesGrid;
        tables->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(tables->hasFocus());
        ASSERT_FALSE(tables->isReadOnly());
        ASSERT_TRUE(dm->HalesTables.isActive());
        const struct
        {
            const char *number;
            std::function<void()> next;   // what starts the next table
        } typed[] = {
            {"1", [&] {
                 for (int press = 0; press < 10 && tables->model()->rowCount() < 2; ++press)
                     QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             }},
            {"2", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); }},
            {"3", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert); }},
            {"5", [] {}},
        };
        int rows = 0;
        for (const auto &table : typed) {
            SCOPED_TRACE(table.number);
            if (rows > 0) {   // the key before started this table's row
                ASSERT_EQ(tables->model()->rowCount(), rows + 1);
                EXPECT_EQ(tables->currentFieldName(), s("TNum"));
            }
            typeText(tables, s(table.number));
            ASSERT_EQ(tables->model()->rowCount(), rows + 1);
            press(Qt::Key_Return);
            EXPECT_EQ(tables->currentFieldName(), s("Name"));
            table.next();
            ++rows;
        }
        window.findButton(s("Bsave"))->click();
        EXPECT_EQ(value("SELECT group_concat(TNum) FROM (SELECT TNum FROM HalesTables "
                        "WHERE HNum = 4 ORDER BY TNum)").toString(),
                  s("1,2,3,5"));
        EXPECT_EQ(countWhere("SELECT count(*) FROM HalesTables"), 4);
        EXPECT_TRUE(m_messages.shownTexts().isEmpty())
            << m_messages.shownTexts().join(s("|")).toStdString();
    });
    const Admin::MenuEntry *entry = Admin::findMenuEntry(s("N231"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(Admin::openMenuEntry(*entry, nullptr, s("الشركة الأولى"), *dm));
}

// A third-level place of the geography page typed as a person types it and saved by the level's
// Save: a new row left without a name is dropped without a word; a name without its number, or
// with the number of another place under the same second level, is refused before anything is
// stored, in words that name the box, and the keyboard goes to that number.
TEST_F(StockWindowsTest, TheGeographysThirdLevelRefusesAPlaceWithoutItsOwnNumber)
{
    db().executeScript(s("INSERT INTO AcLocation (Num, Name) VALUES (1, 'الأردن');"
                         "INSERT INTO AcSLocation (Num, Num2, Name) VALUES (1, 1, 'عمان');"
                         "INSERT INTO AcSLocation3 (Num, Num2, Num3, Name) "
                         "VALUES (1, 1, 1, 'الشميساني');"));
    const struct
    {
        const char *name;
        const char *number;   // typed over the proposed one; nullptr keeps it
        const char *message;   // nullptr: none
        int rows;   // third-level rows stored after
    } cases[] = {
        {"", nullptr, nullptr, 1},
        {"حي النخيل", "", "يجب تسجيل الرقم في المستوى الثالث", 1},
        {"حي النخيل", "1", "خطأ : الرقم مسجل", 1},
        {"حي النخيل", "2", nullptr, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + (c.number ? c.number : "proposed"));
        db().execute(s("DELETE FROM AcSLocation3 WHERE Num3 <> 1"));
        m_messages.clear();
        whenModal<TINVBRNCH>([&](TINVBRNCH &window) {
            const auto closing = qScopeGuard([this, &window] {
                if (dm->AcSLocation3.isEditing())
                    dm->AcSLocation3.cancel();
                window.close();
            });
            QApplication::setActiveWindow(&window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            ASSERT_EQ(window.PageControl->currentWidget(), window.TabGeography);
            auto *number = window.findChild<QLineEdit *>(s("DBEditNum3"));
            auto *name = window.findChild<QLineEdit *>(s("DBEditName3"));
            window.findButton(s("BEdit"))->click();
            window.findButton(s("BLevel3New"))->click();
            ASSERT_TRUE(name->hasFocus()) << TestSupport::focusName();
            typeText(name, s(c.name));
            if (c.number) {
                press(Qt::Key_Backtab);
                ASSERT_EQ(QApplication::focusWidget(), number) << TestSupport::focusName();
                QTest::keyClick(number, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(number, Qt::Key_Backspace);
                typeText(number, s(c.number));
            }
            window.findButton(s("BLevel3Save"))->click();
            const QStringList shown = m_messages.shownTexts();
            if (c.message) {
                EXPECT_EQ(shown, QStringList{s(c.message)});
                EXPECT_EQ(QApplication::focusWidget(), number) << TestSupport::focusName();
            } else {
                EXPECT_TRUE(shown.isEmpty()) << shown.join(s("|")).toStdString();
                EXPECT_FALSE(dm->AcSLocation3.isEditing());
            }
        });
        const Admin::MenuEntry *entry = Admin::findMenuEntry(s("N278"));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(Admin::openMenuEntry(*entry, nullptr, s("الشركة الأولى"), *dm));
        EXPECT_EQ(countWhere("SELECT count(*) FROM AcSLocation3"), c.rows);
    }
}

// The halls page shows the halls and the tables of the hall with every column whole (a booked
// table's name, date, period, mobile number and notes) when the window is made as small as it
// goes, without a sideways scroll, and the window fits the screen.
TEST_F(StockWindowsTest, TheHallsAndTheirTablesShowEveryColumnWhole)
{
    db().executeScript(s(
        "INSERT INTO Hales (Num, Name, Notes) VALUES (1, 'الصالة الرئيسية الكبرى', '');"
        "INSERT INTO HalesTables (HNum, TNum, Flag, Name, BDate, Period, Jawwal, Notes) VALUES "
        "(1, 12, 1, 'عبد الرحمن الخطيب', '2026-12-20', 1, '0791234567', 'قرب النافذة'),"
        "(1, 13, 0, '', NULL, NULL, '', '');"));
    dm->DocType = 201;
    whenModal<TINVBRNCH>([&](TINVBRNCH &window) {
        const auto closing = qScopeGuard([&window] { window.close(); });
        QApplication::processEvents();
        ASSERT_EQ(window.PageControl->currentWidget(), window.TabHalls);
        ASSERT_EQ(window.TablesGrid->model()->rowCount(), 2);
        TestSupport::expectWindowFits(window, window.TablesGrid);
        TestSupport::expectColumnsWhole(window, {window.HallsGrid, window.TablesGrid});
        screenshot(window, "code-table-halls.png");
    });
    const Admin::MenuEntry *entry = Admin::findMenuEntry(s("N231"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(Admin::openMenuEntry(*entry, nullptr, s("الشركة الأولى"), *dm));
}

// With sub-stores in use, an item being edited takes another store in its sub-stores grid from
// the keyboard (Down on the last row, Insert), and F8 stores it with the item.
TEST_F(StockWindowsTest, TheCardTakesAnotherSubStoreFromTheKeyboard)
{
    dm->UseSubStores = true;
    db().execute(s("INSERT INTO INVENTORY (INVN_NO, INVN_DESC) VALUES (2, 'مخزن الفرع'), "
                   "(3, 'مخزن المعرض')"));
    db().execute(s("INSERT INTO INVMAST (INV_NUM, INV_NO, INV_BBAL, INV_LBAL) "
                   "VALUES (602, 1, 0, 0)"));
    dm->CardNum = 602;
    TInMstform &card = showCard(2);
    ASSERT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), 602);
    press(Qt::Key_F7);
    card.PageControl1->setCurrentWidget(card.TabStores);
    Platform::DataGrid *stores = card.WwDbGrid3;
    stores->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(stores->hasFocus());
    ASSERT_FALSE(stores->isReadOnly());
    ASSERT_EQ(stores->model()->rowCount(), 1);
    for (const auto &[key, store] : {std::pair{Qt::Key_Down, "2"}, std::pair{Qt::Key_Insert, "3"}}) {
        SCOPED_TRACE(store);
        press(key);
        EXPECT_EQ(stores->currentFieldName(), s("INV_NO"));
        typeText(stores, s(store));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    press(Qt::Key_F8);
    EXPECT_EQ(value("SELECT group_concat(INV_NO) FROM (SELECT INV_NO FROM INVMAST "
                    "WHERE INV_NUM = 602 ORDER BY INV_NO)").toString(),
              s("1,2,3"));
    EXPECT_EQ(dm->INVMAST.state(), Platform::DatasetState::Browse);
    EXPECT_TRUE(m_messages.shownTexts().isEmpty())
        << m_messages.shownTexts().join(s("|")).toStdString();
}

// Opening balances typed by keys into an item's sub-stores grid are kept: on the store's row the
// opening quantity typed and Enter, on a new row (Down) the store's number, Enter, its opening,
// Enter; F8 stores both rows with what was typed, the item's opening and balance their sum, and
// the grid shows them after the save. Typed again on the saved card (F7), the new opening
// replaces the old one.
TEST_F(StockWindowsTest, OpeningBalancesTypedIntoTheSubStoresAreKept)
{
    dm->UseSubStores = true;
    dm->CanRebalItems = true;
    db().execute(s("INSERT INTO INVENTORY (INVN_NO, INVN_DESC) VALUES (2, 'مخزن الفرع')"));
    db().execute(s("INSERT INTO INVMAST (INV_NUM, INV_NO, INV_BBAL, INV_LBAL) "
                   "VALUES (602, 1, 0, 0)"));
    dm->CardNum = 602;
    TInMstform &card = showCard(2);
    ASSERT_EQ(dm->finmast.field(s("M_NUM")).asFloat(), 602);
    Platform::DataGrid *stores = card.WwDbGrid3;
    const auto openings = [this] {
        return value("SELECT group_concat(INV_NO || ':' || INV_BBAL || ':' || INV_LBAL, ' ') "
                     "FROM (SELECT * FROM INVMAST WHERE INV_NUM = 602 ORDER BY INV_NO)")
            .toString();
    };
    const auto typeOpenings = [&](const QString &first, const QString &second) {
        press(Qt::Key_F7);
        card.PageControl1->setCurrentWidget(card.TabStores);
        stores->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(stores->hasFocus());
        ASSERT_FALSE(stores->isColumnReadOnly(s("INV_BBAL")));
        // The first store's row, its opening.
        for (int row = stores->currentIndex().row(); row > 0; --row) {
            TestSupport::queueKey(Qt::Key_Up);
            TestSupport::settle();
        }
        ASSERT_EQ(stores->currentIndex().row(), 0);
        stores->setCurrentField(s("INV_BBAL"));
        TestSupport::queueKeys(first + s("\r"));
        TestSupport::settle();
        if (!second.isEmpty()) {
            TestSupport::queueKey(Qt::Key_Down);
            TestSupport::settle();
            EXPECT_EQ(stores->currentFieldName(), s("INV_NO"));
            TestSupport::queueKeys(s("2\r"));
            TestSupport::settle();
            for (int enters = 0; enters < 3 && stores->currentFieldName() != s("INV_BBAL");
                 ++enters) {
                TestSupport::queueKeys(s("\r"));
                TestSupport::settle();
            }
            EXPECT_EQ(stores->currentFieldName(), s("INV_BBAL"));
            TestSupport::queueKeys(second + s("\r"));
            TestSupport::settle();
        }
        TestSupport::queueKey(Qt::Key_F8);
        TestSupport::settle();
        EXPECT_TRUE(m_messages.shownTexts().isEmpty())
            << m_messages.shownTexts().join(s("|")).toStdString();
    };
    typeOpenings(s("12"), s("5.5"));
    EXPECT_EQ(openings(), s("1:12.0:12.0 2:5.5:5.5"));
    EXPECT_DOUBLE_EQ(value("SELECT M_BBAL FROM Finmast WHERE M_NUM = 602").toDouble(), 17.5);
    EXPECT_DOUBLE_EQ(value("SELECT M_LBAL FROM Finmast WHERE M_NUM = 602").toDouble(), 17.5);
    const int opening = stores->columnOfField(s("INV_BBAL"));
    EXPECT_EQ(stores->model()->index(0, opening).data().toString().toDouble(), 12);
    // The card shows the item's opening as its stores make it.
    EXPECT_EQ(card.Dbedit7->text().toDouble(), 17.5);

    typeOpenings(s("20"), QString());
    EXPECT_EQ(openings(), s("1:20.0:20.0 2:5.5:5.5"));
    EXPECT_DOUBLE_EQ(value("SELECT M_BBAL FROM Finmast WHERE M_NUM = 602").toDouble(), 25.5);
}

TEST_F(StockWindowsTest, TheMenuRowsOpenTheStockWindows)
{
    const struct
    {
        const char *entry;
        const char *window;
        int type;
        int tag;
    } cases[] = {
        {"N28", "TInMstform", 40, 0},
        {"N21", "TINVBRNCH", 45, 0},
        {"N245", "TINVBRNCH", 220, 5},
        {"N278", "TINVBRNCH", 227, 8},
        {"N231", "TINVBRNCH", 201, 1},
        {"SpeedButton2", "TSrchInvf", 40, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        const Admin::MenuEntry *entry = Admin::findMenuEntry(s(c.entry));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(Admin::MenuWindows::contains(s(c.window)));
        dm->DocType = 40;
        QString shownClass;
        int shownType = 0;
        int shownTag = -1;
        whenModal<Platform::FormWindow>([&](Platform::FormWindow &window) {
            shownClass = QString::fromLatin1(window.metaObject()->className());
            shownType = dm->DocType;
            shownTag = window.tag();
            window.close();
        });
        ASSERT_TRUE(Admin::openMenuEntry(*entry, nullptr, s("الشركة الأولى"), *dm));
        EXPECT_EQ(shownClass, s(c.window));
        EXPECT_EQ(shownType, c.type);
        EXPECT_EQ(shownTag, c.tag);
    }
}

// After F8 the box the keyboard was in turns read-only or off; the keyboard must not slip by
// itself onto a button the next Enter would press (the picture's file dialog), but wait on
// "جديد" for the next item.
TEST_F(StockWindowsTest, AfterSaveTheKeyboardWaitsOnNewNotOnThePicturesButton)
{
    dm->CardNum = 0;
    TInMstform &card = showCard(0);
    TestSupport::pressKey(Qt::Key_F6);
    QWidget *price = card.findChild<QWidget *>(s("DBEditM_slpr1"));
    ASSERT_NE(price, nullptr);
    for (int enters = 0; enters < 40 && !TestSupport::focusIsIn(price); ++enters) {
        if (QApplication::focusWidget() == card.DBEditName)
            TestSupport::typeKeys(s("صنف يحفظ بالمفاتيح"));
        TestSupport::pressKey(Qt::Key_Return);
    }
    ASSERT_TRUE(TestSupport::focusIsIn(price));
    TestSupport::typeKeys(s("5"));
    TestSupport::pressKey(Qt::Key_Return);
    const std::string before = TestSupport::focusName();
    TestSupport::pressKey(Qt::Key_F8);
    ASSERT_EQ(dm->finmast.state(), Platform::DatasetState::Browse)
        << m_messages.lastText().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), card.findButton(s("BNew")))
        << "from " << before << " to " << TestSupport::focusName();
}

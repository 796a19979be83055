#include "documents/documentwindows.h"
#include "documents/tbillform.h"
#include "restaurantfixture.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include "admin/menuwindows.h"
#include "core/tdm1f.h"
#include "platform/keyboard.h"
#include "platform/messageservice.h"
#include "platform/widgets/datagrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>

using TestSupport::buttonsOutOfSight;
using TestSupport::LeastGridRows;
using TestSupport::ScreenWidth;
using TestSupport::screenshot;
using TestSupport::settle;
using TestSupport::visibleRows;
using TestSupport::whenModal;

constexpr int RoomHeight = TestSupport::ScreenHeight - TestSupport::TitleBarAllowance;

namespace {

// A document window as the menu opens it: class, menu caption, document type, work type, the
// object name of its main grid (none: no grid), and whether the type shows every page under the
// lines (salesman, cash payment, serial numbers), and whether the company uses sub-stores.
struct ScreenCase
{
    const char *name;
    const char *windowClass;
    const char *caption;
    int type;
    int workType;
    const char *grid;
    bool allPages = false;
    bool subStores = false;
};

// The document entry windows, each as its menu row opens it.
const ScreenCase ScreenCases[] = {
    {"bill", "Tbillform", "فاتورة مبيعات", 1, 0, "WwDbGrid1"},
    {"bill_stock", "Tbillform", "فاتورة مبيعات", 1, 4, "WwDbGrid1"},
    {"bill_gold", "Tbillform", "فاتورة مبيعات", 1, 5, "WwDbGrid1"},
    {"bill_weights", "Tbillform", "فاتورة مبيعات", 1, 7, "WwDbGrid1"},
    {"purchase", "Tbillform", "فاتورة مشتريات", 3, 0, "WwDbGrid1"},
    {"pos", "TSaleBilF", "تسجيل نقطة مبيعات", 1, 0, "WwDbGrid1"},
    {"restaurant", "TRestSaleBilF", "تسجيل مبيعات مطعم", 1, 3, "WwDbGrid1"},
    {"restaurant_order", "TRestSaleBilF", "تسجيل طلبية مطعم", 20, 3, "WwDbGrid1"},
    {"fuel", "TPetrSaleBilF", "تسجيل مبيعات محروقات", 1, 1, "WwDbGrid1"},
    {"dispatch", "TIrsFrm", "سند إرسالية", 20, 0, "WwDbGrid1"},
    {"transfer_stores", "TIrsFrm", "إرسالية داخلية صادرة", 30, 0, "WwDbGrid1", false, true},
    {"customs", "TBayanF", "بيان جمركي", 130, 0, "WwDbGrid1"},
    {"expenses", "TExpBillFrm", "فاتورة مصاريف", 50, 0, "wwDBGrid1"},
    {"note", "TIsharF", "إشعار مدين", 51, 0, nullptr},
    {"bill_all_pages", "Tbillform", "فاتورة مبيعات", 1, 0, "WwDbGrid1", true},
    {"purchase_all_pages", "Tbillform", "فاتورة مشتريات", 3, 0, "WwDbGrid1", true},
};

} // namespace

// The document entry windows on a 1280 x 800 screen, each opened from the menu as shown.
class DocumentScreensTest : public RestaurantTest
{
protected:
    void SetUp() override
    {
        RestaurantTest::SetUp();
        Documents::registerDocumentWindows();
        Platform::setKeyboard(&keyboard);
        db().execute(s("INSERT OR REPLACE INTO INVENTORY (INVN_NO, INVN_DESC) "
                       "VALUES (1, 'مضخة البنزين 1')"));
        db().execute(s("INSERT INTO INVMAST (INV_NO, INV_NUM) VALUES (1, 10)"));
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
    }

    void TearDown() override
    {
        Platform::setKeyboard(nullptr);
        RestaurantTest::TearDown();
    }

    // Opens the window of `c` from the menu and runs `act` on it once it shows.
    void withWindow(const ScreenCase &c, const std::function<void(QWidget &)> &act)
    {
        dm->DocType = c.type;
        dm->DocSide = 1;
        dm->WorkType = c.workType;
        dm->BrowseMode = true;
        dm->NewRecordMode = false;
        dm->BilPayAmnt = c.allPages;
        dm->UseSubStores = c.subStores;
        db().execute(s("UPDATE Counters SET ShowSalesMan = :a, ShowSerNo = :a "
                       "WHERE Counter_No = :t"),
                     {{s("a"), int(c.allPages)}, {s("t"), c.type}});
        QPointer<QTimer> watch = whenModal<QWidget>([act](QWidget &window) {
            QApplication::setActiveWindow(&window);
            act(window);
            if (window.isVisible())
                window.close();
        });
        Admin::openRegisteredWindow(s(c.windowClass), nullptr, 0, s(c.caption));
        delete watch;
    }

    Platform::RecordingKeyboard keyboard;
};

// Each window, as shown: its least size fits the screen, it opens no larger than the screen, and
// at its least size its buttons are in sight and its lines grid shows eight rows.
TEST_F(DocumentScreensTest, EveryDocumentWindowFitsTheScreenWithRoomForItsLines)
{
    for (const ScreenCase &c : ScreenCases) {
        SCOPED_TRACE(c.name);
        bool shown = false;
        withWindow(c, [&](QWidget &window) {
            shown = true;
            settle();
            const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
            EXPECT_LE(least.width(), ScreenWidth) << least.width() << "x" << least.height();
            EXPECT_LE(least.height(), RoomHeight) << least.width() << "x" << least.height();
            if (!window.isMaximized()) {
                EXPECT_LE(window.width(), ScreenWidth) << window.width();
                EXPECT_LE(window.height(), RoomHeight) << window.height();
            }
            window.resize(least);
            settle();
            EXPECT_EQ(buttonsOutOfSight(window).join(s(", ")).toStdString(), "");
            if (c.grid) {
                QAbstractItemView *grid = TestSupport::windowGrid(window, s(c.grid));
                ASSERT_NE(grid, nullptr) << c.grid;
                EXPECT_GE(visibleRows(*grid), LeastGridRows)
                    << grid->viewport()->height() << " px of rows "
                    << TestSupport::gridRowHeight(*grid) << " px high at " << least.width() << "x"
                    << least.height();
            }
            screenshot(window, (std::string("screen_") + c.name + ".png").c_str());
        });
        EXPECT_TRUE(shown);
    }
}

// Each window, as shown and at its least size, passes the window check, and every tab of its
// pages shows whole: no caption stands behind the tab bar's scroll arrows or beside it.
TEST_F(DocumentScreensTest, EveryPageTabOfTheDocumentWindowsShowsWhole)
{
    for (const ScreenCase &c : ScreenCases) {
        SCOPED_TRACE(c.name);
        bool shown = false;
        withWindow(c, [&](QWidget &window) {
            shown = true;
            settle();
            TestSupport::expectWindowFits(window, c.grid);
            EXPECT_EQ(TestSupport::tabsCutShort(window).join(s(", ")).toStdString(), "")
                << window.width() << "x" << window.height();
            window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
            settle();
            EXPECT_EQ(TestSupport::tabsCutShort(window).join(s(", ")).toStdString(), "")
                << window.width() << "x" << window.height();
        });
        EXPECT_TRUE(shown);
    }
}

// The document's stamps (when it was made and last changed) show their date and time whole,
// also with the window at its least size.
TEST_F(DocumentScreensTest, TheStampsShowTheirDateAndTimeWhole)
{
    const QDateTime made(QDate(2026, 12, 14), QTime(8, 31, 45));
    const QDateTime changed(QDate(2026, 12, 14), QTime(9, 2, 7));
    for (const ScreenCase &c : ScreenCases) {
        const std::string name = c.name;
        if (name != "bill" && name != "restaurant" && name != "restaurant_order"
            && name != "fuel" && name != "expenses" && name != "note" && name != "dispatch")
            continue;
        SCOPED_TRACE(c.name);
        bool shown = false;
        withWindow(c, [&](QWidget &window) {
            shown = true;
            settle();
            auto *add = window.findChild<QAbstractButton *>(s("BNew"));
            ASSERT_NE(add, nullptr);
            add->click();
            settle();
            if (!dm->fbills.isEditing())
                dm->fbills.edit();
            dm->fbills.field(s("CrDate")).setValue(made);
            dm->fbills.field(s("UpdDate")).setValue(changed);
            // Some windows keep the stamps on a page of their own: each page that holds a
            // stamp is brought up.
            for (const QLabel *label : window.findChildren<QLabel *>()) {
                if (label->text() != made.toString(s("dd/MM/yyyy HH:mm:ss")))
                    continue;
                for (QWidget *page = label->parentWidget(); page && page != &window;
                     page = page->parentWidget())
                    if (auto *pages = qobject_cast<QTabWidget *>(
                            page->parentWidget() ? page->parentWidget()->parentWidget()
                                                 : nullptr))
                        pages->setCurrentWidget(page);
            }
            for (bool least : {false, true}) {
                SCOPED_TRACE(least ? "least" : "as opened");
                if (least)
                    window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
                settle();
                for (const QDateTime &stamp : {made, changed}) {
                    const QString text = stamp.toString(s("dd/MM/yyyy HH:mm:ss"));
                    const QLabel *found = nullptr;
                    for (const QLabel *label : window.findChildren<QLabel *>())
                        if (label->text() == text && label->isVisibleTo(&window))
                            found = label;
                    ASSERT_NE(found, nullptr) << text.toStdString();
                    EXPECT_GE(found->contentsRect().width(),
                              found->fontMetrics().horizontalAdvance(text))
                        << text.toStdString() << " in " << found->width() << " px";
                    // Nothing else is drawn over it.
                    const QRect place(found->mapTo(&window, QPoint()), found->size());
                    for (const QLabel *other : window.findChildren<QLabel *>()) {
                        if (other == found || !other->isVisibleTo(&window))
                            continue;
                        const QRect otherPlace(other->mapTo(&window, QPoint()), other->size());
                        EXPECT_FALSE(place.intersects(otherPlace))
                            << text.toStdString() << " under " << other->text().toStdString();
                    }
                }
                // Their captions show whole.
                for (const char *caption : {"إنشاء", "تعديل"}) {
                    const QLabel *found = nullptr;
                    for (const QLabel *label : window.findChildren<QLabel *>())
                        if (label->text() == s(caption) && label->isVisibleTo(&window))
                            found = label;
                    ASSERT_NE(found, nullptr) << caption;
                    EXPECT_GE(found->contentsRect().width(),
                              found->fontMetrics().horizontalAdvance(found->text()))
                        << caption << " in " << found->width() << " px";
                }
            }
            dm->fbills.cancel();
        });
        EXPECT_TRUE(shown);
    }
}

namespace {

// The title the lines grid of `window` shows over the column of `field`.
QString columnTitle(QWidget &window, const char *field)
{
    auto *grid = window.findChild<Platform::DataGrid *>(QStringLiteral("WwDbGrid1"));
    const int column = grid ? grid->columnOfField(QString::fromLatin1(field)) : -1;
    return column < 0 ? QString()
                      : grid->model()->headerData(column, Qt::Horizontal).toString();
}

// The caption beside `field` (the label whose buddy it is) in `window`.
QString captionOf(QWidget &window, const char *field)
{
    auto *edit = window.findChild<QWidget *>(QString::fromLatin1(field));
    for (QLabel *label : window.findChildren<QLabel *>())
        if (edit && label->buddy() == edit)
            return label->text();
    return QString();
}

// The texts of the visible labels of `box` in `window`.
QStringList labelTexts(QWidget &window, const char *box)
{
    QStringList texts;
    if (auto *parent = window.findChild<QWidget *>(QString::fromLatin1(box)))
        for (QLabel *label : parent->findChildren<QLabel *>())
            texts << label->text();
    return texts;
}

} // namespace

// The bill's lines are titled for the work type: gold weighs by carat and weight, poultry by
// gross and empty weight; other work types keep the usual titles.
TEST_F(DocumentScreensTest, TheBillsLinesAreTitledForTheWorkType)
{
    const struct
    {
        int workType;
        const char *height, *width, *quantity;
    } cases[] = {
        {0, "إرتفاع", "عرض", "الكمية "},
        {4, "إرتفاع", "عرض", "الكمية "},
        {5, "عيار الذهب", "عرض", "الوزن"},
        {7, "وزن الفارغ", "الوزن الكلي", "الكمية "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.workType);
        const ScreenCase bill{"bill", "Tbillform", "فاتورة مبيعات", 1, c.workType, nullptr};
        withWindow(bill, [&](QWidget &window) {
            EXPECT_EQ(columnTitle(window, "Or_Height"), s(c.height));
            EXPECT_EQ(columnTitle(window, "Or_Width"), s(c.width));
            EXPECT_EQ(columnTitle(window, "Or_qnt"), s(c.quantity));
        });
    }
    // The dispatch window titles poultry's weights, and has no gold.
    for (const auto &[workType, height] : {std::pair{5, "إرتفاع"}, std::pair{7, "وزن الفارغ"}}) {
        SCOPED_TRACE(workType);
        const ScreenCase dispatch{"dispatch", "TIrsFrm", "سند إرسالية", 20, workType, nullptr};
        withWindow(dispatch, [&](QWidget &window) {
            EXPECT_EQ(columnTitle(window, "Or_Height"), s(height));
        });
    }
}

// The totals of the point of sale and of the restaurant carry their own captions; the bill
// window's restaurant page keeps the bill's.
TEST_F(DocumentScreensTest, TheSaleTotalsCarryTheirWindowsCaptions)
{
    const struct
    {
        ScreenCase window;
        const char *total, *net, *vat, *payable;
    } cases[] = {
        {{"pos", "TSaleBilF", "تسجيل نقطة مبيعات", 1, 0, nullptr}, "المبـــلـــغ الاجـــــمـالــــي",
         "المبـــلـــغ بعـــد الــخــصــم", " ض.م %", "للــــــــــدفــــــــــع"},
        {{"restaurant", "TRestSaleBilF", "تسجيل مبيعات مطعم", 1, 3, nullptr},
         "المبـــلـــغ الاجـــــمـالــــي", "المبـــلـــغ بعـــد الــخــصــم", " ض.م %",
         "مبـلغ الفــاتـــورة للـدفـــع"},
        {{"bill", "Tbillform", "فاتورة مبيعات", 1, 3, nullptr}, "المبلغ الاجمالي",
         "المبلغ بعد الخصم    ", "قيمة ض.م %", "مــبـلــغ الــفــاتـــورة للــــدفـــع "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window.name);
        withWindow(c.window, [&](QWidget &window) {
            EXPECT_EQ(captionOf(window, "DBEdit2"), s(c.total));
            EXPECT_EQ(captionOf(window, "DBEdit10"), s(c.net));
            EXPECT_EQ(captionOf(window, "DBEdit6"), s(c.vat));
            EXPECT_EQ(captionOf(window, "DBEdit3"), s(c.payable));
            EXPECT_EQ(captionOf(window, "DBEdit8"), s("خصم %"));
            EXPECT_EQ(captionOf(window, "DBEdit7"), s("مبلغ الضريبة"));
        });
    }
}

// With a minimum charge the restaurant bill shows its box with the guests and the minimum per
// adult and per child, each under its caption; an order, which is not charged, does not. The
// card's type and number are in the payment box, hidden.
TEST_F(DocumentScreensTest, TheRestaurantShowsItsMinimumChargePerGuest)
{
    dm->MinCharge = true;
    dm->MinChargeAdult = 12.5;
    dm->MinChargeChild = 6;
    const ScreenCase bill{"restaurant", "TRestSaleBilF", "تسجيل مبيعات مطعم", 1, 3, nullptr};
    withWindow(bill, [&](QWidget &window) {
        settle();
        auto *box = window.findChild<QWidget *>(s("GroupBox7"));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        const QStringList texts = labelTexts(window, "GroupBox7");
        for (const char *caption : {"للحد الأدنى", "عدد الكبار", "عدد الصغار", "حد أدنى للكبار",
                                    "حد أدنى للصغار"})
            EXPECT_TRUE(texts.contains(s(caption))) << caption;
        // The minimums read as the company shows money.
        EXPECT_TRUE(window.findChild<QLabel *>(s("LMinimumAdult"))->text().contains(s("12.50")));
        EXPECT_TRUE(window.findChild<QLabel *>(s("LMinimumChild"))->text().contains(s("6.00")));
        const QStringList payment = labelTexts(window, "PayBox");
        EXPECT_TRUE(payment.contains(s("نوع البطاقة")));
        EXPECT_TRUE(payment.contains(s("رقمها")));
        EXPECT_FALSE(window.findChild<QWidget *>(s("CCName"))->isVisible());
        EXPECT_FALSE(window.findChild<QWidget *>(s("DBEditCCNum"))->isVisible());
        window.resize(window.minimumSizeHint());
        settle();
        EXPECT_EQ(buttonsOutOfSight(window).join(s(", ")).toStdString(), "");
        screenshot(window, "screen_restaurant_minimum.png");
    });
    const ScreenCase order{"order", "TRestSaleBilF", "تسجيل طلبية مطعم", 20, 3, nullptr};
    withWindow(order, [&](QWidget &window) {
        settle();
        EXPECT_FALSE(window.findChild<QWidget *>(s("GroupBox7"))->isVisible());
    });
}

// The point of sale and the restaurant, whose own panels stand beside the bill: the item's
// earlier lines show their titles, figures and three rows whole on their page, and the item's
// prices and balances their captions and figures whole on the side panel, with the lines grid at
// eight rows, as shown and at the window's least size (the restaurant's also with the minimum
// charge per guest above its map).
TEST_F(DocumentScreensTest, TheEarlierLinesAndPricesBesideASidePanelShowWhole)
{
    // Two bills of the retail sales account's (the account a new bill of these windows takes)
    // with the dish (item 7) at large quantities and prices; the dish a point-of-sale item of
    // group 100.
    const double retail = value("SELECT acno FROM Accnts WHERE no = 18").toDouble();
    db().execute(s("UPDATE Finmast SET M_slpr1 = 12345.5, M_lprpr = 9876.25, M_FLW = 100 "
                   "WHERE M_NUM = 7"));
    db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_type, M_FLW, M_ShowInMenu) "
                   "VALUES (100, 'المشاوي', 0, 0, 1)"));
    for (const double quantity : {125.0, 37.5}) {
        startRestaurant(1, 3, 1, retail);
        typeLine({7, quantity, 1234.5});
        typeLine({7, quantity * 2, 1189.25});
        saveRestaurant();
    }
    const bool minCharge = dm->MinCharge;
    const struct
    {
        ScreenCase window;
        bool earlierLines;   // whether typing the line shows the earlier lines
        bool minCharge;      // the restaurant's minimum charge per guest shown above the map
    } cases[] = {
        {{"restaurant", "TRestSaleBilF", "تسجيل مبيعات مطعم", 1, 3, "WwDbGrid1"}, true, false},
        {{"restaurant_minimum", "TRestSaleBilF", "تسجيل مبيعات مطعم", 1, 3, "WwDbGrid1"}, true,
         true},
        {{"pos", "TSaleBilF", "تسجيل نقطة مبيعات", 1, 0, "WwDbGrid1"}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window.name);
        dm->MinCharge = c.minCharge;
        bool shown = false;
        withWindow(c.window, [&](QWidget &shownWindow) {
            shown = true;
            auto &window = static_cast<Tbillform &>(shownWindow);
            settle();
            window.BNew->click();
            settle();
            ASSERT_EQ(dm->fbills.field(s("Bl_acno")).asFloat(), retail);
            if (c.earlierLines) {
                window.WwDbGrid1->setFocus(Qt::TabFocusReason);
                TestSupport::queueKeys(s("7\r"));
            } else {
                auto *items = window.findChild<QTableWidget *>(s("wwDBGrid2Items"));
                ASSERT_NE(items, nullptr);
                ASSERT_GE(items->rowCount(), 1);
                items->setCurrentCell(0, 0);
                emit items->cellDoubleClicked(0, 0);
            }
            settle();
            Platform::DataGrid &earlier = *window.AcSanfGr;
            EXPECT_EQ(earlier.isVisible(), c.earlierLines);
            if (c.earlierLines) {
                ASSERT_EQ(dm->QSanfBills.recordCount(), 4);
            }
            ASSERT_TRUE(window.Panel4->isVisible());
            EXPECT_EQ(window.Label25->text(), s("12,345.50"));
            for (const bool least : {false, true}) {
                SCOPED_TRACE(least ? "least size" : "as shown");
                if (least) {
                    window.showNormal();
                    window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
                    settle();
                }
                TestSupport::expectWindowFits(window, window.WwDbGrid1);
                EXPECT_EQ(TestSupport::labelsCutShort(*window.Panel4).join(s(", "))
                              .toStdString(), "");
                // The earlier lines' page keeps the room of their columns whole.
                EXPECT_GE(earlier.width(), earlier.minimumWidth());
                if (c.earlierLines) {
                    EXPECT_EQ(TestSupport::columnsCutShort(earlier).join(s(", "))
                                  .toStdString(), "") << earlier.width() << " px wide";
                    EXPECT_EQ(TestSupport::cellsCutShort(earlier).join(s(", ")).toStdString(),
                              "");
                    const QHeaderView &titles = *earlier.horizontalHeader();
                    EXPECT_GE(titles.height(), titles.sizeHint().height());
                    EXPECT_GE(TestSupport::visibleRows(earlier), 3)
                        << earlier.viewport()->height() << " px of rows";
                }
                screenshot(window, (std::string("screen_") + c.window.name
                                    + (least ? "_earlier_least.png" : "_earlier.png"))
                                       .c_str());
            }
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
        });
        EXPECT_TRUE(shown);
    }
    dm->MinCharge = minCharge;
}

// The point of sale and the restaurant with every right an administrator has (renumbering,
// prices, purchase prices) and every option that shows more (the barcode and notes columns,
// the bonus, the service, the minimum charge, the cash payment, the salesman and serial pages),
// a document started: the window still fits the screen with its lines' rows.
TEST_F(DocumentScreensTest, TheSaleWindowsFitWithEveryRightAndOption)
{
    dm->IsAdmin = true;
    dm->CanRenumber = true;
    dm->CanEditPrices = true;
    dm->PurchaseAllRight = true;
    dm->ShowBonus = true;
    dm->UseServicePC = true;
    dm->MinCharge = true;
    for (ScreenCase c : ScreenCases) {
        const std::string name = c.name;
        if (name != "pos" && name != "restaurant" && name != "restaurant_order")
            continue;
        SCOPED_TRACE(c.name);
        c.allPages = true;
        db().execute(s("UPDATE Counters SET ShowOrgnNo = 1, ShowOrdrNotes = 1 "
                       "WHERE Counter_No = :t"),
                     {{s("t"), c.type}});
        withWindow(c, [&](QWidget &window) {
            settle();
            auto *add = window.findChild<QAbstractButton *>(s("BNew"));
            ASSERT_NE(add, nullptr);
            add->click();
            settle();
            TestSupport::expectWindowFits(window, c.grid);
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
        });
    }
}

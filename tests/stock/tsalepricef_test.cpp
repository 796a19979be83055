#include "stockfixture.h"

#include "tests/support/columnswhole.h"
#include "tests/support/windowfit.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowtesting.h"

#include "platform/clock.h"
#include "platform/messageservice.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "stock/tsalepricef.h"

#include <QApplication>
#include <QDateEdit>
#include <QRadioButton>
#include <QTabWidget>

class SalePriceWindowTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        addAccount(2101, "زبون أول");
        addItem(10, "سولار");
        db().execute(s("UPDATE Finmast SET M_Weight = 1"));
        db().execute(s("INSERT INTO SalePrice (AcNum, InNum, SDate, SPrice, Discount) VALUES "
                       "(2101, 10, '2026-01-01', 10, 2)"));
        addLine(addBill(1, 1, QDate(2026, 2, 1), 2101), 10, 2, 30);
    }
};

TEST_F(SalePriceWindowTest, RefusesASecondPriceOfTheSameDay)
{
    TSalePriceF window;
    window.setTag(0);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.PageControl1->currentIndex(), 0);
    EXPECT_EQ(window.accountRows().recordCount(), 1);
    window.BNewClick();
    Platform::Dataset &prices = dm->SalePrice;
    prices.field(s("AcNum")).setValue(2101);
    prices.field(s("InNum")).setValue(10);
    prices.field(s("SDate")).setValue(QDate(2026, 1, 1));
    prices.field(s("SPrice")).setValue(12);
    EXPECT_TRUE(window.accountLeft());
    EXPECT_TRUE(window.itemLeft());
    EXPECT_FALSE(window.dateLeft());
    EXPECT_EQ(m_messages.lastText(), s("خطأ: تكرار تاريخ التسعيرة للحساب والصنف والتاريخ"));
    prices.field(s("SDate")).setValue(QDate(2026, 3, 1));
    window.BSaveClick();
    EXPECT_EQ(countWhere("SELECT count(*) FROM SalePrice WHERE AcNum = 2101"), 2);
    EXPECT_EQ(window.accountRows().recordCount(), 2);
    TestSupport::screenshot(window, "sale-prices.png");
    window.close();
}

TEST_F(SalePriceWindowTest, DiscountPageSumsTheDiscountsOwed)
{
    TSalePriceF window;
    window.setTag(1);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.PageControl1->currentIndex(), 1);
    ASSERT_EQ(window.discountSummary().recordCount(), 1);
    EXPECT_DOUBLE_EQ(window.discountSummary().field(s("Amnt")).asFloat(), 60);
    EXPECT_EQ(window.discountDetails().recordCount(), 1);
    TestSupport::screenshot(window, "quantity-discounts.png");
    window.SalesDispatches->setChecked(true);
    EXPECT_EQ(window.discountSummary().recordCount(), 0);
    window.close();
}

// Both pages show every column of their lists whole (the prices' titles, a price of hundreds of
// thousands in the price decimals, a long item name) when the window is made as small as it goes, within the screen.
TEST_F(SalePriceWindowTest, BothPagesShowEveryColumnWhole)
{
    db().execute(s("UPDATE Finmast SET M_name = 'دفتر مدرسي 100 ورقة'"));
    db().execute(s("UPDATE SalePrice SET SPrice = 123456.5, RAmnt = 12345.5, AirLosePc = 12.5"));
    for (int page : {0, 1}) {
        SCOPED_TRACE(page);
        TSalePriceF window;
        window.setTag(page);
        TestSupport::showWindow(window);
        ASSERT_EQ(window.PageControl1->currentIndex(), page);
        const auto grids = page == 0
            ? QList<Platform::DataGrid *>{window.wwDBGrid2, window.wwDBGrid1}
            : QList<Platform::DataGrid *>{window.wwDBGrid3, window.wwDBGrid4};
        for (Platform::DataGrid *grid : grids) {
            SCOPED_TRACE(grid->objectName().toStdString());
            EXPECT_GT(grid->model()->rowCount(), 0);
            // The accounts beside the price's fields are no list of their own rows.
            TestSupport::expectWindowFits(window, grid == window.wwDBGrid2 ? nullptr : grid);
            TestSupport::expectColumnsWhole(window, {grid});
        }
        TestSupport::screenshot(window, page == 0 ? "sale-price-columns.png"
                                                  : "discount-columns.png");
        window.close();
    }
}

// At the window's least size the item's number shows its ten digits whole, and the sale price's
// discount a figure of millions, as the price beside it does.
TEST_F(SalePriceWindowTest, TheItemNumberAndTheDiscountShowWholeAtTheLeastSize)
{
    db().execute(s("UPDATE SalePrice SET InNum = 9876543210, RAmnt = 1234567.125"));
    TSalePriceF window;
    window.setTag(0);
    TestSupport::showWindow(window);
    ASSERT_EQ(window.DBEdit2->text(), s("9876543210"));
    ASSERT_FALSE(window.DBEdit4->text().isEmpty());
    window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
    QApplication::processEvents();
    EXPECT_EQ(TestSupport::editsCutShort(*window.DBEdit2->parentWidget())
                  .join(u'|').toStdString(), "");
    window.close();
}

// A new price typed fast (the account and Enter, which passes the account's read-only name to
// the item, the item's code and Enter, all queued before the window handles the first key, as a
// scanner sends a code) keeps every digit in its box: the account's exit reads the account
// typed, and the item's exit dates the price.
TEST_F(SalePriceWindowTest, AnAccountAndAnItemTypedFastKeepTheirDigits)
{
    TSalePriceF window;
    window.setTag(0);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.BNewClick();
    ASSERT_TRUE(window.DBEdit1->hasFocus());
    TestSupport::queueKeys(s("2101\r10\r"));
    TestSupport::settle();
    Platform::Dataset &prices = dm->SalePrice;
    EXPECT_EQ(prices.field(s("AcNum")).asFloat(), 2101);
    EXPECT_EQ(prices.field(s("InNum")).asFloat(), 10);
    EXPECT_EQ(prices.field(s("SDate")).asDate(), Platform::Clock::today());
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.shownTexts().join(u'|').toStdString();
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_FALSE(window.DBEdit1->hasFocus());
    EXPECT_FALSE(window.DBEdit2->hasFocus());
    window.close();
}

// Opened on the prices, a price saved by keys, the quantity-discount page is reached by
// Ctrl+PageDown and every filter of it by the keyboard: the looks the price rows give the
// window leave the page's choices alone, and choosing "تحديد" for the period enables its dates.
TEST_F(SalePriceWindowTest, TheDiscountFiltersAreReachedByKeysAfterAPriceIsSaved)
{
    TSalePriceF window;
    window.setTag(0);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TestSupport::pressKey(Qt::Key_F6);
    ASSERT_TRUE(window.DBEdit1->hasFocus()) << TestSupport::focusName();
    TestSupport::typeKeys(s("2101\r10\r"));
    dm->SalePrice.field(s("SPrice")).setValue(12);
    TestSupport::pressKey(Qt::Key_F8);
    EXPECT_EQ(countWhere("SELECT count(*) FROM SalePrice WHERE AcNum = 2101"), 2);

    TestSupport::pressKey(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(window.PageControl1->currentIndex(), 1);
    for (QRadioButton *choice : {window.SalesBills, window.SalesDispatches, window.PeriodAll,
                                 window.PeriodChosen, window.AccountsAll, window.AccountsGroup})
        EXPECT_TRUE(choice->isEnabled()) << choice->text().toStdString();
    EXPECT_FALSE(window.FromDate->isEnabled());
    EXPECT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window.SalesBills))
        << TestSupport::focusName();
    EXPECT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window.AccountsAll))
        << TestSupport::focusName();
    ASSERT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window.PeriodAll))
        << TestSupport::focusName();
    // The other choice of the group, to the left of "الكل" in the right-to-left window.
    TestSupport::pressKey(Qt::Key_Left);
    EXPECT_TRUE(window.PeriodChosen->isChecked());
    EXPECT_TRUE(window.FromDate->isEnabled());
    EXPECT_TRUE(TestSupport::pressUntilFocusIn(Qt::Key_Tab, window.FromDate))
        << TestSupport::focusName();
    // A price deleted leaves the page's choices as they were.
    Platform::ScriptedMessageService answers;
    Platform::MessageServiceScope scope(&answers);
    answers.queueAnswer(Platform::MessageService::Answer::Yes);
    window.BDelClick();
    EXPECT_EQ(countWhere("SELECT count(*) FROM SalePrice WHERE AcNum = 2101"), 1);
    for (QRadioButton *choice : {window.SalesBills, window.PeriodAll, window.AccountsGroup})
        EXPECT_TRUE(choice->isEnabled()) << choice->text().toStdString();
    EXPECT_TRUE(window.FromDate->isEnabled());
    window.close();
}

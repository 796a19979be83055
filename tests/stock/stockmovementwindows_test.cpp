#include "tests/core/postingfixture.h"
#include "tests/support/windowtesting.h"

#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "platform/widgets/datagrid.h"
#include "stock/stockwindows.h"
#include "stock/tinvtran.h"
#include "stock/tinvtrankdf.h"
#include "stock/tinvtranlistf.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using TestSupport::screenshot;
using TestSupport::whenModal;

} // namespace

// The stock document, material issue, movement card and movement list windows as a person
// reaches them from the menu.
class StockMovementWindowsTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        Stock::registerStockWindows();
        addAccount(5801, "قسم الصيانة");
    }

    // Opens the window of menu class `windowClass` for `type` modally; `act` runs on it and
    // closes it.
    template<class Window>
    void openFromMenu(const char *windowClass, int type, int tag,
                      std::function<void(Window &)> act)
    {
        dm->DocType = type;
        const QPointer<QTimer> watch = whenModal<Window>([act](Window &window) {
            act(window);
            window.close();
        });
        EXPECT_TRUE(Admin::openRegisteredWindow(s(windowClass), nullptr, tag));
        delete watch.data();
    }

    // A line typed into the grid; entering the grid posts the header first.
    void typeLine(double item, double quantity, double price, double account = 0)
    {
        if (dm->fbills.isEditing())
            dm->fbills.post();
        Platform::Dataset &lines = dm->fborder;
        lines.append();
        lines.field(s("Or_InvNum")).setValue(item);
        lines.field(s("Or_qnt")).setValue(quantity);
        lines.field(s("Or_prc")).setValue(price);
        if (account > 0)
            lines.field(s("Or_offer")).setValue(account);
        lines.post();
    }
};

TEST_F(StockMovementWindowsTest, TheMenuEntriesOpenTheirRegisteredWindows)
{
    for (const char *windowClass : {"TInvtranKdF", "TSarfItemsF", "TInvTran", "TInvTranListF"}) {
        SCOPED_TRACE(windowClass);
        EXPECT_TRUE(Admin::MenuWindows::contains(s(windowClass)));
    }
}

TEST_F(StockMovementWindowsTest, AStockOutIsEnteredSavedAndErased)
{
    openFromMenu<TInvtranKdF>("TInvtranKdF", 42, 0, [&](TInvtranKdF &window) {
        EXPECT_EQ(window.windowTitle(), s("تسجيل حركات المخازن : حركة أصناف صادرة"));
        window.BNew->click();
        typeLine(10, 5, 10);
        window.BsaveClick();
        EXPECT_DOUBLE_EQ(stock(), 15);
        EXPECT_TRUE(dm->BrowseMode);
        screenshot(window, "stock-out.png");
        EXPECT_LE(window.width(), 1280);
        EXPECT_LE(window.height(), 800);
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        window.BDel->click();
        EXPECT_DOUBLE_EQ(stock(), 20);
    });
    EXPECT_EQ(value("SELECT count(*) FROM Fbills").toInt(), 0);
}

TEST_F(StockMovementWindowsTest, ClosingWithChangesAsksAndYesSaves)
{
    for (const auto answer : {Platform::MessageService::Answer::No,
                              Platform::MessageService::Answer::Yes}) {
        openFromMenu<TInvtranKdF>("TInvtranKdF", 41, 0, [&](TInvtranKdF &window) {
            window.BNew->click();
            typeLine(10, 2, 10);
            m_messages.queueAnswer(answer);
        });
        EXPECT_EQ(m_messages.lastText(), s("هل تريد حفظ التغيرات ؟"));
    }
    EXPECT_EQ(value("SELECT count(*) FROM Fbills WHERE Bl_type = 41").toInt(), 1);
    EXPECT_DOUBLE_EQ(stock(), 22);
}

TEST_F(StockMovementWindowsTest, AMaterialIssueIsPostedAndItsEntryShown)
{
    openFromMenu<TSarfItemsF>("TSarfItemsF", 59, 0, [&](TSarfItemsF &window) {
        EXPECT_EQ(window.windowTitle(), s("تسجيل : سند صرف مواد لحسابات"));
        window.BNew->click();
        typeLine(10, 5, 10, 5801);
        typeLine(20, 2, 20, 5801);
        window.BsaveClick();
        screenshot(window, "material-issue.png");
    });
    const qint64 issue = value("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = 59").toLongLong();
    expectLines(issue, {{Sales, 2, 40}, {ItemSales, 2, 50}, {5801, 1, 40}, {5801, 1, 50}});
    EXPECT_DOUBLE_EQ(value("SELECT Bl_total FROM Fbills").toDouble(), 90);
}

TEST_F(StockMovementWindowsTest, TheCardFollowsAMovementToItsDocument)
{
    openFromMenu<TInvtranKdF>("TInvtranKdF", 42, 0, [&](TInvtranKdF &window) {
        window.BNew->click();
        typeLine(10, 5, 10);
        window.BsaveClick();
    });
    const qint64 document = value("SELECT Bl_SerNo FROM Fbills").toLongLong();
    dm->CardNum = 10;
    bool opened = false;
    openFromMenu<TInvTran>("TInvTran", 0, 0, [&](TInvTran &card) {
        EXPECT_EQ(card.Edit5->text(), s("صنف"));
        EXPECT_EQ(card.Edit4->text(), s("15.000"));
        EXPECT_EQ(card.card().rows().recordCount(), 1);
        screenshot(card, "movement-card.png");
        const QPointer<QTimer> watch = whenModal<TInvtranKdF>([&](TInvtranKdF &window) {
            opened = window.tag() == 2
                && dm->fbills.field(s("Bl_SerNo")).asLongLong() == document;
            window.close();
        });
        EXPECT_TRUE(card.openMovementDocument());
        delete watch.data();
    });
    EXPECT_TRUE(opened);
    dm->CardNum = 0;
}

TEST_F(StockMovementWindowsTest, TheListShowsEveryMovementWithItsTotals)
{
    openFromMenu<TInvtranKdF>("TInvtranKdF", 41, 0, [&](TInvtranKdF &window) {
        window.BNew->click();
        typeLine(10, 4, 10);
        window.BsaveClick();
    });
    openFromMenu<TInvTranListF>("TInvTranListF", 0, 0, [&](TInvTranListF &list) {
        EXPECT_EQ(list.Edit6->text(), s("1"));
        EXPECT_EQ(list.DBEdit4->text(), s("4.000"));
        EXPECT_TRUE(list.DBEdit2->text().isEmpty());
        screenshot(list, "movement-list.png");
        list.ComboBox3->setCurrentIndex(2);
        emit list.ComboBox3->activated(2);
        EXPECT_EQ(list.Edit6->text(), s("0"));
    });
}

#include "tests/core/postingfixture.h"
#include "tests/support/windowtesting.h"

#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "core/tdatamodule1.h"
#include "platform/widgets/datacheckbox.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "stock/stockwindows.h"
#include "stock/tmakermastf.h"
#include "stock/tmakermlistf.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using TestSupport::screenshot;
using TestSupport::typeText;
using TestSupport::whenModal;

} // namespace

// The formula windows, the operation window and the manufacturing reports as a person reaches
// them from the menu. Items 10 and 20 (20 in stock each) are the raw materials, item 30 the
// product.
class ManufacturingWindowsTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        Stock::registerStockWindows();
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_unit, M_type, M_BBAL, M_LBAL, "
                       "M_lprpr) VALUES (30, 'كنبة', 'قطعة', 0, 0, 0, 0)"));
        db().execute(s("UPDATE Finmast SET M_lprpr = 4 WHERE M_NUM = 10"));
    }

    // Opens the menu entry `entry`; `act` runs on the window of class Window it shows, which is
    // closed afterwards.
    template<class Window>
    void openEntry(const char *entry, std::function<void(Window &)> act)
    {
        const Admin::MenuEntry *found = Admin::findMenuEntry(s(entry));
        ASSERT_NE(found, nullptr);
        bool shown = false;
        const QPointer<QTimer> watch = whenModal<Window>([&](Window &window) {
            shown = true;
            act(window);
            window.close();
        });
        ASSERT_TRUE(Admin::openMenuEntry(*found, nullptr, s("الشركة الأولى"), *dm));
        delete watch.data();
        EXPECT_TRUE(shown) << entry;
    }

    void addComponent(double item, double share, double cost)
    {
        Platform::Dataset &components = dm->MakerDetail;
        components.append();
        components.field(s("MK_KHAM")).setValue(item);
        components.field(s("MK_SHARE")).setValue(share);
        components.field(s("MK_COST")).setValue(cost);
        components.post();
    }
};

TEST_F(ManufacturingWindowsTest, AFormulaIsTypedSavedListedAndPicked)
{
    openEntry<TMakerMastF>("N45", [&](TMakerMastF &window) {
        EXPECT_TRUE(window.windowTitle().startsWith(s("معادلات التصنيع   [ ")));
        window.BNew->click();
        EXPECT_FALSE(window.DBEdit1->isReadOnly());
        dm->MakerMast.field(s("MK_SANF")).setValue(30);
        dm->MakerMast.field(s("MK_TYPE")).setValue(1);
        EXPECT_EQ(window.DBEdit3->text(), s("كنبة"));
        window.wwDBGrid1->setFocus();
        addComponent(10, 2.5, 4);
        addComponent(20, 1, 3.25);
        EXPECT_EQ(window.DBEdit5->text().toDouble(), 13.25);
        EXPECT_EQ(value("SELECT count(*) FROM MakerDetail").toInt(), 0);
        screenshot(window, "formula.png");
        EXPECT_LE(window.width(), 1280);
        EXPECT_LE(window.height(), 800);
        window.BsaveClick();
        EXPECT_TRUE(dm->BrowseMode);
    });
    EXPECT_EQ(value("SELECT count(*) FROM MakerDetail WHERE MK_SANF = 30 AND MK_TYPE = 1").toInt(),
              2);
    EXPECT_DOUBLE_EQ(value("SELECT Mk_CostTot FROM MakerMast").toDouble(), 13.25);

    openEntry<TMakerMListF>("N88", [&](TMakerMListF &window) {
        EXPECT_EQ(dm->MakerMast.recordCount(), 1);
        EXPECT_EQ(dm->MakerDetail.recordCount(), 2);
        EXPECT_EQ(dm->MakerMast.field(s("SanfDesc")).asString(), s("كنبة"));
        screenshot(window, "formula-list.png");
    });

    // Picking mode: Enter on the formula hands its record number back.
    dm->OpenRecNo = 0;
    const QPointer<QTimer> watch = whenModal<TMakerMListF>([](TMakerMListF &window) {
        window.wwDBGrid1->setFocus();
        QTest::keyClick(window.wwDBGrid1, Qt::Key_Return);
    });
    EXPECT_TRUE(Admin::openRegisteredWindow(s("TMakerMListF"), nullptr, 2));
    delete watch.data();
    EXPECT_EQ(dm->OpenRecNo, 1);
    EXPECT_DOUBLE_EQ(dm->MakerMast.field(s("MK_SANF")).asFloat(), 30);
}

TEST_F(ManufacturingWindowsTest, ClosingTheFormulaWindowWithChangesAsksAndNoDropsThem)
{
    openEntry<TMakerMastF>("N45", [&](TMakerMastF &window) {
        window.BNew->click();
        dm->MakerMast.field(s("MK_SANF")).setValue(30);
        dm->MakerMast.field(s("MK_TYPE")).setValue(1);
        dm->MakerMast.post();
        addComponent(10, 1, 1);
        m_messages.queueAnswer(Platform::MessageService::Answer::No);
    });
    EXPECT_EQ(m_messages.lastText(), s("هل تريد حفظ التغيرات ؟"));
    EXPECT_EQ(value("SELECT count(*) FROM MakerMast").toInt(), 0);
    EXPECT_EQ(value("SELECT count(*) FROM MakerDetail").toInt(), 0);
}

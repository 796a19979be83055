/*
 * Drives the formula, operation and report windows through their menu entries, with clicks, typed
 * keys and the shared datasets, and compares what the window shows with what reaches the database.
 * openEntry carries most of the tests: it opens a modal window, runs the test's steps inside it
 * and then closes it. Answers to message boxes are queued before the action that asks, which for a
 * question about unsaved changes means at the end of the steps. Edits stay in the datasets until
 * the window saves, so database counts and stock figures are meaningful only after saving or
 * closing.
 */
#include "tests/core/postingfixture.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "core/tdatamodule1.h"
#include "platform/widgets/datacheckbox.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "stock/manufacturing.h"
#include "stock/recordframe.h"
#include "stock/stockwindows.h"
#include "stock/tmakermastf.h"
#include "stock/tmakermlistf.h"
#include "stock/tmakeroperf.h"
#include "stock/tmakeroplistf.h"
#include "core/docnumbering.h"
#include "platform/widgets/datalabel.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QCheckBox>
#include <QTabWidget>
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
    // The windows are registered before a test asks the menu for one. Item 30 starts with no
    // stock, so a later stock of 30 equals the quantity manufactured.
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
        // Opening a menu entry blocks until its modal window closes, so the steps are handed over
        // beforehand through a watcher that runs them once a window of the wanted class is up. A
        // failed assertion inside the steps leaves only the steps, and the window is still closed,
        // which lets the blocked call return.
        const Admin::MenuEntry *found = Admin::findMenuEntry(s(entry));
        ASSERT_NE(found, nullptr);
        bool shown = false;
        // The guarded pointer becomes null if the timer has already been destroyed, which makes
        // the later delete harmless. Deleting a timer still waiting keeps it from acting on a
        // window opened afterwards.
        const QPointer<QTimer> watch = whenModal<Window>([&](Window &window) {
            shown = true;
            act(window);
            window.close();
        });
        ASSERT_TRUE(Admin::openMenuEntry(*found, nullptr, s("الشركة الأولى"), *dm));
        delete watch.data();
        // A window of another class would not run the steps, and the checks inside them would be
        // skipped silently; this check reports that.
        EXPECT_TRUE(shown) << entry;
    }

    // Adds a line to the formula currently being edited, through the dataset the window's grid
    // shows. Posting puts it in the dataset only, and the window's save writes it to the database.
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
        // Set through the dataset, not typed: the boxes are bound to it, so the product's name
        // must appear in DBEdit3 as soon as the number is known.
        dm->MakerMast.field(s("MK_SANF")).setValue(30);
        dm->MakerMast.field(s("MK_TYPE")).setValue(1);
        EXPECT_EQ(window.DBEdit3->text(), s("كنبة"));
        window.wwDBGrid1->setFocus();
        addComponent(10, 2.5, 4);
        addComponent(20, 1, 3.25);
        // The total follows the components as they are posted: 2.5 x 4 + 1 x 3.25 = 13.25. The
        // database still holds no component, which shows that nothing is written before the save.
        EXPECT_EQ(window.DBEdit5->text().toDouble(), 13.25);
        EXPECT_EQ(value("SELECT count(*) FROM MakerDetail").toInt(), 0);
        screenshot(window, "formula.png");
        // The components grid shows eight of them, the window still whole on the screen.
        TestSupport::expectWindowFits(window, "wwDBGrid1");
        window.BsaveClick();
        EXPECT_TRUE(dm->BrowseMode);
        // Product and formula number together are the key that ties components to their formula,
        // so both boxes are locked when a saved formula is edited, while a new one leaves them
        // open.
        window.BEdit->click();
        EXPECT_TRUE(window.DBEdit1->isReadOnly());
        EXPECT_TRUE(window.DBEdit2->isReadOnly());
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
    // openEntry is not used here because it closes the window itself. In picking mode Enter has to
    // close it, and the call below returns only once that has happened.
    const QPointer<QTimer> watch = whenModal<TMakerMListF>([](TMakerMListF &window) {
        window.wwDBGrid1->setFocus();
        QTest::keyClick(window.wwDBGrid1, Qt::Key_Return);
    });
    // The last argument, 2, opens the list for picking. The record number lands in OpenRecNo,
    // cleared beforehand so that the 1 can come only from this pick, and the formula dataset stays
    // on the chosen product.
    EXPECT_TRUE(Admin::openRegisteredWindow(s("TMakerMListF"), nullptr, 2));
    delete watch.data();
    EXPECT_EQ(dm->OpenRecNo, 1);
    EXPECT_DOUBLE_EQ(dm->MakerMast.field(s("MK_SANF")).asFloat(), 30);
}

// A raw material whose last purchase price a declaration's expenses worked out finer than
// prices show: its cost, the component's and the formula's total read in the price decimals.
TEST_F(ManufacturingWindowsTest, FormulaCostsShowInThePriceDecimals)
{
    db().execute(s("UPDATE Finmast SET M_lprpr = 4.5534818941504178 WHERE M_NUM = 10"));
    // Set before the window opens, so the window and its grid start with two price decimals.
    dm->PriceDecimals = 2;
    openEntry<TMakerMastF>("N45", [&](TMakerMastF &window) {
        // Typed keys and focus changes depend on the window being the active one, so the test
        // waits for that before it types.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.BNew->click();
        window.DBEdit1->setFocus();
        TestSupport::typeText(window.DBEdit1, s("30"));
        window.DBEdit2->setFocus();
        TestSupport::typeText(window.DBEdit2, s("1"));
        window.wwDBGrid1->setFocus();
        QApplication::processEvents();
        // Bringing the focus into the empty grid has to start a new line by itself; without an
        // open line the keys below would have nothing to fill. The messages are printed on failure
        // because a refusal of the header would explain it.
        ASSERT_TRUE(dm->MakerDetail.isEditing())
            << m_messages.shownTexts().join(s("|")).toStdString();
        // Each column is chosen by field name, so the typing does not depend on the order of the
        // grid's columns. The first 10 is the item and the second its share.
        ASSERT_TRUE(window.wwDBGrid1->setCurrentField(s("MK_KHAM")));
        TestSupport::typeKeys(s("10\r"));
        ASSERT_TRUE(window.wwDBGrid1->setCurrentField(s("MK_SHARE")));
        TestSupport::typeKeys(s("10\r"));
        // Enter passes over the cost without typing one, so the item's last purchase price stays
        // as the cost.
        ASSERT_TRUE(window.wwDBGrid1->setCurrentField(s("MK_COST")));
        TestSupport::pressKey(Qt::Key_Return);
        // Leaving the grid ends the editing of the line, so the values read below are the finished
        // ones.
        window.DBEdit1->setFocus();
        QApplication::processEvents();
        // The dataset keeps the full product, 10 x 4.5534818941504178, and rounding happens only
        // in the displayed text, where it reads 45.53. Rounding the stored value would make this
        // check fail.
        EXPECT_DOUBLE_EQ(dm->MakerDetail.field(s("MK_COSTT")).asFloat(), 45.534818941504178);
        QStringList shown;
        for (const char *field : {"MK_COST", "MK_COSTT", "Cost1"})
            shown << window.wwDBGrid1->model()
                         ->index(0, window.wwDBGrid1->columnOfField(s(field)))
                         .data()
                         .toString();
        shown << window.DBEdit5->text();
        EXPECT_EQ(shown, (QStringList{s("4.55"), s("45.53"), s("4.55"), s("45.53")}));
    });
}

TEST_F(ManufacturingWindowsTest, ClosingTheFormulaWindowWithChangesAsksAndNoDropsThem)
{
    openEntry<TMakerMastF>("N45", [&](TMakerMastF &window) {
        window.BNew->click();
        dm->MakerMast.field(s("MK_SANF")).setValue(30);
        dm->MakerMast.field(s("MK_TYPE")).setValue(1);
        // Header and component are both posted, so the question on closing must come from changes
        // not yet saved to the database, not from a record still being edited.
        dm->MakerMast.post();
        addComponent(10, 1, 1);
        // Queued as the last step because openEntry closes the window right after it, and that is
        // when the question is asked.
        m_messages.queueAnswer(Platform::MessageService::Answer::No);
    });
    EXPECT_EQ(m_messages.lastText(), s("هل تريد حفظ التغيرات ؟"));
    EXPECT_EQ(value("SELECT count(*) FROM MakerMast").toInt(), 0);
    EXPECT_EQ(value("SELECT count(*) FROM MakerDetail").toInt(), 0);
}

TEST_F(ManufacturingWindowsTest, AnOperationIsRecordedShownWithoutItsProductLineAndErased)
{
    // With this formula, 4 pieces need 8 of item 10 and 2 of item 20.
    db().executeScript(s("INSERT INTO MakerMast (MK_SANF, MK_TYPE) VALUES (30, 1);"
                         "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) VALUES "
                         "(30, 1, 10, 2), (30, 1, 20, 0.5);"));
    dm->WorkType = 2;
    openEntry<TMakerOperF>("N83", [&](TMakerOperF &window) {
        EXPECT_TRUE(window.windowTitle().startsWith(s("تسجيل : عملية تصنيع [ ")));
        EXPECT_TRUE(window.DBEdit2->isVisibleTo(&window));
        EXPECT_TRUE(window.GroupBox3->isVisibleTo(&window));
        window.BNew->click();
        Platform::Dataset &bill = dm->fbills;
        bill.field(s("Bl_MNum")).setValue(30);
        bill.field(s("Bl_Year")).setValue(1);
        bill.field(s("Bl_total")).setValue(4);
        bill.field(s("Bl_note")).setValue(s("تشغيلة الصباح"));
        // Builds the operation's lines from the formula: the product first, then its two
        // materials. The product's line stays in the dataset, hence the count of 3, but its grid
        // row is hidden because the header already shows the product.
        Stock::MakeOperation();
        EXPECT_EQ(dm->fborder.recordCount(), 3);
        EXPECT_TRUE(window.wwDBGrid1->isRowHidden(0));
        EXPECT_FALSE(window.wwDBGrid1->isRowHidden(1));
        EXPECT_EQ(window.DBText1->text(), s("كنبة"));
        window.BsaveClick();
        EXPECT_TRUE(dm->BrowseMode);
        // Saving moves the stock: product 30 rises from 0 to 4 and item 10 falls from 20 to 20 - 8
        // = 12. Erasing below must bring both back to where they started.
        EXPECT_DOUBLE_EQ(stock(30), 4);
        EXPECT_DOUBLE_EQ(stock(10), 12);
        screenshot(window, "operation.png");
        // With the foam panel shown the window fits the screen and the materials keep a list's
        // rows.
        TestSupport::expectWindowFits(window, "wwDBGrid1");
        // Erasing asks for confirmation, so the answer has to be waiting before the button is
        // clicked.
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
        window.BDel->click();
        EXPECT_DOUBLE_EQ(stock(30), 0);
        EXPECT_DOUBLE_EQ(stock(10), 20);
    });
    EXPECT_EQ(value("SELECT count(*) FROM Fbills").toInt(), 0);
}

TEST_F(ManufacturingWindowsTest, ASortingOperationHidesTheFormulaAndClosingAsksToSave)
{
    openEntry<TMakerOperF>("N305", [&](TMakerOperF &window) {
        // The same window class serves both menu entries; for sorting there is no formula, so the
        // formula number box and the panel shown for manufacturing are hidden.
        EXPECT_FALSE(window.DBEdit2->isVisibleTo(&window));
        EXPECT_FALSE(window.GroupBox3->isVisibleTo(&window));
        window.BNew->click();
        dm->fbills.field(s("Bl_MNum")).setValue(10);
        dm->fbills.field(s("Bl_total")).setValue(6);
        // Makes the line of the item being sorted. With no formula to supply the others, the
        // resulting item is added by hand below.
        Stock::MakeOperation203();
        Platform::Dataset &lines = dm->fborder;
        lines.append();
        lines.field(s("Or_InvNum")).setValue(20);
        lines.field(s("Or_qnt")).setValue(6);
        lines.post();
        TestSupport::expectWindowFits(window, "wwDBGrid1");
        m_messages.queueAnswer(Platform::MessageService::Answer::Yes);
    });
    EXPECT_EQ(m_messages.lastText(), s("هل تريد حفظ التغيرات ؟"));
    // The sorted item gives 6 away, 20 - 6 = 14, and the resulting item gains them, 20 + 6 = 26.
    // No save was clicked, so these figures show that answering Yes on closing saved the
    // operation.
    EXPECT_DOUBLE_EQ(stock(10), 14);
    EXPECT_DOUBLE_EQ(stock(20), 26);
    EXPECT_EQ(value("SELECT Bl_type FROM Fbills").toInt(), 203);
}

// The product of a new operation and its quantity are refused in words when Tab leaves them
// empty or on an item that is not there, the keyboard staying in the box; a known item goes on.
TEST_F(ManufacturingWindowsTest, AnOperationsProductAndQuantityAreRefusedInWords)
{
    openEntry<TMakerOperF>("N305", [&](TMakerOperF &window) {
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // F6 starts a new operation from the keyboard, and the product box then gets the focus as
        // if clicked.
        TestSupport::pressKey(Qt::Key_F6);
        window.DBEdit6->setFocus(Qt::MouseFocusReason);
        TestSupport::settle();
        const struct { const char *typed; const char *refusal; } cases[] = {
            {"", "يجب تسجيل رقم الصنف .. نقر مزدوج للبحث"},
            {"99", "رقم الصنف غير مسجل .. نقر مزدوج للبحث"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            // Cleared for each case, so that the text compared cannot be the refusal left by the
            // case before.
            m_messages.clear();
            // Selecting the text makes the typed number replace what is there. In the first case
            // nothing but Tab is pressed and the box stays empty.
            window.DBEdit6->selectAll();
            TestSupport::typeKeys(s(c.typed) + u'\t');
            EXPECT_EQ(m_messages.lastText(), s(c.refusal));
            EXPECT_TRUE(TestSupport::focusIsIn(window.DBEdit6)) << TestSupport::focusName();
        }
        m_messages.clear();
        window.DBEdit6->selectAll();
        TestSupport::typeKeys(s("10\t"));
        EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
        EXPECT_FALSE(TestSupport::focusIsIn(window.DBEdit6)) << TestSupport::focusName();
        // The quantity was never filled in, so Tab alone must bring the refusal and leave the
        // focus where it is.
        window.DBEdit5->setFocus(Qt::MouseFocusReason);
        TestSupport::settle();
        TestSupport::pressKey(Qt::Key_Tab);
        EXPECT_EQ(m_messages.lastText(), s("يجب تسجيل الكمية"));
        EXPECT_TRUE(TestSupport::focusIsIn(window.DBEdit5)) << TestSupport::focusName();
        // The new operation is left unfinished, and No answers the question about saving it when
        // the window closes.
        m_messages.queueAnswer(Platform::MessageService::Answer::No);
    });
}

// The formula number of a new manufacturing operation is refused in words when Tab leaves it
// empty or on a formula the product has not, with the way to pick one, the keyboard staying in
// the box; the product's formula goes on.
TEST_F(ManufacturingWindowsTest, AnOperationsFormulaNumberIsRefusedInWords)
{
    db().executeScript(s("INSERT INTO MakerMast (MK_SANF, MK_TYPE) VALUES (30, 1);"
                         "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) "
                         "VALUES (30, 1, 10, 2);"));
    openEntry<TMakerOperF>("N83", [&](TMakerOperF &window) {
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        TestSupport::pressKey(Qt::Key_F6);
        window.DBEdit6->setFocus(Qt::MouseFocusReason);
        TestSupport::settle();
        TestSupport::typeKeys(s("30\t"));
        // The formula box comes right after a valid product. The cases below type into the focused
        // widget, so the test stops here if the focus went elsewhere.
        ASSERT_TRUE(TestSupport::focusIsIn(window.DBEdit2)) << TestSupport::focusName();
        // The product has formula 1 only, so 2 is a number that is present but unknown, a
        // different refusal from the empty box.
        const struct { const char *typed; const char *refusal; } cases[] = {
            {"", "يجب تسجيل رقم التركيبة .. نقر مزدوج على رقم المادة المصنعة للبحث"},
            {"2", "رقم التركيبة غير مسجل لهذا الصنف .. نقر مزدوج على رقم المادة المصنعة للبحث"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            m_messages.clear();
            window.DBEdit2->selectAll();
            TestSupport::typeKeys(s(c.typed) + u'\t');
            EXPECT_EQ(m_messages.lastText(), s(c.refusal));
            EXPECT_TRUE(TestSupport::focusIsIn(window.DBEdit2)) << TestSupport::focusName();
        }
        m_messages.clear();
        window.DBEdit2->selectAll();
        TestSupport::typeKeys(s("1\t"));
        EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
        EXPECT_TRUE(TestSupport::focusIsIn(window.DBEdit5)) << TestSupport::focusName();
        m_messages.queueAnswer(Platform::MessageService::Answer::No);
    });
}

// The operations report's menu item asks the company file whether a formula has components,
// whatever the formula datasets hold (closed after start-up, or on a formula of their own).
TEST_F(ManufacturingWindowsTest, TheOperationsReportOpensOnceAFormulaHasComponents)
{
    // The steps build on each other in one database: the last one adds only the component, and the
    // formula it belongs to comes from the step before. Their order must be kept.
    const struct
    {
        const char *name;
        const char *script;
        bool opens;
    } cases[] = {
        {"no formula", "", false},
        {"a formula without components",
         "INSERT INTO MakerMast (MK_SANF, MK_TYPE) VALUES (30, 1);", false},
        {"a formula with a component",
         "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) VALUES (30, 1, 10, 2);",
         true},
    };
    const Admin::MenuEntry *entry = Admin::findMenuEntry(s("N84"));
    ASSERT_NE(entry, nullptr);
    for (const auto &step : cases) {
        SCOPED_TRACE(step.name);
        // The first step has an empty script and runs nothing.
        if (*step.script)
            db().executeScript(s(step.script));
        // Both are closed before each attempt, so an answer taken from what these datasets hold
        // would not be the right one.
        dm->MakerMast.close();
        dm->MakerDetail.close();
        m_messages.clear();
        bool shown = false;
        const QPointer<QTimer> watch = whenModal<TMakerOpListF>([&](TMakerOpListF &window) {
            shown = true;
            window.close();
        });
        // A refused entry returns false, shows its message and opens no window; an accepted one
        // returns true without a message. All three signs are checked, since one alone would not
        // show that the others agree.
        EXPECT_EQ(Admin::openMenuEntry(*entry, nullptr, s("الشركة الأولى"), *dm), step.opens);
        delete watch.data();
        EXPECT_EQ(shown, step.opens);
        EXPECT_EQ(messagesShown(),
                  step.opens ? QString() : s("خطأ : لا توجد عمليات تصنيع مسجلة"));
    }
}

TEST_F(ManufacturingWindowsTest, TheThreeReportsOpenOnTheirPagesWithTheMenusBoxes)
{
    db().executeScript(s("UPDATE Finmast SET M_type = 3 WHERE M_NUM IN (10, 20);"
                         "INSERT INTO MakerMast (MK_SANF, MK_TYPE, Mk_CostTot) VALUES (30, 1, 7);"
                         "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE) VALUES "
                         "(30, 1, 10, 2);"));
    // Saves two operations of 2 pieces each on different dates. The mode, type and side are set
    // again on each pass, so the second operation starts from the same state as the first.
    for (const QDate &date : {QDate(2026, 3, 1), QDate(2026, 3, 9)}) {
        dm->BrowseMode = false;
        dm->DocType = 200;
        dm->DocSide = 1;
        if (!dm->fbills.isActive())
            dm->fbills.open();
        dm->fbills.append();
        Core::SetNewDocNumber(200);
        dm->fbills.field(s("Bl_date")).setValue(date);
        dm->fbills.field(s("Bl_MNum")).setValue(30);
        dm->fbills.field(s("Bl_Year")).setValue(1);
        dm->fbills.field(s("Bl_total")).setValue(2);
        dm->NewRecordMode = true;
        if (!dm->fborder.isActive())
            dm->fborder.open();
        Core::TAcntKaed kaed;
        Stock::SaveOperation(kaed);
    }
    // Closed so that the report windows start without the operation datasets left open by the
    // saving above.
    dm->fbills.close();
    dm->fborder.close();

    openEntry<TMakerOpListF>("N84", [&](TMakerOpListF &window) {
        EXPECT_EQ(window.PageControl1->currentIndex(), 0);
        EXPECT_TRUE(window.windowTitle().startsWith(s("تقرير عمليات التصنيع [ ")));
        EXPECT_FALSE(window.GroupBox5->isVisibleTo(&window));
        EXPECT_FALSE(window.GroupBox9->isVisibleTo(&window));
        EXPECT_TRUE(window.GroupBox7->isVisibleTo(&window));
        // Edit2 shows how many operations are listed. The first has two lines, the product and its
        // one material, and costs 2 x 7 = 14.
        EXPECT_EQ(window.Edit2->text(), s("2"));
        EXPECT_EQ(window.QMakOpDetail.recordCount(), 2);
        EXPECT_EQ(window.QMakerOperL.field(s("Bl_num")).asInt(), 1);
        EXPECT_DOUBLE_EQ(window.QMakerOperL.field(s("QntTotal")).asFloat(), 14);
        // The end of the date range starts on the date of the latest operation.
        EXPECT_EQ(window.wwDBDateTimePicker2->date(), QDate(2026, 3, 9));
        window.RadioButton3->setChecked(true);     // manual only: both
        EXPECT_EQ(window.Edit2->text(), s("2"));
        window.RadioButton2->setChecked(true);     // automatic only: none
        EXPECT_EQ(window.Edit2->text(), s("0"));
        // Back to all operations, so the screenshot shows a filled list and not the empty one of
        // the automatic filter.
        window.RadioButton1->setChecked(true);
        screenshot(window, "operations-report.png");
        EXPECT_LE(window.width(), 1280);
        EXPECT_LE(window.height(), 800);
    });
    openEntry<TMakerOpListF>("N92", [&](TMakerOpListF &window) {
        EXPECT_EQ(window.PageControl1->currentIndex(), 1);
        EXPECT_FALSE(window.GroupBox1->isVisibleTo(&window));
        EXPECT_TRUE(window.GroupBox5->isVisibleTo(&window));
        EXPECT_EQ(window.Edit3->text(), s("1"));
        // Both operations fall on one product row: 2 + 2 = 4 made.
        EXPECT_DOUBLE_EQ(window.QSalesMaker.field(s("MakerQnt")).asFloat(), 4);
    });
    openEntry<TMakerOpListF>("N283", [&](TMakerOpListF &window) {
        EXPECT_EQ(window.PageControl1->currentIndex(), 2);
        EXPECT_FALSE(window.GroupBox5->isVisibleTo(&window));
        EXPECT_TRUE(window.GroupBox9->isVisibleTo(&window));
        // Items 10 and 20 were both marked as raw materials above, though only item 10 is used by
        // the formula.
        EXPECT_EQ(window.Edit7->text(), s("2"));
        window.CheckBox3->setChecked(true);       // without consumption: item 20 goes
        EXPECT_EQ(window.Edit7->text(), s("1"));
        // Two operations of 2 pieces at 2 of item 10 each: 2 x 2 x 2 = 8.
        EXPECT_DOUBLE_EQ(window.QKhamRep.field(s("SQnt")).asFloat(), 8);
        screenshot(window, "raw-materials-report.png");
    });
}

// An item's code scanned into the lines of a formula or of a sorting operation (its digits and
// Enter at a scanner's speed, once the header is typed and the keyboard has brought the focus
// into the lines) makes a line of its own with that item; the header stays as it was typed and
// the keyboard stays in the lines.
TEST_F(ManufacturingWindowsTest, AScannedItemLandsInALineOfItsOwn)
{
    // The two windows differ only in the data kept here, so one set of steps serves both. The
    // header is entered by a function because it can run only once the window is open and a new
    // record started.
    const struct
    {
        const char *entry;
        std::function<void()> typeHeader;
        Platform::Dataset *lines;
        const char *itemField;
        const char *headerField; // the header's item, which must not change
        int linesBefore;         // made by the header
    } cases[] = {
        {"N45",
         [] {
             // The product and the formula's number, each left by Enter.
             TestSupport::queueKeys(s("30\r1\r"));
             TestSupport::settle();
         },
         &dm->MakerDetail, "MK_KHAM", "MK_SANF", 0},
        {"N305",
         [this] {
             dm->fbills.field(s("Bl_MNum")).setValue(10);
             dm->fbills.field(s("Bl_total")).setValue(6);
             // This already makes a line for the sorted item, which is why one line is expected
             // before the scan.
             Stock::MakeOperation203();
         },
         &dm->fborder, "Or_InvNum", "Bl_MNum", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        m_messages.clear();
        // Both windows are reached through their common base class, so their grid is looked up by
        // object name instead of as a member.
        openEntry<Stock::RecordFrame>(c.entry, [&](Stock::RecordFrame &window) {
            QApplication::setActiveWindow(&window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            window.BNew->click();
            c.typeHeader();
            // The header dataset follows from the lines dataset: a formula's components belong to
            // MakerMast, an operation's lines to the bills.
            Platform::Dataset &header = c.lines == &dm->MakerDetail ? dm->MakerMast : dm->fbills;
            // Read after the header is entered and before the scan, so it can be compared with the
            // value after the scan.
            const double product = header.field(s(c.headerField)).asFloat();
            auto *grid = window.findChild<Platform::DataGrid *>(s("wwDBGrid1"));
            ASSERT_NE(grid, nullptr);
            grid->setFocus(Qt::TabFocusReason);
            // Digits and Enter are queued together and then worked off, so the grid has to cope
            // with keys already waiting while it moves to a new line.
            TestSupport::queueKeys(s("20\r"));
            TestSupport::settle();
            EXPECT_EQ(header.field(s(c.headerField)).asFloat(), product);
            QList<double> items;
            const int item = c.lines->field(s(c.itemField)).index();
            // Reads the rows by position without moving the current record, so the focus and the
            // editing state checked below are left as the scan made them.
            for (int row = 0; row < c.lines->recordCount(); ++row)
                items << c.lines->valueAt(row, item).toDouble();
            // For the formula the expected lines are just 20; for the sorting operation they are
            // 10, made by the header, and then 20. A scan that overwrote the existing line would
            // give a single 20.
            QList<double> expected(c.linesBefore, product);
            expected << 20;
            EXPECT_EQ(items, expected);
            QWidget *focus = QApplication::focusWidget();
            // While a cell is being edited the focus may be on an editor inside the grid, so a
            // descendant counts as well as the grid itself.
            EXPECT_TRUE(focus == grid || grid->isAncestorOf(focus));
            EXPECT_TRUE(m_messages.shown().isEmpty())
                << m_messages.shownTexts().join(u'|').toStdString();
            m_messages.queueAnswer(Platform::MessageService::Answer::No);
        });
    }
}

#include "reportsfixture.h"

#include "reports/reportwindows.h"
#include "reports/tvatf.h"
#include "reports/tvatyearf.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/report/preparedreport.h"
#include "platform/messageservice.h"
#include "platform/report/reportexporter.h"
#include "platform/widgets/datagrid.h"
#include "tests/support/columnswhole.h"
#include "tests/support/drawntext.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

class VatWindowTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        Reports::registerReportWindows();
        addDocument(1, QDate(2026, 3, 5), 1000, 160);
        addDocument(2, QDate(2026, 3, 6), 100, 16);
        purchase = addDocument(3, QDate(2026, 2, 20), 2500, 400);
        addDocument(53, QDate(2026, 3, 2), 100, 0);
    }

    qint64 addDocument(int type, const QDate &date, double net, double vat)
    {
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_name, "
                       "Bl_ntotal2, Bl_vatam2, Bl_pay2, Bl_vatpc) "
                       "VALUES (:t, :n, :d, 2101, 'شركة التوريد', :net, :vat, :pay, 16)"),
                     {{s("t"), type}, {s("n"), ++m_number}, {s("d"), date}, {s("net"), net},
                      {s("vat"), vat}, {s("pay"), net + vat}});
        return db().lastInsertId();
    }

    Platform::PreparedReport prepared(Platform::Report &report)
    {
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
        TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
        return report.prepare();
    }

    qint64 purchase = 0;
    int m_number = 0;
};

TEST_F(VatWindowTest, MonthIsComputedDeclaredTotalledAndPrinted)
{
    TVatF window;
    window.show();
    QApplication::processEvents();
    EXPECT_FALSE(window.PageControl1->isEnabled());
    EXPECT_TRUE(window.Edit1->text().isEmpty());

    // Refused boxes are emptied with their message.
    window.Edit1->setText(s("13"));
    EXPECT_FALSE(window.monthLeft());
    EXPECT_EQ(m_messages.lastText(), s("أدخل رقم الشهر 1..12"));
    EXPECT_TRUE(window.Edit1->text().isEmpty());
    window.Edit1->setText(s("3"));
    EXPECT_TRUE(window.monthLeft());
    window.Edit2->setText(s("1969"));
    EXPECT_FALSE(window.yearLeft());
    EXPECT_EQ(m_messages.lastText(), s("أدخل رقم السنة 1970 .. 2500"));
    window.Edit2->setText(s("2026"));
    ASSERT_TRUE(window.yearLeft());
    EXPECT_TRUE(window.PageControl1->isEnabled());
    EXPECT_EQ(window.currentKind(), 1);
    EXPECT_EQ(window.vat().taxed().recordCount(), 1);
    EXPECT_EQ(window.SumVat->text(), s("160.00"));
    EXPECT_NO_THROW(DmAc->WwDbgridSort(window.vat().taxed(), s("Bl_num")));   // a title click
    EXPECT_EQ(window.vat().taxed().recordCount(), 1);
    EXPECT_EQ(window.Edit31->text(), s("144"));
    EXPECT_EQ(window.Edit32->text(), s("0"));

    // The purchase page: February's undeclared bill, declared with Space, counts in March.
    window.showPage(2);
    EXPECT_EQ(window.currentKind(), 3);
    ASSERT_EQ(window.vat().taxed().recordCount(), 1);
    EXPECT_EQ(window.vat().zeroRated().recordCount(), 1);
    window.SaleDbGrid->setFocus();
    QTest::keyClick(window.SaleDbGrid, Qt::Key_Space);
    EXPECT_EQ(window.vat().taxed().field(s("Bl_Month")).asInt(), 3);
    EXPECT_EQ(window.Edit32->text(), s("400"));
    EXPECT_EQ(window.Edit33->text(), s("-256"));
    EXPECT_EQ(TestSupport::minusDrawnAfterDigits(window), QStringList());
    TestSupport::screenshot(window, "tvatf-purchases.png");

    // Totals page: every box filled, "0" where nothing was stored.
    window.showPage(7);
    EXPECT_EQ(window.TotalBoxes[3]->text(), s("1000"));
    EXPECT_EQ(window.TotalBoxes[4]->text(), s("160"));
    EXPECT_EQ(window.TotalBoxes[5]->text(), s("1160"));
    EXPECT_EQ(window.TotalBoxes[11]->text(), s("2500"));
    EXPECT_EQ(window.TotalBoxes[14]->text(), s("0"));   // zero-rated, not declared
    EXPECT_EQ(window.TotalBoxes[30]->text(), s("0"));
    EXPECT_EQ(window.PercentBox->text(), s("0.0"));
    TestSupport::screenshot(window, "tvatf-totals.png");

    // Receipts from the payments of the month.
    window.showPage(8);
    EXPECT_EQ(window.Edit34->text(), s("2900.00"));
    window.Edit36->setText(s("15"));
    window.Edit37->setText(s("10"));
    window.receiptsLeft();
    EXPECT_EQ(window.Edit38->text(), s("3866.67"));
    window.Edit37->setText(s("85"));
    window.receiptsLeft();
    EXPECT_TRUE(window.Edit38->text().isEmpty());

    // The prints: the return and a purchase list of the declared documents only.
    for (int page : {7, 2, 0}) {
        SCOPED_TRACE(page);
        std::optional<Platform::Report> report = window.reportOf(page);
        ASSERT_TRUE(report);
        const Platform::PreparedReport pages = prepared(*report);
        if (page == 2) {   // the declared documents only: not the zero-rated one
            EXPECT_EQ(window.vat().taxed().recordCount(), 1);
            EXPECT_EQ(window.vat().zeroRated().recordCount(), 0);
        }
        EXPECT_GE(pages.pageCount(), 1);
        const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
        if (!folder.isEmpty())
            Platform::ReportExporter::toImages(
                pages, QDir(folder).filePath(s("vatreturn-print-%1.png").arg(page)), "PNG");
    }
}

// Purchases count only once each is taken into the month with Space: while some are not, the
// totals say how many and how they are taken in, where the purchases' VAT shows 0; once every
// one is taken in, or withdrawn again, the line follows.
TEST_F(VatWindowTest, TheTotalsSayWhichPurchasesAreNotTakenInYet)
{
    TVatF window;
    window.show();
    QApplication::processEvents();
    window.Edit1->setText(s("3"));
    ASSERT_TRUE(window.monthLeft());
    window.Edit2->setText(s("2026"));
    ASSERT_TRUE(window.yearLeft());
    EXPECT_EQ(window.Edit32->text(), s("0"));
    ASSERT_TRUE(window.PurchasesLeft->isVisible());
    EXPECT_EQ(window.PurchasesLeft->text(), TVatF::purchasesLeftText(1));
    EXPECT_TRUE(window.PurchasesLeft->text().contains(s("المسافة")));
    window.showPage(2);
    window.SaleDbGrid->setFocus();
    QTest::keyClick(window.SaleDbGrid, Qt::Key_Space);
    EXPECT_EQ(window.Edit32->text(), s("400"));
    EXPECT_FALSE(window.PurchasesLeft->isVisible());
    QTest::keyClick(window.SaleDbGrid, Qt::Key_Space);
    EXPECT_TRUE(window.PurchasesLeft->isVisible());
    EXPECT_EQ(window.vat().undeclaredPurchases(2026, 3), 1);
    EXPECT_EQ(window.vat().undeclaredPurchases(2026, 1), 0);   // dated after January
}

// The taxed and the zero-rated lists of a page each show a list's eight rows and every column
// whole (amounts of millions among them) when the window is made as small as it goes, on the
// sales side (with the document's kind) and the purchase side (with the month declared) alike,
// the window on the 1280 x 800 screen.
TEST_F(VatWindowTest, BothDocumentListsShowTheirRowsOnTheScreen)
{
    addDocument(1, QDate(2026, 3, 7), 1234567.5, 197530.8);
    addDocument(3, QDate(2026, 3, 8), 2345678.25, 0);
    TVatF window;
    TestSupport::showWindow(window);
    window.Edit1->setText(s("3"));
    ASSERT_TRUE(window.monthLeft());
    window.Edit2->setText(s("2026"));
    ASSERT_TRUE(window.yearLeft());
    for (int page : {0, 2}) {
        SCOPED_TRACE(page);
        window.PageControl1->setCurrentIndex(page);
        TestSupport::settle();
        TestSupport::expectWindowFits(window, window.SaleDbGrid);
        EXPECT_GE(TestSupport::visibleRows(*window.ZeroDbGrid), TestSupport::LeastGridRows)
            << window.ZeroDbGrid->viewport()->height() << " px";
        EXPECT_GT(window.SaleDbGrid->model()->rowCount(), 0);
        TestSupport::expectColumnsWhole(window, {window.SaleDbGrid, window.ZeroDbGrid});
        TestSupport::screenshot(window, page == 0 ? "vat-sales-columns.png"
                                                  : "vat-purchases-columns.png");
    }
}

TEST_F(VatWindowTest, TheMonthIsComputedWhicheverKeyLeavesTheYear)
{
    // While no year is accepted the pages are disabled, so the close button is the next
    // control after the year: reaching it by a key still leaves the year.
    for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(leave == Qt::Key_Return ? "Enter" : "Tab");
        db().executeScript(s("DELETE FROM VatMaster; DELETE FROM VatDetail;"));
        TVatF window;
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_EQ(QApplication::focusWidget(), window.Edit1);
        QTest::keyClicks(window.Edit1, s("3"));
        QTest::keyClick(window.Edit1, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), window.Edit2);
        QTest::keyClicks(window.Edit2, s("2026"));
        QTest::keyClick(window.Edit2, leave);

        EXPECT_TRUE(window.PageControl1->isEnabled());
        EXPECT_EQ(value("SELECT count(*) FROM VatMaster WHERE Vat_year = 2026 AND Vat_Month = 3")
                      .toInt(), 1);
        EXPECT_EQ(value("SELECT count(*) FROM VatDetail WHERE Vat_year = 2026").toInt(), 7);
        EXPECT_EQ(window.currentKind(), 1);
        EXPECT_EQ(window.SumVat->text(), s("160.00"));
        // The sales list takes the focus, not the close button the key was heading for; Esc
        // there closes the window.
        EXPECT_EQ(QApplication::focusWidget(), window.SaleDbGrid);
        EXPECT_TRUE(window.isVisible());
        QTest::keyClick(window.SaleDbGrid, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    }
}

// A month or a year the box cannot take is refused once, and the keyboard stays in its box:
// the other box's own check does not answer it back (with both empty the two checks took the
// keyboard from each other without end).
TEST_F(VatWindowTest, AnEmptyMonthOrYearIsRefusedOnceAndKeepsTheKeyboard)
{
    const struct
    {
        const char *month;   // typed into the month, left by the key
        Qt::Key key;
        const char *message;
        const char *box;     // the box with the keyboard afterwards
    } cases[] = {
        {"", Qt::Key_Tab, "أدخل رقم الشهر 1..12", "Edit1"},
        {"", Qt::Key_Return, "أدخل رقم الشهر 1..12", "Edit1"},
        {"13", Qt::Key_Tab, "أدخل رقم الشهر 1..12", "Edit1"},
        {"3", Qt::Key_Tab, nullptr, "Edit2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.month) + (c.key == Qt::Key_Tab ? " Tab" : " Enter"));
        Platform::ScriptedMessageService messages;
        Platform::MessageServiceScope scope(&messages);
        TVatF window;
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_EQ(QApplication::focusWidget(), window.Edit1);
        QTest::keyClicks(window.Edit1, s(c.month));
        QTest::keyClick(window.Edit1, c.key);
        EXPECT_EQ(messages.shownTexts(), c.message ? QStringList{s(c.message)} : QStringList());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), s(c.box));
        if (c.message)
            continue;
        // The year left empty the other way, by Shift+Tab back to the month.
        QTest::keyClick(window.Edit2, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(messages.shownTexts(), QStringList{s("أدخل رقم السنة 1970 .. 2500")});
        EXPECT_EQ(QApplication::focusWidget(), window.Edit2);
    }
}

// A month refused as the keyboard leaves it for the empty year: the month takes the keyboard
// back with its message, and the year's rule does not answer the move (each box sending it to
// the other without end would overflow the stack).
TEST_F(VatWindowTest, ARefusedMonthTakesTheKeyboardBackWithoutTheYearsRule)
{
    for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(leave == Qt::Key_Return ? "Enter" : "Tab");
        TVatF window;
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_EQ(QApplication::focusWidget(), window.Edit1);
        m_messages.clear();
        QTest::keyClicks(window.Edit1, s("z"));
        QTest::keyClick(window.Edit1, leave);
        QApplication::processEvents();

        EXPECT_EQ(QApplication::focusWidget(), window.Edit1);
        EXPECT_EQ(m_messages.shownTexts(), QStringList{s("أدخل رقم الشهر 1..12")});
        EXPECT_TRUE(window.Edit1->text().isEmpty());
        EXPECT_FALSE(window.PageControl1->isEnabled());
    }
}

TEST_F(VatWindowTest, YearlyReportListsTheStoredMonths)
{
    db().executeScript(s(
        "INSERT INTO VatMaster (Vat_year, Vat_Month, Vat_KabdAm, Vat_PayedAm) VALUES "
        "(2025, 12, 100, 40), (2026, 3, 1500, 2000);"
        "INSERT INTO VatDetail (Vat_year, Vat_Month, Vat_Type, Vat_BasAm, Vat_VatAm, Vat_BasAm2) "
        "VALUES (2026, 3, 1, 9375, 1500, 25), (2026, 3, 3, 12500, 2000, 0);"));
    dm->FiscalEnd = QDate(2026, 12, 31);
    TVatYearF window;
    window.show();
    QApplication::processEvents();
    // Every year at first, although the box names the fiscal year.
    EXPECT_EQ(window.Edit1->text(), s("2026"));
    EXPECT_EQ(window.yearReport().months().recordCount(), 2);
    EXPECT_EQ(window.DBEdit3->text(), s("-440.00"));
    window.yearLeft();
    Platform::Dataset &months = window.yearReport().months();
    ASSERT_EQ(months.recordCount(), 1);
    EXPECT_DOUBLE_EQ(months.field(s("Vat_BalAm")).asFloat(), -500);
    // The kinds of the current month; their total includes the zero-rated amount.
    Platform::Dataset &kinds = window.yearReport().kinds();
    ASSERT_EQ(kinds.recordCount(), 2);
    EXPECT_DOUBLE_EQ(kinds.field(s("Vat_Total")).asFloat(), 9375 + 1500 + 25);
    Platform::Report printed = window.report();
    EXPECT_GE(prepared(printed).pageCount(), 1);
    TestSupport::screenshot(window, "tvatyearf.png");
    // The month's kinds are read whole below the months: five rows of them (a month has a few
    // kinds, seven at most), the months list keeping its eight, the window on the screen.
    TestSupport::expectWindowFits(window, window.WwDbGrid1);
    EXPECT_GE(TestSupport::visibleRows(*window.wwDBGrid2), 5);

    window.Edit1->setText(s("2024"));
    window.yearLeft();
    EXPECT_TRUE(months.isEmpty());
    EXPECT_FALSE(kinds.isActive());
    EXPECT_TRUE(window.DBEdit1->text().isEmpty());
    window.Edit1->clear();
    window.yearLeft();
    EXPECT_EQ(months.recordCount(), 2);
}

#include "reportsfixture.h"

#include "reports/reportwindows.h"
#include "reports/tacfinalf.h"
#include "admin/menuwindows.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"
#include "platform/typednumber.h"
#include "platform/widgets/datadatepicker.h"
#include "platform/widgets/datagrid.h"
#include "tests/support/keypaths.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QComboBox>
#include <QRadioButton>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using Reports::FinalAccounts;

// The final accounts window over a small company: sales and purchases in the trading section,
// an expense, cash, capital, a supplier, a stock count of 2,000 and the fixed accounts set.
class FinalAccountsWindowTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        Reports::registerReportWindows();
        // The administrator may change the opening balances of accounts and items.
        dm->CanRebalAccounts = dm->CanRebalItems = true;
        const struct
        {
            double number;
            int section;
            double balance;
            const char *name;
        } chart[] = {
            {4101, 1, -10000, "المبيعات"}, {3101, 1, 7000, "المشتريات"},
            {3103, 1, 0, "بضاعة آخر المدة"}, {5001, 0, 0, "المتاجرة"},
            {6001, 2, 1500, "مصروفات عمومية"}, {3901, 22, 0, "الأرباح والخسائر"},
            {1201, 12, 6500, "الصندوق"}, {1301, 12, 0, "جرد المخزون"},
            {2101, 21, -6000, "رأس المال"}, {2201, 22, -1000, "المورد"},
        };
        for (const auto &row : chart) {
            account(row.number, std::nullopt, row.balance);
            db().execute(s("UPDATE Facmast SET MS_TYPE = :t, MS_DESC = :d WHERE MS_NUM = :n"),
                         {{s("t"), row.section}, {s("d"), s(row.name)}, {s("n"), row.number}});
        }
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_unit, M_type, M_LBAL, M_lprpr) "
                       "VALUES (1, 'سكر أبيض', 'كيس', 0, 10, 200)"));
        for (const auto &[role, account] : {std::pair{8, 5001}, {9, 3901}, {12, 3103}, {13, 1301}})
            db().execute(s("UPDATE Accnts SET acno = :a WHERE no = :r"),
                         {{s("a"), account}, {s("r"), role}});
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
    }

    QString printedText(Platform::Report &report)
    {
        const QString pdftotext = QStandardPaths::findExecutable(s("pdftotext"));
        if (pdftotext.isEmpty())
            return QString();
        TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
        QTemporaryDir folder;
        const QString path = folder.filePath(s("page.pdf"));
        const Platform::PreparedReport prepared = report.prepare();
        EXPECT_TRUE(Platform::ReportExporter::toPdf(prepared, path));
        const QString shots = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
        if (!shots.isEmpty())
            Platform::ReportExporter::toImages(
                prepared, QDir(shots).filePath(s("32-printed-") + report.name() + s(".png")),
                "PNG");
        QProcess process;
        process.start(pdftotext, {s("-layout"), path, s("-")});
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput())
            .normalized(QString::NormalizationForm_KC);
    }
};

TEST_F(FinalAccountsWindowTest, TheCountAloneFromTheMenu)
{
    EXPECT_TRUE(Admin::MenuWindows::contains(s("TAcFinalF")));
    TAcFinalF window;
    window.setTag(0);
    window.show();
    QTest::qWait(20);
    EXPECT_FALSE(window.PageControl1->tabBar()->isVisible());
    EXPECT_EQ(window.EdCountTotal->text(), s("2,000.00"));
    EXPECT_EQ(window.EdCount->text(), s("1"));
    EXPECT_EQ(window.EdClosingStock->text(), s("3103"));
    EXPECT_EQ(value("SELECT dbbal FROM Accnts WHERE no = 12").toDouble(), 2000);
    // The count's lists, filled as the window shows, show their entries whole.
    EXPECT_EQ(window.CbItemType->currentText(), s("كل أنواع الأصناف"));
    EXPECT_EQ(TestSupport::listsCutShort(window).join(s(", ")).toStdString(), "");
    TestSupport::screenshot(window, "32-count.png");

    std::optional<Platform::Report> report = window.makeReport(true);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->name(), s("InvJrdPrintALL"));
    const QString text = printedText(*report);
    if (!text.isEmpty()) {
        EXPECT_TRUE(text.contains(s("سكر أبيض"))) << text.toStdString();
    }
}

// The final accounts' pages are turned by the page keys from the list the keyboard is in, as
// from any other control: Ctrl+Tab and Ctrl+PageDown to the next page, Ctrl+Shift+Tab and
// Ctrl+PageUp back.
TEST_F(FinalAccountsWindowTest, ThePageKeysTurnThePagesFromTheList)
{
    TAcFinalF window;
    window.setTag(2);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    } keys[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 0},
    };
    for (const auto &key : keys) {
        SCOPED_TRACE(key.page);
        Platform::DataGrid *list = window.Grids[window.PageControl1->currentIndex()];
        list->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(TestSupport::focusIsIn(list)) << TestSupport::focusName();
        TestSupport::pressKey(key.key, key.modifiers);
        EXPECT_EQ(window.PageControl1->currentIndex(), key.page);
    }
}

// Every title of the count's grid shows whole at the window's least size, the long ones of the
// last purchase prices too, and the window still fits the screen with its grid's rows.
TEST_F(FinalAccountsWindowTest, TheCountShowsEveryTitleWhole)
{
    TAcFinalF window;
    window.setTag(0);
    TestSupport::showWindow(window);
    window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
    QApplication::processEvents();
    TestSupport::expectWindowFits(window, window.Grids[0]);
    const QStringList cut = TestSupport::titlesCutShort(*window.Grids[0]);
    EXPECT_EQ(cut.join(s(", ")).toStdString(), "");
    const QAbstractItemModel *model = window.Grids[0]->model();
    QStringList titles;
    for (int column = 0; column < model->columnCount(); ++column)
        titles.append(model->headerData(column, Qt::Horizontal).toString());
    EXPECT_TRUE(titles.contains(s("آخر س.ش.\nكل الفترة")));
    EXPECT_TRUE(titles.contains(s("س.آخر\nف.شراء")));
    // The count's columns share the screen's width: none needs the grid scrolled sideways.
    window.resize(TestSupport::ScreenWidth, window.height());
    QApplication::processEvents();
    const QHeaderView *columns = window.Grids[0]->horizontalHeader();
    EXPECT_LE(columns->length(), window.Grids[0]->viewport()->width());
}

// Quantities and prices in the millions widen their columns: every figure of the count shows
// whole at the window's least size, beside the sideways scroll the screen's width leaves.
TEST_F(FinalAccountsWindowTest, TheCountShowsFiguresInTheMillionsWhole)
{
    db().execute(s("UPDATE Finmast SET M_BBAL = 1234567.5, M_LBAL = -7654321.25, "
                   "M_lprpr = 987654.32, M_slpr1 = 1234567.89, M_slpr3 = 999999.99 "
                   "WHERE M_NUM = 1"));
    db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_unit, M_type, M_BBAL, M_LBAL, M_lprpr) "
                   "VALUES (2, 'دفتر مدرسي 100 ورقة مسطر', 'حبة', 0, 25000, 1250000.75, "
                   "45678.9)"));
    TAcFinalF window;
    window.setTag(0);
    TestSupport::showWindow(window);
    ASSERT_EQ(window.Grids[0]->model()->rowCount(), 2);
    // Quantities in three decimals, amounts in two, both grouped.
    const Platform::DataGrid &grid = *window.Grids[0];
    const auto shown = [&](const char *field) {
        return grid.model()
            ->index(0, grid.columnOfField(s(field)))
            .data(Qt::DisplayRole)
            .toString()
            .toStdString();
    };
    EXPECT_EQ(shown("BBAL"), "1,234,567.500");
    EXPECT_EQ(shown("LBAL"), "-7,654,321.250");
    EXPECT_EQ(shown("M_slpr1"), "1,234,567.89");
    TestSupport::expectWindowFits(window, window.Grids[0]);
    TestSupport::screenshot(window, "32-count-millions.png");
}

// The count's "تعديل" opens the item's opening quantity and count price beside the buttons
// without the window growing, moving or its grid losing rows; what is typed there (Arabic-Indic
// digits too) is stored in the item and the count is valued again: 15 at the count price 150,
// lower than the last purchase price 200.
TEST_F(FinalAccountsWindowTest, AnItemEditedFromTheCountKeepsTheWindowAndRevaluesIt)
{
    TAcFinalF window;
    window.setTag(0);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QApplication::processEvents();
    const QRect placed = window.geometry();
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    QTest::mouseClick(window.BEditItem, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(window.PnEditItem->isVisible());
    EXPECT_TRUE(window.EdItemOpening->hasFocus());
    EXPECT_EQ(window.geometry(), placed);
    EXPECT_EQ(window.minimumSizeHint().expandedTo(window.minimumSize()), least);
    TestSupport::expectWindowFits(window, window.Grids[0]);
    window.EdItemOpening->selectAll();
    TestSupport::typeText(window.EdItemOpening, s("١٥"));
    QTest::keyClick(window.EdItemOpening, Qt::Key_Tab);
    window.EdItemPrice->selectAll();
    TestSupport::typeText(window.EdItemPrice, s("١٥٠"));
    QTest::mouseClick(window.BItemSave, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(window.PnEditItem->isVisible());
    EXPECT_EQ(window.geometry(), placed);
    EXPECT_DOUBLE_EQ(value("SELECT M_BBAL FROM Finmast WHERE M_NUM = 1").toDouble(), 15);
    EXPECT_DOUBLE_EQ(value("SELECT M_slpr3 FROM Finmast WHERE M_NUM = 1").toDouble(), 150);
    EXPECT_EQ(window.EdCountTotal->text().trimmed(), s("2,250.00"));
}

// A figure the count cannot read is refused with the reason the number reader gives, the
// panel kept open on the box, and nothing stored: "1,5" and "1500,25" as typed, "1e308" as
// pasted.
TEST_F(FinalAccountsWindowTest, AnUnreadableFigureInTheCountIsRefusedNotStoredAsZero)
{
    db().execute(s("UPDATE Finmast SET M_BBAL = 10, M_slpr3 = 180 WHERE M_NUM = 1"));
    TAcFinalF window;
    window.setTag(0);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QApplication::processEvents();
    const struct
    {
        const char *name;
        bool price;   // typed into the count price, else the opening quantity
        const char *typed;
        bool pasted;
        Platform::NumberReading reading;
    } cases[] = {
        {"a decimal comma in the opening", false, "1,5", false,
         Platform::NumberReading::MisplacedComma},
        {"a decimal comma in the price", true, "1500,25", false,
         Platform::NumberReading::MisplacedComma},
        {"an exponent pasted into the price", true, "1e308", true,
         Platform::NumberReading::NotANumber},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        QTest::mouseClick(window.BEditItem, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(window.PnEditItem->isVisible());
        QLineEdit *box = c.price ? window.EdItemPrice : window.EdItemOpening;
        if (c.price)
            QTest::keyClick(window.EdItemOpening, Qt::Key_Tab);
        ASSERT_TRUE(box->hasFocus());
        box->selectAll();
        if (c.pasted)
            box->insert(s(c.typed));
        else
            TestSupport::typeText(box, s(c.typed));
        ASSERT_EQ(box->text(), s(c.typed));
        QTest::mouseClick(window.BItemSave, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(m_messages.lastText(), Platform::numberRefusal(c.reading, s(c.typed)));
        EXPECT_TRUE(window.PnEditItem->isVisible());
        EXPECT_TRUE(box->hasFocus());
        EXPECT_DOUBLE_EQ(value("SELECT M_BBAL FROM Finmast WHERE M_NUM = 1").toDouble(), 10);
        EXPECT_DOUBLE_EQ(value("SELECT M_slpr3 FROM Finmast WHERE M_NUM = 1").toDouble(), 180);
        window.PnEditItem->hide();
    }
}

// A count date typed into its box and left by Tab counts on that day: the pen bought 5 on
// 05/12 and 7 more on 10/12, at 4, is counted 5 (20.00) up to 06/12 and 12 (48.00) from 10/12,
// in whichever form the date is typed, and not on the date the box showed before the typing.
TEST_F(FinalAccountsWindowTest, ATypedCountDateCountsOnThatDayOnceLeft)
{
    const struct { qint64 serial; const char *date; double quantity; } bought[] = {
        {1, "2026-12-05", 5}, {2, "2026-12-10", 7}};
    for (const auto &line : bought) {
        db().execute(s("INSERT INTO Fbills (Bl_SerNo, Bl_type, Bl_num, Bl_date, Deleted) "
                       "VALUES (:s, 3, :s, :d, 0)"),
                     {{s("s"), line.serial}, {s("d"), s(line.date)}});
        db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt, Or_prc, Or_prc2, "
                       "Or_prc11, Or_total, Or_Flag) VALUES (:s, 1, :q, 4, 4, 4, :t, 1)"),
                     {{s("s"), line.serial}, {s("q"), line.quantity},
                      {s("t"), 4 * line.quantity}});
    }
    TAcFinalF window;
    window.setTag(0);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.RbCountDated->click();
    const struct { const char *typed; const char *total; } cases[] = {
        {"06122026", "20.00"}, {"13/12/2026", "48.00"}, {"٠٨/١٢/٢٠٢٦", "20.00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        window.DtCount->setFocus();
        QTest::qWait(5);
        ASSERT_TRUE(window.DtCount->hasFocus());
        window.DtCount->selectAll();
        TestSupport::typeText(window.DtCount, s(c.typed));
        QTest::keyClick(window.DtCount, Qt::Key_Tab);
        QTest::qWait(5);
        EXPECT_FALSE(window.DtCount->hasFocus());
        EXPECT_EQ(window.EdCountTotal->text().trimmed(), s(c.total));
    }
}

// The count's options by the keyboard: Tab from the first focus reaches every option, the items'
// "الكل" among them, the grid, the fixed accounts and the buttons, and Shift+Tab walks back;
// Tab and Enter leave the items' "الكل" for the next control, and Shift+Tab for the one before.
TEST_F(FinalAccountsWindowTest, TheCountsOptionsAreInTheKeyboardsWay)
{
    TAcFinalF window;
    window.setTag(0);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(TestSupport::missedByTab(window), "");
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Backtab}) {
        SCOPED_TRACE(key);
        window.RbItemsAll->setFocus(Qt::TabFocusReason);
        TestSupport::settle();
        ASSERT_TRUE(window.RbItemsAll->hasFocus());
        TestSupport::pressKey(key);
        EXPECT_FALSE(window.RbItemsAll->hasFocus()) << TestSupport::focusName();
        EXPECT_TRUE(window.isVisible());
    }
    EXPECT_EQ(TestSupport::controlsKeepingKey(window, Qt::Key_Return), "");
}

TEST_F(FinalAccountsWindowTest, TheBalanceSheetStraightAfterTheCountAndEachPagePrinted)
{
    TAcFinalF window;
    window.setTag(2);
    window.show();
    QTest::qWait(20);
    EXPECT_TRUE(window.PageControl1->tabBar()->isVisible());

    // The balance sheet first: the net result of the pages before it is worked out for it.
    window.showPage(FinalAccounts::BalanceSheet);
    EXPECT_TRUE(window.CbVertical->isVisible());
    // Trading: 10,000 + 2,000 - 7,000 = 5,000 gross profit; net 5,000 - 1,500 = 3,500.
    EXPECT_DOUBLE_EQ(window.lastResult().assets, 8500);
    EXPECT_DOUBLE_EQ(window.lastResult().liabilities, 10500);
    EXPECT_DOUBLE_EQ(value("SELECT dbbal FROM Accnts WHERE no = 9").toDouble(), -3500);
    window.resize(1280, 800);
    TestSupport::screenshot(window, "32-window.png");
    std::optional<Platform::Report> sheet = window.makeReport();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->name(), s("BalancePrint2"));
    const QString text = printedText(*sheet);
    if (!text.isEmpty()) {
        EXPECT_TRUE(text.contains(s("الأرباح والخسائر"))) << text.toStdString();
        EXPECT_TRUE(text.contains(s("3,500.00"))) << text.toStdString();
    }

    const char *const layouts[] = {"InvJrdPrint", "TradPrint", "ProfLostPrint",
                                   "BalancePrint2", "DeprctnPrint", "AccumDeprPrint"};
    for (int page = 0; page < 6; ++page) {
        SCOPED_TRACE(layouts[page]);
        window.showPage(page);
        // Every page fits a 1280 x 800 screen, its lists showing their entries whole.
        EXPECT_LE(TestSupport::leastSize(window).height(), 800);
        EXPECT_LE(TestSupport::leastSize(window).width(), 1280);
        EXPECT_EQ(TestSupport::listsCutShort(window).join(s(", ")).toStdString(), "");
        EXPECT_EQ(TestSupport::partsCutShortAtLeastSize(window).join(s(", ")).toStdString(), "");
        std::optional<Platform::Report> report = window.makeReport();
        ASSERT_TRUE(report);
        EXPECT_EQ(report->name(), s(layouts[page]));
        TFrmPreview::set_report_optn(*report, dm1f->TGroupOptions);
        EXPECT_GE(report->prepare().pageCount(), 1);
    }
    window.showPage(FinalAccounts::BalanceSheet);
    window.CbVertical->click();
    std::optional<Platform::Report> oneColumn = window.makeReport();
    ASSERT_TRUE(oneColumn);
    EXPECT_EQ(oneColumn->name(), s("BalancePrint"));
    const QString vertical = printedText(*oneColumn);
    if (!vertical.isEmpty()) {
        EXPECT_TRUE(vertical.contains(s("10,500.00"))) << vertical.toStdString();
    }
    window.showPage(FinalAccounts::ProfitLoss);
    window.resize(1280, 800);
    EXPECT_EQ(window.EdProfit[1]->text(), s("3,500.00"));
    EXPECT_EQ(window.LbResult[1]->text(), s("صافي ربح"));
    EXPECT_EQ(window.LbProfitLoss->text(), s("الأرباح والخسائر"));
    TestSupport::screenshot(window, "32-profitloss.png");
    window.showPage(FinalAccounts::Trading);
    EXPECT_EQ(window.EdProfit[0]->text(), s("5,000.00"));
    EXPECT_EQ(window.EdDebitTotal[0]->text(), s("12,000.00"));
}

TEST_F(FinalAccountsWindowTest, AFixedAccountFieldNamesAndStoresItsAccount)
{
    TAcFinalF window;
    window.setTag(2);
    window.show();
    QTest::qWait(20);
    window.showPage(FinalAccounts::Trading);
    window.EdTrading->setFocus();
    window.EdTrading->setText(s("6001"));
    window.EdDebitTotal[0]->setFocus();
    window.BClose->setFocus();
    QTest::qWait(10);
    EXPECT_EQ(window.LbTrading->text(), s("مصروفات عمومية"));
    EXPECT_EQ(value("SELECT acno FROM Accnts WHERE no = 8").toDouble(), 6001);
}

TEST_F(FinalAccountsWindowTest, ARateRebuildsThePageInThatCurrencyAndClearingItReturnsToLocal)
{
    addCurrency(2, "دولار");
    TAcFinalF window;
    window.setTag(2);
    window.show();
    QTest::qWait(20);
    window.showPage(FinalAccounts::BalanceSheet);
    window.RbForeign->setChecked(true);
    window.CbCurrency->setCurrentIndex(window.CbCurrency->findText(s("دولار")));
    window.EdRate->setEnabled(true);
    window.EdRate->setText(s("3.5"));
    window.buildCurrentPage();
    // Cash 6,500 / 3.5; the stock count (2,000 at prices divided by 3.5) stays as counted.
    EXPECT_DOUBLE_EQ(window.lastResult().assets, 1857.14 + 571.43);
    EXPECT_DOUBLE_EQ(value("SELECT crbal FROM Accnts WHERE no = 13").toDouble(), 571.43);

    window.EdRate->setText(s("0"));
    QTest::qWait(0);
    EXPECT_TRUE(FinalAccounts::refusal(window.options()));
    window.EdRate->clear();
    window.RbLocal->click();
    EXPECT_FALSE(window.options().foreign);
    EXPECT_DOUBLE_EQ(window.lastResult().assets, 8500);
}

TEST_F(FinalAccountsWindowTest, RevenuesAndExpensesHideTheTradingPage)
{
    dm->EradNoTradPrfLos = true;
    TAcFinalF window;
    window.setTag(2);
    window.show();
    QTest::qWait(20);
    EXPECT_FALSE(window.PageControl1->isTabVisible(FinalAccounts::Trading));
    EXPECT_EQ(window.PageControl1->tabText(FinalAccounts::ProfitLoss), s("إيرادات ومصروفات"));
    dm->EradNoTradPrfLos = false;
}

TEST_F(FinalAccountsWindowTest, TheMenuOpensTheCountModally)
{
    int tag = -1;
    QString total;
    QPointer<QTimer> watch = TestSupport::whenModal<TAcFinalF>([&](TAcFinalF &window) {
        QTest::qWait(20);
        tag = window.tag();
        total = window.EdCountTotal->text();
        window.close();
    });
    EXPECT_TRUE(Admin::openRegisteredWindow(s("TAcFinalF"), nullptr, 1,
                                            s("تقرير جرد المخزون لمخزن فرعي")));
    delete watch;
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(total, s("2,000.00"));
}


// An item of a long name among ordinary figures: the count's columns fit the window's least
// width, which fits the screen, with no sideways scroll; every figure shows whole, and the name,
// cut short, shows whole as its cell's tooltip.
TEST_F(FinalAccountsWindowTest, ALongItemNameNeverScrollsTheCountSideways)
{
    const QString name = s("زيت زيتون بكر ممتاز عبوة بلاستيك خمسة لتر نابلس");
    db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_unit, M_type, M_BBAL, M_LBAL, "
                   "M_lprpr) VALUES (2, :n, 'عبوة', 0, 250, 1250, 45.5)"),
                 {{s("n"), name}});
    TAcFinalF window;
    window.setTag(0);
    TestSupport::showWindow(window);
    Platform::DataGrid &grid = *window.Grids[0];
    ASSERT_EQ(grid.model()->rowCount(), 2);
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    EXPECT_LE(least.width(), TestSupport::ScreenWidth);
    EXPECT_LE(least.height(), TestSupport::ScreenHeight - TestSupport::TitleBarAllowance);
    for (const QSize size : {least, QSize(TestSupport::ScreenWidth, least.height())}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        QApplication::processEvents();
        EXPECT_LE(grid.horizontalHeader()->length(), grid.viewport()->width());
        EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);
        QStringList cut = TestSupport::cellsCutShort(grid);
        cut.removeIf([](const QString &cell) { return cell.startsWith(s("اسم الصنف: ")); });
        EXPECT_EQ(cut.join(s(", ")).toStdString(), "");
        EXPECT_EQ(TestSupport::titlesCutShort(grid).join(s(", ")).toStdString(), "");
    }
    TestSupport::screenshot(window, "32-count-long-name.png");
    const QModelIndex cell = grid.model()->index(1, grid.columnOfField(s("Name")));
    ASSERT_EQ(cell.data().toString(), name);
    const QPoint place = grid.visualRect(cell).center();
    QHelpEvent help(QEvent::ToolTip, place, grid.viewport()->mapToGlobal(place));
    QApplication::sendEvent(grid.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), name);
    QToolTip::hideText();
}

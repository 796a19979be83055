/*
 * Drives the stock list window through its widgets against a small company database and compares
 * what it shows, writes, prints and exports with figures worked out by hand. The fixture seeds
 * three items and three bills; each test then sets the window's tag, shows it and lets the event
 * loop run before reading anything. The balance and store filters narrow the window's list, and
 * the printed reports and the exported workbook are checked against that narrowed list.
 */
#include "stockfixture.h"

#include "tests/support/windowtesting.h"

#include "admin/menuwindows.h"
#include "core/reportoptions.h"
#include "core/texportf.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportpainter.h"
#include "platform/widgets/datagrid.h"
#include "stock/stockwindows.h"
#include "stock/tinmastl.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>

using TestSupport::screenshot;

class StockListWindowTest : public StockTest
{
protected:
    // Leaves live balances that differ from the stored ones. Item 1 opens at 5 and gains 10 from
    // the purchase, giving 15; item 2 opens at 5 and loses 8 to the sale, giving -3; item 3 has no
    // lines and stays at 5.
    void SetUp() override
    {
        StockTest::SetUp();
        addItem(1, "زيت زيتون");
        addItem(2, "سكر ناعم");
        addItem(3, "مواد غذائية");
        // Items 1 and 2 now follow item 3, which makes item 3 the only main item; the main items
        // page and the printed group name depend on this.
        db().execute(s("UPDATE Finmast SET M_FLW = 3 WHERE M_NUM IN (1, 2)"));
        // No item's bills add up to 999, so a list that read the stored balance instead of working
        // it out would show at once.
        db().execute(s("UPDATE Finmast SET M_BBAL = 5, M_LBAL = 999"));
        const qint64 purchase = addBill(3, 1, QDate(2026, 2, 1));
        addLine(purchase, 1, 1, 10);
        const qint64 sale = addBill(1, 1, QDate(2026, 2, 2));
        addLine(sale, 2, 2, 8);
        // A cancelled bill must not count: if it did, its 100 would take item 1 from 15 to -85.
        const qint64 cancelled = addBill(1, 2, QDate(2026, 2, 3), 0, true);
        addLine(cancelled, 1, 2, 100);
    }

    // Reads the balances in the list's own row order, so the expected values check the order of
    // the items as well as their figures.
    QList<double> shownBalances(TInMastL &window)
    {
        QList<double> balances;
        Platform::Dataset &rows = window.list();
        const int column = rows.field(s("LBal")).index();
        for (int row = 0; row < rows.recordCount(); ++row)
            balances.append(rows.valueAt(row, column).toDouble());
        return balances;
    }
};

TEST_F(StockListWindowTest, ShowsLiveBalancesFiltersAndRebalances)
{
    Stock::registerStockWindows();
    EXPECT_TRUE(Admin::MenuWindows::contains(s("TInMastL")));
    TInMastL window;
    // The tag picks the page the window opens on, so it is set before show().
    window.setTag(0);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(shownBalances(window), (QList<double>{15, -3, 5}));
    EXPECT_EQ(window.CountLabel->text(), s("3"));
    EXPECT_DOUBLE_EQ(itemColumn(1, "M_LBAL"), 999) << "the list writes nothing";
    screenshot(window, "stock-list.png");

    window.BalanceCombo->setCurrentIndex(3);   // "أقل من صفر"
    // Changing a combo box's index from code does not emit activated(), which Qt keeps for a
    // user's choice, so the test emits it by hand.
    emit window.BalanceCombo->activated(3);
    EXPECT_EQ(shownBalances(window), (QList<double>{-3}));
    EXPECT_EQ(window.CountLabel->text(), s("1"));

    window.BalanceCombo->setCurrentIndex(0);
    emit window.BalanceCombo->activated(0);
    // The button stores the live balances: M_LBAL, still 999 after the list was shown, becomes 15,
    // -3 and 5.
    window.Button1->click();
    EXPECT_DOUBLE_EQ(itemColumn(1, "M_LBAL"), 15);
    EXPECT_DOUBLE_EQ(itemColumn(2, "M_LBAL"), -3);
    EXPECT_DOUBLE_EQ(itemColumn(3, "M_LBAL"), 5);
    EXPECT_EQ(window.Button1->text(), s("ترصيد"));
    EXPECT_TRUE(window.Button1->isEnabled());
    EXPECT_EQ(shownBalances(window), (QList<double>{15, -3, 5}));
    window.close();
}

// The items' prices and the totals of what came in and went out read as the company shows
// money: grouped by thousands, in the decimals of prices and of local amounts.
TEST_F(StockListWindowTest, PricesAndTotalsShowTheCompanysWay)
{
    db().execute(s("UPDATE Finmast SET M_slpr1 = 1137.25, M_lprpr = 1000, M_putot = 1137.25, "
                   "M_satot = 1000 WHERE M_NUM = 1"));
    const struct { int decimals; const char *thousand; const char *fraction; } companies[] = {
        {2, "1,000.00", "1,137.25"}, {3, "1,000.000", "1,137.250"}};
    for (const auto &company : companies) {
        SCOPED_TRACE(company.decimals);
        // The decimals are set before the window is made, and each pass builds a new window, so no
        // formatting carries over from the previous company.
        dm->LocalDecimals = company.decimals;
        dm->PriceDecimals = company.decimals;
        TInMastL window;
        window.setTag(0);
        window.show();
        QApplication::processEvents();
        ASSERT_TRUE(window.list().locate(s("M_NUM"), 1));
        // recNo() counts from 1 while the grid model's rows count from 0.
        const int row = window.list().recNo() - 1;
        const struct { const char *field; const char *shown; } cells[] = {
            {"M_slpr1", company.fraction}, {"M_lprpr", company.thousand},
            {"M_putot", company.fraction}, {"M_satot", company.thousand}};
        for (const auto &cell : cells) {
            const int column = window.wwDBGrid1->columnOfField(s(cell.field));
            ASSERT_GE(column, 0) << cell.field;
            EXPECT_EQ(window.wwDBGrid1->model()->index(row, column).data().toString(),
                      s(cell.shown))
                << cell.field;
        }
    }
}

TEST_F(StockListWindowTest, MainItemsPageListsMembersOfTheSelectedMain)
{
    TInMastL window;
    window.setTag(1);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.PageControl1->currentIndex(), 1);
    ASSERT_EQ(window.mainItems().recordCount(), 1);
    EXPECT_EQ(window.mainItems().field(s("M_name")).asString(), s("+++ مواد غذائية +++"));
    // The test selects no row itself: the members shown belong to the main item that is current on
    // opening, and they are items 1 and 2.
    EXPECT_EQ(window.wwDBGrid3->dataset()->recordCount(), 2);
    window.close();
}

TEST_F(StockListWindowTest, PrintsEveryLayoutAndTheStoreUnderTheTitle)
{
    Platform::Report::setTemplateFolder(QStringLiteral(DAFATIR_SOURCE_DIR "/templates"));
    db().execute(s("INSERT INTO INVENTORY (INVN_NO, INVN_DESC) VALUES (2, 'الفرع')"));
    // Store 1 holds items 1 and 2 and store 2 holds only item 3, so choosing store 2 must leave a
    // single row.
    db().execute(s("INSERT INTO INVMAST (INV_NO, INV_NUM, INV_BBAL) VALUES (1, 1, 5), "
                   "(1, 2, 5), (2, 3, 5)"));
    dm->UseSubStores = true;
    TInMastL window;
    window.setTag(0);
    window.show();
    QApplication::processEvents();
    const QStringList entries = TInMastL::printEntries();
    ASSERT_EQ(entries.size(), 10);
    for (int entry = 0; entry < entries.size(); ++entry) {
        SCOPED_TRACE(entries[entry].toStdString());
        std::optional<Platform::Report> report = window.listReport(entry);
        ASSERT_TRUE(report);
        Core::set_report_optn(*report, dm1f->TGroupOptions);
        const Platform::PreparedReport pages = report->prepare();
        ASSERT_GE(pages.pageCount(), 1);
        // The first layout's page is saved as a picture only when this environment variable names
        // a folder; the checks run either way.
        const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
        if (entry == 0 && !folder.isEmpty())
            Platform::ReportPainter::renderPage(pages.page(0), 1)
                .save(QDir(folder).filePath(s("printed-list.png")));
    }

    window.StoreCombo->setCurrentIndex(2);   // "2 الفرع"
    emit window.StoreCombo->activated(2);
    ASSERT_EQ(window.list().recordCount(), 1);
    for (int entry = 0; entry < entries.size(); ++entry) {
        SCOPED_TRACE(entries[entry].toStdString());
        // With a store chosen only the first five layouts remain available; for the others
        // listReport() must return nothing, in step with the disabled entry.
        EXPECT_EQ(window.printEntryEnabled(entry), entry < 5);
        std::optional<Platform::Report> report = window.listReport(entry);
        EXPECT_EQ(report.has_value(), entry < 5);
        if (!report)
            continue;
        Core::set_report_optn(*report, dm1f->TGroupOptions);
        const Platform::PreparedReport pages = report->prepare();
        ASSERT_EQ(pages.pageCount(), 1);
        QStringList texts;
        for (const Platform::ReportItem &item : pages.page(0).items)
            texts.append(item.plainText());
        // The page must name the chosen store and show item 3 in its group form, while item 1,
        // kept in store 1, must be absent.
        EXPECT_TRUE(texts.contains(s("2 الفرع")));
        EXPECT_TRUE(texts.contains(s("+++ مواد غذائية +++"))) << "the store's item, a group";
        EXPECT_FALSE(texts.contains(s("زيت زيتون")));
    }
    window.close();
}

TEST_F(StockListWindowTest, ExportsTheShownListWithItsLiveBalances)
{
    // An xlsx file is a zip archive, and the test reads its parts with this tool.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    TInMastL window;
    window.setTag(0);
    window.show();
    QApplication::processEvents();
    window.BalanceCombo->setCurrentIndex(3);   // "أقل من صفر"
    emit window.BalanceCombo->activated(3);
    const QString folder = pathOf(s("export"));
    QDir().mkpath(folder);
    QString caption;
    // The handler is set up before the click because the export dialog is modal: the handler fills
    // it in and closes it while the click is still under way. The caption is captured by reference
    // so it can be compared afterwards.
    TestSupport::whenModal<TExportF>([&](TExportF &exporter) {
        caption = exporter.windowTitle();
        exporter.setCurrentFolder(folder);
        exporter.Edit1->setText(s("المخزون"));
        exporter.exportClicked();
        exporter.close();
    });
    window.findButton(s("SpeedButton1"))->click();
    EXPECT_EQ(caption, s("تصدير ") + window.windowTitle());
    QProcess unzip;
    // Cell texts are looked for in the shared strings part, whereas numbers stand in the sheet
    // itself, hence the second extraction for the -3.
    unzip.start(s("unzip"), {s("-p"), QDir(folder).filePath(s("المخزون.xlsx")),
                             s("xl/sharedStrings.xml")});
    unzip.waitForFinished(30000);
    const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(strings.contains(s("سكر ناعم")));
    EXPECT_FALSE(strings.contains(s("زيت زيتون"))) << "the filter holds in the export";
    unzip.start(s("unzip"), {s("-p"), QDir(folder).filePath(s("المخزون.xlsx")),
                             s("xl/worksheets/sheet1.xml")});
    unzip.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(unzip.readAllStandardOutput()).contains(s("<v>-3</v>")));
    window.close();
}

TEST_F(StockListWindowTest, AClerkWithoutTheRightToAddItemsCannotStartOne)
{
    dm->DocType = 40;
    // The clerk logs in before the window is made, with the same 40 as the document type set
    // above.
    logInClerk(40, false, false);
    TInMastL window;
    window.setTag(0);
    window.show();
    QApplication::processEvents();
    EXPECT_FALSE(window.findButton(s("BNew"))->isEnabled());
    EXPECT_EQ(window.list().recordCount(), 3) << "the list itself is shown";
    window.close();
}

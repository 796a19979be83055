/*
 * Opens the statistics, analysis and sales distribution windows on real data and checks what they
 * show, print and store. Tests build a window, set its Tag (and for TStatisticsF the document type
 * in the data module) before show(), then fill boxes and call the handlers directly, as leaving a
 * box or pressing a button would. Grids, charts and totals are read back from the window, and
 * reports are prepared or exported to PDF and examined with outside tools where the machine has
 * them. Several tests also measure that the windows fit a 1280 x 800 screen with their columns and
 * rows visible. Pictures of the windows are saved where a screenshot folder is given.
 */
#include "reportsfixture.h"

#include "reports/analysiswindows.h"
#include "reports/reportwindows.h"
#include "reports/tsalesdbtsanf.h"
#include "reports/tstatisticsf.h"
#include "admin/menuwindows.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"
#include "platform/charts/chartview.h"
#include "platform/report/preparedreport.h"
#include "platform/report/report.h"
#include "platform/report/reportexporter.h"
#include "platform/report/reportprinter.h"
#include "platform/widgets/datagrid.h"
#include "tests/support/printedpdf.h"
#include "tests/support/namewhole.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPieSeries>
#include <QRadioButton>
#include <QScreen>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QLineEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

// Supplies three accounts with a few bills, and helpers to open a statistics window and to count
// the pictures in a PDF.
class StatisticsWindowTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // Puts the report windows into Admin::MenuWindows, where the tests look them up by class
        // name.
        Reports::registerReportWindows();
        // The options are passed to set_report_optn() before a report is prepared, so they have to
        // be open; they are left as they are if already active.
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
        account(1201, std::nullopt);
        account(1202, std::nullopt);
        account(1203, std::nullopt);
        // The sales (type 1) are four documents over three accounts: 500, 300 + 0 and 200,
        // together 1000. The bill of 0 raises the count without changing an amount. Types 11 and
        // 47 must stay out of the sales figures.
        const struct { int type; double account; double pay; } bills[] = {
            {1, 1201, 500}, {1, 1202, 300}, {1, 1202, 0}, {1, 1203, 200}, {11, 1201, 70},
            {47, 1201, 10}};
        int number = 0;
        for (const auto &one : bills)
            db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_pay2, "
                           "Bl_ntotal2) VALUES (:t, :n, '2026-03-01', :a, :p, :p)"),
                         {{s("t"), one.type}, {s("n"), ++number}, {s("a"), one.account},
                          {s("p"), one.pay}});
    }

    TStatisticsF *open(int tag, int type, const char *caption)
    {
        auto *window = new TStatisticsF;
        // close() also disposes of the window, so a test must not use the pointer after closing
        // it.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setTag(tag);
        // The document type reaches the window through the shared data module, not through a
        // property of its own, so it is set along with the Tag before the window is shown.
        dm->DocType = type;
        window->setWindowTitle(s(caption));
        window->resize(1180, 740);
        window->show();
        // Lets the event loop run, so that showing and laying out are done before a test reads
        // sizes or rows.
        QTest::qWait(20);
        return window;
    }

    // How many pictures a PDF holds (-1 without pdfimages).
    static int pictures(const QString &pdf)
    {
        const QString pdfimages = QStandardPaths::findExecutable(s("pdfimages"));
        // Callers skip their picture check on a negative count, so a machine without the tool
        // still runs the rest of the test.
        if (pdfimages.isEmpty())
            return -1;
        QProcess process;
        process.start(pdfimages, {s("-list"), pdf});
        process.waitForFinished(30000);
        // In the listing of pdfimages the third column is the type of the picture. Counting the
        // rows that say "image" leaves out the heading and the masks, which are listed as rows of
        // their own.
        int count = 0;
        for (const QString &line :
             QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.simplified().split(QLatin1Char(' ')).value(2) == s("image"))
                ++count;
        return count;
    }
};

TEST_F(StatisticsWindowTest, SalesStatisticTurnsItsPieAndPrintsIt)
{
    ASSERT_TRUE(Admin::MenuWindows::contains(s("TStatisticsF")));
    TStatisticsF *window = open(1, 1, "احصائية فواتير المبيعات");
    EXPECT_EQ(window->grids[s("wwDBGrid1")]->dataset()->recordCount(), 3);
    // Four documents on three rows: 1202 has two, one of them of 0.
    EXPECT_EQ(window->totalBoxes[s("Cntr")]->text(), s("4"));
    // Which total boxes appear depends on the kind of statistic. isVisibleTo() asks about the box
    // relative to the window and so doesn't depend on the window itself being on screen.
    EXPECT_TRUE(window->totalBoxes[s("PayAm")]->isVisibleTo(window));
    EXPECT_FALSE(window->totalBoxes[s("CashAm")]->isVisibleTo(window));
    // The least size the layout allows is measured, not the current one, since that decides
    // whether the window can fit the screen.
    EXPECT_LE(TestSupport::leastSize(*window).width(), 1280);
    EXPECT_LE(TestSupport::leastSize(*window).height(), 800);

    Platform::ChartView *pie = window->pieChart();
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->model().title, s("احصائية فواتير المبيعات"));
    // One slice per account in the order of the rows; 1202 has 300 + 0.
    EXPECT_EQ(pie->model().series.first().values, (QList<double>{500, 300, 200}));
    EXPECT_TRUE(pie->drawsDepth());

    // The depth swings by 5 a tick, the pie turns 5° a tick.
    const int depth = pie->model().depth;
    window->depthTick();
    EXPECT_EQ(pie->model().depth, depth - 5);
    window->turnTick();
    window->turnTick();
    // Two ticks of 5° each.
    EXPECT_DOUBLE_EQ(pie->model().rotation, 10);
    // Switching the turning off also puts the pie back to its starting angle.
    window->CbTurn->setChecked(false);
    EXPECT_DOUBLE_EQ(pie->model().rotation, 0);

    QTemporaryDir folder;
    Platform::Report report = window->printReport(s("N1"));
    // The company's options are applied before prepare(), which lays out the pages with whatever
    // the report holds at that time.
    TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
    const Platform::PreparedReport prepared = report.prepare();
    const QString pdf = folder.filePath(s("statistics.pdf"));
    ASSERT_TRUE(Platform::ReportExporter::toPdf(prepared, pdf));
    // The chart has to reach the report without a picture file left in the working directory.
    EXPECT_FALSE(QFileInfo::exists(s("temp.bmp")));
    const int count = pictures(pdf);
    if (count >= 0) {
        // The pie is printed once, as a single picture.
        EXPECT_EQ(count, 1);
    }

    // Every layout of the document statistics prepares.
    for (const char *item : {"N1", "N2", "N3", "N5", "N6", "N7", "N9", "N10", "N11"}) {
        Platform::Report layout = window->printReport(s(item));
        TFrmPreview::set_report_optn(layout, dm1f->TGroupOptions);
        EXPECT_GT(layout.prepare().pageCount(), 0) << item;
    }

    // Every account followed by its documents.
    const QString pdftotext = QStandardPaths::findExecutable(s("pdftotext"));
    if (!pdftotext.isEmpty()) {
        Platform::Report all = window->printReport(s("N2"));
        TFrmPreview::set_report_optn(all, dm1f->TGroupOptions);
        const QString allPdf = folder.filePath(s("all.pdf"));
        ASSERT_TRUE(Platform::ReportExporter::toPdf(all.prepare(), allPdf));
        QProcess process;
        // "-layout" keeps the words of a printed row on one line, which the search below relies
        // on, and "-" sends the text to standard output.
        process.start(pdftotext, {s("-layout"), allPdf, s("-")});
        process.waitForFinished(30000);
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Reduces the printed text to the order of its marks: a line with the bill date counts as
        // a document, and a line with an account number as that account's heading. Each heading
        // must be followed by its own documents, so 1202 is followed by two.
        QStringList order;
        for (const QString &line : lines)
            for (const char *mark : {"1201", "1202", "1203", "01/03/2026"})
                if (line.contains(s(mark)))
                    order.append(line.contains(s("01/03/2026")) ? s("doc") : s(mark));
        EXPECT_EQ(order, (QStringList{s("1201"), s("doc"), s("1202"), s("doc"), s("doc"),
                                      s("1203"), s("doc")}))
            << order.join(QLatin1Char(' ')).toStdString();
    }

    const QString shots = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!shots.isEmpty()) {
        // The tabs are the grid, the pie and the bars, in that order.
        auto *tabs = qobject_cast<QTabWidget *>(window->Pages->currentWidget());
        window->grab().save(QDir(shots).filePath(s("statistics-grid.png")));
        tabs->setCurrentIndex(1);
        QTest::qWait(20);
        window->grab().save(QDir(shots).filePath(s("statistics-pie-depth.png")));
        // The same pie is taken twice, with depth and then flat.
        window->CbThreeD->setChecked(false);
        QTest::qWait(20);
        window->grab().save(QDir(shots).filePath(s("statistics-pie-flat.png")));
        tabs->setCurrentIndex(2);
        QTest::qWait(20);
        window->grab().save(QDir(shots).filePath(s("statistics-bars.png")));
        Platform::ReportExporter::toImages(prepared, QDir(shots).filePath(s("statistics-print.png")),
                                           "PNG");
    }
    window->close();
}

// Stands in for the two document windows with recorders, so the test sees which window a row would
// open and for which document without building it.
TEST_F(StatisticsWindowTest, DocumentRowsOpenTheirWindow)
{
    QList<std::pair<QString, qint64>> opened;
    for (const char *name : {"Tbillform", "TSndfrm"}) {
        const QString windowClass = s(name);
        Admin::MenuWindow recorder;
        // The serial number is read at the moment of the call, when the statistics window has
        // already left it in the data module. windowClass is captured by value because it ends
        // with each turn of the loop.
        recorder.instance = [&opened, windowClass](QWidget *, bool) -> QWidget * {
            opened.append({windowClass, DataModule1->OpenBillSerNo});
            return nullptr;
        };
        Admin::MenuWindows::add(windowClass, recorder);
    }
    // Rows of types 1 and 11 lead to a window; a row of type 47 leads to none.
    const struct { int type; bool opens; } cases[] = {{1, true}, {11, true}, {47, false}};
    for (const auto &one : cases) {
        // Cleared for each type, so the count below belongs to this row alone.
        opened.clear();
        TStatisticsF *window = open(1, one.type, "احصائية");
        Platform::DataGrid *documents = window->grids[s("wwDBGrid2")];
        ASSERT_GT(documents->dataset()->recordCount(), 0) << one.type;
        window->openRow(documents);
        EXPECT_EQ(opened.size(), one.opens ? 1 : 0) << one.type;
        if (one.opens) {
            EXPECT_EQ(opened.first().second,
                      documents->dataset()->field(s("Bl_SerNo")).asLongLong());
        }
        window->close();
    }
    // The recorders hold a reference to the local list, so they must leave the registry before the
    // list goes out of scope.
    Admin::MenuWindows::remove(s("Tbillform"));
    Admin::MenuWindows::remove(s("TSndfrm"));
}

TEST_F(StatisticsWindowTest, AnalysesShowTheirRowsAndPrintOneChart)
{
    for (const char *name : {"TSalesPurchF", "TInOutAnF", "TInOutAnF2", "TSanfAnalysisF"})
        EXPECT_TRUE(Admin::MenuWindows::contains(s(name))) << name;
    // Five items whose M_satot rises by ten, from 10 for item 100 to 50 for item 104; the other
    // amounts are the same for all.
    for (int number = 100; number <= 104; ++number)
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name, M_satot, M_stot, M_putot, M_wtot) "
                       "VALUES (:n, :name, :sa, 4, 30, 6)"),
                     {{s("n"), number}, {s("name"), s("صنف %1").arg(number)},
                      {s("sa"), (number - 99) * 10}});

    TSanfAnalysisF items;
    items.show();
    QTest::qWait(20);
    ASSERT_EQ(items.rows().recordCount(), 5);
    items.RadioButton2->click();
    items.Edit1->setText(s("101"));
    items.Edit2->setText(s("103"));
    items.Button1Click();
    // The range from 101 to 103 includes both ends. Item 103, with the largest amount of the
    // three, comes first.
    ASSERT_EQ(items.rows().recordCount(), 3);
    items.rows().first();
    EXPECT_EQ(items.rows().field(s("m_num")).asFloat(), 103);
    // Amounts in the local decimals of the company (two), as every other list shows them.
    const auto shown = [](const Platform::DataGrid &grid, const char *field) {
        // Reads the text the grid displays rather than the value in the dataset, since the number
        // of decimals is what is being checked.
        return grid.model()->index(0, grid.columnOfField(s(field))).data().toString();
    };
    // Item 103 has (103 - 99) × 10 = 40.
    EXPECT_EQ(shown(*items.wwDBGrid1, "m_satot"), s("40.00"));
    EXPECT_EQ(shown(*items.wwDBGrid1, "m_putot"), s("30.00"));
    EXPECT_EQ(items.DBChart1->model().kind, Platform::ChartModel::Kind::StackedBars);
    EXPECT_TRUE(items.DBChart1->drawsDepth());

    QTemporaryDir folder;
    Platform::Report report = items.printReport();
    TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
    const Platform::PreparedReport prepared = report.prepare();
    const QString pdf = folder.filePath(s("items.pdf"));
    ASSERT_TRUE(Platform::ReportExporter::toPdf(prepared, pdf));
    EXPECT_FALSE(QFileInfo::exists(s("temp.bmp")));
    const int count = pictures(pdf);
    if (count >= 0) {
        EXPECT_EQ(count, 1);
    }
    const QString shots = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!shots.isEmpty()) {
        items.grab().save(QDir(shots).filePath(s("item-analysis.png")));
        Platform::ReportExporter::toImages(prepared,
                                           QDir(shots).filePath(s("item-analysis-print.png")),
                                           "PNG");
    }

    // Printed without preview (F10) through the CUPS queue, when the machine has one: the job
    // holds the one chart picture and leaves no picture file behind.
    if (Platform::ReportPrinter::defaultPrinterName() == s("PDF")
        && !QStandardPaths::findExecutable(s("pdftotext")).isEmpty()) {
        // A name no other job prints marks this one among the queue's files.
        const QString stamp = TestSupport::printStamp(s("x"));
        // The stamp becomes the name of an item inside the chosen range, and the list is then read
        // again so that the print carries it.
        db().execute(s("UPDATE Finmast SET M_name = :n WHERE M_NUM = 103"), {{s("n"), stamp}});
        items.Button1Click();
        // Taken before printing, so that the new job can be told from files already in the
        // folders.
        const auto before = TestSupport::pdfFiles();
        TFrmPreview preview;
        // The global pointer refers to a local window, so it is cleared again right after the key
        // press, before that window goes out of scope.
        FrmPreview = &preview;
        items.setFocus();
        QTest::keyClick(&items, Qt::Key_F10);
        FrmPreview = nullptr;
        const QString printed =
            TestSupport::printedFile(stamp, before, TestSupport::pdfFolders());
        ASSERT_FALSE(printed.isEmpty()) << "nothing printed";
        EXPECT_EQ(pictures(printed), 1) << printed.toStdString();
        EXPECT_FALSE(QFileInfo::exists(s("temp.bmp")));
    }
    items.close();

    TSalesPurchF sales;
    sales.show();
    QTest::qWait(20);
    EXPECT_EQ(sales.rows().recordCount(), 1);   // the sales bills of the fixture
    // 500 + 300 + 0 + 200, shown with two decimals.
    EXPECT_EQ(shown(*sales.wwDBGrid1, "pay2"), s("1,000.00"));
    {
        Platform::Report printed = sales.printReport();
        TFrmPreview::set_report_optn(printed, dm1f->TGroupOptions);
        const QString text = printed.prepare().text();
        EXPECT_TRUE(text.contains(s("1,000.00"))) << text.toStdString();
        // A figure with three decimals would contain "1,000.00" as well, so the first check alone
        // would not notice it.
        EXPECT_FALSE(text.contains(s("1,000.000"))) << text.toStdString();
    }
    sales.CheckBox1->setChecked(true);
    sales.rotate();
    ASSERT_NE(sales.DBChart1->pieSeries(), nullptr);
    // One step turns the pie by 5°, and clearing the box below takes it back to 0.
    EXPECT_DOUBLE_EQ(sales.DBChart1->pieSeries()->pieStartAngle(), 5);
    sales.CheckBox1->setChecked(false);
    EXPECT_DOUBLE_EQ(sales.DBChart1->pieSeries()->pieStartAngle(), 0);
    sales.close();

    TInOutAnF monthly;
    monthly.show();
    QTest::qWait(20);
    // The fixture's bills share one date, so they fall into a single month.
    EXPECT_EQ(monthly.rows().recordCount(), 1);
    monthly.choose(4);   // expense bills: none
    EXPECT_EQ(monthly.rows().recordCount(), 0);
    monthly.close();
}

// The distribution's columns each leave room around their title and their figures, the
// phone numbers too, and all of them lie within the grid: none cut, none touching its border.
TEST_F(StatisticsWindowTest, SalesDistributionColumnsHaveRoom)
{
    // The distribution counts documents of type 20, so the fixture's sales are turned into that
    // type instead of adding others.
    db().execute(s("UPDATE Fbills SET Bl_type = 20 WHERE Bl_type = 1"));
    account(1200, std::nullopt);
    // The fixture creates these accounts without a parent; they have to hang under 1200 for the
    // group to find them.
    db().execute(s("UPDATE Facmast SET MS_FLW = 1200 WHERE MS_NUM IN (1201, 1202, 1203)"));
    // One account gets phone numbers, so the phone columns are measured with figures in them and
    // not just with their titles.
    db().execute(s("UPDATE Facmast SET MS_MOBILE = '0599123456', MS_TEL = '022987654' "
                   "WHERE MS_NUM = 1201"));
    TSalesDbtsAnF window;
    window.setTag(0);
    window.resize(1200, 740);
    window.show();
    QTest::qWait(20);
    window.Edit3->setText(s("1200"));
    // Setting the text by code doesn't leave the box, so its handler is called by hand, after the
    // text is in place.
    window.groupLeft();
    window.Edit1->setText(s("100"));
    window.Button1Click();
    QApplication::processEvents();
    const Platform::DataGrid &grid = *window.WwDbGrid1;
    ASSERT_EQ(grid.model()->rowCount(), 3);
    // Comparing the joined names with an empty string makes a failure say which columns are cut.
    EXPECT_EQ(TestSupport::columnsCutShort(grid).join(s(", ")).toStdString(), "");
    // A glyph's width of room on each side of a title and of a figure.
    const int room = 2 * grid.fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        const QString title = grid.model()->headerData(column, Qt::Horizontal).toString();
        SCOPED_TRACE(title.toStdString());
        const int width = grid.columnWidth(column);
        // Titles are measured in the font of the header and figures in that of the grid, as the
        // two may differ in width.
        EXPECT_GE(width, grid.horizontalHeader()->fontMetrics().horizontalAdvance(title) + room);
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            const QString shown = grid.model()->index(row, column).data().toString();
            EXPECT_GE(width, grid.fontMetrics().horizontalAdvance(shown) + room)
                << shown.toStdString();
        }
    }
    TestSupport::screenshot(window, "sales-distribution-columns.png");
    window.close();
}

TEST_F(StatisticsWindowTest, SalesDistributionDistributesStoresAndPrints)
{
    ASSERT_TRUE(Admin::MenuWindows::contains(s("TSalesDbtsAnF")));
    db().execute(s("UPDATE Fbills SET Bl_type = 20 WHERE Bl_type = 1"));
    account(1200, std::nullopt);
    db().execute(s("UPDATE Facmast SET MS_FLW = 1200 WHERE MS_NUM IN (1201, 1202, 1203)"));

    TSalesDbtsAnF window;
    window.setTag(0);
    window.setWindowTitle(s("توزيع المبيعات على العملاء حسب مبالغ المبيعات"));
    window.resize(1200, 740);
    window.show();
    QTest::qWait(20);
    window.Edit3->setText(s("1200"));
    window.groupLeft();
    // The name is looked up from the number when the group box is left.
    EXPECT_EQ(window.Edit4->text(), s("حساب 1200"));
    window.Edit1->setText(s("100"));
    window.Button1Click();
    Platform::Dataset &rows = window.distribution().rows();
    ASSERT_EQ(rows.recordCount(), 3);
    ASSERT_TRUE(rows.locate(s("MS_NUM"), 1201.0));
    // 1201 sold 500 of 1000, so it receives 50 of the 100 to distribute.
    EXPECT_DOUBLE_EQ(rows.field(s("Qnt")).asFloat(), 50);
    EXPECT_EQ(window.Edit5->text().trimmed(), s("1000.00"));
    window.Button3Click();
    // 300 of 1000 is 30 %, written to the account by the button.
    EXPECT_DOUBLE_EQ(accountColumn(1202, "Ms_SalesPC"), 30);

    // Leaving the item box empty turns "كل الأصناف" on again; the window stays.
    window.CheckBox1->setChecked(false);
    // The item handler sees an unticked box together with an empty item number, which is the
    // combination it has to resolve.
    window.Edit2->clear();
    window.itemLeft();
    EXPECT_TRUE(window.CheckBox1->isChecked());
    EXPECT_TRUE(window.isVisible());

    Platform::Report report = window.printReport();
    TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
    const Platform::PreparedReport prepared = report.prepare();
    EXPECT_EQ(prepared.pageCount(), 1);
    const QString shots = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!shots.isEmpty()) {
        window.grab().save(QDir(shots).filePath(s("sales-distribution.png")));
        Platform::ReportExporter::toImages(
            prepared, QDir(shots).filePath(s("sales-distribution-print.png")), "PNG");
    }

    // The gas mode by the carried share needs the raw-gas item.
    window.setTag(1);
    // The box is shown by the test itself, so that the least size measured below includes it.
    window.findChild<QGroupBox *>(s("GroupBox7"))->show();
    QTest::qWait(20);
    EXPECT_LE(TestSupport::leastSize(window).width(), 1280);
    EXPECT_LE(TestSupport::leastSize(window).height(), 800);
    if (!shots.isEmpty())
        window.grab().save(QDir(shots).filePath(s("sales-distribution-gas.png")));
    window.CheckBox2->setChecked(true);
    // Earlier messages are dropped, so the last one can only come from the run that follows.
    m_messages.clear();
    window.Button1Click();
    // The refusal reaches the user as a message, and the window stays open to be corrected.
    EXPECT_EQ(m_messages.lastText(), s("يجب ادخال رقم الغاز الخام"));
    window.close();
}

// The quantities of the chosen items per account (Tag 2) show a list's rows under the item
// names on the 1280 x 800 screen, with a dozen customers and long item names.
TEST_F(StatisticsWindowTest, ItemQuantitiesPerAccountShowEightRows)
{
    // The screen width is set in the data module before the window is built, so that the window
    // can lay itself out for that screen whatever the real one is.
    dm->ScreenWidth = TestSupport::ScreenWidth;
    account(1200, std::nullopt);
    // The five items fill the rows 1 to 5 of TabtInvnt, which give the item columns their order
    // and titles.
    for (int item = 1; item <= 5; ++item) {
        db().execute(s("INSERT INTO Finmast (M_NUM, M_name) VALUES (:n, :d)"),
                     {{s("n"), item}, {s("d"), s("دفتر مدرسي 100 ورقة صنف %1").arg(item)}});
        db().execute(s("UPDATE TabtInvnt SET InNum = :n WHERE No = :row"),
                     {{s("n"), item}, {s("row"), item}});
    }
    for (int customer = 1; customer <= 12; ++customer) {
        // Numbers from 1211 to 1222 keep clear of the fixture's accounts 1201 to 1203.
        const int number = 1210 + customer;
        account(number, std::nullopt);
        db().execute(s("UPDATE Facmast SET MS_FLW = 1200 WHERE MS_NUM = :a"), {{s("a"), number}});
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno) "
                       "VALUES (20, :n, '2026-03-01', :a)"),
                     {{s("n"), customer}, {s("a"), number}});
        // Kept in a variable because each line inserted below changes what lastInsertId() returns.
        const QVariant bill = db().lastInsertId();
        // Each customer buys all five items, and customer + item is never zero, so no cell of the
        // list is without a quantity.
        for (int item = 1; item <= 5; ++item)
            db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_qnt, Or_Flag) "
                           "VALUES (:b, :i, :q, 2)"),
                         {{s("b"), bill}, {s("i"), item}, {s("q"), customer + item}});
    }
    TSalesDbtsAnF window;
    window.setTag(2);
    window.setWindowTitle(s("إحصائية بيع كميات أصناف على الحسابات"));
    window.show();
    QTest::qWait(20);
    window.Edit3->setText(s("1200"));
    window.groupLeft();
    window.Button1Click();
    // The titles of the items' columns take their height: the window grows for its rows once
    // its layout has run (later on a busy machine).
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return TestSupport::visibleRows(*window.wwDBGrid3) >= TestSupport::LeastGridRows; },
        2000));
    // More rows than the screen has to show; otherwise the count of visible rows would be limited
    // by the data and not by the layout.
    ASSERT_GE(window.wwDBGrid3->model()->rowCount(), 12);
    TestSupport::expectWindowFits(window, window.wwDBGrid3);
    TestSupport::screenshot(window, "sales-item-quantities.png");
    window.close();
}

// The accounts and the documents (or cheques) of the chosen account each show a list's rows on
// the 1280 x 800 screen, the window as the menu shows it, with their columns whole: the
// documents are not squeezed under the accounts into a row or two.
TEST_F(StatisticsWindowTest, TheAccountsAndTheirDocumentsShowEightRowsEach)
{
    dm->ScreenWidth = TestSupport::ScreenWidth;
    // The cheques are attached to the document of type 47, which the statistic for type 57
    // includes.
    const qint64 voucher = db().scalar(s("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = 47")).toLongLong();
    for (int cheque = 1; cheque <= 10; ++cheque)
        db().execute(s("INSERT INTO Checks (Ch_BlSerNo, Ch_Num, Ch_EsDate, Ch_Amnt1, Ch_Flag) "
                       "VALUES (:b, :n, '2026-04-01', 250, 0)"),
                     {{s("b"), voucher}, {s("n"), cheque}});
    // All ten go to 1201, the first account, so that its list of documents is long enough to fill
    // the rows required. Their numbers start at 100 to stay apart from those of the fixture.
    for (int bill = 0; bill < 10; ++bill)
        db().execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_pay2) "
                       "VALUES (1, :n, '2026-03-02', 1201, 10)"),
                     {{s("n"), 100 + bill}});
    // The grids differ by statistic: sales use wwDBGrid1 over wwDBGrid2, and cheques use wwDBGrid3
    // with wwDBGrid5.
    const struct { int tag; int type; const char *accounts; const char *rows; } cases[] = {
        {1, 1, "wwDBGrid1", "wwDBGrid2"}, {4, 57, "wwDBGrid3", "wwDBGrid5"}};
    for (const auto &one : cases) {
        SCOPED_TRACE(one.tag);
        TStatisticsF *window = open(one.tag, one.type, "احصائية");
        QApplication::processEvents();
        TestSupport::expectWindowFits(*window, one.accounts);
        const QAbstractItemView *rows = TestSupport::windowGrid(*window, s(one.rows));
        ASSERT_NE(rows, nullptr);
        // Enough rows must exist before the number visible says anything about the height of the
        // grid.
        EXPECT_GE(rows->model()->rowCount(), TestSupport::LeastGridRows);
        EXPECT_GE(TestSupport::visibleRows(*rows), TestSupport::LeastGridRows)
            << rows->viewport()->height() << " px";
        for (const char *grid : {one.accounts, one.rows})
            EXPECT_EQ(TestSupport::columnsCutShort(*window->grids[s(grid)]).join(s(", "))
                          .toStdString(), "") << grid;
        TestSupport::screenshot(*window, "statistics-accounts-and-rows.png");
        window->close();
    }
}

// An account's name of the fifty letters its column holds shows whole in the accounts beside
// their cheques, at the window's least size and on the whole screen. Beside the documents of
// sales, whose columns leave less room, the names (the accounts' first) take all the room the
// screen leaves them, cut short no narrower than they were; either window fits the screen with
// both lists' other columns whole.
TEST_F(StatisticsWindowTest, TheAccountsShowAFiftyLetterNameWholeAsTheScreenAllows)
{
    dm->ScreenWidth = TestSupport::ScreenWidth;
    const QString name = TestSupport::fiftyLetterName();
    db().execute(s("UPDATE Facmast SET MS_DESC = :n WHERE MS_NUM = 1201"), {{s("n"), name}});
    // The documents hold the customer's name in a column of their own, so it is lengthened there
    // as well as on the account.
    db().execute(s("UPDATE Fbills SET Bl_name = :n WHERE Bl_acno = 1201"), {{s("n"), name}});
    // Gives the account one cheque, through its document of type 47, so that the cheque statistic
    // has a row for it.
    db().execute(s("INSERT INTO Checks (Ch_BlSerNo, Ch_Num, Ch_EsDate, Ch_Amnt1, Ch_Flag) "
                   "SELECT Bl_SerNo, 7, '2026-04-01', 250, 0 FROM Fbills WHERE Bl_type = 47"));
    const struct { int tag; int type; const char *accounts; const char *rows; bool whole; }
        cases[] = {{4, 57, "wwDBGrid3", "wwDBGrid5", true}, {1, 1, "wwDBGrid1", "wwDBGrid2", false}};
    for (const auto &one : cases) {
        SCOPED_TRACE(one.tag);
        TStatisticsF *window = open(one.tag, one.type, "احصائية");
        QApplication::processEvents();
        Platform::DataGrid &accounts = *window->grids[s(one.accounts)];
        Platform::DataGrid &rows = *window->grids[s(one.rows)];
        if (one.whole) {
            TestSupport::expectNameWhole(*window, &accounts, name);
            TestSupport::expectWindowFits(*window, &accounts);
        } else {
            const int nameColumn = accounts.columnOfField(s("MS_DESC"));
            EXPECT_GT(accounts.columnWidth(nameColumn), 180);
            // The room left taken: the window as small as it goes is the screen's width, less
            // its frame, and no wider.
            const QSize least = TestSupport::leastSize(*window);
            // The ten pixels allow for the window's frame. A smaller least width would mean that
            // room was left unused while the name is still cut short.
            EXPECT_GE(least.width(), window->screen()->availableGeometry().width() - 10);
            EXPECT_LE(least.width(), TestSupport::ScreenWidth);
            // The title bar is not part of the measured size, so its height is taken off the
            // screen's.
            EXPECT_LE(least.height(), TestSupport::ScreenHeight - TestSupport::TitleBarAllowance);
        }
        for (const Platform::DataGrid *grid : {&accounts, &rows}) {
            // Where the long name may be cut, entries that contain it are removed from the list;
            // what remains are other columns, and none of those may be cut.
            QStringList cut = TestSupport::columnsCutShort(*grid);
            if (!one.whole)
                cut.removeIf([&](const QString &column) { return column.contains(name); });
            EXPECT_EQ(cut.join(s(", ")).toStdString(), "") << grid->objectName().toStdString();
        }
        TestSupport::screenshot(*window, "statistics-long-name.png");
        window->close();
    }
}

TEST_F(StatisticsWindowTest, EachTagShowsItsPageAndCharts)
{
    const qint64 voucher = db().scalar(s("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = 47")).toLongLong();
    db().execute(s("INSERT INTO Checks (Ch_BlSerNo, Ch_Num, Ch_EsDate, Ch_Amnt1, Ch_Flag) "
                   "VALUES (:b, 7, '2026-04-01', 250, 0)"),
                 {{s("b"), voucher}});
    db().execute(s("INSERT INTO Finmast (M_NUM, M_name) VALUES (9, 'صنف')"));
    // Adds one line of item 9 to each of the four sales. They share a month, so the item's
    // statistic has one row.
    db().execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_Flag, Or_qnt, Or_total) "
                   "SELECT Bl_SerNo, 9, 2, 3, 30 FROM Fbills WHERE Bl_type = 1"));
    account(1200, std::nullopt);
    // The balances become 1, 2 and 3, so the three accounts differ when they are ranked.
    db().execute(s("UPDATE Facmast SET MS_FLW = 1200, MS_LBAL = MS_NUM - 1200 "
                   "WHERE MS_NUM IN (1201, 1202, 1203)"));
    // The monthly account statistic reads entries and not bills, so 1201 needs an entry to have a
    // month to show.
    entry(QDate(2026, 2, 3), {{1201, 1, 100}, {1202, 2, 100}});
    const struct { int tag; int type; const char *caption; int page; int rows; } cases[] = {
        {4, 57, "إحصائية الشيكات الواردة ", 1, 1}, {5, 0, "إحصائية صنف شهرية", 2, 1},
        {6, 0, "إحصائية الحسابات", 3, 3}, {7, 0, "إحصائية حساب شهرية", 4, 1}};
    const QString shots = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    for (const auto &one : cases) {
        TStatisticsF *window = open(one.tag, one.type, one.caption);
        EXPECT_EQ(window->Pages->currentIndex(), one.page);
        EXPECT_LE(TestSupport::leastSize(*window).width(), 1280) << one.tag;
        EXPECT_LE(TestSupport::leastSize(*window).height(), 800) << one.tag;
        // The cheque statistic has its row as soon as it opens. The others need an item or an
        // account first and fill when that box is left.
        if (one.tag == 5) {
            window->Edit3->setText(s("9"));
            window->itemLeft();
            EXPECT_EQ(window->Edit4->text(), s("صنف"));
        } else if (one.tag >= 6) {
            // Tag 6 ranks the members of a group, while Tag 7 follows the months of a single
            // account.
            window->Edit1->setText(one.tag == 6 ? s("1200") : s("1201"));
            window->accountLeft();
        }
        EXPECT_EQ(window->statistics().summary().recordCount(), one.rows) << one.tag;
        // The balances and the account months have bars but no pie, so pieChart() gives null for
        // them.
        EXPECT_EQ(window->pieChart() != nullptr, one.tag <= 5) << one.tag;
        ASSERT_NE(window->barChart(), nullptr);
        // One label per row of the summary.
        EXPECT_EQ(window->barChart()->model().labels.size(), one.rows) << one.tag;
        if (one.tag == 4)
            for (const char *item : {"N12", "N13"}) {
                Platform::Report layout = window->printReport(s(item));
                TFrmPreview::set_report_optn(layout, dm1f->TGroupOptions);
                EXPECT_GT(layout.prepare().pageCount(), 0) << item;
            }
        if (!shots.isEmpty()) {
            auto *tabs = qobject_cast<QTabWidget *>(window->Pages->currentWidget());
            window->grab().save(QDir(shots).filePath(s("statistics-tag%1.png").arg(one.tag)));
            // The bars are on the last tab, whose index differs between pages with a pie and pages
            // without.
            tabs->setCurrentIndex(tabs->count() - 1);
            QTest::qWait(20);
            window->grab().save(QDir(shots).filePath(s("statistics-tag%1-bars.png").arg(one.tag)));
        }
        window->close();
    }
}

// The menu's rows open the windows with their Tag, caption and control settings.
TEST_F(StatisticsWindowTest, MenuRowsOpenTheWindows)
{
    const Admin::MenuEntry *quantities = Admin::findMenuEntry(s("N90"));
    ASSERT_NE(quantities, nullptr);
    // The starting values are ones the checks below reject, so a callback that never ran makes the
    // test fail.
    int tag = -1;
    bool quantityShown = true;
    QString title, caption;
    // Set up before the menu entry is opened, because the window runs modally: openMenuEntry()
    // comes back after the callback has closed it, and what is needed from the window is copied
    // out first.
    auto timer = TestSupport::whenModal<TSalesDbtsAnF>([&](TSalesDbtsAnF &window) {
        tag = window.tag();
        // This mode stores shares and has no quantity to distribute, so the menu hides the box for
        // it.
        quantityShown = window.findChild<QGroupBox *>(s("GroupBox4"))->isVisible();
        title = window.findChild<QGroupBox *>(s("GroupBox3"))->title();
        caption = window.windowTitle();
        window.close();
    });
    Admin::openMenuEntry(*quantities, nullptr, s("الشركة"), *dm);
    delete timer.data();
    EXPECT_EQ(tag, 3);
    EXPECT_FALSE(quantityShown);
    EXPECT_EQ(title, s("مجموع الكميات المباعة"));
    // Compared by its beginning, which leaves room for further text after the menu's caption.
    EXPECT_TRUE(caption.startsWith(s("توزيع المبيعات على العملاء حسب كميات المبيعات")))
        << caption.toStdString();

    const Admin::MenuEntry *item = Admin::findMenuEntry(s("N157"));
    ASSERT_NE(item, nullptr);
    // tag still holds 3 from the first window, which differs from the 5 expected here, so only the
    // page needs a fresh start.
    int page = -1;
    timer = TestSupport::whenModal<TStatisticsF>([&](TStatisticsF &window) {
        tag = window.tag();
        page = window.Pages->currentIndex();
        window.close();
    });
    Admin::openMenuEntry(*item, nullptr, s("الشركة"), *dm);
    delete timer.data();
    EXPECT_EQ(tag, 5);
    // The same page that Tag 5 shows when the window is opened directly.
    EXPECT_EQ(page, 2);
}

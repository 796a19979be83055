#include "documents/billprint.h"
#include "documents/fuelsale.h"
#include "documents/restaurant.h"
#include "tests/core/postingfixture.h"
#include "tests/support/printedasshown.h"
#include "tests/support/printedpdf.h"

#include "core/tfrmpreview.h"
#include "platform/dataset.h"
#include "platform/displayformat.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"
#include "platform/report/reportpainter.h"
#include "platform/report/reportprinter.h"

#include <QDir>
#include <QGlyphRun>
#include <QStandardPaths>
#include <QTextLayout>
#include <QThread>

#include <cmath>
#include <vector>

using Documents::BillLayoutOptions;

// The layout table of bill printing, first match wins.
TEST(BillPrintTest, ChoosesTheLayoutByTheOptions)
{
    struct Case
    {
        BillLayoutOptions options;   // sizes, work type, A5, discount, bonus, original number
        const char *layout;
        bool header;
    };
    const std::vector<Case> cases = {
        {{true, 0, false, true, true, true}, "BillPrintRudan", false},
        {{true, 4, true, false, false, false}, "BillPrintA5Rudan", false},
        {{true, 5, false, true, false, false}, "BillPrintGoldA5", false},
        {{true, 7, true, true, true, false}, "BillPrintChknA4", false},
        {{false, 0, false, true, true, false}, "BillPrintDiscB", false},
        {{false, 0, false, true, true, true}, "BillPrintDiscOrgn", false},
        {{false, 0, false, true, false, false}, "BillPrintDisc", false},
        {{false, 0, true, true, true, false}, "BillPrintA5BD", true},
        {{false, 0, true, true, false, true}, "BillPrintA5D", true},
        {{false, 0, true, false, false, false}, "BillPrintA5", true},
        {{false, 0, true, false, true, false}, "BillPrintA5B", true},
        {{false, 0, false, false, true, true}, "BillPrintB", true},
        {{false, 0, false, false, false, true}, "BillPrintOrgn", true},
        {{false, 0, false, true, false, true}, "BillPrint", true},
        {{true, 6, false, false, false, false}, "BillPrint", true},
        {{false, 0, false, false, false, false}, "BillPrint", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        const Documents::BillLayout layout = Documents::chooseBillLayout(c.options);
        EXPECT_EQ(layout.name, QString::fromLatin1(c.layout));
        EXPECT_EQ(layout.companyHeader, c.header);
    }
}

TEST(BillPrintTest, MarksOriginalCopyAndCancelled)
{
    EXPECT_EQ(Documents::billCopyMark(0, false).arabic, QString::fromUtf8("أصــل"));
    EXPECT_EQ(Documents::billCopyMark(1, false).arabic, QString::fromUtf8("صـورة"));
    EXPECT_EQ(Documents::billCopyMark(1, false).english, QStringLiteral("Copy"));
    EXPECT_EQ(Documents::billCopyMark(0, true).english, QStringLiteral("Deleted"));
}

class BillReportTest : public PostingTest
{
protected:
    qint64 saveBill(double number)
    {
        const qint64 serial = addDocument(1, number, QDate(2026, 3, 1), Customer);
        db().execute(s("UPDATE Fbills SET Bl_total = 100, Bl_pay = 116, Bl_vatpc = 16, "
                       "Bl_vatam = 16, Bl_ntotal = 100 WHERE Bl_SerNo = :s"),
                     {{s("s"), serial}});
        return serial;
    }

    // Starts a bill to `name` with two lines of `dish` whose figures pass a million, three
    // decimals each, and sets the company options that print the header and the tail.
    void startLongBill(const QString &name, const QString &dish)
    {
        db().execute(s("UPDATE Finmast SET M_name = :n WHERE M_NUM = 10"), {{s("n"), dish}});
        startDocument(1, Customer);
        for (const auto &[quantity, price] :
             {std::pair{1234.567, 1234.567}, {2.5, 987654.321}}) {
            addLine(quantity, price);
            dm->fborder.edit();
            dm->fborder.field(s("Or_desc")).setValue(dish);
            dm->fborder.field(s("Or_prc2")).setValue(price);
            dm->fborder.field(s("Or_prc11")).setValue(price);
            dm->fborder.field(s("Or_Notes")).setValue(dish);
            dm->fborder.post();
        }
        setAmounts({{"Bl_total", 4215248.745}, {"Bl_redpc", 12.5}, {"Bl_redam", 526906.093},
                    {"Bl_ntotal", 3688342.652}, {"Bl_vatpc", 16}, {"Bl_vatam", 590134.824},
                    {"Bl_expnc1", 10}, {"Bl_expnc2", 368834.265}, {"Bl_pay", 4647311.741}});
        setColumn("Bl_name", name);
        dm->fbills.post();
        db().execute(
            s("UPDATE GroupOptions SET BillsHeader = 1, RepAllPageHd = 1, PrintBilTail = 1"));
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
        dm1f->TGroupOptions.requery();
    }

    // The long bill printed on `layout` with its rows from `lines` (named `linesName`) and
    // `variables`: a page whose every text shows whole and holds each of `figures` as one text.
    // Writes the page's picture and PDF to $DAFATIR_SCREENSHOTS when set.
    Platform::PreparedReport printLongBill(
        const char *layout, const char *linesName, Platform::Dataset *lines,
        std::initializer_list<std::pair<const char *, QVariant>> variables,
        const std::vector<const char *> &figures)
    {
        Platform::Report report = Platform::Report::fromTemplate(s(layout));
        report.setDataset(s("fbills"), &dm->fbills);
        report.setDataset(s(linesName), lines);
        return printLongBill(report, layout, variables, figures);
    }

    // The same with `report`, as the program made it for the bill (its datasets set).
    Platform::PreparedReport printLongBill(
        Platform::Report &report, const char *layout,
        std::initializer_list<std::pair<const char *, QVariant>> variables,
        const std::vector<const char *> &figures)
    {
        report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
        for (const auto &[variable, value] : variables)
            report.setVariable(s(variable), value);
        TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
        Platform::PreparedReport prepared = report.prepare();
        EXPECT_EQ(prepared.pageCount(), 1);
        if (prepared.pageCount() == 0)
            return prepared;
        const Platform::ReportPage page = prepared.page(0);
        TestSupport::expectEveryTextWhole(page);
        TestSupport::expectFiguresOnOneLine(page, figures);
        const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
        if (!folder.isEmpty()) {
            const QString file = QDir(folder).filePath(s("long-") + s(layout));
            Platform::ReportExporter::toImages(prepared, file + s(".png"), "PNG");
            Platform::ReportExporter::toPdf(prepared, file + s(".pdf"));
        }
        return prepared;
    }
};

// Every layout prepares with a bill; the first print marks it printed, the preview does not.
TEST_F(BillReportTest, PreparesEveryLayoutAndMarksOnlyAPrintedBill)
{
    const qint64 bill = saveBill(1);
    dm->fbills.requery();
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), bill));
    dm->fborder.open();
    if (!dm1f->TGroupOptions.isActive())
        dm1f->TGroupOptions.open();
    for (const char *name : {"BillPrint", "BillPrintB", "BillPrintOrgn", "BillPrintDisc",
                             "BillPrintDiscB", "BillPrintDiscOrgn", "BillPrintA5", "BillPrintA5B",
                             "BillPrintA5D", "BillPrintA5BD", "BillPrintRudan",
                             "BillPrintA5Rudan", "BillPrintGoldA5", "BillPrintChknA4"}) {
        SCOPED_TRACE(name);
        Platform::Report report = Platform::Report::fromTemplate(s(name));
        report.setDataset(s("fbills"), &dm->fbills);
        report.setDataset(s("Fborder"), &dm->fborder);
        report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
        EXPECT_NO_THROW(report.prepare());
    }
    Documents::BillLayout layout;
    Platform::Report report = Documents::billReport(&layout);
    EXPECT_EQ(layout.name, s("BillPrint"));
    EXPECT_EQ(report.variable(s("orgarb")).toString(), s("أصــل"));
    EXPECT_EQ(report.variable(s("pay")).toString(), s("أجل"));
    report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
    report.prepare();
    EXPECT_EQ(value("SELECT Bl_flag FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), bill}}).toInt(), 0);
    report.printed();
    EXPECT_EQ(value("SELECT Bl_flag FROM Fbills WHERE Bl_SerNo = :s", {{s("s"), bill}}).toInt(), 1);
    EXPECT_EQ(Documents::billReport().variable(s("orgarb")).toString(), s("صـورة"));
}

// Every bill layout, with the company's header and footer, reads like the bill window: the date
// day first as the window's date box shows it, the amounts with a decimal point and thousands
// grouped, no caption wrapped onto a line its box cuts off, and no rule drawn through a caption
// or a value.
TEST_F(BillReportTest, EveryLayoutReadsLikeTheWindowWithNoRuleThroughItsText)
{
    const qint64 bill = saveBill(1);
    db().execute(s("UPDATE Fbills SET Bl_adrs = 'شارع الجامعة', Bl_total = 12345.5, "
                   "Bl_pay = 14320.78, Bl_date = '2026-12-05' WHERE Bl_SerNo = :s"),
                 {{s("s"), bill}});
    db().execute(s("UPDATE GroupOptions SET BillsHeader = 1, RepAllPageHd = 1, PrintBilTail = 1"));
    dm->fbills.requery();
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), bill));
    dm->fborder.open();
    if (!dm1f->TGroupOptions.isActive())
        dm1f->TGroupOptions.open();
    dm1f->TGroupOptions.requery();
    // As the window's boxes show them.
    const QString date = QDate(2026, 12, 5).toString(s("dd/MM/yyyy"));
    const QString total = Platform::formatNumber(12345.5, s("###,###,##0.00"));
    ASSERT_EQ(total, s("12,345.50"));
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    for (const char *name : {"BillPrint", "BillPrintB", "BillPrintOrgn", "BillPrintDisc",
                             "BillPrintDiscB", "BillPrintDiscOrgn", "BillPrintA5", "BillPrintA5B",
                             "BillPrintA5D", "BillPrintA5BD", "BillPrintRudan",
                             "BillPrintA5Rudan", "BillPrintChknA4"}) {
        SCOPED_TRACE(name);
        Platform::Report report = Platform::Report::fromTemplate(s(name));
        report.setDataset(s("fbills"), &dm->fbills);
        report.setDataset(s("Fborder"), &dm->fborder);
        report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
        TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
        const Platform::PreparedReport prepared = report.prepare();
        const Platform::ReportPage page = prepared.page(0);
        QStringList texts;
        for (const Platform::ReportItem &item : page.items)
            texts << item.plainText();
        EXPECT_TRUE(texts.contains(date)) << texts.join(s(" | ")).toStdString();
        EXPECT_TRUE(texts.contains(total)) << texts.join(s(" | ")).toStdString();
        // The amount to pay grouped as the other totals.
        EXPECT_TRUE(texts.contains(s("14,320.78"))) << texts.join(s(" | ")).toStdString();
        TestSupport::expectEveryTextFits(page);
        for (const Platform::ReportItem &line : page.items) {
            if (line.kind != Platform::ReportItemKind::Line)
                continue;
            for (const Platform::ReportItem &item : page.items) {
                if (item.kind != Platform::ReportItemKind::Text || item.plainText().isEmpty())
                    continue;
                // A rule passes through a text when it crosses its box between its edges.
                const QRectF box = item.rect.adjusted(0, 1, 0, -1);
                const QLineF rule(line.rect.topLeft(), line.rect.bottomRight());
                const bool crosses = rule.y1() == rule.y2()
                    ? rule.y1() > box.top() && rule.y1() < box.bottom()
                        && std::max(rule.x1(), rule.x2()) > box.left()
                        && std::min(rule.x1(), rule.x2()) < box.right()
                    : false;
                EXPECT_FALSE(crosses) << line.name.toStdString() << " through "
                                      << item.name.toStdString() << " "
                                      << item.plainText().toStdString();
            }
        }
        if (!folder.isEmpty())
            Platform::ReportExporter::toImages(prepared,
                                               QDir(folder).filePath(s(name) + s(".png")), "PNG");
    }
}

// The account's balance printed under a bill reads as the windows show it: grouped in the
// company's decimals, a negative one with its minus in front of its digits inside the Arabic
// line (not "2561.28-").
TEST_F(BillReportTest, ANegativeBalancePrintsWithItsMinusInFront)
{
    const qint64 bill = saveBill(1);
    db().execute(s("UPDATE Facmast SET MS_LBAL = -2561.28 WHERE MS_NUM = :a"),
                 {{s("a"), Customer}});
    db().execute(s("UPDATE Counters SET ShowBalPrint = 1 WHERE Counter_No = 1"));
    if (dm->Counters.isActive())
        dm->Counters.requery();
    dm->fbills.requery();
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), bill));
    dm->fborder.open();
    if (!dm1f->TGroupOptions.isActive())
        dm1f->TGroupOptions.open();
    Platform::Report report = Documents::billReport();
    report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
    const Platform::ReportPage page = report.prepare().page(0);
    const Platform::ReportItem *balance = nullptr;
    for (const Platform::ReportItem &item : page.items)
        if (item.plainText().startsWith(s("علما بأن رصيدكم لدينا")))
            balance = &item;
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->plainText(), s("علما بأن رصيدكم لدينا -2,561.28"));
    // Drawn: the minus left of the digits.
    QPointF origin;
    const std::unique_ptr<QTextLayout> layout =
        Platform::ReportPainter::textLayout(*balance, origin);
    const auto drawnAt = [&layout](qsizetype character) {
        const QList<QGlyphRun> runs = layout->glyphRuns(int(character), 1);
        return runs.isEmpty() ? -1.0 : runs.front().boundingRect().left();
    };
    const qsizetype minus = balance->text.indexOf(QLatin1Char('-'));
    ASSERT_GE(minus, 0);
    EXPECT_LT(drawnAt(minus), drawnAt(minus + 1));
    EXPECT_LT(drawnAt(minus + 1), drawnAt(balance->text.lastIndexOf(QLatin1Char('8'))));
}

// A price kept with more decimals than the company's prices show (stored before they were
// lowered, or imported) prints with the digits it keeps on every bill and dispatch layout, so
// that the printed line's quantity times price makes its total: 40 x 0.375 = 15.00.
TEST_F(BillReportTest, APriceKeptFinerThanThePriceDecimalsPrintsAsKept)
{
    dm->PriceDecimals = 2;
    startDocument(1, Customer);
    addLine(40, 0.375);
    dm->fborder.edit();
    dm->fborder.field(s("Or_prc2")).setValue(0.375);
    dm->fborder.field(s("Or_total")).setValue(15);
    dm->fborder.post();
    setAmounts({{"Bl_total", 15}, {"Bl_ntotal", 15}, {"Bl_pay", 15}});
    dm->fbills.post();
    if (!dm1f->TGroupOptions.isActive())
        dm1f->TGroupOptions.open();
    for (const char *name :
         {"BillPrint", "BillPrintB", "BillPrintOrgn", "BillPrintDisc", "BillPrintDiscB",
          "BillPrintDiscOrgn", "BillPrintA5", "BillPrintA5B", "BillPrintA5D", "BillPrintA5BD",
          "BillPrintRudan", "BillPrintA5Rudan", "BillPrintChknA4", "BillPrintA5M", "TamkoBill3",
          "frBillPrintSmall", "frBillP7rariah", "IrsPrint", "IrsPrintA5", "IrsPrintOrgn",
          "IrsIntA4", "IrsIntA5"}) {
        SCOPED_TRACE(name);
        Platform::Report report = Platform::Report::fromTemplate(s(name));
        report.setDataset(s("fbills"), &dm->fbills);
        report.setDataset(s("Fborder"), &dm->fborder);
        report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
        const Platform::PreparedReport prepared = report.prepare();
        ASSERT_GE(prepared.pageCount(), 1);
        const Platform::ReportPage page = prepared.page(0);
        // The line: the texts beside its price.
        const Platform::ReportItem *price = nullptr;
        for (const Platform::ReportItem &item : page.items)
            if (item.plainText() == s("0.375"))
                price = &item;
        ASSERT_TRUE(price) << "no price 0.375";
        QStringList line;
        for (const Platform::ReportItem &item : page.items)
            if (item.kind == Platform::ReportItemKind::Text
                && std::abs(item.rect.top() - price->rect.top()) < 1)
                line << item.plainText();
        EXPECT_TRUE(line.contains(s("40")) || line.contains(s("40.000")))
            << line.join(s(" | ")).toStdString();
        EXPECT_TRUE(line.contains(s("15.00"))) << line.join(s(" | ")).toStdString();
    }
}

// The restaurant's bill as printed: each caption of its totals (total, discount, after discount,
// service, VAT, to pay) keeps to its one line, none running into the caption below it.
TEST_F(BillReportTest, TheRestaurantBillsTotalsCaptionsKeepToTheirLines)
{
    const qint64 bill = saveBill(1);
    db().execute(s("UPDATE Fbills SET Bl_redpc = 10, Bl_redam = 10, Bl_ntotal = 90, "
                   "Bl_expnc1 = 12, Bl_expnc2 = 10.8 WHERE Bl_SerNo = :s"),
                 {{s("s"), bill}});
    dm->fbills.requery();
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), bill));
    dm->fborder.open();
    if (!dm1f->TGroupOptions.isActive())
        dm1f->TGroupOptions.open();
    Platform::Report report = Documents::RestaurantBillReport();
    TFrmPreview::set_report_optn(report, dm1f->TGroupOptions);
    const Platform::PreparedReport prepared = report.prepare();
    const Platform::ReportPage page = prepared.page(0);
    Platform::ReportPage captions{page.size, page.direction, {}};
    for (const Platform::ReportItem &item : page.items)
        if (item.name.endsWith(s("Label")))
            captions.items.push_back(item);
    ASSERT_GE(captions.items.size(), 6u);
    TestSupport::expectEveryTextFits(captions);
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    if (!folder.isEmpty())
        Platform::ReportExporter::toImages(prepared,
                                           QDir(folder).filePath(s("restaurant-bill.png")), "PNG");
}

// The thermal receipts of the restaurant and the point of sale with the longest Arabic names
// their columns hold, three decimals and amounts over a million: every caption and figure
// shows whole, none cut at its box's sides or wrapped onto a line its box cuts off, and the
// amount to pay is grouped as the screen and the other totals show it, at the currency's
// decimals.
TEST_F(BillReportTest, TheThermalReceiptsShowEveryCaptionAndFigureWhole)
{
    const QString name = s("مؤسسة عبد الرحمن بن خالد للتجارة العامة والمقاولات");
    const QString dish = s("كباب حلبي بالكرز مع حمص وتبولة وخبز محمص بالزعتر");
    dm->LocalDecimals = 3;
    dm->PriceDecimals = 3;
    dm->showMoneyInPrints();
    dm->fbills.close();
    dm->fborder.close();
    startLongBill(name, dish);
    for (const char *layout : {"frBillP7rariah", "frBillPrintSmall"}) {
        SCOPED_TRACE(layout);
        printLongBill(layout, "Fborder", &dm->fborder,
                      {{"title", s("فاتورة مبيعات آجلة")}, {"orgarb", s("أصــل")},
                       {"pay", s("آجل")}, {"ItemsCount", 2},
                       {"NoInWords", dm->ArabicTafqeet(4647311.741, 1)}, {"HaleName", name},
                       {"GrsnName", name}},
                      // The price as it is kept, its third decimal too, and the line's
                      // amount in the company's three.
                      {"4,647,311.741", "1234.567", "987,654.321", "2,469,135.803"});
    }
}

// The page bills with a 50-letter name, description and waiter and figures past a million,
// each printed as the program picks its layout (the bill's options, the restaurant's bill):
// every caption, figure and name prints whole on one page, a long description or name taking
// more lines that push what lies under it down, and the cells of a line's row keep one height.
TEST_F(BillReportTest, ThePageBillsShowLongNamesAndLargeFiguresWhole)
{
    const QString name = s("مؤسسة عبد الرحمن بن خالد للتجارة العامة والمقاولات");
    const QString dish = s("كباب حلبي بالكرز مع حمص وتبولة وخبز محمص بالزعتر");
    // A company of three decimals: the lines show and print prices and amounts with three.
    dm->LocalDecimals = 3;
    dm->PriceDecimals = 3;
    dm->showMoneyInPrints();
    dm->fbills.close();
    dm->fborder.close();
    startLongBill(name, dish);
    // The columns of the discount, bonus, sized, gold and poultry layouts; the sizes first, as
    // their rules work out the quantity anew.
    for (dm->fborder.first(); !dm->fborder.eof(); dm->fborder.next()) {
        const double quantity = dm->fborder.field(s("Or_qnt")).asFloat();
        dm->fborder.edit();
        for (const auto &[field, value] :
             {std::pair<const char *, QVariant>{"Or_Lenght", 250.5}, {"Or_Width", 1285.25},
              {"Or_Height", 42.125}, {"Or_Cntr", 480}, {"Or_unit", s("كرتونة")},
              {"Or_descnt", 12.5}, {"Or_qnt2", 125.5}, {"Or_OrigNo", s("6281100012345")},
              {"Or_qnt", quantity}})
            dm->fborder.field(s(field)).setValue(value);
        dm->fborder.post();
    }
    Platform::Dataset expenses(&db());
    expenses.setSql(s("SELECT 5101 AS Be_Next, :d AS AcDesc, 1234567.89 AS Be_Amnt1, "
                      ":d AS Be_note"));
    expenses.setParam(s("d"), dish);
    expenses.open();
    // How the program comes to the layout.
    enum class Route { Bill, Restaurant, RestaurantInEnglish, FuelStation, Expenses };
    struct Case
    {
        const char *layout;
        Route route;
        BillLayoutOptions options;             // sizes, work type, A5, discount, bonus, original
        std::vector<const char *> figures;     // printed whole, each as one text
        // Two texts designed `apart` units one above the other that a text growing beside
        // them must not part (the rows of the totals).
        const char *upper = nullptr;
        const char *lower = nullptr;
        double apart = 0;
    };
    // The lines as their grid shows them (the net price after a 12.5% discount), the totals as
    // the window shows them, in the company's three decimals.
    const std::vector<const char *> a4 = {"1234.567", "864,197.531", "1,333,636.063",
                                          "2,160,493.828", "4,215,248.745", "4,647,311.741"};
    const std::vector<const char *> a5 = {"1234.567", "864,197.531", "1,333,636.063",
                                          "2,160,493.828", "4,647,311.741"};
    std::vector<const char *> discount = a4;   // the price before its discount too
    discount.push_back("987,654.321");
    std::vector<const char *> discountA5 = a5;
    discountA5.push_back("987,654.321");
    // The expense's amount, its sum before VAT and the total, in the company's three decimals.
    const std::vector<const char *> expenses3 = {"1,234,567.890", "3,688,342.652",
                                                 "4,647,311.741"};
    const std::vector<Case> cases = {
        {"BillPrint", Route::Bill, {}, a4},
        {"BillPrintB", Route::Bill, {false, 0, false, false, true, true}, a4},
        {"BillPrintOrgn", Route::Bill, {false, 0, false, false, false, true}, a4},
        {"BillPrintDisc", Route::Bill, {false, 0, false, true, false, false}, discount},
        {"BillPrintDiscB", Route::Bill, {false, 0, false, true, true, false}, discount},
        {"BillPrintDiscOrgn", Route::Bill, {false, 0, false, true, true, true}, discount},
        {"BillPrintRudan", Route::Bill, {true, 0, false, false, false, false}, a4},
        {"BillPrintChknA4", Route::Bill, {true, 7, false, false, false, false}, a4},
        {"BillPrintA5", Route::Bill, {false, 0, true, false, false, false}, a5},
        {"BillPrintA5B", Route::Bill, {false, 0, true, false, true, false}, a5},
        {"BillPrintA5D", Route::Bill, {false, 0, true, true, false, false}, discountA5},
        {"BillPrintA5BD", Route::Bill, {false, 0, true, true, true, false}, discountA5},
        {"BillPrintA5Rudan", Route::Bill, {true, 0, true, false, false, false}, a5},
        {"BillPrintGoldA5", Route::Bill, {true, 5, true, false, false, false}, a5},
        {"BillPrintA5M", Route::Restaurant, {}, a5, "T1", "Pay", 102},
        {"TamkoBill3", Route::RestaurantInEnglish, {}, a5, "T1", "Pay", 102},
        {"BillPrintPetrol", Route::FuelStation, {},   // litres with two decimals
         {"1234.57", "864,197.531", "1,333,636.063", "2,160,493.828", "4,215,248.745",
          "4,647,311.741"}},
        {"ExpBillPrintA5", Route::Expenses, {}, expenses3},
        {"ExpBillPrint", Route::Expenses, {}, expenses3},
    };
    const bool itemSizes = dm->SnfUseSize;
    const int workType = dm->WorkType;
    const bool englishWords = dm->EnglishNoInWords;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        Platform::Report report;
        dm->EnglishNoInWords = c.route == Route::RestaurantInEnglish;
        switch (c.route) {
        case Route::Bill: {
            dm->SnfUseSize = c.options.itemSizes;
            dm->WorkType = c.options.workType;
            db().execute(s("UPDATE Counters SET A5Paper = :a, PrintPricesDisount = :d, "
                           "ShowBonus = :b, PrintOrgnNo = :o WHERE Counter_No = 1"),
                         {{s("a"), c.options.a5}, {s("d"), c.options.discount},
                          {s("b"), c.options.bonus}, {s("o"), c.options.originalNumber}});
            if (dm->Counters.isActive())
                dm->Counters.requery();
            Documents::BillLayout chosen;
            report = Documents::billReport(&chosen);
            EXPECT_EQ(chosen.name, s(c.layout));
            break;
        }
        case Route::Restaurant:
        case Route::RestaurantInEnglish:
            report = Documents::RestaurantBillReport();
            break;
        case Route::FuelStation:
            report = Documents::FuelSaleReport().report;
            break;
        case Route::Expenses:
            report = Platform::Report::fromTemplate(s(c.layout));
            report.setDataset(s("fbills"), &dm->fbills);
            report.setDataset(s("FbExAcNext"), &expenses);
            break;
        }
        const Platform::PreparedReport prepared = printLongBill(
            report, c.layout,
            {{"title", s("فاتورة مبيعات آجلة")}, {"titleng", s("Credit sales bill")},
             {"orgarb", s("أصــل")}, {"orgeng", s("Original")}, {"pay", s("آجل")},
             {"curncy", s("دينار أردني")}, {"ItemsCount", 2},
             {"NoInWords", dm->ArabicTafqeet(4647311.741, 1)}, {"HaleName", name},
             {"GrsnName", name}, {"PrintBal", 1}, {"BilBal", s("4,647,311.741")}},
            c.figures);
        ASSERT_EQ(prepared.pageCount(), 1);
        const Platform::ReportPage page = prepared.page(0);
        QStringList texts;
        for (const Platform::ReportItem &item : page.items)
            texts << item.plainText();
        EXPECT_TRUE(texts.contains(name)) << texts.join(s(" | ")).toStdString();
        if (c.upper) {
            const auto top = [&](const char *object) {
                for (const Platform::ReportItem &item : page.items)
                    if (item.name == s(object))
                        return item.rect.top();
                ADD_FAILURE() << object << " not printed";
                return 0.0;
            };
            EXPECT_NEAR(top(c.lower) - top(c.upper), c.apart, 0.5);
        }
        for (const Platform::ReportItem &cell : page.items) {
            if (cell.plainText() != dish)
                continue;
            for (const Platform::ReportItem &item : page.items) {
                if (item.kind == Platform::ReportItemKind::Text
                    && qAbs(item.rect.top() - cell.rect.top()) < 0.5 && item.frame != 0) {
                    EXPECT_NEAR(item.rect.height(), cell.rect.height(), 0.5)
                        << item.name.toStdString() << " beside " << cell.name.toStdString();
                }
            }
        }
    }
    dm->SnfUseSize = itemSizes;
    dm->WorkType = workType;
    dm->EnglishNoInWords = englishWords;
}

// Printing a list goes by serial: two bills of one number are each printed once.
TEST_F(BillReportTest, PrintsAListBySerial)
{
    const qint64 first = saveBill(7);
    const qint64 second = saveBill(7);
    dm->fbills.requery();
    QList<qint64> printed;
    const int count = Documents::printBillsBySerial({first, second, second + 50}, [&] {
        printed << dm->fbills.field(s("Bl_SerNo")).asLongLong();
    });
    EXPECT_EQ(count, 2);
    EXPECT_EQ(printed, (QList<qint64>{first, second}));
}

using TestSupport::pdfFiles;
using TestSupport::printedText;

// Printed for real through the cups-pdf queue: the first print reads "original", the second
// "copy"; a preview in between marks nothing.
TEST_F(BillReportTest, PrintsTheOriginalThenACopyThroughCups)
{
    const QString queue = qEnvironmentVariable("DAFATIR_CUPS_QUEUE", QStringLiteral("PDF"));
    if (!Platform::ReportPrinter::printerNames().contains(queue)
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "no CUPS queue " << queue.toStdString() << " or no pdftotext";
    const qint64 bill = saveBill(3);
    const QString stamp = TestSupport::printStamp(QStringLiteral("Bill"));
    db().execute(s("UPDATE Fbills SET Bl_name = :n WHERE Bl_SerNo = :s"),
                 {{s("n"), stamp}, {s("s"), bill}});
    dm->fbills.requery();
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), bill));
    dm->fborder.open();
    if (!dm1f->TGroupOptions.isActive())
        dm1f->TGroupOptions.open();

    for (const char *expected : {"أصل", "صورة"}) {
        SCOPED_TRACE(expected);
        // A preview first: prepared, never printed.
        Platform::Report preview = Documents::billReport();
        preview.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
        preview.prepare();
        Platform::Report report = Documents::billReport();
        report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
        const Platform::PreparedReport prepared = report.prepare();
        const QHash<QString, QDateTime> before = pdfFiles();
        ASSERT_TRUE(Platform::ReportPrinter::printDirect(prepared, queue));
        const QString text = printedText(stamp, before);
        ASSERT_FALSE(text.isEmpty()) << "no printed PDF";
        EXPECT_TRUE(text.contains(s(expected))) << text.toStdString();
        // A file written again within the same second would look unchanged.
        QThread::sleep(1);
    }
}

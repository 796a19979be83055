/*
 * Saves one manufacturing operation through the stock code and turns it into reports, which are
 * checked as prepared text, as a PDF from a real print queue and as names and figures printed
 * whole. SetUp does the shared work: it writes a product with its formula and component, then
 * fills and saves an operation for 3 pieces. The reports draw on the shared data modules and the
 * database, so order matters: rows are changed by SQL first, the datasets are opened or requeried
 * next, and the group options are attached before the report is prepared.
 */
#include "tests/core/postingfixture.h"
#include "tests/support/printedasshown.h"
#include "tests/support/printedpdf.h"

#include "core/tdm1f.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"
#include "platform/report/reportprinter.h"
#include "stock/formulas.h"
#include "stock/manufacturing.h"
#include "stock/manufacturingprint.h"
#include "stock/manufacturingreports.h"

#include <QDir>
#include <QStandardPaths>

// The printed formula, operation and manufacturing reports: every layout prepares over a saved
// operation, and the operations list with its lines is printed for real through the cups-pdf
// queue and read back.
class ManufacturingPrintTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        // Opened once if needed, because every report in these tests gets this dataset as its
        // GroupOptions before it is prepared.
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
        db().executeScript(
            s("UPDATE Finmast SET M_type = 3 WHERE M_NUM = 10;"
              "INSERT INTO Finmast (M_NUM, M_name, M_unit, M_BBAL, M_LBAL) VALUES "
              "(30, 'كنبة', 'قطعة', 0, 0);"
              "INSERT INTO MakerMast (MK_SANF, MK_TYPE, Mk_CostTot) VALUES (30, 1, 8);"
              "INSERT INTO MakerDetail (MK_SANF, MK_TYPE, MK_KHAM, MK_SHARE, MK_COST, MK_COSTT) "
              "VALUES (30, 1, 10, 2, 4, 8);"));
        // SaveOperation is handed only the entry object, so the document's type, side and mode
        // reach it through the shared module and have to be set before the call.
        dm->DocType = 200;
        dm->DocSide = 1;
        dm->BrowseMode = false;
        dm->NewRecordMode = true;
        dm->fbills.open();
        dm->fborder.open();
        dm->fbills.append();
        Core::SetNewDocNumber(200);
        dm->fbills.field(s("Bl_date")).setValue(QDate(2026, 3, 1));
        // For an operation Bl_Year carries the formula's number and Bl_total the quantity made, so
        // these values ask for 3 pieces of product 30 by formula 1, the formula inserted above.
        dm->fbills.field(s("Bl_MNum")).setValue(30);
        dm->fbills.field(s("Bl_Year")).setValue(1);
        dm->fbills.field(s("Bl_total")).setValue(3);
        Core::TAcntKaed kaed;
        Stock::SaveOperation(kaed);
        Stock::AddOperationLookups();
    }

    static QString queue()
    {
        // The fallback name applies only when the variable is not set at all; a variable set to an
        // empty text gives an empty queue name.
        return qEnvironmentVariable("DAFATIR_CUPS_QUEUE", QStringLiteral("PDF"));
    }
};

TEST_F(ManufacturingPrintTest, EveryLayoutPreparesWithItsRows)
{
    // formulaReport takes no dataset of its own, so the shared formula datasets are opened before
    // its layout is made.
    Stock::OpenFormulas();
    Platform::Dataset rows;
    Platform::Dataset report;
    Stock::ManufacturingFilter filter;
    // Each layout is made by a function when its turn comes, not stored ready-made, because
    // several of them share one dataset, which must hold the rows of the layout being prepared.
    const struct
    {
        const char *name;
        std::function<Platform::Report()> make;
        const char *expected;
    } layouts[] = {
        {"formula", [] { return Stock::formulaReport(); }, "تركيبة صنف من المواد الخام"},
        {"operation", [&] { return Stock::operationReport(rows); }, "توقيع مدير الانتاج"},
        {"list with lines",
         [&] { return Stock::operationListReport(rows, 200, filter, true); }, "كمية المشاركة"},
        {"list", [&] { return Stock::operationListReport(rows, 200, filter, false); },
         "مجموع التكلفة"},
        {"sales",
         [&] {
             // The dataset is filled before the layout is built on it, and it is declared outside
             // the function so that it still exists when the loop prepares the report.
             Stock::openSalesManufacturing(report, filter);
             return Stock::salesManufacturingReport(report);
         },
         "الكمية المصنعة"},
        {"raw materials",
         [&] {
             Stock::openRawMaterials(report, filter);
             return Stock::rawMaterialsReport(report, filter);
         },
         "مبلغ الصادر"},
    };
    for (const auto &layout : layouts) {
        SCOPED_TRACE(layout.name);
        Platform::Report printed = layout.make();
        printed.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
        const Platform::PreparedReport prepared = printed.prepare();
        EXPECT_GE(prepared.pageCount(), 1);
        EXPECT_TRUE(prepared.text().contains(s(layout.expected)));
    }
}

TEST_F(ManufacturingPrintTest, TheOperationsListWithLinesIsPrinted)
{
    if (!Platform::ReportPrinter::printerNames().contains(queue())
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "no CUPS queue or no pdftotext";
    // The stamp becomes the product's name, so the printed text carries a mark by which this run's
    // PDF can be told from others in the output folder.
    const QString stamp = TestSupport::printStamp(s("Maker"));
    db().execute(s("UPDATE Finmast SET M_name = :n WHERE M_NUM = 30"), {{s("n"), stamp}});
    Platform::Dataset rows;
    Platform::Report report = Stock::operationListReport(rows, 200, {}, true);
    report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
    const Platform::PreparedReport prepared = report.prepare();
    // The list of existing PDFs has to be taken before printing; taken afterwards it would already
    // include the new file.
    const QHash<QString, QDateTime> before = TestSupport::pdfFiles();
    ASSERT_TRUE(Platform::ReportPrinter::printDirect(prepared, queue()));
    const QString text = TestSupport::printedText(stamp, before);
    ASSERT_FALSE(text.isEmpty()) << "no printed PDF";
    // The figures follow from SetUp: 3 pieces at a formula cost of 8 give 24.00, and 3 times the 2
    // of item 10 give 6.000.
    for (const char *expected : {"مراجعة عمليات التصنيع", "رقم العملية", "مجموع التكلفة", "24.00",
                                 "صنف", "6.000"})
        EXPECT_TRUE(text.contains(s(expected))) << expected << "\n" << text.toStdString();
}

// The formula and the operation of a product and a raw material of 50-letter names, with a cost
// past a million: every caption, name and figure prints whole on one page, each figure on one
// line. Writes each page's PDF to $DAFATIR_SCREENSHOTS when set.
TEST_F(ManufacturingPrintTest, TheFormulaAndTheOperationPrintLongNamesAndLargeFiguresWhole)
{
    const QString name = s("مؤسسة عبد الرحمن بن خالد للتجارة العامة والمقاولات");
    db().execute(s("UPDATE Finmast SET M_name = :n WHERE M_NUM IN (10, 30)"), {{s("n"), name}});
    // The line cost stays consistent with its factors: 2.5 times 1234567.891 is 3086419.7275,
    // stored as 3086419.728 and expected in print as 3,086,419.73.
    db().execute(s("UPDATE MakerDetail SET MK_SHARE = 2.5, MK_COST = 1234567.891, "
                   "MK_COSTT = 3086419.728"));
    db().execute(s("UPDATE Fborder SET Or_desc = :n, Or_qnt = 1234.567 WHERE Or_BlSerNo = :s"),
                 {{s("n"), name}, {s("s"), dm->fbills.field(s("Bl_SerNo")).value()}});
    // The updates above went straight to the database, so the bills are requeried to show them.
    // The serial is kept beforehand to find the same operation again afterwards.
    const qint64 operation = dm->fbills.field(s("Bl_SerNo")).asLongLong();
    dm->fbills.requery();
    ASSERT_TRUE(dm->fbills.locate(s("Bl_SerNo"), operation));
    if (dm->finmast.isActive())
        dm->finmast.requery();
    Stock::OpenFormulas();
    // The formula report is not told which formula to print, so the shared dataset is placed on
    // product 30 first.
    ASSERT_TRUE(dm->MakerMast.locate(s("MK_SANF"), 30));
    Platform::Dataset rows;
    const struct
    {
        const char *layout;
        std::function<Platform::Report()> make;
        std::vector<const char *> figures;
    } layouts[] = {
        {"MakerDetPrint", [] { return Stock::formulaReport(); },
         {"2.500", "1,234,567.89", "3,086,419.73"}},   // costs in the price decimals
        {"MakerMastPrint", [&] { return Stock::operationReport(rows); }, {"1,234.567"}},
    };
    for (const auto &layout : layouts) {
        SCOPED_TRACE(layout.layout);
        Platform::Report report = layout.make();
        EXPECT_EQ(report.name(), s(layout.layout));
        report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
        TestSupport::expectPrintedWhole(report, name, layout.figures,
                                        s("whole-") + s(layout.layout) + s(".pdf"), 2);
    }
}

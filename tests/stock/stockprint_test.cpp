/*
 * Builds the reports for stock documents, movement cards and movement lists from documents saved
 * in the test, then checks them in two ways. Some checks read the prepared report directly and
 * need no printer; others send it to a CUPS queue and read the text of the PDF that comes out. A
 * stamp placed in a printed field tells the test's own PDF from others. Reports need the
 * GroupOptions dataset attached before they are prepared, and a document must be saved before it
 * is reported on.
 */
#include "tests/core/postingfixture.h"
#include "tests/support/printedasshown.h"
#include "tests/support/printedpdf.h"

#include "core/tdm1f.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"
#include "platform/report/reportprinter.h"
#include "stock/itemmovements.h"
#include "stock/stockdocument.h"
#include "stock/stockmovementlist.h"
#include "stock/stockprint.h"

#include <QDir>
#include <QStandardPaths>

#include <functional>

// The printed stock document, material issue, movement card and movement list, printed for
// real through the cups-pdf queue and read back.
class StockPrintTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        addAccount(5801, "قسم الصيانة");
        // The reports are given this dataset by reference, so it is opened once here before a test
        // prepares one.
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
        // A document can be started only outside browse mode; tests that start a second one clear
        // the flag again first.
        dm->BrowseMode = false;
    }

    // Prints `report` on the queue and returns the text read back ("" when it did not come).
    QString print(Platform::Report &report, const QString &stamp)
    {
        report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
        const Platform::PreparedReport prepared = report.prepare();
        // The list of PDFs is taken before printing, so that the file which appears afterwards can
        // be recognised as new.
        const QHash<QString, QDateTime> before = TestSupport::pdfFiles();
        EXPECT_TRUE(Platform::ReportPrinter::printDirect(prepared, queue()));
        return TestSupport::printedText(stamp, before);
    }

    static QString queue()
    {
        // DAFATIR_CUPS_QUEUE names another queue; without it the queue is PDF.
        return qEnvironmentVariable("DAFATIR_CUPS_QUEUE", QStringLiteral("PDF"));
    }

    static bool canPrint()
    {
        // Both are needed: the queue to make the PDF and pdftotext to read it. A test skips its
        // printing part if either is absent.
        return Platform::ReportPrinter::printerNames().contains(queue())
            && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    }
};

TEST_F(StockPrintTest, AStockDocumentAndAnIssuePrintTheirLines)
{
    if (!canPrint())
        GTEST_SKIP() << "no CUPS queue or no pdftotext";
    const QString stamp = TestSupport::printStamp(s("Stock"));
    startDocument(42, 0);
    // The stamp goes into the name, a field the document prints, so the PDF can be found by its
    // text.
    setColumn("Bl_name", stamp);
    dm->fbills.post();
    addLine(5, 10, 2);
    Core::TAcntKaed kaed;
    Stock::SaveStockDocument(kaed);
    // The caller keeps this dataset and hands it to stockDocumentReport(); it is declared first,
    // so it outlives the reports made with it.
    Platform::Dataset issueLines;
    std::optional<Platform::Report> document = Stock::stockDocumentReport(issueLines);
    ASSERT_TRUE(document.has_value());
    const QString text = print(*document, stamp);
    ASSERT_FALSE(text.isEmpty()) << "no printed PDF";
    // Captions and data are looked for together: 50.00 is the line's 5 × 10.
    for (const char *expected : {"حركة أصناف صادرة", "أصل", "صنف", "50.00", "اسم وتوقيع المستلم"})
        EXPECT_TRUE(text.contains(s(expected))) << expected << "\n" << text.toStdString();

    dm->BrowseMode = false;
    const QString issueStamp = TestSupport::printStamp(s("Issue"));
    startDocument(59, 0);
    // The issue carries its stamp in the note instead of the name.
    setColumn("Bl_note", issueStamp);
    dm->fbills.post();
    addLine(2, 20, 2);
    dm->fborder.edit();
    // The account is charged line by line in Or_offer; the printed page must show it by its name,
    // which is among the texts expected below.
    dm->fborder.field(s("Or_offer")).setValue(5801);
    dm->fborder.post();
    Stock::SaveStockDocument(kaed);
    std::optional<Platform::Report> issue = Stock::stockDocumentReport(issueLines);
    ASSERT_TRUE(issue.has_value());
    const QString issueText = print(*issue, issueStamp);
    ASSERT_FALSE(issueText.isEmpty()) << "no printed PDF";
    // 40.00 is the line's 2 × 20.
    for (const char *expected : {"سند صرف مواد لحسابات", "قسم الصيانة", "40.00", "المحاسب"})
        EXPECT_TRUE(issueText.contains(s(expected))) << expected << "\n"
                                                      << issueText.toStdString();
}

TEST_F(StockPrintTest, TheCardAndTheListPrintTheirMovements)
{
    startDocument(42, 0);
    addLine(5, 10, 2);
    Core::TAcntKaed kaed;
    Stock::SaveStockDocument(kaed);

    Stock::ItemMovementCard card(db(), s("1"));
    Stock::MovementCardOptions options;
    options.item = 10;
    card.build(options);
    Platform::Report cardReport = Stock::cardReport(card, Stock::CardLayout::WithPrice, s("صنف"));
    cardReport.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
    // Preparing needs no printer, so these checks also run on a machine where the printing part
    // below is skipped.
    EXPECT_GE(cardReport.prepare().pageCount(), 1);

    Stock::StockMovementList list(db(), s("1"));
    list.build({}, false);
    Stock::MovementListHeading heading;
    heading.title = s("تقرير حركات الاصناف");
    heading.item = s("10");
    heading.itemName = s("صنف");
    Platform::Report listReport = Stock::movementListReport(list, heading);
    listReport.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
    EXPECT_GE(listReport.prepare().pageCount(), 1);
    // The ledop variable follows the heading: 1 for an item without an account, 2 once an account
    // is given.
    EXPECT_EQ(listReport.variable(s("ledop")).toInt(), 1);
    heading.account = s("5801");
    EXPECT_EQ(Stock::movementListReport(list, heading).variable(s("ledop")).toInt(), 2);

    if (!canPrint())
        GTEST_SKIP() << "no CUPS queue or no pdftotext";
    const QString stamp = TestSupport::printStamp(s("Card"));
    // The card is built again with the stamp in place of the item's name, which puts it on the
    // page for print() to find.
    Platform::Report printed = Stock::cardReport(card, Stock::CardLayout::WithPrice, stamp);
    const QString text = print(printed, stamp);
    ASSERT_FALSE(text.isEmpty()) << "no printed PDF";
    // 15.000 is the stock of 20 less the 5 of the document saved above.
    for (const char *expected : {"حركة الصنف الصادر و الوارد", "15.000", "الرصيد النهائي"})
        EXPECT_TRUE(text.contains(s(expected))) << expected << "\n" << text.toStdString();
}

// The printed card and movement list give their period day first, as the window's date boxes
// show it; each movement's date keeps the layout's own year-first column.
TEST_F(StockPrintTest, TheCardAndTheListPrintTheirPeriodDayFirst)
{
    startDocument(42, 0);
    addLine(5, 10, 2);
    Core::TAcntKaed kaed;
    Stock::SaveStockDocument(kaed);

    Stock::ItemMovementCard card(db(), s("1"));
    Stock::MovementCardOptions options;
    options.item = 10;
    options.period = true;
    options.from = QDate(2026, 3, 1);
    options.to = QDate(2026, 3, 31);
    card.build(options);
    Stock::StockMovementList list(db(), s("1"));
    // The list itself is not filtered; the period reaches the page only through the heading, which
    // is what is tested here.
    list.build({}, false);
    Stock::MovementListHeading heading;
    heading.title = s("تقرير حركات الاصناف");
    heading.period = true;
    heading.from = options.from;
    heading.to = options.to;

    // Each entry holds a function, so a fresh report is made for its turn in the loop.
    const struct
    {
        const char *name;
        std::function<Platform::Report()> make;
    } layouts[] = {
        {"with price",
         [&] { return Stock::cardReport(card, Stock::CardLayout::WithPrice, s("صنف")); }},
        {"without price",
         [&] { return Stock::cardReport(card, Stock::CardLayout::WithoutPrice, s("صنف")); }},
        {"with account",
         [&] { return Stock::cardReport(card, Stock::CardLayout::WithAccount, s("صنف")); }},
        {"movement list", [&] { return Stock::movementListReport(list, heading); }},
    };
    for (const auto &layout : layouts) {
        SCOPED_TRACE(layout.name);
        Platform::Report report = layout.make();
        report.setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
        const QString text = report.prepare().text();
        // The first two are the ends of the period, day first; the third is the movement's own
        // date, year first.
        for (const char *date : {"01/03/2026", "31/03/2026", "2026/03/01"})
            EXPECT_TRUE(text.contains(s(date))) << date << "\n" << text.toStdString();
        // The end of the period serves for this check because no movement falls on it. The start
        // would not do: 2026/03/01 is rightly on the page as the movement's date.
        EXPECT_FALSE(text.contains(s("2026/03/31"))) << text.toStdString();
    }
}

// The stock document on A4 and A5 and the material issue for a firm with 50-letter names and
// figures past a million: every caption, name and figure prints whole on one page, each figure
// on one line, the names taking the lines they need. Writes each page's PDF to
// $DAFATIR_SCREENSHOTS when set.
TEST_F(StockPrintTest, TheStockDocumentsPrintLongNamesAndLargeFiguresWhole)
{
    const QString name = s("مؤسسة عبد الرحمن بن خالد للتجارة العامة والمقاولات");
    // The issue prints the account's name from the accounts table, so the long name has to be
    // stored there too.
    db().execute(s("UPDATE Facmast SET MS_DESC = :n WHERE MS_NUM = 5801"), {{s("n"), name}});
    // The prices as they are kept, so that each line's quantity times price makes its total.
    const std::vector<const char *> figures = {"1,234.567", "2.500", "1,234,567.891",
                                               "1,524,155.68", "3,086,419.73"};
    // Type and paper size together decide the layout; type 42 appears twice, once for each size.
    const struct
    {
        const char *layout;
        int type;
        bool a5;
    } cases[] = {{"InvTranKdPrint", 42, false}, {"InvTranKdA5Print", 42, true},
                 {"frSarfItems", 59, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout);
        // Written for each case, so the paper size chosen for one does not carry over to the next.
        db().execute(s("UPDATE Counters SET A5Paper = :a WHERE Counter_No = :t"),
                     {{s("a"), c.a5}, {s("t"), c.type}});
        dm->BrowseMode = false;
        startDocument(c.type, 0);
        for (const char *column : {"Bl_name", "Bl_adrs", "Bl_note"})
            setColumn(column, name);
        dm->fbills.post();
        // The first pair is quantity 1234.567 at the same price, 1,524,155.677..., printed as
        // 1,524,155.68. The second is 2.5 × 1,234,567.891 = 3,086,419.7275, printed as
        // 3,086,419.73.
        for (const auto &[quantity, price] :
             {std::pair{1234.567, 1234.567}, {2.5, 1234567.891}}) {
            addLine(quantity, price, 2);
            // addLine fills only the figures, so the line is opened again to put in the long texts
            // and, for an issue, the account.
            dm->fborder.edit();
            dm->fborder.field(s("Or_desc")).setValue(name);
            dm->fborder.field(s("Or_Notes")).setValue(name);
            dm->fborder.field(s("Or_unit")).setValue(s("كرتونة"));
            dm->fborder.field(s("Or_prc2")).setValue(price);
            if (c.type == 59)
                dm->fborder.field(s("Or_offer")).setValue(5801);
            dm->fborder.post();
        }
        Core::TAcntKaed kaed;
        Stock::SaveStockDocument(kaed);
        Platform::Dataset issueLines;
        std::optional<Platform::Report> report = Stock::stockDocumentReport(issueLines);
        ASSERT_TRUE(report.has_value());
        // Confirms that the settings led to the intended layout; otherwise the check below could
        // pass on the wrong page.
        EXPECT_EQ(report->name(), s(c.layout));
        report->setDataset(s("GroupOptions"), &dm1f->TGroupOptions);
        // The page's file is named after its layout, such as whole-InvTranKdPrint.pdf, so the
        // three cases do not overwrite one another.
        TestSupport::expectPrintedWhole(*report, name, figures,
                                        s("whole-") + s(c.layout) + s(".pdf"), 2);
    }
}

/*
 * Prints each document type through the report routine its window uses and checks the resulting
 * page for cut, wrapped or missing texts. The fixture fills the shared data modules with long
 * names and large figures; its start helpers leave one finished document current in dm, and the
 * report routines then read it from there. The test keeps a table of layouts, each with a function
 * that sets the print flags, builds the document and returns its report. Because the cases share
 * one database and one dm, a document is built only when its turn comes, just before its report is
 * prepared.
 */
#include "accounting/instalmentdocument.h"
#include "accounting/kaedtemp.h"
#include "accounting/tdmac.h"
#include "accounting/voucherdocument.h"
#include "documents/dispatchprint.h"
#include "documents/documentprint.h"
#include "tests/core/postingfixture.h"
#include "tests/support/printedasshown.h"

#include "core/reportoptions.h"
#include "core/tdm1f.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reportexporter.h"

#include <QDir>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <vector>

// The vouchers (with their entry, and the promissory note of a line), dispatches, debit and
// credit notes, discount vouchers, declarations and journal entries printed through the routines
// their windows print with, for a firm with 50-letter names (every shorter text column filled to
// its length) and figures past a million with three decimals: every caption, name and figure
// prints whole on its page.
class WholePrintTest : public PostingTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because the lines below already use its database, dm and
        // dm1f.
        PostingTest::SetUp();
        dmAc = std::make_unique<TDmAc>(*dm1f);
        // DmAc is a plain pointer to the object that dmAc owns, so it is for use between SetUp and
        // TearDown only.
        DmAc = dmAc.get();
        db().execute(s("UPDATE Facmast SET MS_DESC = :n WHERE MS_NUM IN (:a, :b)"),
                     {{s("n"), name}, {s("a"), Customer}, {s("b"), Cash}});
        // OR IGNORE keeps a store 2 that is already there. The update after it has no WHERE, so
        // every store gets the long name, including both stores of a type 30 document.
        db().execute(s("INSERT OR IGNORE INTO INVENTORY (INVN_NO) VALUES (2)"));
        db().execute(s("UPDATE INVENTORY SET INVN_DESC = :n"), {{s("n"), store}});
        db().execute(s("UPDATE GroupOptions SET BillsHeader = 1, RepAllPageHd = 1, "
                       "PrintBilTail = 1, VatNo = '123456789'"));
        if (!dm1f->TGroupOptions.isActive())
            dm1f->TGroupOptions.open();
        // The rows were changed by direct SQL, which an already open dataset does not notice. The
        // requery here and the one on facmast below make the new options and names visible to the
        // reports.
        dm1f->TGroupOptions.requery();
        if (!dm->facmast.isActive())
            dm->facmast.open();
        dm->facmast.requery();
        if (!dm->TCurType.isActive())
            dm->TCurType.open();
    }

    void TearDown() override
    {
        // Both objects are released before the base class tears down, since the instalment
        // document was built on dm and dmAc on dm1f.
        instalments.reset();
        dmAc.reset();
        PostingTest::TearDown();
    }

    // The type's print options as the type's counter row holds them: A5 paper, a dispatch
    // without prices, the items' original numbers.
    void setPrintOptions(int type, bool a5, bool noPrices = false, bool originalNumber = false)
    {
        // The options go to the counter row of this type alone, so a case must pass the same type
        // here as to startLongDocument. The two defaulted flags are written as 0 when left out,
        // which clears what an earlier case set on that row.
        db().execute(s("UPDATE Counters SET A5Paper = :a, IrsliahNoPricePrint = :p, "
                       "PrintOrgnNo = :o WHERE Counter_No = :t"),
                     {{s("a"), a5 ? 1 : 0}, {s("p"), noPrices ? 1 : 0},
                      {s("o"), originalNumber ? 1 : 0}, {s("t"), type}});
        // A closed Counters dataset needs no refresh, as it reads the new row when it is opened.
        // An open one would still hold the old options.
        if (dm->Counters.isActive())
            dm->Counters.requery();
        dm->A5Paper = a5;
    }

    // A document of `type` to the long name with two lines of the long description, whose
    // figures pass a million with three decimals.
    void startLongDocument(int type)
    {
        startDocument(type, Customer);
        // Type 30 names two stores, 2 and 1. The comma operator keeps both calls under the if, so
        // splitting them into two statements needs braces.
        if (type == 30)
            setColumn("Bl_InvNo", 2), setColumn("Bl_InvNo2", 1);
        // The first line gives 1234.567 * 1234.567 = 1,524,155.677, printed as 1,524,155.68; the
        // second gives 2.5 * 1,234,567.891 = 3,086,419.7275, printed as 3,086,419.73. The expected
        // figures in the test come from these pairs, so the two must change together.
        for (const auto &[quantity, price] :
             {std::pair{1234.567, 1234.567}, {2.5, 1234567.891}}) {
            addLine(quantity, price, type == 130 ? 1 : 2);
            Platform::Dataset &lines = dm->fborder;
            // The line just added is the current row of fborder. It is reopened to fill the
            // columns that addLine is not given, and posted before the next line is added.
            lines.edit();
            for (const char *column : {"Or_desc", "Or_Notes"})
                lines.field(s(column)).setValue(name);
            lines.field(s("Or_unit")).setValue(s("كرتونة"));
            lines.field(s("Or_OrigNo")).setValue(s("6281100012345"));
            // The same price goes into the alternative price columns and into Or_qnt3, so
            // whichever of them a layout shows, the figure is as wide as the price.
            for (const char *column : {"Or_prc2", "Or_prc11", "Or_qnt3"})
                lines.field(s(column)).setValue(price);
            lines.field(s("Or_total2")).setValue(quantity * price);
            for (const char *column : {"Or_Lenght", "Or_Width", "Or_Height", "Or_Cntr"})
                lines.field(s(column)).setValue(1234.56);
            lines.post();
        }
        // The totals are set by hand rather than summed: 4,610,575.408 plus 16% of it,
        // 737,692.065, makes 5,348,267.473. The layouts are expected to show them rounded to two
        // decimals, as in 4,610,575.41 and 5,348,267.47.
        setAmounts({{"Bl_total", 4610575.408}, {"Bl_ntotal", 4610575.408},
                    {"Bl_vatam", 737692.065}, {"Bl_pay", 5348267.473},
                    {"Bl_expnc1", 1234567.891}, {"Bl_expnc2", 1234567.891},
                    {"Bl_expnc3", 1234567.891}, {"Bl_expnc4", 1234567.891}});
        setLongHeader();
        setColumn("Bl_CurPrice", 1234.56789);
        setColumn("Bl_Driver", name.left(25));
        setColumn("Bl_Car", name.left(12));
        dm->fbills.post();
    }

    // Changes the current document's header without posting it, so the three start helpers that
    // call it each post fbills afterwards.
    void setLongHeader()
    {
        setColumn("Bl_name", name);
        setColumn("Bl_adrs", name);
        setColumn("Bl_note", name);
    }

    // A receipt voucher to the long name: cash, and a cheque when `cheque`.
    void startLongVoucher(Accounting::VoucherDocument &voucher, bool cheque)
    {
        // ASSERT_TRUE can only stand in a function that returns void, so the start helpers leave
        // their result in dm instead of returning it.
        ASSERT_TRUE(voucher.open(57));
        dm->fbills.append();
        voucher.fillNewDocument();
        dm->fbills.field(s("Bl_date")).setValue(QDate(2026, 3, 1));
        dm->fbills.field(s("Bl_CurPrice")).setValue(1);
        dm->fbills.field(s("Bl_acno")).setValue(Customer);
        dm->fbills.field(s("Bl_AcNext")).setValue(Cash);
        dm->fbills.post();
        dm->NewRecordMode = true;
        dm->BrowseMode = false;
        // The header is posted once with its date and accounts, then reopened for the amounts. It
        // stays in edit until the post at the end, while the cheque is added and the totals are
        // set.
        dm->fbills.edit();
        dm->fbills.field(s("Bl_vatam")).setValue(1234567.89);
        voucher.localCashLeft(0);
        if (cheque) {
            dm->Checks.append();
            dm->Checks.field(s("Ch_Num")).setValue(123456789);
            dm->Checks.field(s("Ch_Amnt1")).setValue(9876543.21);
            dm->Checks.field(s("Ch_Amnt2")).setValue(9876543.21);
            dm->Checks.field(s("Ch_EsDate")).setValue(QDate(2026, 4, 1));
            dm->Checks.field(s("Ch_Note")).setValue(name.left(40));
            dm->Checks.field(s("Ch_Bank")).setValue(Customer);
            dm->Checks.post();
            // Runs after the cheque is posted, so that the cheque is among the rows to be summed.
            voucher.sumTotals();
        }
        setLongHeader();
        setColumn("Bl_AcNext", Cash);
        // Cheques 9,876,543.21 and cash 1,234,567.89 make 11,111,111.10. These are written after
        // sumTotals so that its results cannot replace them, and they are written for a voucher
        // without a cheque too.
        setAmounts({{"Bl_total2", 9876543.21}, {"Bl_vatam2", 1234567.89},
                    {"Bl_pay2", 11111111.10}});
        dm->fbills.post();
    }

    // An instalment document to the long name: 9,876,543.21 in three instalments whose notes
    // fill their 40 letters.
    void startLongInstalments()
    {
        // Kept in the fixture and not in a local, because the test case calls printReport on it
        // after this helper has returned.
        instalments = std::make_unique<Accounting::InstalmentDocument>(*dm);
        ASSERT_TRUE(instalments->open(67));
        dm->fbills.append();
        instalments->fillNewDocument();
        dm->fbills.field(s("Bl_date")).setValue(QDate(2026, 3, 1));
        dm->fbills.field(s("Bl_acno")).setValue(Customer);
        dm->fbills.field(s("Bl_Year")).setValue(3);
        dm->fbills.post();
        dm->NewRecordMode = true;
        dm->fbills.edit();
        dm->fbills.field(s("Bl_vatam")).setValue(9876543.21);
        // The amount divides by three without a remainder, 9,876,543.21 / 3 = 3,292,181.07, so a
        // single figure stands for every instalment in the expected texts. The schedule must exist
        // before the loop below can fill its notes.
        ASSERT_EQ(instalments->buildSchedule(), 3);
        for (dm->Checks.first(); !dm->Checks.eof(); dm->Checks.next()) {
            dm->Checks.edit();
            dm->Checks.field(s("Ch_Note")).setValue(name.left(40));
            dm->Checks.post();
        }
        setLongHeader();
        dm->fbills.post();
    }

    // An entry of two lines to the long-named accounts for 1,234,567.89, its text the long
    // name, shown in `lines`.
    void startLongEntry(Accounting::KaedTemp &lines)
    {
        // The entry is inserted directly and not posted from a document, so its number, bill and
        // text can be as wide as the test needs. Serial number 1 is what the lines below, locate
        // and build refer to.
        db().execute(s("INSERT INTO AcDaly (Dl_SerNo, Dl_rcrd, Dl_Date, Dl_BType, Dl_Bill, "
                       "Dl_note1, Dl_Cur) VALUES (1, 123456, '2026-03-01', 250, 1234567, :n, 1)"),
                     {{s("n"), name}});
        // One line of each Tr_type, 1 on Cash and 2 on Customer, with equal amounts, so the entry
        // balances at 1,234,567.89.
        db().execute(s("INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2, "
                       "Tr_Cur, Tr_Note) VALUES (1, :c, 1, 1234567.89, 1234567.89, 1, :n), "
                       "(1, :a, 2, 1234567.89, 1234567.89, 1, :n)"),
                     {{s("c"), Cash}, {s("a"), Customer}, {s("n"), name}});
        if (!dm->AcDaly.isActive())
            dm->AcDaly.open();
        dm->AcDaly.requery();
        // Makes the new entry the current row of AcDaly, which the requery alone does not promise.
        ASSERT_TRUE(dm->AcDaly.locate(s("Dl_SerNo"), 1));
        lines.create();
        lines.build(1);
    }

    std::unique_ptr<TDmAc> dmAc;
    std::unique_ptr<Accounting::InstalmentDocument> instalments;
    const QString name = s("مؤسسة عبد الرحمن بن خالد للتجارة العامة والمقاولات");
    // Must stay below name: members are initialised in the order they are declared, and this one
    // is cut from name.
    const QString store = name.left(30);
};

// Each layout printed through its routine: every text shows whole (on the lines its box holds,
// within its sides), the long name and each large figure print as one text, each figure on one
// line, and the page stays one page. Writes each page's picture and PDF to $DAFATIR_SCREENSHOTS when set.
TEST_F(WholePrintTest, LongNamesAndLargeFiguresPrintWhole)
{
    Accounting::VoucherDocument voucher(*dm);
    Accounting::KaedTemp entryLines(*dm);
    // Built once for all cases. SandKaedPrint, KaedPrint and KaedPrintA5 print from these same
    // lines.
    startLongEntry(entryLines);
    const auto dispatch = [this](int type, bool a5, bool sizes, bool noPrices = false,
                                 bool originalNumber = false) {
        // Nothing is printed yet: the returned function runs when the loop reaches its case. The
        // arguments are captured by value because they are gone once dispatch returns.
        return [this, type, a5, sizes, noPrices, originalNumber] {
            // The options and the size flag are set before the document is built and its report
            // asked for, since together with the type they are what tells the dispatch cases
            // apart.
            setPrintOptions(type, a5, noPrices, originalNumber);
            dm->SnfUseSize = sizes;
            startLongDocument(type);
            return Documents::dispatchReport();
        };
    };
    const auto voucherPrint = [this, &voucher](bool a5, bool small) {
        return [this, &voucher, a5, small] {
            // The small layout gets a voucher with cash only; the full ones also carry a cheque.
            // Both flags are assigned in every voucher case built here, so neither is left over
            // from the case before.
            startLongVoucher(voucher, !small);
            dm->A5Paper = a5;
            dm->BillPrintSmall = small;
            return voucher.printReport();
        };
    };
    const auto entryPrint = [this, &entryLines](bool a5) {
        // Starts no document of its own. The entry's totals are handed over as finished text, so
        // they must match the amounts inserted by startLongEntry.
        return [this, &entryLines, a5] {
            dm->A5Paper = a5;
            return entryLines.printReport(s("1,234,567.89"), s("1,234,567.89"));
        };
    };
    // One layout to check. The layout string is the report name expected, the label in failure
    // messages and part of the exported file names, so it must be unique in the table.
    struct Case
    {
        const char *layout;
        std::function<Platform::Report()> report;
        std::vector<const char *> figures;   // each printed whole as one text
        bool nameAlone = true;               // the long name printed as a text of its own
    };
    // A figure is listed as the layout writes it, so one value can appear in two forms: the
    // quantity 1234.567 and the price 1,234.567. Layouts that leave out prices or totals list
    // fewer figures.
    const std::vector<Case> cases = {
        {"IrsPrint", dispatch(20, false, false),
         {"1234.567", "1,234.567", "1,234,567.891", "1,524,155.68", "3,086,419.73",
          "4,610,575.41"}},
        {"IrsPrintA5", dispatch(20, true, false),
         {"1234.567", "1,234,567.891", "1,524,155.68", "3,086,419.73", "4,610,575.41"}},
        {"IrsPrintOrgn", dispatch(20, false, false, false, true),
         {"6281100012345", "1234.567", "1,234.567", "1,234,567.891", "1,524,155.68",
          "3,086,419.73", "4,610,575.41"}},
        {"IrsPrintQty", dispatch(20, false, false, true), {"1234.567"}},
        {"IrsPrintQtyOrgn", dispatch(20, false, false, true, true),
         {"6281100012345", "1234.567"}},
        {"IrsPrintQtyA5", dispatch(20, true, false, true),
         {"1234.567", "1,524,155.68", "3,086,419.73", "4,610,575.41"}},
        {"IrsPrintRudan", dispatch(20, false, true), {"1234.567", "1234.56", "4,610,575"}},
        {"IrsIntA4", dispatch(30, false, false),
         {"1234.567", "1,234.567", "1,234,567.891", "1,524,155.68", "3,086,419.73",
          "4,610,575.41"}},
        {"IrsIntA5", dispatch(30, true, false),
         {"1234.567", "1,234,567.891", "1,524,155.68", "3,086,419.73", "4,610,575.41"}},
        {"IrsInKirdal", dispatch(30, false, true), {"1234.567", "1234.56"}},
        {"BayanPrint", [this] {
             startLongDocument(130);
             return Documents::declarationReport();
         },
         {"1234.567", "1,234,567.89", "1,524,155.68", "3,086,419.73", "4,610,575.41",
          "5,348,267.47", "1,234,567.89", "1234.56789"}},
        {"SandPrint", voucherPrint(false, false),
         {"1,234,567.89", "9,876,543.21", "11,111,111.10"}},
        {"SandPrintA5", voucherPrint(true, false),
         {"1,234,567.89", "9,876,543.21", "11,111,111.10"}},
        {"frSandPrintSmall", voucherPrint(false, true), {"1,234,567.89"}},
        {"IsharPrint", [this] {
             startLongDocument(51);
             return Documents::noteReport();
         },
         {"4,610,575.41", "5,348,267.47"}},
        {"DiscnPrint", [this] {
             startLongDocument(55);
             return Documents::noteReport();
         },
         {"5,348,267.47"}},
        {"SandKaedPrint", [this, &voucher, &entryLines] {
             startLongVoucher(voucher, true);
             // Ties entry 1 to the voucher just built through its serial number, which is known
             // only after startLongVoucher has run.
             db().execute(s("UPDATE AcDaly SET Dl_BlSerNo = :s WHERE Dl_SerNo = 1"),
                          {{s("s"), dm->fbills.field(s("Bl_SerNo")).value()}});
             return voucher.printWithEntryReport(entryLines);
         },
         {"1,234,567.89", "9,876,543.21", "11,111,111.10"}},
        {"ComplhA5L", [this, &voucher] {
             // The cheque is needed here: its amount is the one figure looked for. The long name
             // is expected inside a longer sentence, hence the false at the end of the case.
             startLongVoucher(voucher, true);
             return voucher.billOfExchangeReport();
         },
         {"9,876,543.21"}, false},
        {"KistSandPrint", [this] {
             startLongInstalments();
             return instalments->printReport();
         },
         {"3,292,181.07", "9,876,543.21"}},
        {"KaedPrint", entryPrint(false), {"1,234,567.89"}},
        {"KaedPrintA5", entryPrint(true), {"1,234,567.89"}},
    };
    // Without the variable the folder is empty and the export below is skipped; the checks are the
    // same either way.
    const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        Platform::Report report = c.report();
        // Shows that the flags and type of the case really chose the layout meant, before its page
        // is judged.
        EXPECT_EQ(report.name(), s(c.layout));
        // The firm's print options, set in SetUp, have to be on the report before prepare lays out
        // its pages.
        Core::set_report_optn(report, dm1f->TGroupOptions);
        const Platform::PreparedReport prepared = report.prepare();
        // Stops the whole test, so later layouts are not tried: page(0) below needs a page to
        // exist.
        ASSERT_EQ(prepared.pageCount(), 1);
        const Platform::ReportPage page = prepared.page(0);
        TestSupport::expectEveryTextWhole(page);
        QStringList texts;
        for (const Platform::ReportItem &item : page.items)
            texts << item.plainText();
        // The separator keeps neighbouring texts apart, so digits of two texts cannot join into
        // something that looks like a date.
        const QString all = texts.join(s(" | "));
        // On the list, contains asks for one text equal to the name; on the joined string it
        // accepts the name as part of a longer text.
        EXPECT_TRUE(c.nameAlone ? texts.contains(name) : all.contains(name)) << all.toStdString();
        // The document's date day first, as every print has it (01/03/2026, never 2026/03/01).
        EXPECT_TRUE(all.contains(QRegularExpression(s("\\b\\d\\d/\\d\\d/\\d{4}\\b"))))
            << all.toStdString();
        EXPECT_FALSE(all.contains(QRegularExpression(s("\\b\\d{4}/\\d\\d/\\d\\d\\b"))))
            << all.toStdString();
        TestSupport::expectFiguresOnOneLine(page, c.figures);
        if (!folder.isEmpty()) {
            const QString path = QDir(folder).filePath(s("whole-") + s(c.layout));
            Platform::ReportExporter::toImages(prepared, path + s(".png"), "PNG");
            Platform::ReportExporter::toPdf(prepared, path + s(".pdf"));
        }
        // A document still being edited would get in the way of the next case, which starts its
        // own on the same dataset.
        if (dm->fbills.state() != Platform::DatasetState::Browse)
            dm->fbills.cancel();
    }
}

/*
 * Prints item labels to PDF, turns the pages into images and reads the barcodes back with a
 * scanner program, so the whole path from template to scannable bars is tested. It also checks the
 * messages for numbers that a layout can't encode. The layouts are addressed by index, and the
 * item to print is the current record of finmast.
 */
#include "stockfixture.h"

#include "platform/report/preparedreport.h"
#include "platform/report/reportpdf.h"
#include "stock/itemlabels.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

using Stock::ItemLabels;

// Sets up one item to print, with an original number made only of digits, and the helper that
// scans a finished label.
class ItemLabelsTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        Platform::Report::setTemplateFolder(QStringLiteral(DAFATIR_SOURCE_DIR "/templates"));
        addItem(7, "زيت زيتون 1 لتر", 0, 0, "62810045");
        // The second original number and the price differ from M_orgn, so a barcode made from the
        // wrong field would not scan as 62810045.
        db().execute(s("UPDATE Finmast SET M_slpr1 = 12.5, M_orgn2 = 'OL-1' WHERE M_NUM = 7"));
        dm->finmast.open();
        dm->finmast.locate(s("M_NUM"), 7);
    }

    // The texts zbarimg reads from every page of the report printed to PDF.
    QStringList decoded(const Platform::Report &layout, int *pages)
    {
        // The layout is const, so a copy is prepared.
        Platform::Report report = layout;
        const Platform::PreparedReport prepared = report.prepare();
        *pages = prepared.pageCount();
        const QString pdf = pathOf(s("label.pdf"));
        EXPECT_TRUE(Platform::ReportPdf::write(prepared, pdf, 1));
        QProcess render;
        // Writes a PNG for each page, with names that start with "label", which the filter below
        // picks up.
        render.start(s("pdftoppm"), {s("-r"), s("300"), s("-gray"), s("-png"), pdf,
                                     pathOf(s("label"))});
        render.waitForFinished(60000);
        QStringList texts;
        for (const QString &png : QDir(pathOf(QString())).entryList({s("label*.png")})) {
            QProcess scan;
            scan.start(s("zbarimg"), {s("--raw"), s("-q"), pathOf(png)});
            scan.waitForFinished(60000);
            texts += QString::fromUtf8(scan.readAllStandardOutput())
                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // The images are deleted after the scan, or the next layout would read the pages of
            // this one again.
            QFile::remove(pathOf(png));
        }
        return texts;
    }
};

TEST_F(ItemLabelsTest, EveryLayoutPrintsBarcodesAScannerReads)
{
    // Both programs are external, so the test is skipped where one is missing.
    for (const char *tool : {"pdftoppm", "zbarimg"})
        if (QStandardPaths::findExecutable(s(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    ASSERT_EQ(ItemLabels::count(), 11);
    for (int index = 0; index < ItemLabels::count(); ++index) {
        SCOPED_TRACE(ItemLabels::layout(index).report);
        int pages = 0;
        const QStringList texts = decoded(ItemLabels::report(index, dm->finmast, s("شركة")),
                                          &pages);
        EXPECT_EQ(pages, 1);
        // Without this check a label with no readable barcode would pass, because the loop below
        // would have nothing to compare.
        ASSERT_FALSE(texts.isEmpty());
        for (QString text : texts) {
            // For eight digits the scanner gives 11 characters: mid() takes off the two letters
            // and leaves 9, and chop() removes the check digit and leaves 8.
            if (qstrcmp(ItemLabels::layout(index).symbology, "codabar") == 0) {
                // Start and stop letters and the check digit are the symbology's own.
                text = text.mid(1, text.size() - 2);
                text.chop(1);
            }
            EXPECT_EQ(text, s("62810045"));
        }
    }
}

// Whether a number can be encoded depends on the layout: "AB-12" is refused by layout 0 and
// accepted by layout 4. An empty message means that the label can be printed.
TEST_F(ItemLabelsTest, ALabelWithoutAnEncodableNumberIsRefused)
{
    const struct
    {
        const char *original;
        int layout;
        const char *message;
    } cases[] = {
        {"", 0, "لا يطبع الملصق \"باركود نموذج 1\" للصنف \"زيت زيتون 1 لتر\": الرقم الأصلي فارغ"},
        {"رقم", 4, "لا يطبع الملصق \"لصق واحد\" للصنف \"زيت زيتون 1 لتر\": الرقم الأصلي \"رقم\" "
                   "لا يصلح لهذا الباركود"},
        {"AB-12", 0, "لا يطبع الملصق \"باركود نموذج 1\" للصنف \"زيت زيتون 1 لتر\": الرقم الأصلي "
                     "\"AB-12\" لا يصلح لهذا الباركود"},
        {"AB-12", 4, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.original);
        // The name is passed with a space at its end, which the message must not show inside the
        // quotes.
        EXPECT_EQ(ItemLabels::refusal(c.layout, s("زيت زيتون 1 لتر "), s(c.original)),
                  s(c.message));
    }
    db().execute(s("UPDATE Finmast SET M_orgn = NULL WHERE M_NUM = 7"));
    dm->finmast.requery();
    dm->finmast.locate(s("M_NUM"), 7);
    // A NULL number must stop report() itself, even if the caller did not ask refusal() first.
    EXPECT_THROW(ItemLabels::report(2, dm->finmast, s("شركة")), Platform::RuleError);
}

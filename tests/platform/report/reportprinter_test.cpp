#include "platform/report/reportexporter.h"
#include "platform/report/reportprinter.h"
#include "platform/report/templateparser.h"
#include "platform/report/report.h"
#include "tests/support/printedpdf.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Platform;

Report stampReport(const QString &stamp)
{
    Report report(TemplateParser::parse(QStringLiteral(
        "variable Stamp\n"
        "page P size=A5 direction=rtl\n"
        "band T type=title height=60\n"
        "  text S left=0 top=0 width=480 height=30 text=\"سند قبض 1,234.50\"\n"
        "  text M left=0 top=30 width=480 height=30 text=\"[Stamp]\"\n")));
    report.setVariable(QStringLiteral("Stamp"), stamp);
    return report;
}

TEST(ReportPrinterTest, PrintedFiresOnlyWhenPrinting)
{
    QTemporaryDir folder;
    int printed = 0;
    Report report = stampReport(QStringLiteral("A1"));
    report.printed = [&] { ++printed; };
    const PreparedReport prepared = report.prepare();
    ReportExporter::toPdf(prepared, folder.filePath(QStringLiteral("export.pdf")));
    ReportExporter::toImages(prepared, folder.filePath(QStringLiteral("page.png")), "PNG");
    EXPECT_EQ(printed, 0);

    // Print to file, as the print dialog sets it up: written, but not printed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("printer.pdf")));
    ASSERT_TRUE(ReportPrinter::print(prepared, printer));
    EXPECT_EQ(printed, 0);
    EXPECT_GT(QFileInfo(folder.filePath(QStringLiteral("printer.pdf"))).size(), 100);
    EXPECT_FALSE(ReportPrinter::print(prepared, printer, 5, 9));
    EXPECT_EQ(printed, 0);
}

// The cups-pdf queue writes each job as a PDF into its output folder; the test prints there for
// real and reads the text back. The queue must turn PDF into PostScript with pdftocairo
// (pdftops-renderer-default=pdftocairo), the one renderer that keeps the text readable.
TEST(ReportPrinterTest, PrintsThroughCupsToThePdfQueue)
{
    const QString queue = qEnvironmentVariable("DAFATIR_CUPS_QUEUE", QStringLiteral("PDF"));
    if (!ReportPrinter::printerNames().contains(queue)
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "no CUPS queue " << queue.toStdString() << " or no pdftotext";
    const QString stamp = TestSupport::printStamp(QStringLiteral("P"));
    int printed = 0;
    Report report = stampReport(stamp);
    report.printed = [&] { ++printed; };
    const PreparedReport prepared = report.prepare();
    const QHash<QString, QDateTime> before = TestSupport::pdfFiles();
    ASSERT_TRUE(ReportPrinter::printDirect(prepared, queue));
    EXPECT_EQ(printed, 1);

    const QString text = TestSupport::printedText(stamp, before);
    ASSERT_TRUE(text.contains(stamp)) << "no printed PDF with the stamp";
    EXPECT_TRUE(text.contains(QStringLiteral("1,234"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("قبض"))) << text.toStdString();
}

} // namespace

#include "platform/report/reportexporter.h"
#include "platform/report/reportprinter.h"
#include "platform/report/templateparser.h"
#include "platform/report/report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

using namespace Platform;

Report stampReport(const QString &stamp)
{
    Report report(TemplateParser::parse(QStringLiteral(
        "variable Stamp\n"
        "page P size=A5 direction=rtl\n"
        "band T type=title height=40\n"
        "  text S left=0 top=0 width=480 height=30 text=\"سند قبض [Stamp] 1,234.50\"\n")));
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
    // cups-pdf writes a job to the PDF folder in the user's home (as the user database has it),
    // or to its anonymous folder.
    QStringList outputFolders = {QDir::home().filePath(QStringLiteral("PDF")),
                                 QStringLiteral("/var/spool/cups-pdf/ANONYMOUS")};
    if (const passwd *user = getpwuid(getuid()))
        outputFolders << QDir(QString::fromLocal8Bit(user->pw_dir)).filePath(QStringLiteral("PDF"));
    if (qEnvironmentVariableIsSet("DAFATIR_CUPS_PDF_OUT"))
        outputFolders.prepend(qEnvironmentVariable("DAFATIR_CUPS_PDF_OUT"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!ReportPrinter::printerNames().contains(queue) || pdftotext.isEmpty())
        GTEST_SKIP() << "no CUPS queue " << queue.toStdString() << " or no pdftotext";
    const QString stamp = QUuid::createUuid().toString(QUuid::Id128).left(12);
    int printed = 0;
    Report report = stampReport(stamp);
    report.printed = [&] { ++printed; };
    const PreparedReport prepared = report.prepare();
    const QDateTime started = QDateTime::currentDateTime().addSecs(-2);
    ASSERT_TRUE(ReportPrinter::printDirect(prepared, queue));
    EXPECT_EQ(printed, 1);

    QElapsedTimer timer;
    timer.start();
    QString text;
    while (timer.elapsed() < 180000 && !text.contains(stamp)) {
        QThread::msleep(250);
        QFileInfoList files;
        for (const QString &folder : outputFolders)
            files += QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
        for (const QFileInfo &file : files) {
            if (file.lastModified() < started)
                continue;
            QProcess process;
            process.start(pdftotext, {file.filePath(), QStringLiteral("-")});
            process.waitForFinished(30000);
            const QString pageText = QString::fromUtf8(process.readAllStandardOutput())
                                         .normalized(QString::NormalizationForm_KC);
            if (pageText.contains(stamp))
                text = pageText;
        }
    }
    ASSERT_TRUE(text.contains(stamp)) << "no printed PDF with the stamp in "
                                      << outputFolders.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1,234"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("قبض"))) << text.toStdString();
}

} // namespace

#pragma once

#include "platform/report/reportprinter.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Pages the payroll windows print, read back: a PDF file through pdftotext, and whether the CUPS
// queue the tests print to is there (what it writes: tests/support/printedpdf.h).
namespace PrintedPages {

// pdftotext, empty when the machine lacks it.
inline QString pdftotext()
{
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
}

// The text of a PDF file, empty when it cannot be read.
inline QString pdfText(const QString &file)
{
    const QString program = pdftotext();
    if (program.isEmpty())
        return QString();
    QProcess process;
    process.start(program, {QStringLiteral("-layout"), file, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC);
}

// The CUPS queue the tests print to (DAFATIR_CUPS_QUEUE, "PDF" by default), empty when the
// machine has no such queue.
inline QString cupsQueue()
{
    const QString queue = qEnvironmentVariable("DAFATIR_CUPS_QUEUE", QStringLiteral("PDF"));
    return Platform::ReportPrinter::printerNames().contains(queue) ? queue : QString();
}

} // namespace PrintedPages

#pragma once

#include "platform/report/reportprinter.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

// Pages the payroll windows print, read back: a PDF file through pdftotext, and the PDF the CUPS
// queue "PDF" (cups-pdf) writes for a job.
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

// The folders cups-pdf writes into.
inline QStringList cupsFolders()
{
    QStringList folders = {QDir::home().filePath(QStringLiteral("PDF")),
                           QStringLiteral("/var/spool/cups-pdf/ANONYMOUS")};
    if (const passwd *user = getpwuid(getuid()))
        folders << QDir(QString::fromLocal8Bit(user->pw_dir)).filePath(QStringLiteral("PDF"));
    if (qEnvironmentVariableIsSet("DAFATIR_CUPS_PDF_OUT"))
        folders.prepend(qEnvironmentVariable("DAFATIR_CUPS_PDF_OUT"));
    return folders;
}

// Waits (three minutes at most) for a PDF written since `started` whose text holds `mark`;
// returns its text, empty when none came.
inline QString printedContaining(const QString &mark, const QDateTime &started)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 180000) {
        QThread::msleep(250);
        for (const QString &folder : cupsFolders())
            for (const QFileInfo &file :
                 QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
                if (file.lastModified() >= started) {
                    const QString text = pdfText(file.filePath());
                    if (text.contains(mark))
                        return text;
                }
    }
    return QString();
}

} // namespace PrintedPages

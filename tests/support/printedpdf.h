#pragma once

// Reading back what the cups-pdf queue printed: the PDFs it writes and their text through
// pdftotext, for the tests that print for real.

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdio>

#include <pwd.h>
#include <unistd.h>

namespace TestSupport {

// The folders cups-pdf writes its PDFs into: the PDF folder in the user's home (as HOME and as
// the user database have it) or its anonymous folder.
inline QStringList pdfFolders()
{
    QStringList folders = {QDir::home().filePath(QStringLiteral("PDF")),
                           QStringLiteral("/var/spool/cups-pdf/ANONYMOUS")};
    if (const passwd *user = getpwuid(getuid())) {
        const QString home =
            QDir(QString::fromLocal8Bit(user->pw_dir)).filePath(QStringLiteral("PDF"));
        if (!folders.contains(home))
            folders << home;
    }
    if (qEnvironmentVariableIsSet("DAFATIR_CUPS_PDF_OUT"))
        folders.prepend(qEnvironmentVariable("DAFATIR_CUPS_PDF_OUT"));
    return folders;
}

// The PDFs there now (or in `folders`), with the time each was last written.
inline QHash<QString, QDateTime> pdfFiles(const QStringList &folders = pdfFolders())
{
    QHash<QString, QDateTime> files;
    for (const QString &folder : folders)
        for (const QFileInfo &file :
             QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
            files.insert(file.filePath(), file.lastModified());
    return files;
}

// The text of a PDF as pdftotext reads it, compatibility forms folded (a Latin "fi" may come
// back as one ligature) and tatweel taken out, so a stamp is found whatever letters it has.
inline QString pdfText(const QString &file)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                  {file, QStringLiteral("-")});
    process.waitForFinished(30000);
    QString text = QString::fromUtf8(process.readAllStandardOutput())
                       .normalized(QString::NormalizationForm_KC);
    text.remove(QChar(0x0640));
    return text;
}

// What CUPS holds now, for a print that did not arrive: the queues and their state, the jobs
// not yet done, the files in `folders` and the end of the scheduler's error log.
inline QString printQueueReport(const QStringList &folders)
{
    const auto run = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    };
    QString report = QStringLiteral("queues (lpstat -t):\n")
        + run(QStringLiteral("lpstat"), {QStringLiteral("-t")})
        + QStringLiteral("jobs not completed (lpstat -o):\n")
        + run(QStringLiteral("lpstat"), {QStringLiteral("-o")});
    for (const QString &folder : folders) {
        report += QStringLiteral("files in ") + folder + QStringLiteral(":\n");
        for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files, QDir::Time))
            report += QStringLiteral("  ") + file.fileName() + QLatin1Char(' ')
                + file.lastModified().toString(Qt::ISODateWithMs) + QLatin1Char('\n');
    }
    report += QStringLiteral("end of /var/log/cups/error_log:\n")
        + run(QStringLiteral("tail"), {QStringLiteral("-n"), QStringLiteral("30"),
                                       QStringLiteral("/var/log/cups/error_log")});
    return report;
}

// The file of a PDF cups-pdf wrote into one of `folders` after `before` was taken whose text
// (pdfText) holds `stamp`; empty when none came within the time, after writing what the queues
// hold to the test's output.
inline QString printedFile(const QString &stamp, const QHash<QString, QDateTime> &before,
                           const QStringList &folders)
{
    const QString found = [&]() -> QString {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 240000) {
            for (const QString &folder : folders) {
                for (const QFileInfo &file :
                     QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
                    const auto seen = before.constFind(file.filePath());
                    if (seen != before.constEnd() && *seen == file.lastModified())
                        continue;
                    if (pdfText(file.filePath()).contains(stamp))
                        return file.filePath();
                }
            }
            QThread::msleep(250);
        }
        return {};
    }();
    if (found.isEmpty())
        std::fprintf(stderr, "no PDF holding %s came within 240 s\n%s\n", qPrintable(stamp),
                     qPrintable(printQueueReport(folders)));
    return found;
}

// The text (pdfText) of the PDF printedFile finds; empty when none came within the time.
inline QString printedText(const QString &stamp, const QHash<QString, QDateTime> &before,
                           const QStringList &folders)
{
    const QString file = printedFile(stamp, before, folders);
    return file.isEmpty() ? QString() : pdfText(file);
}

// The same in the folders of the default cups-pdf queue.
inline QString printedText(const QString &stamp, const QHash<QString, QDateTime> &before)
{
    return printedText(stamp, before, pdfFolders());
}

// A stamp of letters only (the text of a printed number may come back split) that differs from
// run to run, starting with `prefix`: eight letters of the time. It has no "f", which the printed
// font joins with a following "f", "i" or "l" into one glyph that the PDF's text gives back as
// another character, and no wide "m" or "w", so it fits the narrow boxes of a receipt.
inline QString printStamp(const QString &prefix)
{
    static const QString letters = QStringLiteral("abcdeghijklnopqrstuvxyz");
    QString stamp = prefix;
    qint64 n = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < 8; ++i, n /= letters.size())
        stamp += letters.at(int(n % letters.size()));
    return stamp;
}

} // namespace TestSupport

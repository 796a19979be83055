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

namespace TestSupport {

// The folders cups-pdf writes its PDFs into.
inline QStringList pdfFolders()
{
    QStringList folders = {QDir::home().filePath(QStringLiteral("PDF")),
                           QStringLiteral("/var/spool/cups-pdf/ANONYMOUS")};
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

// The text of a PDF cups-pdf wrote into one of `folders` after `before` was taken that holds
// `stamp`, tatweel taken out; empty when none came within the time.
inline QString printedText(const QString &stamp, const QHash<QString, QDateTime> &before,
                           const QStringList &folders)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 120000) {
        for (const QString &folder : folders) {
            for (const QFileInfo &file :
                 QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
                const auto seen = before.constFind(file.filePath());
                if (seen != before.constEnd() && *seen == file.lastModified())
                    continue;
                QProcess process;
                process.start(pdftotext, {file.filePath(), QStringLiteral("-")});
                process.waitForFinished(30000);
                QString text = QString::fromUtf8(process.readAllStandardOutput())
                                   .normalized(QString::NormalizationForm_KC);
                text.remove(QChar(0x0640));
                if (text.contains(stamp))
                    return text;
            }
        }
        QThread::msleep(250);
    }
    return {};
}

// The same in the folders of the default cups-pdf queue.
inline QString printedText(const QString &stamp, const QHash<QString, QDateTime> &before)
{
    return printedText(stamp, before, pdfFolders());
}

// A stamp of letters only (the text of a printed number may come back split) that differs from
// run to run, starting with `prefix`.
inline QString printStamp(const QString &prefix)
{
    QString stamp = prefix;
    for (qint64 n = QDateTime::currentMSecsSinceEpoch(); n > 0; n /= 26)
        stamp += QChar(u'a' + int(n % 26));
    return stamp;
}

} // namespace TestSupport

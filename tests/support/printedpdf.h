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

// The PDFs there now, with the time each was last written.
inline QHash<QString, QDateTime> pdfFiles()
{
    QHash<QString, QDateTime> files;
    for (const QString &folder : pdfFolders())
        for (const QFileInfo &file :
             QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
            files.insert(file.filePath(), file.lastModified());
    return files;
}

// The text of a PDF cups-pdf wrote after `before` was taken that holds `stamp`, tatweel taken
// out; empty when none came within the time.
inline QString printedText(const QString &stamp, const QHash<QString, QDateTime> &before)
{
    const QStringList folders = pdfFolders();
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

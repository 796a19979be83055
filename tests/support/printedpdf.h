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

// The file of a PDF cups-pdf wrote into one of `folders` after `before` was taken whose text
// (pdfText) holds `stamp`; empty when none came within the time.
inline QString printedFile(const QString &stamp, const QHash<QString, QDateTime> &before,
                           const QStringList &folders)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 120000) {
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
// run to run, starting with `prefix`.
inline QString printStamp(const QString &prefix)
{
    QString stamp = prefix;
    for (qint64 n = QDateTime::currentMSecsSinceEpoch(); n > 0; n /= 26)
        stamp += QChar(u'a' + int(n % 26));
    return stamp;
}

} // namespace TestSupport

#pragma once

// Reading exported workbooks back through the office suite's headless converter, for the tests
// that check a spreadsheet program reads what the program wrote.

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace TestSupport {

// The office suite's program; empty when none is installed (the test then skips its read-back).
inline QString officeProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// Converts `file` with the filter `filter` (as --convert-to takes it: "fods", "csv:...") into
// `folder`, under the file's own name with the filter's extension. Each conversion keeps its
// settings in a profile of its own, so that another office program running meanwhile (another
// test, a person's session) neither takes the conversion over nor makes it wait. Returns whether
// the converter ran to its end within four minutes.
inline bool convertWithOffice(const QString &file, const QString &filter, const QString &folder)
{
    const QString office = officeProgram();
    if (office.isEmpty())
        return false;
    QTemporaryDir profile;
    QProcess convert;
    convert.start(office,
                  {QStringLiteral("-env:UserInstallation=")
                       + QUrl::fromLocalFile(profile.path()).toString(),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
                   QStringLiteral("--outdir"), folder, file});
    if (!convert.waitForFinished(240000)) {
        convert.kill();
        convert.waitForFinished();
        return false;
    }
    return convert.exitStatus() == QProcess::NormalExit && convert.exitCode() == 0;
}

} // namespace TestSupport

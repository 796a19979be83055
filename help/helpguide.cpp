// Builds the program's guides into the share folder: for each HTML guide named on the command
// line, its PDF and a copy of the page (for the help window), with the pictures beside it.
//
//   helpguide --out <share>/help docs/help/Steps.html docs/help/UserManual.html

#include "guidebook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

namespace {

bool copyOver(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

int main(int argc, char *argv[])
{
    // Laying text out needs the fonts of a GUI application, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    QTextStream errors(stderr);
    const qsizetype outIndex = arguments.indexOf(QStringLiteral("--out"));
    if (outIndex < 0 || outIndex + 1 >= arguments.size()) {
        errors << "usage: helpguide --out FOLDER GUIDE.html...\n";
        return 2;
    }
    const QDir out(arguments.at(outIndex + 1));
    arguments.remove(outIndex, 2);
    QDir().mkpath(out.absolutePath());

    for (const QString &source : std::as_const(arguments)) {
        const QFileInfo info(source);
        const std::optional<Help::GuideBook> guide = Help::GuideBook::load(source);
        if (!guide) {
            errors << "helpguide: cannot read " << source << "\n";
            return 1;
        }
        const QString pdf = out.filePath(info.completeBaseName() + QStringLiteral(".pdf"));
        if (!guide->writePdf(pdf)) {
            errors << "helpguide: cannot write " << pdf << "\n";
            return 1;
        }
        if (!copyOver(source, out.filePath(info.fileName()))) {
            errors << "helpguide: cannot copy " << source << "\n";
            return 1;
        }
        const QDir folder = info.absoluteDir();
        for (const QString &picture : folder.entryList({QStringLiteral("*.png")}, QDir::Files))
            copyOver(folder.filePath(picture), out.filePath(picture));
    }
    return 0;
}

// The order of the house: a folder includes only the folders below it (and itself), so that the
// engine of one part never reaches into the parts built on it. Reads the sources of the tree.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Each folder of the program and the folders it may include besides itself, from the bottom
// up: platform, then help (which needs only platform), core, admin, then the parts built on
// admin, and app, which puts them all together.
const QHash<QString, QStringList> &allowedIncludes()
{
    static const QHash<QString, QStringList> allowed = [] {
        const QStringList base{QStringLiteral("platform"), QStringLiteral("help"),
                               QStringLiteral("core")};
        const QStringList admin = base + QStringList{QStringLiteral("admin")};
        QHash<QString, QStringList> folders;
        folders.insert(QStringLiteral("platform"), {});
        folders.insert(QStringLiteral("help"), {QStringLiteral("platform")});
        folders.insert(QStringLiteral("core"),
                       {QStringLiteral("platform"), QStringLiteral("help")});
        folders.insert(QStringLiteral("schema"), base);
        folders.insert(QStringLiteral("admin"), base);
        folders.insert(QStringLiteral("accounting"), admin);
        folders.insert(QStringLiteral("documents"), admin);
        folders.insert(QStringLiteral("personnel"), admin);
        folders.insert(QStringLiteral("stock"),
                       admin + QStringList{QStringLiteral("accounting"),
                                           QStringLiteral("documents")});
        folders.insert(QStringLiteral("reports"),
                       admin + QStringList{QStringLiteral("accounting"),
                                           QStringLiteral("documents"), QStringLiteral("stock")});
        folders.insert(QStringLiteral("payroll"), admin + QStringList{QStringLiteral("personnel")});
        return folders;
    }();
    return allowed;
}

} // namespace

TEST(HouseOrderTest, NoFolderIncludesOneAboveIt)
{
    const QDir source(QStringLiteral(DAFATIR_SOURCE_DIR));
    const QSet<QString> folders{allowedIncludes().keyBegin(), allowedIncludes().keyEnd()};
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([a-z_]+)/"));
    QStringList wrong;
    int files = 0;
    for (auto it = allowedIncludes().cbegin(); it != allowedIncludes().cend(); ++it) {
        const QString &folder = it.key();
        QDirIterator walk(source.filePath(folder),
                          {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                          QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            QFile file(walk.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text))
                << file.fileName().toStdString();
            ++files;
            int lineNumber = 0;
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine());
                ++lineNumber;
                const QRegularExpressionMatch match = include.match(line);
                if (!match.hasMatch())
                    continue;
                const QString target = match.captured(1);
                if (target != folder && folders.contains(target) && !it.value().contains(target))
                    wrong << source.relativeFilePath(file.fileName()) + QLatin1Char(':')
                                 + QString::number(lineNumber) + QStringLiteral(" includes ")
                                 + target;
            }
        }
    }
    EXPECT_GT(files, 500);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

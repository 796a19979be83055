/*
 * Works out the folders the program uses and maps stored Windows-style paths onto them. Each root
 * is a global that stays empty until first asked for, then keeps the environment's value or a
 * default. configure() empties the roots and is what fills the drive table, so it has to run
 * before drive letters other than C are known. resolve() draws on the roots and the table
 * together.
 */
#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>

namespace Platform::Paths {

namespace {

QString g_dataRoot;
QString g_shareFolder;
QString g_backupRoot;
QHash<QString, QString> g_drives;   // upper-case letter -> data root

QString defaultShareFolder()
{
    const QString env = qEnvironmentVariable("DAFATIR_SHARE");
    if (!env.isEmpty())
        return env;
    // Installed: <prefix>/bin/dafatir -> <prefix>/share/dafatir; built: build/app/dafatir ->
    // build/share/dafatir.
    const QString programFolder = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/dafatir"));
}

void loadDrives()
{
    g_drives.clear();
    const QString drives = qEnvironmentVariable("DAFATIR_DRIVES");
    for (const QString &entry : drives.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        // Just one character may stand before the equals sign: "D=/mnt/d" is taken, "DD=/mnt/d" is
        // skipped.
        if (equals == 1)
            g_drives.insert(entry.left(1).toUpper(), QDir::cleanPath(entry.mid(2)));
    }
}

} // namespace

QString dataRoot()
{
    if (g_dataRoot.isEmpty()) {
        const QString env = qEnvironmentVariable("DAFATIR_DATA");
        g_dataRoot = env.isEmpty() ? QDir::homePath() + QStringLiteral("/DafatirDB") : env;
    }
    return g_dataRoot;
}

void setDataRoot(const QString &folder)
{
    // An empty folder leaves the root empty, so the next dataRoot() works it out again.
    g_dataRoot = QDir::cleanPath(folder);
}

QString shareFolder()
{
    // The answer is kept: asked for before the application object exists, it rests on the current
    // folder until configure() or setShareFolder() replaces it.
    if (g_shareFolder.isEmpty())
        g_shareFolder = defaultShareFolder();
    return g_shareFolder;
}

void setShareFolder(const QString &folder)
{
    g_shareFolder = QDir::cleanPath(folder);
}

QString backupRoot()
{
    if (g_backupRoot.isEmpty()) {
        const QString env = qEnvironmentVariable("DAFATIR_BACKUP");
        g_backupRoot = env.isEmpty() ? QDir::homePath() + QStringLiteral("/DafatirDbBackUp") : env;
    }
    return g_backupRoot;
}

void setBackupRoot(const QString &folder)
{
    g_backupRoot = QDir::cleanPath(folder);
}

void configure(const QStringList &arguments)
{
    // Emptied roots are read from the environment again at their next use; --data is applied last
    // and so wins over DAFATIR_DATA.
    g_dataRoot.clear();
    g_shareFolder.clear();
    g_backupRoot.clear();
    loadDrives();
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // The extra ++i steps over the folder. A --data with nothing after it is ignored, and of
        // several the last one counts.
        if (argument == QLatin1String("--data") && i + 1 < arguments.size())
            setDataRoot(arguments[++i]);
        else if (argument.startsWith(QLatin1String("--data=")))
            setDataRoot(argument.mid(7));
    }
}

QStringList driveLetters()
{
    QStringList letters{QStringLiteral("C")};
    // C is listed even when the table lacks it, and the check keeps it from appearing twice when
    // the table has it.
    for (auto it = g_drives.cbegin(); it != g_drives.cend(); ++it)
        if (!letters.contains(it.key()))
            letters.append(it.key());
    letters.sort();
    return letters;
}

QString dataRootOfDrive(const QString &letter)
{
    // Only the first character counts, so "d:" finds the entry for D.
    const QString key = letter.left(1).toUpper();
    if (g_drives.contains(key))
        return g_drives.value(key);
    return dataRoot();
}

QString driveOfDataRoot(const QString &folder)
{
    // The table holds cleaned paths, so the folder is cleaned too before the texts are compared;
    // links are not followed.
    const QString clean = QDir::cleanPath(folder);
    for (auto it = g_drives.cbegin(); it != g_drives.cend(); ++it)
        if (it.value() == clean)
            return it.key();
    return QStringLiteral("C");
}

// With D=/mnt/d/DafatirDB, "D:\DafatirDB\x.mdb" splits into drive "D" and path "/DafatirDB/x.mdb",
// the prefix leaves "/x.mdb", and the result is "/mnt/d/DafatirDB/x.mdb".
QString resolve(const QString &storedPath)
{
    QString path = storedPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString drive;
    if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter()) {
        drive = path.left(1);
        path = path.mid(2);
    } else if (path.startsWith(QLatin1Char(':'))) {
        path = path.mid(1);
    }
    auto underRoot = [&path](const QString &prefix, const QString &root) -> QString {
        // The prefix must be the whole path or end at a slash; otherwise "/Dafatir" would also
        // claim "/DafatirDB/x.mdb".
        if (path.compare(prefix, Qt::CaseInsensitive) == 0
            || path.startsWith(prefix + QLatin1Char('/'), Qt::CaseInsensitive)) {
            const QString rest = path.mid(prefix.size());
            return QDir::cleanPath(root + QLatin1Char('/') + rest);
        }
        return {};
    };
    // The drive letter chooses among data roots only; the backup and share folders are the same
    // for every drive.
    const QString dataBase = drive.isEmpty() ? dataRoot() : dataRootOfDrive(drive);
    for (const auto &[prefix, root] : {std::pair{QStringLiteral("/DafatirDbBackUp"), backupRoot()},
                                      std::pair{QStringLiteral("/DafatirDB"), dataBase},
                                      std::pair{QStringLiteral("/Dafatir"), shareFolder()}}) {
        const QString mapped = underRoot(prefix, root);
        if (!mapped.isEmpty())
            return mapped;
    }
    // An unmapped path loses its drive letter. One with neither drive nor backslash comes back
    // untouched, so a resource path such as ":/a.png" keeps its colon.
    return drive.isEmpty() ? storedPath.contains(QLatin1Char('\\')) ? path : storedPath : path;
}

QString usersDatabase()
{
    return dataRoot() + QStringLiteral("/GroupsUsers.mdb");
}

QString companyFile(const QString &companyCode)
{
    return dataRoot() + QLatin1Char('/') + companyCode + QStringLiteral(".mdb");
}

QString referenceDatabase(const QString &fileName)
{
    return shareFolder() + QLatin1Char('/') + fileName;
}

} // namespace Platform::Paths

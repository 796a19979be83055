#include "privatefiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <sys/stat.h>

namespace Platform::PrivateFiles {

namespace {

constexpr QFileDevice::Permissions OwnerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions OwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool isProgramFile(const QFileInfo &file)
{
    const QString name = file.fileName().toLower();
    if (name.endsWith(QLatin1String(".mdb")) || name.contains(QLatin1String(".mdb-"))
        || name.contains(QLatin1String(".mdb__")) || name.endsWith(QLatin1String(".part")))
        return true;
    const QString folder = file.dir().dirName();
    return folder == QLatin1String("InvImages") || folder == QLatin1String("AccImages")
        || folder == QLatin1String("Workers");
}

// Takes every right but its owner's off `path` when others have any; `owner` is what he keeps.
void tighten(const QString &path, QFileDevice::Permissions owner)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
        | QFileDevice::ExeOther;
    if (QFile::permissions(path) & others)
        QFile::setPermissions(path, owner);
}

} // namespace

bool makeFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(path).isDir())
        return true;
    // The folders to make, from the deepest one up to the first that exists.
    QStringList missing;
    while (!QFileInfo::exists(path)) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    for (const QString &made : std::as_const(missing))
        // mkdir applies the rights as the folder is made; another process making it at the
        // same moment leaves a folder that is there all the same.
        if (!QDir().mkdir(made, OwnerFolder) && !QFileInfo(made).isDir())
            return false;
    return QFileInfo(folder).isDir();
}

bool createEmptyFile(const QString &path)
{
    if (QFileInfo::exists(path) || !makeFolder(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerFile))
        return false;
    file.close();
    return true;
}

bool restrictFile(const QString &path)
{
    return QFile::setPermissions(path, OwnerFile);
}

void restrictNewFiles()
{
    const mode_t started = ::umask(0077);
    ::umask(started | 0077);
}

void tightenProgramFiles(const QString &root)
{
    // A root that is a link (the data kept on another disk) is the folder it leads to, and
    // that folder is tightened as a plain root is; the links below it are never followed.
    const QFileInfo rootInfo(root);
    if (!rootInfo.isDir())
        return;
    const QString top = rootInfo.isSymLink() ? rootInfo.canonicalFilePath()
                                             : QDir::cleanPath(rootInfo.absoluteFilePath());
    if (top.isEmpty())
        return;
    QSet<QString> folders{top};
    // Links are not followed: what they lead to is not the program's.
    QDirIterator walk(top, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo file(walk.next());
        if (file.isSymLink() || !file.isFile() || !isProgramFile(file))
            continue;
        tighten(file.absoluteFilePath(), OwnerFile);
        for (QString folder = file.absolutePath(); folder.startsWith(top + QLatin1Char('/'));
             folder = QFileInfo(folder).absolutePath())
            folders.insert(folder);
    }
    for (const QString &folder : std::as_const(folders))
        tighten(folder, OwnerFolder);
}

} // namespace Platform::PrivateFiles

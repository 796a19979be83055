#include "privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace Platform::PrivateFiles {

namespace {

constexpr QFileDevice::Permissions OwnerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions OwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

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

} // namespace Platform::PrivateFiles

#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

// The locks this process holds on the file `path` (its SQLite locks), as the system lists them
// in /proc/locks: kind, mode and byte range of each. Locks of an open file description (a
// HolderMark) are listed there without a process and are not among them.
inline QStringList locksHeldOn(const QString &path)
{
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return {};
    const QString inode = QStringLiteral(":%1 ").arg(quint64(file.st_ino));
    const QString process = QStringLiteral(" %1 ").arg(::getpid());
    QFile locks(QStringLiteral("/proc/locks"));
    QStringList held;
    if (locks.open(QIODevice::ReadOnly))
        for (const QString &line : QString::fromLatin1(locks.readAll()).split(QLatin1Char('\n')))
            if (line.contains(process) && line.contains(inode))
                held.append(line.section(QLatin1Char(' '), 1).simplified());
    return held;
}

} // namespace TestSupport

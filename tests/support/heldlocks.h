#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace TestSupport {

// The locks this process holds on the file `path` (its SQLite locks), as the system lists them
// in /proc/locks: kind, mode and byte range of each. A line is this process's lock on the file
// when its process and its device and inode are this process's and the file's, field by field
// (an inode number alone is shared by files of other file systems). Locks of an open file
// description (a HolderMark) are listed there without a process and are not among them, nor
// are the requests other processes wait with ("->").
inline QStringList locksHeldOn(const QString &path)
{
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return {};
    const QString device = QStringLiteral("%1:%2:%3")
                               .arg(major(file.st_dev), 2, 16, QLatin1Char('0'))
                               .arg(minor(file.st_dev), 2, 16, QLatin1Char('0'))
                               .arg(quint64(file.st_ino));
    const QString process = QString::number(::getpid());
    const auto read = [&] {
        QFile locks(QStringLiteral("/proc/locks"));
        QStringList held;
        if (locks.open(QIODevice::ReadOnly))
            for (const QString &line :
                 QString::fromLatin1(locks.readAll()).split(QLatin1Char('\n'))) {
                // "1: POSIX  ADVISORY  READ 6821 fe:00:1234 1073741826 1073742335"
                const QStringList fields = line.simplified().split(QLatin1Char(' '));
                if (fields.size() >= 8 && fields.at(1) != QStringLiteral("->")
                    && fields.at(4) == process && fields.at(5) == device)
                    held.append(fields.mid(1).join(QLatin1Char(' ')));
            }
        // The system writes the list a page at a time: while other programs take and give up
        // locks, a lock may be listed twice (one owner's locks on one range are always one).
        held.removeDuplicates();
        held.sort();
        return held;
    };
    // Read until two readings agree, so that a lock is never missed for the same reason.
    QStringList held = read();
    for (int again = 0; again < 10; ++again) {
        const QStringList next = read();
        if (next == held)
            break;
        held = next;
    }
    return held;
}

} // namespace TestSupport

#include "regularfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

FileOpening openRegularFile(QFile &file, const QString &path)
{
    if (path.startsWith(QLatin1Char(':'))) {
        file.setFileName(path);
        if (!QFileInfo(path).isFile())
            return QFileInfo::exists(path) ? FileOpening::NotARegularFile : FileOpening::Missing;
        return file.open(QIODevice::ReadOnly) ? FileOpening::Opened : FileOpening::Refused;
    }
    const QByteArray native = QFile::encodeName(path);
    // Not blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int descriptor = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileOpening::Missing : FileOpening::Refused;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return FileOpening::NotARegularFile;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return FileOpening::Refused;
    }
    return FileOpening::Opened;
}

} // namespace Platform

#pragma once

#include <QString>

class QFile;

namespace Platform {

// How opening a file for reading went (openRegularFile).
enum class FileOpening {
    Opened,
    Missing,           // no file of that name
    NotARegularFile,   // a folder, a FIFO, a device, a socket, or a link to one
    Refused,           // the system refused to open it (its rights)
};

// Opens `path` for reading into `file`, but only a regular file (or a Qt resource): a FIFO would
// block the program until something wrote into it and a link to a device such as /dev/zero
// would read without end, so such a file is refused at once, the check made on the file
// actually opened. Never throws.
FileOpening openRegularFile(QFile &file, const QString &path);

} // namespace Platform

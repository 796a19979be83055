#pragma once

#include <QString>

namespace Platform {

// A file on a local disk is also read through a memory map of the file, up to this size: pages
// read that way stay in the system's file cache instead of the program's own memory, so that
// counting a million rows leaves nothing behind in the program. Files on network shares or on
// file systems the program does not know are read through the page cache alone: a mapped read
// of a file whose share went away would end the program instead of reporting an error.
inline constexpr qint64 MappedFileBytes = qint64(1) << 30;

// The cache settings a connection to the file `path` gets when it opens, as PRAGMA statements:
// the page cache (Connection::PageCacheKiB) and, on a local disk, the memory map. The
// benchmarks give their bare SQLite connections the same.
QString cacheSettings(const QString &path);

} // namespace Platform

#pragma once

#include <QString>

struct sqlite3;

namespace Bench {

// Whether the connection opened is to a company file, whose connections keep their temporary
// tables and statement journals in memory (the program's other files keep SQLite's default).
enum class FileKind { Company, Other };

// The file `path` opened through SQLite alone for the bare side of a measurement, read and
// written with the settings the program's connections get when they open it: the busy timeout,
// the page cache and (on a local disk) the memory map, WAL journaling with full synchronous
// writes, foreign keys off and, for a company file, temporary storage in memory. A file that
// does not open ends the run. The caller closes it (sqlite3_close).
sqlite3 *openBare(const QString &path, FileKind kind = FileKind::Company);

} // namespace Bench

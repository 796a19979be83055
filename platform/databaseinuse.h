#pragma once

#include <QString>

namespace Platform {

// Whether a connection of this program or of another one has the database file `path` open,
// asked before the file is deleted: such a connection would go on writing into a file gone from
// its folder, and what is still in its write-ahead log would go with the log. Leaving WAL
// journaling, which only the one connection of a file may do, or an exclusive transaction,
// refused at once, tells. When nobody has it open the file is left in rollback journaling with
// its log written into it. False for a missing file or one that is not a database. Never throws.
bool isDatabaseInUse(const QString &path);

} // namespace Platform

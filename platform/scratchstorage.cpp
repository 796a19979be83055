/*
 * Keeps a connection's temporary data in memory through one SQLite setting.
 */
#include "scratchstorage.h"

#include "connection.h"

namespace Platform {

void keepScratchInMemory(Connection &connection)
{
    connection.executeScript(QStringLiteral("PRAGMA temp_store=MEMORY;"));
}

} // namespace Platform

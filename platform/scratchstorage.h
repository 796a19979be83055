#pragma once

namespace Platform {

class Connection;

// Where an open connection keeps what lives only while it is open: its temporary tables and
// the journals of its savepoints (the copies of the pages a savepoint may have to put back).
// Kept in memory, a routine that writes many rows each inside its own savepoint (a batch of
// entries, a month's salaries) copies no page to a temporary file; on disk, SQLite moves a
// savepoint's journal to a file once it passes a few pages and keeps writing there until the
// transaction ends. Run it right after the connection opens, before its first temporary table:
// changing the setting drops the temporary tables. Throws DatabaseError.
void keepScratchInMemory(Connection &connection);

} // namespace Platform

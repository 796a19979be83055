#pragma once

#include "connection.h"

#include <QString>

namespace Platform {

// Connection::changeStamp() for a reader of one table's rows (a cache of a table's rows): it
// changes when a row of `table` is written through the connection (also by a trigger), when a
// transaction rolls back, when another connection of the program commits, or when the
// connection wrote rows whose table SQLite does not name (a WITHOUT ROWID table, a whole-table
// delete). Rows written to other tables and the connection's own commits leave it as it was,
// so a routine that writes row after row of one table keeps what it read of the others. A name
// that is not a table of the file (a view) gets changeStamp().
Connection::ChangeStamp tableChangeStamp(Connection &connection, const QString &table);

// The serial of the outermost transaction open on the connection, unique in the program; 0
// outside a transaction. What a routine read inside one transaction (which holds the file's
// write lock, so no other program writes meanwhile) stays good while the serial stays the same
// and the tables it read keep their tableChangeStamp.
quint64 transactionSerial(const Connection &connection);

} // namespace Platform

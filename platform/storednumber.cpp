#include "storednumber.h"

#include "connection.h"

#include <QVariant>

#include <sqlite3.h>

namespace Platform {

std::optional<double> numberAt(const Statement &statement, int column)
{
    sqlite3_stmt *row = statement.handle();
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_column_double(row, column);
    default: {
        // A text or a blob: read as the value itself would be read.
        const QVariant value = statement.value(column);
        if (!value.isValid() || value.isNull())
            return std::nullopt;
        return value.toDouble();
    }
    }
}

} // namespace Platform

#pragma once

#include <QString>

namespace Platform {
class Connection;
}

// Numbers of new master records. Items and accounts are whole numbers kept in REAL columns and
// form trees through a parent column; a new record's number is proposed from its siblings and
// never one a record already holds.
namespace Core {

// `number` when no row of `table` holds it in `column`, otherwise the next higher number no row
// holds. One ordered read of the numbers from `number` on, not a query per candidate. `table`
// and `column` are the program's own names, never typed text.
qint64 firstFreeNumber(Platform::Connection &db, const QString &table, const QString &column,
                       qint64 number);

// The number proposed for a new member of group item `group`: the largest number among its
// members (Finmast.M_FLW = group) + 1, or group + 1 when it has none, and then the next number no
// item holds.
qint64 NextMemberItemNumber(Platform::Connection &db, qint64 group);

} // namespace Core

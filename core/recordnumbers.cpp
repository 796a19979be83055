/*
 * Proposes numbers for new records: NextMemberItemNumber derives a start from the group's members,
 * and firstFreeNumber moves it past the numbers in use. Neither reserves the result.
 */
#include "recordnumbers.h"

#include "platform/connection.h"

namespace Core {

qint64 firstFreeNumber(Platform::Connection &db, const QString &table, const QString &column,
                       qint64 number)
{
    // The first gap at or after `number`: the numbers taken from there on, in order, are
    // walked until one is missing.
    const QString name = Platform::quoteName(column);
    Platform::Statement taken(db, QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= :n ORDER BY %1")
                                      .arg(name, Platform::quoteName(table)));
    taken.bind({{QStringLiteral("n"), number}});
    qint64 candidate = number;
    while (taken.next()) {
        const double held = taken.value(0).toDouble();
        // Rows come in ascending order, so a larger number proves the candidate free: from 5 with
        // 5, 6 and 8 held, the walk stops at 8 and returns 7.
        if (held > double(candidate))
            break;
        if (held == double(candidate))
            ++candidate;
    }
    return candidate;
}

qint64 NextMemberItemNumber(Platform::Connection &db, qint64 group)
{
    const QVariant highest = db.scalar(
        QStringLiteral("SELECT max(M_NUM) FROM Finmast WHERE M_FLW = :group"),
        {{QStringLiteral("group"), group}});
    // The maximum over no members is NULL: group 100 then starts at 101.
    const qint64 start = (highest.isValid() && !highest.isNull()) ? qint64(highest.toDouble()) + 1
                                                                  : group + 1;
    return firstFreeNumber(db, QStringLiteral("Finmast"), QStringLiteral("M_NUM"), start);
}

} // namespace Core

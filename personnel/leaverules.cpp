#include "leaverules.h"

#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/sqlvalue.h"

#include <cmath>

namespace Personnel {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QString day(const QDate &date)
{
    return Platform::SqlValue::dateText(date);
}

} // namespace

LeaveRules::LeaveRules(Platform::Connection &connection)
    : m_connection(connection)
{
}

std::optional<qint64> LeaveRules::leaveCovering(qint64 number, const QDate &date) const
{
    const QVariant serial = m_connection.scalar(
        s("SELECT WH_SerNo FROM WHOLDAY WHERE WH_NUM = :n AND WH_BGDT < :next "
          "AND WH_UPDT >= :day ORDER BY WH_BGDT LIMIT 1"),
        {{s("n"), number}, {s("day"), day(date)}, {s("next"), day(date.addDays(1))}});
    if (!serial.isValid() || serial.isNull())
        return std::nullopt;
    return serial.toLongLong();
}

std::optional<int> LeaveRules::firstLeaveType() const
{
    const QVariant type =
        m_connection.scalar(s("SELECT wht_num FROM whol_type ORDER BY wht_num LIMIT 1"));
    if (!type.isValid() || type.isNull())
        return std::nullopt;
    return type.toInt();
}

qint64 LeaveRules::keepOneDayLeave(qint64 number, const QDate &date, int type,
                                   const QString &note, int userNo)
{
    Platform::TransactionGuard transaction(m_connection);
    if (type == 0) {
        const auto first = firstLeaveType();
        if (!first)
            throw Platform::RuleError(s("يجب تسجيل أنواع الإجازات أولاً"));
        type = *first;
    }
    const QVariant existing = m_connection.scalar(
        s("SELECT WH_SerNo FROM WHOLDAY WHERE WH_NUM = :n AND WH_BGDT >= :day "
          "AND WH_BGDT < :next ORDER BY WH_SerNo LIMIT 1"),
        {{s("n"), number}, {s("day"), day(date)}, {s("next"), day(date.addDays(1))}});
    qint64 serial = 0;
    if (existing.isValid() && !existing.isNull()) {
        serial = existing.toLongLong();
        m_connection.execute(s("UPDATE WHOLDAY SET WH_TYPE = :t, USER_NO = :u WHERE WH_SerNo = :k"),
                             {{s("t"), type}, {s("u"), userNo}, {s("k"), serial}});
    } else {
        m_connection.execute(
            s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS, WH_NOTE, USER_NO) "
              "VALUES (:n, :t, :day, :day, 1, :note, :u)"),
            {{s("n"), number}, {s("t"), type}, {s("day"), day(date)},
             {s("note"), note.isEmpty() ? QVariant() : QVariant(note)}, {s("u"), userNo}});
        serial = m_connection.lastInsertId();
    }
    CalcWorkerHolidays(number);
    transaction.commit();
    return serial;
}

void LeaveRules::CalcWorkerHolidays(qint64 number)
{
    Platform::TransactionGuard transaction(m_connection);
    m_connection.execute(s("UPDATE worker_holday SET wt_rem = 0 WHERE wt_wnum = :n"),
                         {{s("n"), number}});
    const QVariant known =
        m_connection.scalar(s("SELECT 1 FROM WORKER WHERE W_NUM = :n"), {{s("n"), number}});
    if (!known.isValid()) {
        transaction.commit();
        return;
    }
    Platform::Statement sums(m_connection,
                             s("SELECT WH_TYPE, SUM(WH_DAYS) FROM WHOLDAY WHERE WH_NUM = :n "
                               "GROUP BY WH_TYPE"));
    sums.bind({{s("n"), number}});
    QList<QPair<QVariant, double>> used;
    while (sums.next())
        used.append({sums.value(0), sums.value(1).toDouble()});
    for (const auto &[type, days] : used) {
        const Platform::Params params{{s("n"), number}, {s("t"), type},
                                      {s("d"), qint64(std::nearbyint(days))}};
        const int changed = m_connection.execute(
            s("UPDATE worker_holday SET wt_rem = :d WHERE wt_wnum = :n AND wt_num = :t"), params);
        if (changed == 0)
            m_connection.execute(s("INSERT INTO worker_holday (wt_num, wt_wnum, wt_count, wt_rem) "
                                   "VALUES (:t, :n, 0, :d)"),
                                 params);
    }
    transaction.commit();
}

} // namespace Personnel

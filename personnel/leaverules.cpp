/*
 * Checks the period of a leave against the other leaves and the worked attendance of the employee,
 * and carries leaves over into attendance days and into the count of days used. A period is
 * queried from its first day up to, but not including, the day after its last, so a stored last
 * day with a time of day would still fall inside. The queries for clashes feed saveRefusal, which
 * turns the first one found into a message. Each writing method opens a transaction guard and
 * commits as its last step, so an exception on the way leaves without the commit. Guards nest:
 * keepOneDayLeave rebuilds the balances while its own is still open.
 */
#include "leaverules.h"

#include "attendancerules.h"
#include "keptstatement.h"

#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/sqlvalue.h"

#include <cmath>

namespace Personnel {

namespace {

// The literals are decoded as UTF-8 because the messages are Arabic; a Latin-1 conversion would
// garble them.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The period bounds of all the statements here are bound through this one text form, so they
// compare alike.
QString day(const QDate &date)
{
    return Platform::SqlValue::dateText(date);
}

// The stored form of 00:00, the start and end of a day without work.
QString midnight()
{
    return Platform::SqlValue::timeText(QTime(0, 0));
}

// A worked attendance row: any but a day from 00:00 to 00:00 (empty times count as 00:00).
const char *WorkedDay =
    "NOT (COALESCE(WD_BGTMH, :zero) = :zero AND COALESCE(WD_UPTMH, :zero) = :zero)";

} // namespace

LeaveRules::LeaveRules(Platform::Connection &connection)
    : m_connection(connection)
{
}

// A leave covers the date when it begins before the next day and ends on or after the date. A
// leave of 3 to 5 May is found for 5 May (3 < 6 and 5 >= 5) but not for 6 May (5 >= 6 fails). If
// several cover it, the one that begins first is answered.
std::optional<qint64> LeaveRules::leaveCovering(qint64 number, const QDate &date) const
{
    const QVariant serial = m_connection.scalar(
        s("SELECT WH_SerNo FROM WHOLDAY WHERE WH_NUM = :n AND WH_BGDT < :next "
          "AND WH_UPDT >= :day ORDER BY WH_BGDT LIMIT 1"),
        {{s("n"), number}, {s("day"), day(date)}, {s("next"), day(date.addDays(1))}});
    // No row and a null serial both mean no leave; toLongLong would turn either into 0, which a
    // caller would take for a serial.
    if (!serial.isValid() || serial.isNull())
        return std::nullopt;
    return serial.toLongLong();
}

QString LeaveRules::overlapMessage()
{
    return s("خطأ : التواريخ غير صحيحة , هناك تداخل بينها و بين تواريخ إجازة سابقة للموظف");
}

QString LeaveRules::attendanceClashMessage()
{
    return s("التاريخ المدخل للإجازة مسجل سابقاً في سجل الدوام و لايمكن حفظه الآن");
}

QString LeaveRules::reversedPeriodMessage()
{
    return s("تاريخ إنتهاء الإجازة يجب أن يكون أكبر من تاريخ بدئها");
}

QString LeaveRules::emptyPeriodMessage()
{
    return s("يجب إدخال تاريخ بداية الإجازة وتاريخ نهايتها");
}

QString LeaveRules::typeInUseMessage()
{
    return s("لا يمكن حذف هذالنوع لأن هناك موظفين مسجلين  فيه");
}

QString LeaveRules::duplicateMessage()
{
    return s("تكرار .. الرقم مسجل");
}

// A reversed period is not caught here: 5 May to 3 May gives -1. The order of the days is checked
// by saveRefusal.
int LeaveRules::dayCount(const QDate &first, const QDate &last)
{
    if (!first.isValid() || !last.isValid())
        return 0;
    // daysTo counts the steps between the days, so one is added for the first day itself: 30
    // January to 2 February is 3 steps and 4 days.
    return int(first.daysTo(last)) + 1;
}

// Two periods share a day when each begins no later than the other ends. For 10 to 12 May, a
// stored leave of 12 to 14 May clashes (12 < 13 and 14 >= 10), while one of 13 to 15 May does not
// (13 < 13 fails). An edited leave must pass its own serial, or its stored row would clash with
// itself.
std::optional<qint64> LeaveRules::overlapping(qint64 number, const QDate &first,
                                              const QDate &last, qint64 exceptSerial) const
{
    const QVariant serial = m_connection.scalar(
        s("SELECT WH_SerNo FROM WHOLDAY WHERE WH_NUM = :n AND WH_SerNo <> :own "
          "AND WH_BGDT < :after AND WH_UPDT >= :first ORDER BY WH_BGDT LIMIT 1"),
        {{s("n"), number}, {s("own"), exceptSerial}, {s("first"), day(first)},
         {s("after"), day(last.addDays(1))}});
    if (!serial.isValid() || serial.isNull())
        return std::nullopt;
    return serial.toLongLong();
}

// A row counts as worked when either time differs from 00:00, so 08:00 to 00:00 counts, while a
// row with both times empty does not.
int LeaveRules::workedDays(qint64 number, const QDate &first, const QDate &last) const
{
    return m_connection
        .scalar(s("SELECT COUNT(*) FROM WDAWAM WHERE WD_NUM = :n AND WD_DATE >= :first "
                  "AND WD_DATE < :after AND ") + s(WorkedDay),
                {{s("n"), number}, {s("first"), day(first)}, {s("after"), day(last.addDays(1))},
                 {s("zero"), midnight()}})
        .toInt();
}

// The order of the checks matters: the queries further down take whole dates in the right order
// for granted, and the first refusal met is the one the user sees.
std::optional<QString> LeaveRules::saveRefusal(qint64 number, const QDate &first,
                                               const QDate &last, qint64 ownSerial) const
{
    if (!first.isValid() || !last.isValid())
        return emptyPeriodMessage();
    if (last < first)
        return reversedPeriodMessage();
    if (!m_connection.scalar(s("SELECT 1 FROM WORKER WHERE W_NUM = :n"), {{s("n"), number}})
             .isValid())
        return AttendanceRules::unknownEmployeeMessage();
    // The serial found is dropped here; what counts is that there is one.
    if (overlapping(number, first, last, ownSerial))
        return overlapMessage();
    if (workedDays(number, first, last) > 0)
        return attendanceClashMessage();
    return std::nullopt;
}

// Works in two passes: the loop adds rows for the days that have none, then one update marks all
// rows of the period. Rows that were there before thus get the mark too.
void LeaveRules::writeIntoAttendance(qint64 number, const QDate &first, const QDate &last,
                                     int type, int userNo)
{
    if (!first.isValid() || !last.isValid() || last < first)
        return;
    Platform::TransactionGuard transaction(m_connection);
    Platform::Dataset days(&m_connection);
    days.setTableName(s("WDAWAM"));
    // The filter keeps the dataset to this employee and period, so opening it does not load the
    // whole attendance table.
    days.setFilter(s("WD_NUM = :n AND WD_DATE >= :first AND WD_DATE < :after"));
    days.setParam(s("n"), number);
    days.setParam(s("first"), day(first));
    days.setParam(s("after"), day(last.addDays(1)));
    const AttendanceRules rules(m_connection);
    // Runs at each post below, so the added rows pass the attendance rule before the user number
    // is set. The hook holds `rules` by reference, so the posts must be over before that object
    // goes.
    days.beforePost = [&rules, userNo](Platform::Dataset &d) {
        rules.applyRule(d, AttendanceRules::Measure::Day);
        d.field(s("WD_USER")).setValue(userNo);
    };
    days.open();
    for (QDate date = first; date <= last; date = date.addDays(1)) {
        // A taken day gets no second row; it is left to the update after the loop.
        if (rules.dayTaken(number, date))
            continue;
        days.append();
        days.field(s("WD_NUM")).setValue(number);
        days.field(s("WD_DATE")).setValue(date);
        // Begin and end at 00:00 are what make this a day without work: workedDays does not count
        // it, and removeFromAttendance may delete it again.
        for (const char *time : {"WD_BGTMH", "WD_UPTMH", "WD_DWMHR", "WD_RESTHR", "WD_OVTMHR",
                                 "WD_ABSHR"})
            days.field(s(time)).setValue(QTime(0, 0));
        days.field(s("WD_AllDayOvTm")).setValue(false);
        days.field(s("WD_HolNum")).setValue(type);
        days.post();
    }
    days.close();
    // The update replaces whatever type the rows carried, so calling this again with a new type
    // changes the mark of days written earlier.
    m_connection.execute(s("UPDATE WDAWAM SET WD_HolNum = :t WHERE WD_NUM = :n "
                           "AND WD_DATE >= :first AND WD_DATE < :after"),
                         {{s("t"), type}, {s("n"), number}, {s("first"), day(first)},
                          {s("after"), day(last.addDays(1))}});
    transaction.commit();
}

int LeaveRules::removeFromAttendance(qint64 number, const QDate &first, const QDate &last,
                                     int type, const QDate &keptFirst, const QDate &keptLast)
{
    if (!first.isValid() || !last.isValid() || last < first)
        return 0;
    Platform::TransactionGuard transaction(m_connection);
    // The dropped days: the period less the kept one (which may cut it in two).
    const bool keeps = keptFirst.isValid() && keptLast.isValid() && keptFirst <= keptLast;
    const QString dropped = keeps
        ? s(" AND WD_DATE >= :first AND WD_DATE < :after "
            "AND NOT (WD_DATE >= :keptFirst AND WD_DATE < :keptAfter)")
        : s(" AND WD_DATE >= :first AND WD_DATE < :after");
    Platform::Params params{{s("n"), number}, {s("t"), type}, {s("first"), day(first)},
                            {s("after"), day(last.addDays(1))}};
    // The kept bounds are set under the same condition that puts their names into the statement
    // text; the two must change together.
    if (keeps) {
        params.set(s("keptFirst"), day(keptFirst));
        params.set(s("keptAfter"), day(keptLast.addDays(1)));
    }
    // The delete names :zero and the update below does not, so the delete gets its own copy of the
    // parameters.
    Platform::Params zeroParams = params;
    zeroParams.set(s("zero"), midnight());
    // The delete must come before the update. Both find their rows by the mark, so once the marks
    // were cleared the days without work could no longer be told apart and would stay. What the
    // delete leaves marked are worked days, which keep their row and lose the mark.
    const int deleted = m_connection.execute(
        s("DELETE FROM WDAWAM WHERE WD_NUM = :n AND WD_HolNum = :t") + dropped + s(" AND NOT (")
            + s(WorkedDay) + s(")"),
        zeroParams);
    m_connection.execute(
        s("UPDATE WDAWAM SET WD_HolNum = NULL WHERE WD_NUM = :n AND WD_HolNum = :t") + dropped,
        params);
    transaction.commit();
    return deleted;
}

int LeaveRules::addMissingBalances()
{
    Platform::TransactionGuard transaction(m_connection);
    // Pairs each employee with each leave type and inserts the pairs not there yet. With 3
    // employees, 4 types and 5 rows present, 7 are added; a second run adds none.
    const int added = m_connection.execute(
        s("INSERT INTO worker_holday (wt_num, wt_wnum, wt_count, wt_rem) "
          "SELECT whol_type.wht_num, WORKER.W_NUM, 0, 0 FROM WORKER, whol_type "
          "WHERE NOT EXISTS (SELECT 1 FROM worker_holday WHERE wt_wnum = WORKER.W_NUM "
          "AND wt_num = whol_type.wht_num) ORDER BY WORKER.W_NUM, whol_type.wht_num"));
    transaction.commit();
    return added;
}

void LeaveRules::WRebalHoliday()
{
    Platform::TransactionGuard transaction(m_connection);
    m_connection.execute(rebuildStatement());
    transaction.commit();
}

QString LeaveRules::rebuildStatement()
{
    // The days are summed before rounding, so two leaves of 1.4 days give 3, not 2. A balance
    // without leaves has a null sum, which COALESCE turns into 0.
    return s("UPDATE worker_holday SET wt_rem = COALESCE((SELECT ROUND(SUM(WH_DAYS)) FROM WHOLDAY "
             "WHERE WHOLDAY.WH_NUM = worker_holday.wt_wnum "
             "AND WHOLDAY.WH_TYPE = worker_holday.wt_num), 0)");
}

bool LeaveRules::typeInUse(int type) const
{
    // The outer SELECT yields one row or none, so the validity of the answer is the result, not
    // its value.
    return m_connection
        .scalar(s("SELECT 1 WHERE EXISTS (SELECT 1 FROM WHOLDAY WHERE WH_TYPE = :t) "
                  "OR EXISTS (SELECT 1 FROM WDAWAM WHERE WD_HolNum = :t)"),
                {{s("t"), type}})
        .isValid();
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
    // Type 0 asks for the lowest numbered type. With no types at all the throw leaves before
    // anything is written.
    if (type == 0) {
        const auto first = firstLeaveType();
        if (!first)
            throw Platform::RuleError(s("يجب تسجيل أنواع الإجازات أولاً"));
        type = *first;
    }
    // The match is on the first day of a leave. A leave of several days that begins on this date
    // is therefore given the new type as a whole, with its period and note unchanged.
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
        // :day fills both the first and the last day, which agrees with the fixed count of 1. An
        // empty note is stored as null.
        m_connection.execute(
            s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS, WH_NOTE, USER_NO) "
              "VALUES (:n, :t, :day, :day, 1, :note, :u)"),
            {{s("n"), number}, {s("t"), type}, {s("day"), day(date)},
             {s("note"), note.isEmpty() ? QVariant() : QVariant(note)}, {s("u"), userNo}});
        // The serial must be read before the rebuild below, which can insert a balance row and so
        // change the last inserted id.
        serial = m_connection.lastInsertId();
    }
    // Done before the commit, so the leave and the days used that follow from it are saved
    // together.
    CalcWorkerHolidays(number);
    transaction.commit();
    return serial;
}

void LeaveRules::CalcWorkerHolidays(qint64 number)
{
    CalcWorkersHolidays({number});
}

// For each employee the balances are set to 0, the leaves summed by type, and each sum written to
// its balance row.
void LeaveRules::CalcWorkersHolidays(const QList<qint64> &numbers)
{
    if (numbers.isEmpty())
        return;
    Platform::TransactionGuard transaction(m_connection);
    KeptStatement cleared(m_connection, s("UPDATE worker_holday SET wt_rem = 0 WHERE wt_wnum = ?1"));
    KeptStatement known(m_connection, s("SELECT 1 FROM WORKER WHERE W_NUM = ?1"));
    KeptStatement sums(m_connection, s("SELECT WH_TYPE, SUM(WH_DAYS) FROM WHOLDAY WHERE WH_NUM = ?1 "
                                       "GROUP BY WH_TYPE"));
    KeptStatement used(m_connection, s("UPDATE worker_holday SET wt_rem = ?3 WHERE wt_wnum = ?1 "
                                       "AND wt_num = ?2"));
    KeptStatement added(m_connection, s("INSERT INTO worker_holday (wt_num, wt_wnum, wt_count, "
                                        "wt_rem) VALUES (?2, ?1, 0, ?3)"));
    for (const qint64 number : numbers) {
        // Clearing comes first because the sums give no row for a type whose last leave was
        // deleted; its old count would otherwise remain.
        cleared.bindInteger(1, number);
        cleared.execute();
        known.bindInteger(1, number);
        const bool isKnown = known.next();
        // Only one row is read from this statement, so it is rewound before the early continue and
        // is ready for the next employee.
        known.rewind();
        if (!isKnown)
            continue;
        sums.bindInteger(1, number);
        // The sums are read to the end before any balance is written, so no write happens in the
        // middle of the reading.
        QList<QPair<QVariant, double>> days;
        while (sums.next())
            days.append({sums.statement().value(0), sums.statement().value(1).toDouble()});
        for (const auto &[type, count] : days) {
            // Both statements number their parameters alike (1 employee, 2 type, 3 days), though
            // the INSERT names its columns in another order. That lets one loop bind them both.
            for (KeptStatement *write : {&used, &added}) {
                write->bindInteger(1, number);
                write->bindValue(2, type);
                write->bindInteger(3, qint64(std::nearbyint(count)));
            }
            // An update that touches no row means the employee has no balance of this type, so one
            // is inserted with 0 days allowed.
            if (used.execute() == 0)
                added.execute();
        }
    }
    transaction.commit();
}

} // namespace Personnel

#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace Platform {
class Connection;
}

namespace Personnel {

// The leave records (WHOLDAY) as attendance needs them: whether a leave covers a day, writing
// the one-day leave of a day without work, and rebuilding an employee's days used in his leave
// balances (worker_holday) from his leave records. The callers run these inside the
// transaction of the save they belong to; every statement binds its values.
//
//     Personnel::LeaveRules leave(DM_WORKERS->connection());
//     if (leave.leaveCovering(number, day)) skip(day);
class LeaveRules
{
public:
    explicit LeaveRules(Platform::Connection &connection);

    // The serial (WH_SerNo) of a leave of employee `number` whose first day is on or before
    // `date` and whose last day on or after it; nothing when the day is no leave day.
    std::optional<qint64> leaveCovering(qint64 number, const QDate &date) const;

    // The first leave type in number order; nothing when there are no leave types.
    std::optional<int> firstLeaveType() const;

    // Records `date` as a one-day leave of type `type` (the first leave type when 0): the leave
    // of the employee that starts on that day gets the type; otherwise a one-day leave is
    // added with `note` and the user `userNo`. Then rebuilds the employee's days used. Returns
    // the leave's serial. Throws RuleError when there is no leave type at all, DatabaseError.
    qint64 keepOneDayLeave(qint64 number, const QDate &date, int type, const QString &note,
                           int userNo);

    // Rebuilds the days used (wt_rem) of employee `number`: 0 on each of his balance rows, then
    // the sum of his leave days of each type on its row, adding the row of a type he has none
    // of. An employee the file does not hold keeps only the cleared rows. Throws DatabaseError.
    void CalcWorkerHolidays(qint64 number);

private:
    Platform::Connection &m_connection;
};

} // namespace Personnel

#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace Platform {
class Connection;
}

namespace Personnel {

// The rules of the leave records (WHOLDAY), their types (whol_type) and the leave balances
// (worker_holday): whether a leave covers a day, the refusals of a leave's period (overlap with
// another leave of the employee, a worked attendance day inside it), writing the one-day leave
// of a day without work, the leave days written into attendance as days without work, and the
// rebuilds of the days used, for one employee and for the whole company. The callers run these
// inside the transaction of the save they belong to; every statement binds its values.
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

    static QString overlapMessage();      // the period shares a day with another leave
    static QString attendanceClashMessage(); // a worked attendance day lies in the period
    static QString reversedPeriodMessage();  // the last day is before the first
    static QString emptyPeriodMessage();     // a day of the period is missing
    static QString typeInUseMessage();       // a leave type with leaves or attendance days
    static QString duplicateMessage();       // "تكرار .. الرقم مسجل"

    // The days of a leave from `first` to `last`, both counted; 0 when a day is missing.
    static int dayCount(const QDate &first, const QDate &last);

    // The serial of a leave of employee `number`, other than `exceptSerial`, that shares at
    // least one day with the period; nothing when none does.
    std::optional<qint64> overlapping(qint64 number, const QDate &first, const QDate &last,
                                      qint64 exceptSerial = 0) const;
    // How many worked attendance days (any day but those from 00:00 to 00:00) the employee has
    // from `first` to `last`.
    int workedDays(qint64 number, const QDate &first, const QDate &last) const;

    // Why a leave of employee `number` over the period cannot be saved (the leave `ownSerial`
    // itself not counted), in this order: a missing day, a last day before the first, an
    // unknown employee, an overlap with another of his leaves, a worked attendance day in the
    // period. Nothing when it can.
    std::optional<QString> saveRefusal(qint64 number, const QDate &first, const QDate &last,
                                       qint64 ownSerial) const;

    // Writes the period of a saved leave into attendance: each day of it without an attendance
    // row of the employee gets a day without work (00:00 to 00:00, through the attendance-day
    // rule, user `userNo`); then every attendance row of the employee in the period is marked
    // with the leave type (WD_HolNum). A period whose last day is before its first writes
    // nothing. Throws what the attendance rule throws.
    void writeIntoAttendance(qint64 number, const QDate &first, const QDate &last, int type,
                             int userNo);
    // Takes away what a leave wrote into attendance on the days of `first`..`last` that
    // `keptFirst`..`keptLast` (a leave's new period, invalid dates for none) no longer covers:
    // the days without work marked with `type` are deleted, the other days marked with it lose
    // the mark. Returns the days deleted.
    int removeFromAttendance(qint64 number, const QDate &first, const QDate &last, int type,
                             const QDate &keptFirst = QDate(), const QDate &keptLast = QDate());

    // Gives every employee a balance row of every leave type he has none of (0 allowed and 0
    // used days). Returns the rows added.
    int addMissingBalances();
    // Rebuilds the days used of every balance row of the company from the leave records, in
    // one grouped statement; a pair of employee and type without a balance row gets none.
    void WRebalHoliday();
    // The one statement of WRebalHoliday, for a look at its query plan.
    static QString rebuildStatement();

    // Whether leaves or attendance days use leave type `type`.
    bool typeInUse(int type) const;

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
    // The same rebuild for each of `numbers` in turn, with its statements prepared once (a run
    // that wrote leaves of many employees rebuilds them together at its end).
    void CalcWorkersHolidays(const QList<qint64> &numbers);

private:
    Platform::Connection &m_connection;
};

} // namespace Personnel

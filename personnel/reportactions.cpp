/*
 * Turns report listings into changes of the attendance days (WDAWAM) and leaves (WHOLDAY), and
 * prepares a dataset in which days are reviewed. The methods that write directly open a
 * transaction, check the user's right, change the rows, have LeaveRules recalculate the employees
 * whose leaves changed, and commit last, so an early return or an exception never reaches the
 * commit. A recorded absence is a pair, a day with zero hours and a one-day leave on the same
 * date; deleting days or filling in times has to treat the two together. bindReview comes before
 * filterReview, which opens the dataset on the table that bindReview named.
 */
#include "reportactions.h"

#include "personnel/attendancerules.h"
#include "personnel/keptstatement.h"
#include "personnel/runrow.h"
#include "personnel/leaverules.h"
#include "personnel/personnelreports.h"
#include "personnel/personnelrights.h"
#include "personnel/tdm_workers.h"

#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/field.h"
#include "platform/sqlvalue.h"

#include <QHash>
#include <QSet>
#include <QTime>

#include <utility>

namespace Personnel {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Runs the query with the given parameters and collects its first column; no rows give an empty
// list.
QList<qint64> numbers(Platform::Connection &connection, const QString &sql,
                      const Platform::Params &params)
{
    QList<qint64> found;
    Platform::Statement rows(connection, sql);
    rows.bind(params);
    while (rows.next())
        found.append(rows.value(0).toLongLong());
    return found;
}

// Midnight counts as not set, like a null: 00:00 gives false, 07:30 gives true. recordAbsences
// writes 00:00 into the times of an absent day, so such a day reads here as having none.
bool timeSet(const QVariant &value)
{
    const QTime time = value.toTime();
    return time.isValid() && time > QTime(0, 0);
}

// Falls back to a date-time conversion when the value does not convert to a date directly. If
// neither works the result is an invalid QDate, which recordAbsences checks for in the hire date.
QDate dateOf(const QVariant &value)
{
    return value.toDate().isValid() ? value.toDate() : value.toDateTime().date();
}

} // namespace

// Only a reference is kept, and bindReview passes its address on to the dataset's events, so the
// data module must outlive both this object and those datasets.
ReportActions::ReportActions(TDM_WORKERS &workers) : m_workers(workers) {}

QString ReportActions::noPeriodMessage()
{
    return s("يجب تحديد الفترة- التاريخ");
}

// Goes into WH_NOTE of the leaves recordAbsences inserts. deleteListedAttendance does not look for
// it: it recognises them by type, length, employee and date.
QString ReportActions::absenceNote()
{
    return s("تم تسجيل الإجازة من سجل الغياب");
}

QString ReportActions::longerLeaveMessage()
{
    return s("يبدأ في هذا اليوم إجازة لأكثر من يوم، لم تحذف ولم يسجل الوقت");
}

void ReportActions::requireRight(const char *right) const
{
    PersonnelRights::read(m_workers.dm1f()).requireRight(s(right));
}

void ReportActions::requireAdministrator() const
{
    if (!PersonnelRights::read(m_workers.dm1f()).isAdmin())
        throw Platform::RuleError(PersonnelRights::refusalMessage());
}

// Uses the leave report's own SQL as a subquery, so with the same filter the rows deleted are
// those the report lists. Returns the number of leaves deleted.
int ReportActions::deleteListedLeave(const ReportFilter &filter)
{
    Platform::Connection &db = m_workers.connection();
    Platform::TransactionGuard transaction(db);
    requireRight("Holidays");
    const auto list = PersonnelReports::leaveDetail(filter);
    const QString listed = s("(SELECT WH_SerNo FROM (") + list.sql + s(") AS listed)");
    // The employees must be collected before the delete: afterwards the subquery no longer finds
    // their rows and nobody would be recalculated.
    const QList<qint64> employees = numbers(
        db, s("SELECT DISTINCT WH_NUM FROM WHOLDAY WHERE WH_SerNo IN ") + listed, list.params);
    const int deleted = db.execute(s("DELETE FROM WHOLDAY WHERE WH_SerNo IN ") + listed,
                                   list.params);
    LeaveRules(db).CalcWorkersHolidays(employees);
    transaction.commit();
    return deleted;
}

// Works like deleteListedLeave but needs an administrator, and also removes the absence leaves
// paired with the days. The two counts are returned separately.
ReportActions::Deleted ReportActions::deleteListedAttendance(const ReportFilter &filter)
{
    Platform::Connection &db = m_workers.connection();
    Platform::TransactionGuard transaction(db);
    requireAdministrator();
    const auto list = PersonnelReports::attendanceHours(filter);
    const QString listed = s("(SELECT WD_SerNo FROM (") + list.sql + s(") AS listed)");
    const QList<qint64> employees = numbers(
        db, s("SELECT DISTINCT WD_NUM FROM WDAWAM WHERE WD_SerNo IN ") + listed, list.params);
    Deleted deleted;
    // The one-day absence leave of each deleted day, of the same employee and date.
    deleted.leaves = db.execute(
        s("DELETE FROM WHOLDAY WHERE WH_TYPE = 1 AND WH_DAYS = 1 AND EXISTS (SELECT 1 FROM WDAWAM "
          "WHERE WDAWAM.WD_NUM = WHOLDAY.WH_NUM AND WDAWAM.WD_DATE = WHOLDAY.WH_BGDT "
          "AND WDAWAM.WD_SerNo IN ")
            + listed + s(")"),
        list.params);
    // The days go last, because the delete of the leaves finds its rows through WDAWAM; in the
    // other order the paired leaves would stay behind.
    deleted.days = db.execute(s("DELETE FROM WDAWAM WHERE WD_SerNo IN ") + listed, list.params);
    LeaveRules(db).CalcWorkersHolidays(employees);
    transaction.commit();
    return deleted;
}

// Writes the start or end time from the employee's card into one attendance day. The outcome keeps
// written unset when the day or the card is not found or the key changes nothing.
ReportActions::KeyOutcome ReportActions::fillTimes(qint64 serial, TimeKey key, Page page)
{
    Platform::Connection &db = m_workers.connection();
    Platform::TransactionGuard transaction(db);
    requireRight(page == Page::HourlyDetail ? "DawmRep2" : "DawmRep5");
    KeyOutcome outcome;

    Platform::Dataset day(&db);
    day.setTableName(s("WDAWAM"));
    day.setFilter(s("WD_SerNo = :serial"));
    day.setParam(s("serial"), serial);
    const AttendanceRules rules(db);
    const int user = m_workers.dm1f().CurUserCode.toInt();
    // Runs inside day.post() below, so the attendance rule sees the new times before they are
    // stored. The rules are held by reference, which works because the post happens within this
    // function.
    day.beforePost = [&rules, user](Platform::Dataset &d) {
        rules.applyRule(d, AttendanceRules::Measure::Day);
        d.field(s("WD_USER")).setValue(user);
    };
    day.open();
    if (day.isEmpty())
        return outcome;
    const qint64 number = day.field(s("WD_NUM")).asLongLong();
    const QDate date = dateOf(day.field(s("WD_DATE")).value());
    Platform::Statement card(db, s("SELECT w_bg_hr, w_up_hr FROM WORKER WHERE W_NUM = :n"));
    card.bind({{s("n"), number}});
    if (!card.next())
        return outcome;
    const QVariant cardStart = Platform::SqlValue::dateFromStorage(card.value(0));
    const QVariant cardEnd = Platform::SqlValue::dateFromStorage(card.value(1));
    // Validity is tested here, not timeSet, so a card time of 00:00 is still a time to copy, for
    // instance the end of a shift at midnight.
    const bool hasStart = cardStart.toTime().isValid();
    const bool hasEnd = cardEnd.toTime().isValid();
    // Taken before the edit, so that it tells whether the day had hours as it was stored.
    const bool wasAbsent = !timeSet(day.field(s("WD_DWMHR")).value());

    QList<std::pair<const char *, QVariant>> changes;
    // Space fills only what is missing, while Start and End overwrite. With a day of 08:15 to
    // 00:00 and a card of 08:00 to 16:00, Space gives 08:15 to 16:00, and Start gives 08:00 and
    // leaves the end at 00:00.
    switch (key) {
    case TimeKey::Space:
        if (!timeSet(day.field(s("WD_BGTMH")).value()) && hasStart)
            changes.append({"WD_BGTMH", cardStart});
        if (!timeSet(day.field(s("WD_UPTMH")).value()) && hasEnd)
            changes.append({"WD_UPTMH", cardEnd});
        break;
    case TimeKey::Start:
        if (hasStart)
            changes.append({"WD_BGTMH", cardStart});
        break;
    case TimeKey::End:
        if (hasEnd)
            changes.append({"WD_UPTMH", cardEnd});
        break;
    }
    // Leaving here, before the leave is touched, keeps an absent day paired with its leave when no
    // time is filled in.
    if (changes.isEmpty())
        return outcome;

    if (page == Page::HourlyDetail && wasAbsent) {
        // The day's own one-day leave goes; a longer leave starting that day stays.
        const Platform::Params leaveOfDay{{s("n"), number}, {s("day"), date},
                                          {s("next"), date.addDays(1)}};
        // Counts the leaves starting that day that are not plain one-day ones. A leave from 3 to 5
        // May counts on 3 May and stops the action; on 4 May it is not looked at, since it starts
        // earlier.
        const int longer = db.scalar(
            s("SELECT COUNT(*) FROM WHOLDAY WHERE WH_NUM = :n AND WH_BGDT >= :day "
              "AND WH_BGDT < :next AND NOT (WH_DAYS = 1 AND WH_UPDT < :next)"),
            leaveOfDay).toInt();
        if (longer > 0)
            throw Platform::RuleError(longerLeaveMessage());
        // Relies on the count above having been zero, so WH_DAYS alone is tested here. The leave
        // goes whatever its WH_TYPE.
        outcome.leaveRemoved = db.execute(s("DELETE FROM WHOLDAY WHERE WH_NUM = :n AND WH_BGDT >= "
                                            ":day AND WH_BGDT < :next AND WH_DAYS = 1"),
                                          leaveOfDay) > 0;
    }
    day.edit();
    for (const auto &[field, value] : changes)
        day.field(s(field)).setValue(value);
    // The day must not keep its leave mark once the leave is gone; recordAbsences sets this field
    // to 1.
    if (outcome.leaveRemoved)
        day.field(s("WD_HolNum")).clear();
    day.post();
    // Filling in times without removing a leave needs no recalculation.
    if (outcome.leaveRemoved)
        LeaveRules(db).CalcWorkerHolidays(number);
    transaction.commit();
    outcome.written = true;
    return outcome;
}

// Writes an absence for the candidates' working days in the period that have neither an attendance
// day nor a leave. Returns the number of days, not of employees: two employees with five such days
// each give 10, while progress receives 1 and then 2.
int ReportActions::recordAbsences(const ReportFilter &filter,
                                  const std::function<void(int)> &progress)
{
    Platform::Connection &db = m_workers.connection();
    Platform::TransactionGuard transaction(db);
    requireRight("DawmRep6");
    if (!filter.period)
        throw Platform::RuleError(noPeriodMessage());
    const QDate first = filter.period->first;
    const QDate last = filter.period->last;
    // Must use the numbering of PersonnelReports::weekdayNumber, with which it is compared below.
    // Without a settings row it stays empty and no weekday is skipped.
    QSet<int> daysOff;
    {
        Platform::Statement settings(db, s("SELECT WeekEnd1, WeekEnd2 FROM ratbconst"));
        settings.bind({});
        if (settings.next()) {
            for (int column : {0, 1})
                if (settings.value(column).isValid())
                    daysOff.insert(settings.value(column).toInt());
        }
    }
    // The candidates are read into memory first, so their query is finished before the writing
    // starts.
    struct Candidate
    {
        qint64 number;
        QDate hired;
        QVariant workPlace;
    };
    QList<Candidate> candidates;
    {
        const auto list = PersonnelReports::absenceCandidates(filter);
        Platform::Statement rows(db, s("SELECT W_NUM, W_BGWRK, W_WRKPL FROM (") + list.sql
                                         + s(") AS listed"));
        rows.bind(list.params);
        while (rows.next())
            candidates.append({rows.value(0).toLongLong(),
                               dateOf(Platform::SqlValue::dateFromStorage(rows.value(1))),
                               rows.value(2)});
    }

    const AttendanceRules rules(db);
    const int user = m_workers.dm1f().CurUserCode.toInt();
    // Each day is written as a dataset would post it, through the attendance-day rule, with
    // one kept statement that binds only what differs from the last day (mostly the date).
    RunRow day(db, s("WDAWAM"));
    // The one-day leave of each day, with one kept statement (note and user bound once).
    KeptStatement absence(db, s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, "
                                "WH_DAYS, WH_NOTE, USER_NO) VALUES (?1, 1, ?2, ?2, 1, ?3, ?4)"));
    absence.statement().bindAt(3, absenceNote());
    absence.statement().bindAt(4, user);
    KeptStatement leavesOf(db, s("SELECT WH_BGDT, WH_UPDT FROM WHOLDAY WHERE WH_NUM = ?1 "
                                 "AND WH_BGDT < ?2 AND WH_UPDT >= ?3"));
    // Together the two bounds find any leave overlapping the period. For 1 to 31 May they are 1
    // June and 1 May, so a leave from 28 April to 2 May is found and covers the first two days.
    leavesOf.bindDate(2, last.addDays(1));
    leavesOf.bindDate(3, first);
    int recorded = 0;
    int done = 0;
    QList<qint64> rebuilt;   // the employees whose days used are rebuilt at the end
    for (const Candidate &employee : candidates) {
        // Read once: the rule's duplicate-day check of his days reads them from the rules.
        const QSet<QDate> taken = rules.daysOf(employee.number, first, last);
        QList<std::pair<QDate, QDate>> leaves;
        leavesOf.bindInteger(1, employee.number);
        while (leavesOf.next())
            leaves.append({dateOf(Platform::SqlValue::dateFromStorage(leavesOf.statement().value(0))),
                           dateOf(Platform::SqlValue::dateFromStorage(leavesOf.statement().value(1)))});
        int written = 0;
        for (QDate date = first; date <= last; date = date.addDays(1)) {
            if (daysOff.contains(PersonnelReports::weekdayNumber(date)))
                continue;
            // An employee without a valid hire date is not limited by it.
            if (employee.hired.isValid() && date < employee.hired)
                continue;
            if (taken.contains(date))
                continue;
            bool covered = false;
            for (const auto &[from, to] : leaves)
                covered = covered || (from <= date && date <= to);
            if (covered)
                continue;
            day.setValue(QStringLiteral("WD_NUM"), employee.number);
            day.setValue(QStringLiteral("WD_DATE"), date);
            day.setValue(QStringLiteral("WD_WRKPL"), employee.workPlace);
            // Zero times are what marks the day as absent: fillTimes later recognises it by
            // WD_DWMHR being 00:00.
            for (const QString &time : {QStringLiteral("WD_BGTMH"), QStringLiteral("WD_UPTMH"),
                                        QStringLiteral("WD_DWMHR"), QStringLiteral("WD_RESTHR")})
                day.setValue(time, QTime(0, 0));
            day.setValue(QStringLiteral("WD_AllDayOvTm"), false);
            day.setValue(QStringLiteral("WD_HolNum"), 1);
            // Comes after the day's values are set and before the insert, as in a dataset's
            // beforePost.
            rules.applyRule(day, AttendanceRules::Measure::Day);
            day.setValue(QStringLiteral("WD_USER"), user);
            day.insert();
            // The employee's days were read once, before this loop, so the rules have to be told
            // of the new one for their duplicate check.
            rules.dayWritten(employee.number, date);
            // No leave of his starts that day: it would cover the day, which is then skipped.
            absence.bindInteger(1, employee.number);
            absence.bindDate(2, date);
            absence.execute();
            ++written;
        }
        // Employees for whom nothing was written are left out of the recalculation, though they
        // still count in progress.
        if (written > 0)
            rebuilt.append(employee.number);
        recorded += written;
        // Called with the transaction still open, so an exception from the callback ends the run
        // before the commit.
        if (progress)
            progress(++done);
    }
    // One recalculation after the last leave is inserted, still before the commit.
    LeaveRules(db).CalcWorkersHolidays(rebuilt);
    transaction.commit();
    return recorded;
}

// Prepares the dataset without opening it. The right is checked again at each post and delete, not
// just when the review starts.
void ReportActions::bindReview(Platform::Dataset &days)
{
    days.setTableName(s("WDAWAM"));
    // The events outlive this object: they hold the data module, not it.
    TDM_WORKERS *workers = &m_workers;
    days.beforePost = [workers](Platform::Dataset &d) {
        PersonnelRights::read(workers->dm1f()).requireRight(s("DawmRep5"));
        AttendanceRules(workers->connection()).applyRule(d, AttendanceRules::Measure::Day);
        d.field(s("WD_USER")).setValue(workers->dm1f().CurUserCode.toInt());
    };
    days.beforeDelete = [workers](Platform::Dataset &) {
        PersonnelRights::read(workers->dm1f()).requireRight(s("DawmRep5"));
    };
}

// Filter parts that are not set add no condition; with none set the condition is empty and the
// days are not restricted.
void ReportActions::filterReview(Platform::Dataset &days, const ReportFilter &filter)
{
    QStringList conditions;
    Platform::Params &params = days.params();
    // These are the dataset's own parameters, so values from the previous filter must go first.
    params.clear();
    if (filter.worker) {
        conditions.append(s("WD_NUM = :WrkNo"));
        params.set(s("WrkNo"), *filter.worker);
    }
    if (filter.project) {
        conditions.append(s("WD_WRKPL = :PrjNo"));
        params.set(s("PrjNo"), *filter.project);
    }
    if (filter.period) {
        // The end is the day after the last one, exclusive: for a period ending 31 May, a value of
        // 31 May 14:00 is still included.
        conditions.append(s("WD_DATE >= :Dt1 AND WD_DATE < :DtAfter"));
        params.set(s("Dt1"), filter.period->first);
        params.set(s("DtAfter"), filter.period->last.addDays(1));
    }
    const QString condition = conditions.join(s(" AND "));
    // The condition holds parameter names, not values. Changing from employee 12 to 15 leaves its
    // text the same, so the dataset is queried again to take up the new value.
    if (days.isActive() && condition == days.filter())
        days.requery();
    else
        days.setFilter(condition);
    if (!days.isActive())
        days.open();
    // Sets an order by date and employee only when there is none, so an order already chosen
    // survives a new filter.
    if (days.indexFieldNames().isEmpty())
        days.setIndexFieldNames(s("WD_DATE;WD_NUM"));
}

} // namespace Personnel

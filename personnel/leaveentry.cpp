/*
 * Saves and deletes employees' leaves in WHOLDAY and brings the attendance days (WDAWAM) and leave
 * balances into line with them. Each change posts or deletes through the TWHOLDAY dataset, then
 * adjusts attendance, then recalculates balances, all in one transaction committed at the end. The
 * stored row is read before a change, because the old employee, period and type decide what has to
 * be undone. Shown datasets are requeried after the commit.
 */
#include "leaveentry.h"

#include "leaverules.h"
#include "personnelrights.h"
#include "tdm_workers.h"

#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"

namespace Personnel {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A leave as it is stored.
struct StoredLeave
{
    qint64 number = 0;
    int type = 0;
    QDate first;
    QDate last;
};

// Reads the table, not the dataset's fields, so unsaved edits do not show. Nothing is returned
// when no row has this serial.
std::optional<StoredLeave> storedLeave(Platform::Connection &db, qint64 serial)
{
    Platform::Statement row(db, s("SELECT WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT FROM WHOLDAY "
                                  "WHERE WH_SerNo = :k"));
    row.bind({{s("k"), serial}});
    if (!row.next())
        return std::nullopt;
    // Keeps the date part only: "2024-03-05 00:00:00" becomes 2024-03-05. Text that is not an ISO
    // date gives an invalid QDate.
    auto date = [&row](int column) {
        return QDate::fromString(row.value(column).toString().left(10), Qt::ISODate);
    };
    return StoredLeave{row.value(0).toLongLong(), row.value(1).toInt(), date(2), date(3)};
}

} // namespace

LeaveEntry::LeaveEntry(TDM_WORKERS &workers)
    : m_workers(workers)
{
}

// True also when nothing can be checked, that is without the data module or with an invalid date;
// only a found overlap shows the message and returns false.
bool LeaveEntry::holcheck(qint64 number, const QDate &first, const QDate &last,
                          qint64 ownSerial)
{
    if (!DM_WORKERS || !first.isValid() || !last.isValid())
        return true;
    if (!LeaveRules(DM_WORKERS->connection()).overlapping(number, first, last, ownSerial))
        return true;
    Platform::messages().showMessage(LeaveRules::overlapMessage());
    return false;
}

void LeaveEntry::saveLeave(bool intoAttendance)
{
    Platform::Connection &db = m_workers.connection();
    Platform::Dataset &leave = m_workers.TWHOLDAY;
    if (!leave.isEditing())
        return;
    Platform::TransactionGuard transaction(db);
    // Must be read before post() overwrites the row; it stays empty for a new leave, which has
    // nothing to undo.
    std::optional<StoredLeave> before;
    if (leave.state() == Platform::DatasetState::Edit)
        before = storedLeave(db, leave.currentKey());
    leave.post();
    const auto after = storedLeave(db, leave.currentKey());
    if (!after)
        throw Platform::RuleError(s("لم يحفظ سجل الإجازة"));
    LeaveRules rules(db);
    // The new period is passed along only when the leave stays with the same employee; otherwise
    // it belongs to someone else, and null dates are given.
    if (before) {
        const bool same = before->number == after->number;
        rules.removeFromAttendance(before->number, before->first, before->last, before->type,
                                   same ? after->first : QDate(), same ? after->last : QDate());
        if (same && before->type != after->type) {
            // Days still marked with the old type inside the new period take the new type, even
            // when intoAttendance is false. The upper bound is the day after the last: for a leave
            // ending 2024-03-05 it is before 2024-03-06, so a stored time on the last day does not
            // exclude it.
            db.execute(s("UPDATE WDAWAM SET WD_HolNum = :t WHERE WD_NUM = :n AND WD_HolNum = :old "
                         "AND WD_DATE >= :first AND WD_DATE < :after"),
                       {{s("t"), after->type}, {s("old"), before->type}, {s("n"), after->number},
                        {s("first"), after->first}, {s("after"), after->last.addDays(1)}});
        }
    }
    if (intoAttendance)
        rules.writeIntoAttendance(after->number, after->first, after->last, after->type,
                                  m_workers.dm1f().CurUserCode.toInt());
    // Comes after the row and the attendance are final. A leave moved to another employee changes
    // two balances, so the former owner is recalculated too.
    rules.CalcWorkerHolidays(after->number);
    if (before && before->number != after->number)
        rules.CalcWorkerHolidays(before->number);
    transaction.commit();
    // A dataset being edited is left alone, so the refresh does not disturb unsaved input.
    for (Platform::Dataset *shown : {&m_workers.Tworker_holday, &m_workers.TWDAWAM})
        if (shown->isActive() && !shown->isEditing())
            shown->requery();
}

void LeaveEntry::deleteLeave()
{
    Platform::Connection &db = m_workers.connection();
    Platform::Dataset &leave = m_workers.TWHOLDAY;
    // A leave not yet stored has left no rows to undo, so cancelling is enough.
    if (leave.state() == Platform::DatasetState::Insert) {
        leave.cancel();
        return;
    }
    if (leave.isEditing())
        leave.cancel();
    if (leave.isEmpty())
        return;
    Platform::TransactionGuard transaction(db);
    // Read first, since the employee, period and type can no longer be looked up once the record
    // is deleted.
    const auto before = storedLeave(db, leave.currentKey());
    leave.deleteRecord();
    if (before) {
        LeaveRules rules(db);
        rules.removeFromAttendance(before->number, before->first, before->last, before->type);
        rules.CalcWorkerHolidays(before->number);
    }
    transaction.commit();
    for (Platform::Dataset *shown : {&m_workers.Tworker_holday, &m_workers.TWDAWAM})
        if (shown->isActive() && !shown->isEditing())
            shown->requery();
}

// Gives the same leave to many employees and returns those refused, with the reason. A refusal
// skips one employee, while an exception leaves before the commit, so the count in saved holds
// only when the call returns normally. Numbers not found in WORKER are neither counted nor
// refused.
QList<LeaveEntry::Refusal> LeaveEntry::saveForAll(const ForAll &request, int *saved)
{
    Platform::Connection &db = m_workers.connection();
    if (saved)
        *saved = 0;
    PersonnelRights::read(m_workers.dm1f()).requireRight(s("Holidays"));
    if (!request.first.isValid() || !request.last.isValid())
        throw Platform::RuleError(LeaveRules::emptyPeriodMessage());
    if (request.last < request.first)
        throw Platform::RuleError(LeaveRules::reversedPeriodMessage());
    LeaveRules rules(db);
    int type = request.type;
    // Type 0 means the first leave type, looked up once for the whole run.
    if (type == 0) {
        const auto first = rules.firstLeaveType();
        if (!first)
            throw Platform::RuleError(s("يجب تسجيل أنواع الإجازات أولاً"));
        type = *first;
    }
    QList<Refusal> refused;
    Platform::TransactionGuard transaction(db);
    Platform::Dataset &leave = m_workers.TWHOLDAY;
    if (!leave.isActive())
        leave.open();
    // An unsaved edit in the leave dataset is dropped before rows are appended.
    if (leave.isEditing())
        leave.cancel();
    for (const qint64 number : request.numbers) {
        Platform::Statement hire(db, s("SELECT W_BGWRK FROM WORKER WHERE W_NUM = :n"));
        hire.bind({{s("n"), number}});
        if (!hire.next())
            continue;
        const QDate hired = QDate::fromString(hire.value(0).toString().left(10), Qt::ISODate);
        // Someone hired 2024-03-10 is refused a leave from 2024-03-08, with both dates as the
        // reason; starting on the hire date passes, and so does a missing hire date.
        if (hired.isValid() && hired > request.first) {
            refused.append({number, hired.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char('\n')
                                        + request.first.toString(QStringLiteral("yyyy/MM/dd"))});
            continue;
        }
        // Serial 0 because the new leave has no record of its own yet.
        if (const auto refusal = rules.saveRefusal(number, request.first, request.last, 0)) {
            refused.append({number, *refusal});
            continue;
        }
        leave.append();
        leave.field(s("WH_NUM")).setValue(number);
        leave.field(s("WH_TYPE")).setValue(type);
        leave.field(s("WH_BGDT")).setValue(request.first);
        leave.field(s("WH_UPDT")).setValue(request.last);
        // An empty note is stored as null, a longer one is cut to 54 characters.
        leave.field(s("WH_NOTE")).setValue(request.note.isEmpty() ? QVariant()
                                                                 : QVariant(request.note.left(54)));
        leave.post();
        if (request.intoAttendance)
            rules.writeIntoAttendance(number, request.first, request.last, type,
                                      m_workers.dm1f().CurUserCode.toInt());
        rules.CalcWorkerHolidays(number);
        if (saved)
            ++*saved;
    }
    transaction.commit();
    for (Platform::Dataset *shown : {&m_workers.Tworker_holday, &m_workers.TWDAWAM})
        if (shown->isActive() && !shown->isEditing())
            shown->requery();
    return refused;
}

} // namespace Personnel

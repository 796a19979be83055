/*
 * Keeps scheduler events in one SQL table and works out what the calendar and the reminders need
 * from it. Rows come in through select() and readEvent() and go out through bindRow() with
 * insertRow() or updateRow(). A series is stored as a single pattern row; occurrences() generates
 * its appearances on demand and leaves out the indexes that have an exception row of their own.
 * The pattern row also carries the one pending reminder of the series, which scheduleReminder()
 * moves along. Methods that change the table do so in a transaction and emit changed() after the
 * commit, so listeners can read the new state.
 */
#include "schedulerstorage.h"

#include "platform/clock.h"
#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/sqlvalue.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace Platform {

namespace {

// The order is a contract: readEvent() reads these by position from 0, and bindRow() binds the
// same list without ID, which makes ParentID parameter ?1.
const char *const Columns =
    "ID, ParentID, Type, Start, Finish, Options, Caption, RecurrenceIndex, Location, Message, "
    "ReminderDate, ReminderMinutes, State, LabelColor, ActualStart, ActualFinish, SyncIDField, "
    "ResourceID, RecurrenceInfo";

// A value stored as a date without a time becomes midnight at the start of that day.
QDateTime dateTimeOf(const QVariant &stored)
{
    const QVariant value = SqlValue::dateFromStorage(stored);
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    return value.toDateTime();
}

QVariant storedDateTime(const QDateTime &value)
{
    return value.isValid() ? QVariant(value) : QVariant();
}

QVariant storedText(const QString &value)
{
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value);
}

SchedulerEvent readEvent(const Statement &row)
{
    SchedulerEvent e;
    e.id = row.value(0).toLongLong();
    e.parentId = row.value(1).toLongLong();
    // The clamp keeps the cast within the enum: a stored 7 reads as 3, a changed occurrence, and
    // -1 reads as 0, a single event.
    e.type = SchedulerEvent::Type(std::clamp(row.value(2).toInt(), 0, 3));
    e.start = dateTimeOf(row.value(3));
    e.finish = dateTimeOf(row.value(4));
    e.options = row.value(5).toInt();
    e.caption = row.value(6).toString();
    // -1 stands for no index, because 0 is a real one; bindRow() turns negative indexes back into
    // an empty value.
    e.recurrenceIndex = row.value(7).isValid() ? row.value(7).toInt() : -1;
    e.location = row.value(8).toString();
    e.message = row.value(9).toString();
    e.reminderDate = dateTimeOf(row.value(10));
    e.reminderMinutes = row.value(11).toInt();
    e.state = SchedulerEvent::State(std::clamp(row.value(12).toInt(), 0, 3));
    e.labelColor = row.value(13).toInt();
    e.actualStart = dateTimeOf(row.value(14));
    e.actualFinish = dateTimeOf(row.value(15));
    e.syncId = row.value(16).toString();
    e.resourceId = row.value(17).toByteArray();
    // The rule is read for pattern rows only, so `recurrence` stays empty for single events and
    // exceptions whatever their column holds.
    if (e.type == SchedulerEvent::Type::Pattern)
        e.recurrence = RecurrenceRule::decode(row.value(18).toByteArray());
    // A missing finish, or one before the start, makes the event zero seconds long, so that
    // durations taken from it are not negative.
    if (!e.finish.isValid() || e.finish < e.start)
        e.finish = e.start;
    return e;
}

// Start ascending, then the longer event first.
bool earlier(const Occurrence &a, const Occurrence &b)
{
    if (a.event.start != b.event.start)
        return a.event.start < b.event.start;
    return a.event.finish > b.event.finish;
}

// Binds the columns of a row, ParentID to RecurrenceInfo, to the parameters ?1 to ?18.
void bindRow(Statement &statement, const SchedulerEvent &e)
{
    // The order must match the parameter numbers in insertRow() and updateRow(). A parent id of 0,
    // a negative index and an empty sync or resource id go out as empty values.
    const QVariant values[] = {
        e.parentId ? QVariant(e.parentId) : QVariant(), int(e.type), storedDateTime(e.start),
        storedDateTime(e.finish), e.options, storedText(e.caption),
        e.recurrenceIndex >= 0 ? QVariant(e.recurrenceIndex) : QVariant(),
        storedText(e.location), storedText(e.message), storedDateTime(e.reminderDate),
        e.reminderMinutes, int(e.state), e.labelColor, storedDateTime(e.actualStart),
        storedDateTime(e.actualFinish), e.syncId.isEmpty() ? QVariant() : QVariant(e.syncId),
        e.resourceId.isEmpty() ? QVariant() : QVariant(e.resourceId),
        e.recurrence ? QVariant(e.recurrence->encode()) : QVariant(),
    };
    for (int i = 0; i < int(std::size(values)); ++i)
        statement.bindAt(i + 1, values[i]);
}

bool overlaps(const QDateTime &start, const QDateTime &finish, const QDateTime &from,
              const QDateTime &to)
{
    // The range includes `from` but not `to`. For 09:00 to 10:00, an event from 08:00 to 09:00 is
    // outside and so is one starting at 10:00, while a zero-length event at 09:00 is inside thanks
    // to the second test on `start`. The SQL condition in occurrences() must stay the same as this
    // one.
    return start < to && (finish > from || start >= from);
}

} // namespace

QDateTime Occurrence::reminderTime() const
{
    if (!event.hasReminder())
        return {};
    // Counted from the start, so a snoozed date in reminderDate plays no part: a 09:00 start with
    // 15 minutes gives 08:45. The cast comes first so that the multiplication is done in 64 bits.
    return event.start.addSecs(-qint64(event.reminderMinutes) * 60);
}

SchedulerStorage::SchedulerStorage(Connection &connection, const QString &table, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_table(table)
{
}

SchedulerStorage::~SchedulerStorage() = default;

QDateTime SchedulerStorage::currentTime() const
{
    // A `now` function, when set, replaces the clock for the reminder scheduling done by add(),
    // update() and changeOccurrence().
    return now ? now() : Platform::Clock::now();
}

// `condition` goes into the SQL as it stands, so it must be fixed text with the variable parts
// passed in `values` as ?1, ?2 and so on. Ordering by ID as well settles events with the same
// start.
QList<SchedulerEvent> SchedulerStorage::select(const QString &condition,
                                               const QList<QVariant> &values)
{
    Statement statement(m_connection, QStringLiteral("SELECT ") + QLatin1String(Columns)
                                          + QStringLiteral(" FROM ") + quoteName(m_table)
                                          + QStringLiteral(" WHERE ") + condition
                                          + QStringLiteral(" ORDER BY Start, ID"));
    for (int i = 0; i < values.size(); ++i)
        statement.bindAt(i + 1, values[i]);
    QList<SchedulerEvent> events;
    while (statement.next())
        events.append(readEvent(statement));
    return events;
}

QList<SchedulerEvent> SchedulerStorage::events()
{
    // Patterns come back once each, not expanded, and rows that only mark a deleted occurrence are
    // left out.
    return select(QStringLiteral("Type IN (0, 1, 3)"), {});
}

std::optional<SchedulerEvent> SchedulerStorage::event(qint64 id)
{
    const QList<SchedulerEvent> found = select(QStringLiteral("ID = ?1"), {id});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<int> SchedulerStorage::exceptionIndexes(qint64 seriesId)
{
    QList<int> indexes;
    Statement statement(m_connection, QStringLiteral("SELECT RecurrenceIndex FROM ")
                                          + quoteName(m_table)
                                          + QStringLiteral(" WHERE Type IN (2, 3) AND ParentID = ?1"));
    statement.bindAt(1, seriesId);
    while (statement.next())
        indexes.append(statement.value(0).toInt());
    return indexes;
}

QList<Occurrence> SchedulerStorage::occurrences(const QDateTime &from, const QDateTime &to)
{
    QList<Occurrence> found;
    const QVariant fromValue = storedDateTime(from);
    const QVariant toValue = storedDateTime(to);
    // First pass: rows that appear as they are stored, which are single events and changed
    // occurrences.
    for (const SchedulerEvent &e :
         select(QStringLiteral("Type IN (0, 3) AND Start < ?2 AND (Finish > ?1 OR Start >= ?1)"),
                {fromValue, toValue})) {
        Occurrence o;
        o.event = e;
        if (e.type == SchedulerEvent::Type::ChangedOccurrence) {
            // A changed occurrence is tied to its series by these two fields, while event.id
            // remains the id of its own row.
            o.seriesId = e.parentId;
            o.index = e.recurrenceIndex;
        }
        found.append(o);
    }

    // Only the start can rule a pattern out here: its Finish is that of the first occurrence, and
    // later ones may still fall in the range.
    const QList<SchedulerEvent> patterns = select(QStringLiteral("Type = 1 AND Start < ?1"),
                                                  {toValue});
    if (!patterns.isEmpty()) {
        // The indexes each series has kept apart, changed or deleted, read at once.
        QHash<qint64, QSet<int>> exceptions;
        // Reads the exceptions of just the patterns selected above, in one query instead of an
        // exceptionIndexes() call per series. The condition on p.Start must match the one used for
        // the patterns.
        Statement statement(m_connection, QStringLiteral(
            "SELECT e.ParentID, e.RecurrenceIndex FROM %1 e JOIN %1 p ON p.ID = e.ParentID "
            "WHERE e.Type IN (2, 3) AND p.Type = 1 AND p.Start < ?1").arg(quoteName(m_table)));
        statement.bindAt(1, toValue);
        while (statement.next())
            exceptions[statement.value(0).toLongLong()].insert(statement.value(1).toInt());

        for (const SchedulerEvent &pattern : patterns) {
            if (!pattern.recurrence)
                continue;
            const RecurrenceRule &rule = *pattern.recurrence;
            // The 366 days leave room for a last occurrence that runs on long after its start.
            // With `from` on 10 March 2025, a series ending on 8 March 2024 is skipped and one
            // ending on 9 March 2024 is still looked at.
            if (rule.until.isValid() && rule.until < from.date().addDays(-366))
                continue;
            const qint64 length = pattern.durationSeconds();
            const QSet<int> kept = exceptions.value(pattern.id);
            // The search begins one event length and a second early, to catch occurrences already
            // running at `from`. For a two-hour event and 09:00 it begins at 06:59:59 and so finds
            // the one that started at 08:00; overlaps() then drops those that do not reach the
            // range.
            for (const RecurrenceRule::Occurrence &at :
                 rule.occurrences(pattern.start, from.addSecs(-length - 1), to)) {
                const QDateTime finish = at.start.addSecs(length);
                // An index with an exception row must not be generated too: a changed occurrence
                // was already added in the first pass, and a deleted one is not to appear.
                if (kept.contains(at.index) || !overlaps(at.start, finish, from, to))
                    continue;
                Occurrence o;
                // The copy keeps the pattern's id and Type::Pattern. That type is how the methods
                // below tell a generated occurrence from a changed one with its own row.
                o.event = pattern;
                o.event.start = at.start;
                o.event.finish = finish;
                o.seriesId = pattern.id;
                o.index = at.index;
                found.append(o);
            }
        }
    }
    std::stable_sort(found.begin(), found.end(), earlier);
    return found;
}

void SchedulerStorage::insertRow(SchedulerEvent &e)
{
    Statement statement(m_connection, QStringLiteral("INSERT INTO ") + quoteName(m_table)
                                          + QStringLiteral(" (ParentID, Type, Start, Finish, "
                                            "Options, Caption, RecurrenceIndex, Location, Message, "
                                            "ReminderDate, ReminderMinutes, State, LabelColor, "
                                            "ActualStart, ActualFinish, SyncIDField, ResourceID, "
                                            "RecurrenceInfo) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                                            "?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)"));
    bindRow(statement, e);
    statement.execute();
    // Must be read before anything else is inserted on this connection. The caller's event
    // receives the new id.
    e.id = m_connection.lastInsertId();
}

// Overwrites every column but ID, so `e` has to be a complete event, not just the changed fields.
void SchedulerStorage::updateRow(const SchedulerEvent &e)
{
    Statement statement(m_connection, QStringLiteral("UPDATE ") + quoteName(m_table)
                                          + QStringLiteral(" SET ParentID = ?1, Type = ?2, "
                                            "Start = ?3, Finish = ?4, Options = ?5, Caption = ?6, "
                                            "RecurrenceIndex = ?7, Location = ?8, Message = ?9, "
                                            "ReminderDate = ?10, ReminderMinutes = ?11, State = ?12, "
                                            "LabelColor = ?13, ActualStart = ?14, "
                                            "ActualFinish = ?15, SyncIDField = ?16, "
                                            "ResourceID = ?17, RecurrenceInfo = ?18 WHERE ID = ?19"));
    bindRow(statement, e);
    statement.bindAt(19, e.id);
    statement.execute();
}

// Fills in the reminder fields of `e` without saving it; the caller writes the row. For a series
// it picks the next occurrence to remind of, from `minimumIndex` on, and switches the reminder off
// when none is left.
void SchedulerStorage::scheduleReminder(SchedulerEvent &e, const QDateTime &from, int minimumIndex)
{
    const qint64 lead = qint64(e.reminderMinutes) * 60;
    // Single events and exceptions need no search. recurrenceIndex is left alone here because for
    // a changed occurrence it names its place in the series.
    if (e.type != SchedulerEvent::Type::Pattern || !e.recurrence) {
        e.reminderDate = e.hasReminder() ? e.start.addSecs(-lead) : QDateTime();
        return;
    }
    e.recurrenceIndex = -1;
    e.reminderDate = QDateTime();
    if (!e.hasReminder())
        return;
    // A series not yet inserted has id 0 and therefore no exceptions to look up.
    const QList<int> kept = e.id ? exceptionIndexes(e.id) : QList<int>();
    // Looks from one event length before `from`, so an occurrence still under way is not passed
    // over: for an hour-long event and 09:30 the search begins at 08:30. Occurrences with an
    // exception row are skipped, since a changed one has its own reminder.
    const auto next = e.recurrence->next(e.start, from.addSecs(-e.durationSeconds()), minimumIndex,
                                         [&kept](int index) { return kept.contains(index); });
    if (!next) {
        e.setReminder(false);   // the series has no occurrence left to remind of
        return;
    }
    e.recurrenceIndex = next->index;
    e.reminderDate = next->start.addSecs(-lead);
}

qint64 SchedulerStorage::add(const SchedulerEvent &event)
{
    SchedulerEvent e = event;
    // The id, parent and type passed in are ignored, so a copy of a stored event becomes a new
    // row; having a rule is what makes it a pattern.
    e.id = 0;
    e.parentId = 0;
    e.type = e.recurrence ? SchedulerEvent::Type::Pattern : SchedulerEvent::Type::Single;
    if (e.finish < e.start)
        e.finish = e.start;
    scheduleReminder(e, currentTime());
    TransactionGuard tx(m_connection);
    insertRow(e);
    tx.commit();
    emit changed();
    return e.id;
}

void SchedulerStorage::update(const SchedulerEvent &event)
{
    // An id that is no longer in the table ends the call without a change or a signal.
    const std::optional<SchedulerEvent> stored = this->event(event.id);
    if (!stored)
        return;
    SchedulerEvent e = event;
    if (e.finish < e.start)
        e.finish = e.start;
    TransactionGuard tx(m_connection);
    if (stored->type == SchedulerEvent::Type::Pattern || e.recurrence) {
        if (stored->type == SchedulerEvent::Type::ChangedOccurrence
            || stored->type == SchedulerEvent::Type::DeletedOccurrence)
            e.recurrence.reset();   // an exception never becomes a series of its own
        // Exceptions are known by index only. When the start or the rule changes, index 3 may name
        // another day, so the old exceptions no longer fit; a new length counts as a change as
        // well.
        const bool reshaped = stored->recurrence != e.recurrence || stored->start != e.start
            || stored->finish != e.finish;
        if (reshaped && stored->type == SchedulerEvent::Type::Pattern)
            m_connection.execute(QStringLiteral("DELETE FROM ") + quoteName(m_table)
                                     + QStringLiteral(" WHERE ParentID = :id AND Type IN (2, 3)"),
                                 {{QStringLiteral("id"), e.id}});
        // A pattern that lost its rule becomes a single event, and a single event that was given
        // one becomes a pattern.
        if (stored->type != SchedulerEvent::Type::ChangedOccurrence)
            e.type = e.recurrence ? SchedulerEvent::Type::Pattern : SchedulerEvent::Type::Single;
    }
    // Has to follow the deletion above, because for a series it reads the remaining exceptions
    // from the table.
    scheduleReminder(e, currentTime());
    updateRow(e);
    tx.commit();
    emit changed();
}

void SchedulerStorage::remove(qint64 id)
{
    TransactionGuard tx(m_connection);
    // Matching ParentID removes the exceptions together with their pattern; left behind, the
    // changed ones would still be shown by occurrences().
    m_connection.execute(QStringLiteral("DELETE FROM ") + quoteName(m_table)
                             + QStringLiteral(" WHERE ID = :id OR ParentID = :id"),
                         {{QStringLiteral("id"), id}});
    tx.commit();
    emit changed();
}

void SchedulerStorage::changeOccurrence(const Occurrence &occurrence, const SchedulerEvent &changed)
{
    // An event outside a series is an ordinary update, and the row is found by the id in
    // `changed`.
    if (!occurrence.isOfSeries()) {
        update(changed);
        return;
    }
    SchedulerEvent e = changed;
    // `changed` may be a copy of the pattern, so its rule and type are replaced by the identity of
    // an exception. This must come before scheduleReminder(), which would otherwise treat it as a
    // series.
    e.recurrence.reset();
    e.type = SchedulerEvent::Type::ChangedOccurrence;
    e.parentId = occurrence.seriesId;
    e.recurrenceIndex = occurrence.index;
    if (e.finish < e.start)
        e.finish = e.start;
    scheduleReminder(e, currentTime());
    TransactionGuard tx(m_connection);
    // An occurrence changed before already has a row, which is updated. A generated one gets a new
    // row, and insertRow() replaces the id copied from the pattern.
    if (occurrence.event.type == SchedulerEvent::Type::ChangedOccurrence) {
        e.id = occurrence.event.id;
        updateRow(e);
    } else {
        insertRow(e);
        // The series' pending reminder moves on when it was this occurrence's.
        if (std::optional<SchedulerEvent> series = event(occurrence.seriesId);
            series && series->recurrenceIndex == occurrence.index) {
            // Runs after insertRow(), so the new exception is among the indexes skipped. If index
            // 4 was pending, the search goes on from index 5.
            scheduleReminder(*series, series->reminderDate, occurrence.index + 1);
            updateRow(*series);
        }
    }
    tx.commit();
    // `this->` is needed because the parameter named `changed` hides the signal.
    emit this->changed();
}

void SchedulerStorage::removeOccurrence(const Occurrence &occurrence)
{
    if (!occurrence.isOfSeries()) {
        remove(occurrence.event.id);
        return;
    }
    TransactionGuard tx(m_connection);
    if (occurrence.event.type == SchedulerEvent::Type::ChangedOccurrence) {
        // The row is kept and only marked as deleted. Without it the index would be free again,
        // and occurrences() would generate the original occurrence in its place.
        m_connection.execute(QStringLiteral("UPDATE ") + quoteName(m_table)
                                 + QStringLiteral(" SET Type = 2 WHERE ID = :id"),
                             {{QStringLiteral("id"), occurrence.event.id}});
    } else {
        // The pattern itself stays as it is; this marker row reserves the index so that the
        // occurrence is no longer generated.
        SchedulerEvent deleted;
        deleted.type = SchedulerEvent::Type::DeletedOccurrence;
        deleted.parentId = occurrence.seriesId;
        deleted.recurrenceIndex = occurrence.index;
        deleted.start = occurrence.event.start;
        deleted.finish = occurrence.event.finish;
        deleted.options = 0;
        insertRow(deleted);
        if (std::optional<SchedulerEvent> series = event(occurrence.seriesId);
            series && series->recurrenceIndex == occurrence.index) {
            scheduleReminder(*series, series->reminderDate, occurrence.index + 1);
            updateRow(*series);
        }
    }
    tx.commit();
    emit changed();
}

QList<Occurrence> SchedulerStorage::dueReminders(const QDateTime &at)
{
    QList<Occurrence> due;
    // Options & 2 tests the Reminder bit. A pattern row's ReminderDate belongs to the occurrence
    // named by its RecurrenceIndex, so a series gives at most one reminder at a time.
    for (const SchedulerEvent &e :
         select(QStringLiteral("Type IN (0, 1, 3) AND (Options & 2) <> 0 AND ReminderDate <= ?1"),
                {storedDateTime(at)})) {
        Occurrence o;
        o.event = e;
        if (e.type == SchedulerEvent::Type::ChangedOccurrence) {
            o.seriesId = e.parentId;
            o.index = e.recurrenceIndex;
        } else if (e.type == SchedulerEvent::Type::Pattern) {
            if (!e.recurrence || e.recurrenceIndex < 0)
                continue;
            // The pattern row holds the times of the series itself, so those of the pending
            // occurrence are worked out from its index.
            const std::optional<QDateTime> start = e.recurrence->occurrence(e.start,
                                                                            e.recurrenceIndex);
            if (!start)
                continue;
            o.event.start = *start;
            o.event.finish = start->addSecs(e.durationSeconds());
            o.seriesId = e.id;
            o.index = e.recurrenceIndex;
        }
        due.append(o);
    }
    // Sorted by the stored due date, which includes snoozed ones, rather than by the start of the
    // event.
    std::stable_sort(due.begin(), due.end(), [](const Occurrence &a, const Occurrence &b) {
        return a.event.reminderDate < b.event.reminderDate;
    });
    return due;
}

void SchedulerStorage::dismissReminder(const Occurrence &occurrence)
{
    const bool generated = occurrence.isOfSeries()
        && occurrence.event.type == SchedulerEvent::Type::Pattern;
    // A generated occurrence has no row of its own, so its reminder is dismissed on the pattern;
    // other events are changed on their own row.
    std::optional<SchedulerEvent> row = event(generated ? occurrence.seriesId
                                                        : occurrence.event.id);
    if (!row)
        return;
    // For a series the reminder moves on instead of ending: dismissing index 4 looks for index 5
    // or later. For other events the option is switched off, which is enough to keep the row out
    // of both reminder queries.
    if (generated)
        scheduleReminder(*row, occurrence.event.start.addSecs(1), occurrence.index + 1);
    else
        row->setReminder(false);
    TransactionGuard tx(m_connection);
    updateRow(*row);
    tx.commit();
    emit changed();
}

void SchedulerStorage::snoozeReminder(const Occurrence &occurrence, const QDateTime &until)
{
    const bool generated = occurrence.isOfSeries()
        && occurrence.event.type == SchedulerEvent::Type::Pattern;
    TransactionGuard tx(m_connection);
    // Only the date moves. A pattern keeps its RecurrenceIndex, so dueReminders() returns the same
    // occurrence again once `until` is reached. A later update() of the event works the date out
    // anew.
    m_connection.execute(QStringLiteral("UPDATE ") + quoteName(m_table)
                             + QStringLiteral(" SET ReminderDate = :until WHERE ID = :id"),
                         {{QStringLiteral("until"), until},
                          {QStringLiteral("id"), generated ? occurrence.seriesId
                                                           : occurrence.event.id}});
    tx.commit();
    emit changed();
}

QDateTime SchedulerStorage::nextReminder(const QDateTime &after)
{
    // Strictly later than `after`, whereas dueReminders() takes dates up to and including its
    // time. Called with the same time, the two neither miss a reminder nor return one twice.
    const QVariant next = m_connection.scalar(
        QStringLiteral("SELECT min(ReminderDate) FROM ") + quoteName(m_table)
            + QStringLiteral(" WHERE Type IN (0, 1, 3) AND (Options & 2) <> 0 AND ReminderDate > :after"),
        {{QStringLiteral("after"), after}});
    return dateTimeOf(next);
}

} // namespace Platform

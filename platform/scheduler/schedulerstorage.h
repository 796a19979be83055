#pragma once

#include "schedulerevent.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace Platform {

class Connection;

// The events of a scheduler kept in one table of a database, one row per event (columns ID,
// ParentID, Type, Start, Finish, Options, Caption, RecurrenceIndex, Location, Message,
// ReminderDate, ReminderMinutes, State, LabelColor, ActualStart, ActualFinish, SyncIDField,
// ResourceID, RecurrenceInfo; encodings in SchedulerEvent). Recurring series are kept as one
// pattern row and expanded when read; an occurrence changed or deleted on its own is kept as
// an exception row of its series.
//
// Every change is written at once, in a transaction, and announced with changed(). The views
// read what they show through occurrences(); the reminders window through dueReminders().
//
//     Platform::SchedulerStorage storage(connection, QStringLiteral("cxSchedulerTable"));
//     SchedulerEvent meeting;
//     meeting.caption = ...; meeting.start = ...; meeting.finish = ...;
//     storage.add(meeting);
//     for (const Occurrence &o : storage.occurrences(dayStart, dayStart.addDays(1))) ...
class SchedulerStorage : public QObject
{
    Q_OBJECT

public:
    SchedulerStorage(Connection &connection, const QString &table, QObject *parent = nullptr);
    ~SchedulerStorage() override;

    Connection &connection() const { return m_connection; }
    const QString &table() const { return m_table; }

    // The time reminders are reckoned from (the clock; tests set their own).
    std::function<QDateTime()> now;

    // Every event of the table, in order of start: single events, series (their pattern rows)
    // and occurrences changed on their own; not the deleted occurrences.
    QList<SchedulerEvent> events();
    std::optional<SchedulerEvent> event(qint64 id);

    // What the calendar shows between `from` and `to`: single events and occurrences of series
    // that overlap the range (an event without duration counts when it starts in it), ordered
    // by start, longer events first.
    QList<Occurrence> occurrences(const QDateTime &from, const QDateTime &to);

    // Adds a single event, or a series when `event.recurrence` is set; returns its id.
    qint64 add(const SchedulerEvent &event);
    // Changes a single event or a whole series (a series whose rule or times change loses its
    // changed and deleted occurrences; one without a rule becomes a single event).
    void update(const SchedulerEvent &event);
    // Deletes an event, a whole series with its exceptions, or an exception row.
    void remove(qint64 id);
    // Changes one occurrence of a series only: it is kept apart as a changed occurrence.
    void changeOccurrence(const Occurrence &occurrence, const SchedulerEvent &changed);
    // Deletes one occurrence; a single event is deleted.
    void removeOccurrence(const Occurrence &occurrence);

    // The reminders due at `at`: occurrences whose reminder is on and whose reminder time has
    // come, earliest first.
    QList<Occurrence> dueReminders(const QDateTime &at);
    // Done with a reminder: a single event's reminder is turned off; a series moves on to its
    // next occurrence.
    void dismissReminder(const Occurrence &occurrence);
    // Shows the reminder again at `until`.
    void snoozeReminder(const Occurrence &occurrence, const QDateTime &until);
    // The earliest reminder that falls due after `after`; invalid when none is pending.
    QDateTime nextReminder(const QDateTime &after);

signals:
    void changed();

private:
    QList<SchedulerEvent> select(const QString &condition, const QList<QVariant> &values);
    void insertRow(SchedulerEvent &event);
    void updateRow(const SchedulerEvent &event);
    // Sets ReminderDate (and a series' RecurrenceIndex) from the event's reminder settings:
    // a single event at its start less the lead time; a series at the first occurrence that
    // has not ended by `from` and is not an exception.
    void scheduleReminder(SchedulerEvent &event, const QDateTime &from, int minimumIndex = 0);
    QList<int> exceptionIndexes(qint64 seriesId);
    QDateTime currentTime() const;

    Connection &m_connection;
    QString m_table;
};

} // namespace Platform

#pragma once

#include "recurrencerule.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace Platform {

// One row of a scheduler table: a single event, the pattern of a recurring series, or an
// exception to a series (one occurrence deleted, or changed and kept apart).
//
// Stored encodings (columns of the same names):
//   Type        0 single, 1 recurring pattern, 2 deleted occurrence, 3 changed occurrence
//   Options     bit 0 all day, bit 1 reminder on
//   State       0 free, 1 tentative, 2 busy, 3 out of office
//   LabelColor  the label's colour as 0xRRGGBB, 0 for none
//   ReminderDate when the reminder falls due next (for a series, that of occurrence
//               RecurrenceIndex of the pattern row)
//   RecurrenceInfo the rule's text (RecurrenceRule::encode)
struct SchedulerEvent
{
    enum class Type { Single = 0, Pattern = 1, DeletedOccurrence = 2, ChangedOccurrence = 3 };
    enum Option { AllDay = 0x1, Reminder = 0x2 };
    enum class State { Free = 0, Tentative = 1, Busy = 2, OutOfOffice = 3 };

    qint64 id = 0;
    qint64 parentId = 0;
    Type type = Type::Single;
    QDateTime start;
    QDateTime finish;
    int options = 0;
    QString caption;
    QString location;
    QString message;
    int recurrenceIndex = -1;
    QDateTime reminderDate;
    int reminderMinutes = 15;
    State state = State::Busy;
    int labelColor = 0;
    QDateTime actualStart;
    QDateTime actualFinish;
    QString syncId;
    QByteArray resourceId;
    std::optional<RecurrenceRule> recurrence;

    bool isAllDay() const { return options & AllDay; }
    void setAllDay(bool on) { options = on ? options | AllDay : options & ~AllDay; }
    bool hasReminder() const { return options & Reminder; }
    void setReminder(bool on) { options = on ? options | Reminder : options & ~Reminder; }
    bool isRecurring() const { return type == Type::Pattern; }
    qint64 durationSeconds() const { return start.secsTo(finish); }
};

// One appearance of an event on the calendar: a single event, or one occurrence of a series
// (generated from the pattern, or a changed occurrence kept apart). `event` holds the
// occurrence's own start and finish; its id is that of the row it comes from.
struct Occurrence
{
    SchedulerEvent event;
    qint64 seriesId = 0;     // the pattern's id for an occurrence of a series, 0 otherwise
    int index = -1;          // the occurrence's index in its series

    bool isOfSeries() const { return seriesId != 0; }
    // When its reminder falls due (start less the lead time); invalid without a reminder.
    QDateTime reminderTime() const;
    bool operator==(const Occurrence &other) const
    {
        return event.id == other.event.id && seriesId == other.seriesId && index == other.index;
    }
};

} // namespace Platform

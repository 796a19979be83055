/*
 * Chooses the scheduler notes for a printed list and turns them into the query a report reads.
 * notesOfPeriod and allNotes both return occurrences, so setListRows treats a period and the whole
 * notebook alike: it writes each occurrence as one row of a VALUES query with bound parameters,
 * which the caller opens afterwards. The calendar functions stand apart from the notes; they work
 * on plain month and year numbers and reach a report through registerCalendarFunctions.
 */
#include "tasknotebook.h"

#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/report/report.h"
#include "platform/scheduler/schedulerstorage.h"

#include <QStringList>

namespace Admin::TaskNotebook {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QString dateText(const QDateTime &value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

QString dateTimeText(const QDateTime &value, bool allDay)
{
    if (!value.isValid())
        return {};
    return value.toString(allDay ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("yyyy/MM/dd HH:mm"));
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

QString DayName(const QDate &date)
{
    static const char *const names[] = {"الأحد", "الأثنين", "الثلاثاء", "الأربعاء",
                                        "الخميس", "الجمعة ", "السبت"};
    // Qt counts Monday as 1 to Sunday as 7, so the remainder by 7 puts Sunday at index 0 and
    // leaves Saturday at 6.
    return date.isValid() ? s(names[date.dayOfWeek() % 7]) : QString();
}

QList<Platform::Occurrence> notesOfPeriod(Platform::SchedulerStorage &storage, const QDate &first,
                                          const QDate &last)
{
    if (!first.isValid() || !last.isValid() || last < first)
        return {};
    const QDateTime from(first, QTime(0, 0, 0));
    const QDateTime end(last, QTime(23, 59, 59));
    // The midnight after the last day is an excluded bound: for 10 March alone, a note starting on
    // 11 March at 00:00 does not take place in the period.
    const QDateTime to = end.addSecs(1);
    // A note whose reminder falls in the period may start after it, by its lead time at most.
    const qint64 lead = storage.connection()
                            .scalar(s("SELECT coalesce(max(ReminderMinutes), 0) FROM ")
                                    + Platform::quoteName(storage.table())
                                    + s(" WHERE (Options & 2) <> 0 AND Type IN (0, 1, 3)"))
                            .toLongLong();
    QList<Platform::Occurrence> notes;
    // The search reaches past the period by the longest lead: with 1440 minutes, a search for 10
    // March also covers 11 March, and the two tests below drop what does not belong.
    for (const Platform::Occurrence &o : storage.occurrences(from, to.addSecs(lead * 60))) {
        // The second start test keeps a note of no length at exactly 00:00 of the first day, whose
        // finish is not after `from`.
        const bool takesPlace = o.event.start < to
            && (o.event.finish > from || o.event.start >= from);
        const QDateTime reminder = o.reminderTime();
        const bool remindedOf = reminder.isValid() && reminder >= from && reminder <= end;
        if (takesPlace || remindedOf)
            notes.append(o);
    }
    return notes;
}

QList<Platform::Occurrence> allNotes(Platform::SchedulerStorage &storage)
{
    QList<Platform::Occurrence> notes;
    for (const Platform::SchedulerEvent &event : storage.events()) {
        Platform::Occurrence o;
        o.event = event;
        if (event.type == Platform::SchedulerEvent::Type::ChangedOccurrence) {
            o.seriesId = event.parentId;
            o.index = event.recurrenceIndex;
        }
        notes.append(o);
    }
    return notes;
}

void setListRows(Platform::Dataset &dataset, const QList<Platform::Occurrence> &notes)
{
    static const char *const columns[] = {"Num", "DayName", "ReminderDate", "Start", "Finish",
                                          "Caption", "Location", "Message"};
    constexpr int Count = int(std::size(columns));
    dataset.close();
    dataset.params().clear();
    QStringList names;
    // VALUES names its columns column1, column2 and so on; they are renamed here, from column1 AS
    // Num to column8 AS Message.
    for (int c = 0; c < Count; ++c)
        names.append(s("column") + QString::number(c + 1) + s(" AS ") + s(columns[c]));
    // A VALUES list cannot be empty, so without notes the query yields the same columns and no
    // rows, and a report still finds its fields.
    if (notes.isEmpty()) {
        QStringList empty;
        for (int c = 0; c < Count; ++c)
            empty.append(s("NULL AS ") + s(columns[c]));
        dataset.setSql(s("SELECT ") + empty.join(s(", ")) + s(" WHERE 0"));
        return;
    }
    QStringList rows;
    for (int r = 0; r < notes.size(); ++r) {
        const Platform::SchedulerEvent &e = notes[r].event;
        const QDateTime reminder = notes[r].reminderTime();
        // The values must stand in the order of `columns`. An all-day note from 3 May 00:00 to 5
        // May 00:00 shows 4 May as its finish; requiring finish > start keeps a note of no length
        // from ending before it starts.
        const QVariant values[Count] = {
            r + 1,
            DayName(e.start.date()),
            // A note without a reminder is dated by its start.
            dateText(reminder.isValid() ? reminder : e.start),
            dateTimeText(e.start, e.isAllDay()),
            // An all-day note ends at midnight after its last day; the list shows that day.
            dateTimeText(e.isAllDay() && e.finish > e.start && e.finish.time() == QTime(0, 0)
                             ? e.finish.addDays(-1) : e.finish,
                         e.isAllDay()),
            e.caption,
            e.location,
            e.message,
        };
        QStringList placeholders;
        for (int c = 0; c < Count; ++c) {
            // Row and column make each name unique, v0_5 being the first note's caption. Binding
            // the values keeps quotes in a note's text out of the SQL.
            const QString name = QStringLiteral("v%1_%2").arg(r).arg(c);
            placeholders.append(QLatin1Char(':') + name);
            dataset.setParam(name, values[c]);
        }
        rows.append(QLatin1Char('(') + placeholders.join(s(", ")) + QLatin1Char(')'));
    }
    dataset.setSql(s("SELECT ") + names.join(s(", ")) + s(" FROM (VALUES ") + rows.join(s(", "))
                   + s(")"));
}

int StartOfMonth(int month, int year)
{
    const QDate first(year, month, 1);
    // 1 March 2024 is a Friday, day 5 in Qt, and gives 6. Numbers that make no date, such as month
    // 13, give 0.
    return first.isValid() ? first.dayOfWeek() % 7 + 1 : 0;
}

int DaysInMonth(int month, int year)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // The year 1900 gives 28 for February and 2000 gives 29. The month indexes the table, so its
    // range is checked first.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

QString DayColor(int, int, int)
{
    return s("#ffffff");
}

void registerCalendarFunctions(Platform::Report &report)
{
    // A missing argument counts as 0, and month 0 makes both sums return 0. The functions below
    // hold a copy of this helper because the report calls them after registration has returned.
    auto argument = [](const QVariantList &arguments, int i) {
        return i < arguments.size() ? arguments[i].toInt() : 0;
    };
    report.registerFunction(s("StartOfMonth"), [argument](const QVariantList &a) {
        return QVariant(StartOfMonth(argument(a, 0), argument(a, 1)));
    });
    report.registerFunction(s("DaysInMonth"), [argument](const QVariantList &a) {
        return QVariant(DaysInMonth(argument(a, 0), argument(a, 1)));
    });
    report.registerFunction(s("DayColor"), [argument](const QVariantList &a) {
        return QVariant(DayColor(argument(a, 0), argument(a, 1), argument(a, 2)));
    });
}

} // namespace Admin::TaskNotebook

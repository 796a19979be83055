/*
 * Checks how scheduler events are kept in a database table, shown over a range of time, reminded
 * of and exported. The fixture creates the table from the project's schema and replaces the
 * storage's clock, so reminder results don't depend on the real date. The tests add events, then
 * ask for occurrences or due reminders and compare them as short texts or by their start. Changes
 * to a single occurrence of a series go back through the Occurrence that a query returned, so a
 * query comes before each such change. The export test writes the stored events to files and reads
 * those back.
 */
#include "platform/scheduler/schedulerexport.h"
#include "platform/scheduler/schedulerstorage.h"

#include "platform/connection.h"
#include "platform/errors.h"
#include "tests/support/testdatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QDateTime at(const char *text)
{
    // The text must fit this format, two-digit fields included; otherwise the result is an invalid
    // QDateTime rather than an error.
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString schemaText()
{
    // DAFATIR_SOURCE_DIR has to be a string literal, because it is joined to the rest of the path
    // at compile time.
    QFile file(QStringLiteral(DAFATIR_SOURCE_DIR "/schema/notebook/cxSchedulerTable.sql"));
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void. After a failed open
    // the function still returns, with an empty text.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// "caption@yyyy-MM-dd HH:mm" for each occurrence.
QString shown(const QList<Occurrence> &occurrences)
{
    // Items keep the order of the list, so comparing the text also checks the order of the
    // occurrences. Ends are not part of it and need their own checks.
    QStringList items;
    for (const Occurrence &o : occurrences)
        items.append(o.event.caption + QLatin1Char('@')
                     + o.event.start.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return items.join(QLatin1Char(' '));
}

SchedulerEvent note(const char *caption, const char *start, int minutes)
{
    SchedulerEvent e;
    e.caption = QString::fromUtf8(caption);
    e.start = at(start);
    // Widened before the multiplication; 0 minutes gives an event that ends when it starts.
    e.finish = e.start.addSecs(qint64(minutes) * 60);
    return e;
}

} // namespace

// Gives each test a freshly created scheduler table, a storage over it and a clock the test can
// set.
class SchedulerStorageTest : public TestSupport::DatabaseTest
{
protected:
    SchedulerStorageTest()
        : storage(*m_connection, s("cxSchedulerTable"))
    {
        exec(schemaText());
        // The lambda reads the member at each call, so a test may set clock at any time and the
        // storage sees the new value.
        storage.now = [this] { return clock; };
    }

    // A meeting every Saturday and Monday at 09:00 for an hour, from Thursday 5 March 2026.
    qint64 addWeekly(bool reminder = false)
    {
        // The 5th is a Thursday, which is not one of the rule's days, so the first occurrence is
        // Saturday the 7th, not the start given here.
        SchedulerEvent e = note("اجتماع", "2026-03-05 09:00", 60);
        RecurrenceRule rule;
        rule.frequency = RecurrenceRule::Frequency::Weekly;
        rule.weekDays = {Qt::Saturday, Qt::Monday};
        rule.weekStart = Qt::Friday;
        e.recurrence = rule;
        e.setReminder(reminder);
        e.reminderMinutes = 30;
        return storage.add(e);
    }

    QList<Occurrence> week()
    {
        // Friday to Friday with the end left out, matching the rule's week start: it holds one
        // Saturday, the 7th, and one Monday, the 9th.
        return storage.occurrences(at("2026-03-06 00:00"), at("2026-03-13 00:00"));
    }

    SchedulerStorage storage;
    QDateTime clock = at("2026-03-01 08:00");
};

TEST_F(SchedulerStorageTest, SingleEventsOverlappingARangeAreShown)
{
    storage.add(note("قبل", "2026-03-05 22:00", 150));      // runs into the 6th
    // Ends at 00:00 on the 6th, exactly where the range begins, so it is left out. The event
    // without length on the next line starts at that same moment and is shown.
    storage.add(note("ينتهي عند البداية", "2026-03-05 23:00", 60));
    storage.add(note("بلا مدة", "2026-03-06 00:00", 0));
    storage.add(note("صباحاً", "2026-03-06 09:00", 30));
    // Starts exactly at the end of the range, which no longer belongs to it.
    storage.add(note("غداً", "2026-03-07 00:00", 30));
    EXPECT_EQ(shown(storage.occurrences(at("2026-03-06 00:00"), at("2026-03-07 00:00"))),
              s("قبل@2026-03-05 22:00 بلا مدة@2026-03-06 00:00 صباحاً@2026-03-06 09:00"));

    // An edit is written at once and announced.
    QSignalSpy changed(&storage, &SchedulerStorage::changed);
    SchedulerEvent morning = storage.occurrences(at("2026-03-06 09:00"), at("2026-03-06 10:00"))
                                 .first().event;
    morning.location = s("المكتب");
    morning.finish = morning.start.addSecs(-60);   // an end before the start is the start
    storage.update(morning);
    EXPECT_EQ(changed.count(), 1);
    const auto reread = storage.event(morning.id);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->location, s("المكتب"));
    EXPECT_EQ(reread->finish, reread->start);
    storage.remove(morning.id);
    EXPECT_FALSE(storage.event(morning.id));
}

TEST_F(SchedulerStorageTest, ASeriesShowsEveryOccurrenceExceptThoseKeptApart)
{
    const qint64 series = addWeekly();
    EXPECT_EQ(shown(week()), s("اجتماع@2026-03-07 09:00 اجتماع@2026-03-09 09:00"));

    // Saturday's meeting moves to Sunday; Monday's is cancelled.
    QList<Occurrence> occurrences = week();
    SchedulerEvent moved = occurrences[0].event;
    moved.caption = s("اجتماع مؤجل");
    moved.start = at("2026-03-08 11:00");
    moved.finish = at("2026-03-08 12:00");
    storage.changeOccurrence(occurrences[0], moved);
    // This entry was read before Saturday's change and still names Monday's occurrence afterwards.
    storage.removeOccurrence(occurrences[1]);
    EXPECT_EQ(shown(week()), s("اجتماع مؤجل@2026-03-08 11:00"));
    // The moved occurrence is not shown a second time on the day it was taken from, and the
    // series goes on the next week.
    EXPECT_EQ(shown(storage.occurrences(at("2026-03-07 00:00"), at("2026-03-17 00:00"))),
              s("اجتماع مؤجل@2026-03-08 11:00 اجتماع@2026-03-14 09:00 اجتماع@2026-03-16 09:00"));
    const Occurrence changed = week().first();
    EXPECT_EQ(changed.seriesId, series);
    // The moved occurrence keeps its place in the series: index 0 is the Saturday it came from,
    // though it now lies on Sunday.
    EXPECT_EQ(changed.index, 0);

    // Changing it again keeps one row; deleting it leaves the day empty.
    moved.caption = s("اجتماع مؤجل مرة أخرى");
    storage.changeOccurrence(changed, moved);
    EXPECT_EQ(shown(week()), s("اجتماع مؤجل مرة أخرى@2026-03-08 11:00"));
    storage.removeOccurrence(week().first());
    EXPECT_EQ(shown(week()), QString());
    // Only the series itself is listed here; what is kept for single occurrences does not count as
    // an event.
    EXPECT_EQ(storage.events().size(), 1);

    // Moving the whole series drops what was kept apart; deleting it deletes everything.
    SchedulerEvent pattern = *storage.event(series);
    pattern.start = at("2026-03-05 10:00");
    pattern.finish = at("2026-03-05 11:00");
    storage.update(pattern);
    EXPECT_EQ(shown(week()), s("اجتماع@2026-03-07 10:00 اجتماع@2026-03-09 10:00"));
    storage.remove(series);
    // Counts the rows directly, because events() would not reveal rows left over from single
    // occurrences.
    EXPECT_EQ(m_connection->scalar(s("SELECT count(*) FROM cxSchedulerTable")).toInt(), 0);
}

TEST_F(SchedulerStorageTest, RemindersFallDueAreDismissedAndSnoozed)
{
    SchedulerEvent call = note("اتصال", "2026-03-06 10:00", 15);
    call.setReminder(true);
    call.reminderMinutes = 15;
    const qint64 id = storage.add(call);
    // Adding the event works out the reminder time: 10:00 less 15 minutes is 09:45. A reminder is
    // due from that very minute, not a minute before.
    EXPECT_EQ(storage.event(id)->reminderDate, at("2026-03-06 09:45"));
    EXPECT_TRUE(storage.dueReminders(at("2026-03-06 09:44")).isEmpty());
    QList<Occurrence> due = storage.dueReminders(at("2026-03-06 09:45"));
    ASSERT_EQ(due.size(), 1);

    storage.snoozeReminder(due.first(), at("2026-03-06 09:50"));
    EXPECT_TRUE(storage.dueReminders(at("2026-03-06 09:49")).isEmpty());
    due = storage.dueReminders(at("2026-03-06 09:50"));
    ASSERT_EQ(due.size(), 1);
    storage.dismissReminder(due.first());
    EXPECT_TRUE(storage.dueReminders(at("2026-03-07 00:00")).isEmpty());
    // For a single event, dismissing switches the reminder off altogether; a series moves on to
    // its next occurrence instead.
    EXPECT_FALSE(storage.event(id)->hasReminder());
}

TEST_F(SchedulerStorageTest, ASeriesRemindsOfOneOccurrenceAfterAnother)
{
    // Made on Sunday the 8th: the Saturday before has passed, Monday's meeting is next.
    clock = at("2026-03-08 12:00");
    // The clock must be set before this, as the first reminder is chosen when the series is added.
    // Monday 09:00 less 30 minutes falls due at 08:30.
    const qint64 series = addWeekly(true);
    QList<Occurrence> due = storage.dueReminders(at("2026-03-09 08:30"));
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due.first().event.start, at("2026-03-09 09:00"));
    EXPECT_EQ(due.first().seriesId, series);

    storage.dismissReminder(due.first());
    EXPECT_TRUE(storage.dueReminders(at("2026-03-14 08:29")).isEmpty());
    due = storage.dueReminders(at("2026-03-14 08:30"));
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due.first().event.start, at("2026-03-14 09:00"));

    // Deleting the occurrence the series would remind of next moves the reminder on.
    const QList<Occurrence> saturday = storage.occurrences(at("2026-03-14 00:00"),
                                                           at("2026-03-15 00:00"));
    ASSERT_EQ(saturday.size(), 1);
    storage.removeOccurrence(saturday.first());
    due = storage.dueReminders(at("2026-03-16 08:30"));
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due.first().event.start, at("2026-03-16 09:00"));
}

TEST_F(SchedulerStorageTest, EveryExportFormatHasTheColumnsAndEveryEvent)
{
    SchedulerEvent titled = note("مراجعة <الحسابات>", "2026-03-06 10:00", 60);
    titled.location = s("المكتب");
    storage.add(titled);
    // An empty caption must still give a full entry, which the counts of lines and Subject
    // elements below confirm.
    storage.add(note("", "2026-03-07 10:00", 60));
    addWeekly();
    const QList<SchedulerEvent> events = storage.events();
    ASSERT_EQ(events.size(), 3);

    for (auto format : {SchedulerExport::Format::Excel, SchedulerExport::Format::Text,
                        SchedulerExport::Format::Html, SchedulerExport::Format::Xml}) {
        const QString path = pathOf(s("notes.") + SchedulerExport::suffix(format));
        SCOPED_TRACE(path.toStdString());
        SchedulerExport::write(events, format, path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        EXPECT_GT(content.size(), 0);
        if (format == SchedulerExport::Format::Excel) {
            EXPECT_TRUE(content.startsWith("PK"));   // a zipped workbook
            // The workbook is compressed, so the text searches below cannot be applied to it.
            continue;
        }
        const QString text = QString::fromUtf8(content);
        EXPECT_TRUE(text.contains(s("Event 3")));
        // The recurrence is exported in words: every week on Saturday and Monday.
        EXPECT_TRUE(text.contains(s("كل أسبوع يوم السبت والاثنين")));
        if (format == SchedulerExport::Format::Text) {
            // One line of titles and three events make four, so the last line ends with a line
            // break too.
            EXPECT_EQ(text.count(QLatin1Char('\n')), 4);
            EXPECT_TRUE(text.startsWith(SchedulerExport::titles().join(QLatin1Char('\t'))));
        }
        if (format == SchedulerExport::Format::Html) {
            EXPECT_TRUE(text.contains(s("مراجعة &lt;الحسابات&gt;")));
        }
        if (format == SchedulerExport::Format::Xml) {
            QXmlStreamReader xml(content);
            int subjects = 0;
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::StartElement
                    && xml.name() == QLatin1String("Subject"))
                    ++subjects;
            }
            // atEnd() also becomes true on a parse error, so the loop alone would not reveal a
            // malformed file.
            EXPECT_FALSE(xml.hasError());
            EXPECT_EQ(subjects, 3);
        }
    }
    // A missing folder is not created; the failure reaches the caller as an AppError.
    EXPECT_THROW(SchedulerExport::write(events, SchedulerExport::Format::Text,
                                        pathOf(s("no/such/folder/notes.txt"))),
                 AppError);
}

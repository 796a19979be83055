/*
 * Tests the task notebook: its own database, the notes listed for a period, the rows written for
 * the printed list, and the calendar functions. Notes are added through a scheduler storage on the
 * notebook connection, then read back as occurrences and compared as short texts. The list test
 * goes a step further and puts the occurrences into a dataset. The calendar test needs no company
 * and no database.
 */
#include "admin/tasknotebook.h"

#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/dataset.h"
#include "platform/scheduler/schedulerstorage.h"
#include "tests/support/companytest.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

using namespace Admin::TaskNotebook;
using Platform::Occurrence;
using Platform::RecurrenceRule;
using Platform::SchedulerEvent;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Builds a note from its start and a length in minutes: 90 minutes from 09:30 finish at 11:00. It
// has no recurrence, and the tests that want a reminder set it themselves.
SchedulerEvent note(const char *caption, const QDateTime &start, int minutes)
{
    SchedulerEvent e;
    e.caption = s(caption);
    e.start = start;
    e.finish = start.addSecs(qint64(minutes) * 60);
    return e;
}

// Writes occurrences as "caption@MM-dd", using the start of the occurrence. Repeats of one note
// thus differ by their date, and the order of the list is kept for comparison.
QStringList captions(const QList<Occurrence> &notes)
{
    QStringList names;
    for (const Occurrence &o : notes)
        names.append(o.event.caption + QLatin1Char('@')
                     + o.event.start.toString(QStringLiteral("MM-dd")));
    return names;
}

} // namespace

class TaskNotebookTest : public TestSupport::CompanyTest
{
protected:
    // The company is set up first, then the notebook is connected, and only then is the storage
    // made, since it works on that connection.
    void SetUp() override
    {
        TestSupport::CompanyTest::SetUp();
        dm1f->ConnectNotebookDb();
        storage = std::make_unique<Platform::SchedulerStorage>(dm1f->DBConn, s(TableName));
    }

    void TearDown() override
    {
        // The storage is released before the base class tears down, because it was made on the
        // data module's connection.
        storage.reset();
        TestSupport::CompanyTest::TearDown();
    }

    // Thursday 5 March 2026.
    const QDate day{2026, 3, 5};
    std::unique_ptr<Platform::SchedulerStorage> storage;
};

TEST_F(TaskNotebookTest, TheNotebookDatabaseIsMadeInTheDataRootOnce)
{
    // In a folder of its own, so that no company file can take its name.
    EXPECT_EQ(TDm1F::notebookDatabase(), QDir(root).filePath(s("Notebook/Db.mdb")));
    EXPECT_TRUE(QFileInfo::exists(TDm1F::notebookDatabase()));
    EXPECT_TRUE(dm1f->DBConn.hasTable(s("cxSchedulerTable")));
    EXPECT_TRUE(dm1f->DBConn.hasTable(s("cxSchedulerResourcesTable")));
    // The note shows whether the second connection keeps the existing database: if the file were
    // made again, the count would be 0 instead of 1.
    storage->add(note("باق", QDateTime(day, QTime(9, 0)), 30));
    dm1f->DBConn.close();
    dm1f->ConnectNotebookDb();
    EXPECT_EQ(dm1f->DBConn.scalar(s("SELECT count(*) FROM cxSchedulerTable")).toInt(), 1);
}

// Mixes single and recurring notes, with and without reminders, and checks a single day, a longer
// period and a reversed one.
TEST_F(TaskNotebookTest, ADayListHasNotesWithoutRemindersAndEveryOccurrenceOfRecurringNotes)
{
    storage->add(note("بلا تذكير", QDateTime(day, QTime(10, 0)), 60));
    SchedulerEvent reminded = note("بتذكير", QDateTime(day, QTime(11, 0)), 60);
    reminded.setReminder(true);
    storage->add(reminded);
    storage->add(note("أمس", QDateTime(day.addDays(-1), QTime(10, 0)), 60));

    // Every Thursday since three weeks ago, without a reminder.
    SchedulerEvent weekly = note("اجتماع أسبوعي", QDateTime(day.addDays(-21), QTime(8, 0)), 30);
    RecurrenceRule rule;
    rule.frequency = RecurrenceRule::Frequency::Weekly;
    rule.weekDays = {Qt::Thursday};
    weekly.recurrence = rule;
    storage->add(weekly);
    // Every day, except today's occurrence, which was deleted.
    SchedulerEvent daily = note("يومي", QDateTime(day.addDays(-2), QTime(7, 0)), 15);
    rule.frequency = RecurrenceRule::Frequency::Daily;
    // The rule object is used again for the daily note, so the Thursday left from the weekly one
    // has to be cleared.
    rule.weekDays.clear();
    daily.recurrence = rule;
    storage->add(daily);
    // The window runs from midnight to midnight, so only today's occurrence is removed while the
    // series goes on.
    for (const Occurrence &o : storage->occurrences(QDateTime(day, QTime(0, 0)),
                                                     QDateTime(day.addDays(1), QTime(0, 0))))
        if (o.event.caption == s("يومي"))
            storage->removeOccurrence(o);

    // The notes come in order of their start, 08:00, 10:00 and 11:00. Yesterday's note and the
    // deleted daily occurrence are absent.
    EXPECT_EQ(captions(notesOfPeriod(*storage, day, day)),
              (QStringList{s("اجتماع أسبوعي@03-05"), s("بلا تذكير@03-05"), s("بتذكير@03-05")}));
    // A period lists each occurrence on its own day.
    const QStringList period = captions(notesOfPeriod(*storage, day.addDays(-14), day));
    EXPECT_EQ(period.count(s("اجتماع أسبوعي@02-19")), 1);
    EXPECT_EQ(period.count(s("اجتماع أسبوعي@02-26")), 1);
    EXPECT_EQ(period.count(s("اجتماع أسبوعي@03-05")), 1);
    EXPECT_EQ(period.filter(s("يومي@")).size(), 2);   // the 3rd and the 4th
    // A period that ends before it begins gives an empty list, not an error.
    EXPECT_TRUE(notesOfPeriod(*storage, day, day.addDays(-1)).isEmpty());
}

TEST_F(TaskNotebookTest, AReminderDueOnTheDayPutsTheNoteInItsList)
{
    // Reminders a quarter of an hour ahead: today at 23:59, and tomorrow at 00:00.
    SchedulerEvent late = note("تذكير الليلة", QDateTime(day.addDays(1), QTime(0, 14)), 10);
    late.setReminder(true);
    late.reminderMinutes = 15;
    storage->add(late);
    SchedulerEvent early = note("تذكير الغد", QDateTime(day.addDays(1), QTime(0, 15)), 10);
    early.setReminder(true);
    early.reminderMinutes = 15;
    storage->add(early);
    // The note is listed on the 5th because of its reminder, but its text shows 03-06, the day on
    // which it starts.
    EXPECT_EQ(captions(notesOfPeriod(*storage, day, day)), QStringList{s("تذكير الليلة@03-06")});
    // On the 6th both are listed, since both start on that day, even the one whose reminder fell
    // on the evening before.
    EXPECT_EQ(notesOfPeriod(*storage, day.addDays(1), day.addDays(1)).size(), 2);
}

TEST_F(TaskNotebookTest, TheListRowsAreNumberedAndWrittenAsPrinted)
{
    SchedulerEvent friday = note("سوق", QDateTime(QDate(2026, 3, 6), QTime(9, 30)), 90);
    friday.location = s("المدينة");
    friday.message = s("شراء لوازم");
    friday.setReminder(true);
    // A reminder of 1440 minutes falls one day before the note, hence the reminder date 2026/03/05
    // for a note on the 6th.
    friday.reminderMinutes = 60 * 24;
    storage->add(friday);
    SchedulerEvent allDay = note("عطلة", QDateTime(QDate(2026, 3, 7), QTime(0, 0)), 24 * 60);
    allDay.setAllDay(true);
    storage->add(allDay);

    Platform::Dataset list(&dm1f->DBConn);
    setListRows(list, notesOfPeriod(*storage, QDate(2026, 3, 5), QDate(2026, 3, 7)));
    list.open();
    ASSERT_EQ(list.recordCount(), 2);
    list.first();
    EXPECT_EQ(list.field(s("Num")).asInt(), 1);
    // The name of Friday ends in a space, and the comparison is exact, so the space has to stay.
    EXPECT_EQ(list.field(s("DayName")).asString(), s("الجمعة "));
    EXPECT_EQ(list.field(s("ReminderDate")).asString(), s("2026/03/05"));
    EXPECT_EQ(list.field(s("Start")).asString(), s("2026/03/06 09:30"));
    EXPECT_EQ(list.field(s("Finish")).asString(), s("2026/03/06 11:00"));
    EXPECT_EQ(list.field(s("Location")).asString(), s("المدينة"));
    EXPECT_EQ(list.field(s("Message")).asString(), s("شراء لوازم"));
    list.next();
    EXPECT_EQ(list.field(s("Num")).asInt(), 2);
    EXPECT_EQ(list.field(s("DayName")).asString(), s("السبت"));
    // A note without a reminder shows its own day in this column. Being an all-day note, its start
    // is written without a time.
    EXPECT_EQ(list.field(s("ReminderDate")).asString(), s("2026/03/07"));
    EXPECT_EQ(list.field(s("Start")).asString(), s("2026/03/07"));

    // Writing an empty list clears the rows of the previous one, while the two stored notes
    // remain.
    setListRows(list, {});
    list.open();
    EXPECT_EQ(list.recordCount(), 0);
    EXPECT_EQ(allNotes(*storage).size(), 2);
}

TEST(TaskNotebookCalendar, WeekdaysAndMonthLengths)
{
    // `start` is the weekday of the first of the month, counted from 1 for Sunday to 7 for
    // Saturday: 1 February 1900, a Thursday, gives 5.
    const struct { int month, year, start, days; } cases[] = {
        {3, 2026, 1, 31},    // 1 March 2026 is a Sunday
        {8, 2026, 7, 31},    // a Saturday
        {2, 2028, 3, 29},    // a leap year
        {2, 2026, 1, 28},
        {2, 1900, 5, 28},    // a century that is no leap year
        {2, 2000, 3, 29},    // one divisible by 400
        {4, 2026, 4, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.month).arg(c.year).toStdString());
        EXPECT_EQ(StartOfMonth(c.month, c.year), c.start);
        EXPECT_EQ(DaysInMonth(c.month, c.year), c.days);
    }
    EXPECT_EQ(DayColor(29, 2, 2028), s("#ffffff"));
    const char *const names[] = {"الأحد", "الأثنين", "الثلاثاء", "الأربعاء", "الخميس",
                                 "الجمعة ", "السبت"};
    // 1 March 2026 is a Sunday, so adding 0 to 6 days goes through the names in the order of the
    // array.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(DayName(QDate(2026, 3, 1).addDays(i)), s(names[i]));
}

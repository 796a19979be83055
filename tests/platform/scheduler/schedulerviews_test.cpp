#include "platform/scheduler/dayview.h"
#include "platform/scheduler/monthview.h"
#include "platform/scheduler/schedulerstorage.h"
#include "platform/scheduler/weekview.h"
#include "platform/scheduler/yearview.h"

#include "platform/connection.h"
#include "tests/support/testdatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

QString schemaText()
{
    QFile file(QStringLiteral(DAFATIR_SOURCE_DIR "/schema/notebook/cxSchedulerTable.sql"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

QDateTime at(const QDate &day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));
}

} // namespace

TEST(OverlapColumns, OverlappingEventsShareTheWidthGroupByGroup)
{
    const QDate d(2026, 3, 5);
    // Two overlapping, a third beside the second, then one alone after them.
    const QList<QPair<QDateTime, QDateTime>> spans = {
        {at(d, 9), at(d, 10, 30)}, {at(d, 9, 30), at(d, 11)}, {at(d, 10, 30), at(d, 11)},
        {at(d, 13), at(d, 14)}, {at(d, 13), at(d, 13)},
    };
    const QList<OverlapColumn> columns = overlapColumns(spans);
    const int expected[][2] = {{0, 2}, {1, 2}, {0, 2}, {0, 2}, {1, 2}};
    ASSERT_EQ(columns.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(columns[i].column, expected[i][0]);
        EXPECT_EQ(columns[i].columns, expected[i][1]);
    }
}

class SchedulerViewsTest : public TestSupport::DatabaseTest
{
protected:
    SchedulerViewsTest()
        : storage(*m_connection, QStringLiteral("cxSchedulerTable"))
    {
        exec(schemaText());
    }

    SchedulerStorage storage;
    SchedulerSettings settings;
    const QDate day{2026, 3, 5};   // a Thursday
};

TEST_F(SchedulerViewsTest, TheDayViewReadsRightToLeftAndTellsWhatLiesUnderThePointer)
{
    SchedulerEvent meeting;
    meeting.caption = QStringLiteral("اجتماع");
    meeting.start = at(day, 9);
    meeting.finish = at(day, 10);
    storage.add(meeting);

    DayView view(storage, settings);
    view.setLayoutDirection(Qt::RightToLeft);
    view.resize(900, 600);
    view.show();
    view.showDays({day, day.addDays(1)});
    view.scrollToTime(QTime(8, 0));
    ASSERT_EQ(view.occurrences().size(), 1);

    // The first day is the right-hand column, the ruler at the right edge.
    const QRect box = view.occurrenceRect(view.occurrences().first());
    ASSERT_FALSE(box.isEmpty());
    const int width = view.viewport()->width();
    EXPECT_GT(box.left(), (width - DayView::RulerWidth) / 2);
    EXPECT_LT(box.right(), width - DayView::RulerWidth);
    const SchedulerView::Hit onEvent = view.hitTest(box.center());
    ASSERT_TRUE(onEvent.occurrence);
    EXPECT_EQ(onEvent.occurrence->event.caption, QStringLiteral("اجتماع"));

    // An empty slot of the second day (the left column): its half hour.
    const int y = view.occurrenceRect(view.occurrences().first()).top() + 2 * DayView::SlotHeight + 3;
    const SchedulerView::Hit slot = view.hitTest(QPoint(40, y));
    EXPECT_FALSE(slot.occurrence);
    EXPECT_EQ(slot.start, at(day.addDays(1), 10));
    EXPECT_EQ(slot.finish, at(day.addDays(1), 10, 30));
    EXPECT_FALSE(view.hitTest(QPoint(width - 5, y)).isValid());   // the ruler

    // A double click asks for a new event there, or to open the one clicked.
    QSignalSpy created(&view, &SchedulerView::newRequested);
    QSignalSpy opened(&view, &SchedulerView::editRequested);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(40, y));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, box.center());
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.first().at(0).toDateTime(), at(day.addDays(1), 10));
    EXPECT_EQ(opened.size(), 1);

    // By keys alone, before any click: Enter asks for a new event on the first day shown at the
    // start of work, one slot long.
    view.clearSelection();
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created.last().at(0).toDateTime(), at(day, 8));
    EXPECT_EQ(created.last().at(1).toDateTime(), at(day, 8, 30));

    // Moving on by a run of two days, and by a week for days with gaps.
    view.step(1);
    EXPECT_EQ(view.firstDate(), day.addDays(2));
    view.showDays({day, day.addDays(2)});
    view.step(1);
    EXPECT_EQ(view.firstDate(), day.addDays(7));
}

TEST_F(SchedulerViewsTest, WeeksMonthsAndYearsBeginOnTheSettingsFirstDay)
{
    WeekView week(storage, settings);
    week.setLayoutDirection(Qt::RightToLeft);
    week.resize(700, 700);
    week.show();
    week.showDate(day);
    EXPECT_EQ(week.firstDate(), QDate(2026, 2, 27));   // the Friday before
    EXPECT_EQ(week.dayCell(3).width(), week.dayCell(4).width());
    settings.weekOneColumn = true;
    week.settingsChanged();
    EXPECT_EQ(week.dayCell(6).bottom() + 1, week.viewport()->height());
    EXPECT_EQ(week.dayCell(0).width(), week.viewport()->width());

    MonthView month(storage, settings);
    month.setLayoutDirection(Qt::RightToLeft);
    month.resize(700, 600);
    month.show();
    month.showDate(day);
    EXPECT_EQ(month.firstDate().dayOfWeek(), int(Qt::Friday));
    EXPECT_EQ(month.weeks(), 5);   // 27 February to 2 April
    // The first day sits at the right edge.
    EXPECT_EQ(month.visual(month.dayCell(0)).right(), month.viewport()->width() - 1);
    const SchedulerView::Hit hit = month.hitTest(month.visual(month.dayCell(6)).center());
    EXPECT_TRUE(hit.allDay);
    EXPECT_EQ(hit.start.date(), QDate(2026, 3, 5));

    YearView year(storage, settings);
    year.resize(1100, 600);
    year.show();
    year.showDate(day);
    // 1 January 2026 is a Thursday: the seventh column of weeks from Friday.
    EXPECT_EQ(year.dayCell(QDate(2026, 1, 1)).left(),
              YearView::MonthTitleWidth + 6 * year.dayCell(QDate(2026, 1, 2)).width());
    EXPECT_EQ(year.lastDate(), QDate(2026, 12, 31));
}

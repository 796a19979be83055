/*
 * Checks the calendar window: the date it opens on, the keys that move it by month or year, its
 * Arabic names, the layout of its week and its exit key. Most tests build the window directly, set
 * its date and compare the selected date and heading with expected values. The global WeekCal must
 * point to the window while it exists and be null afterwards; the last test reaches the modal
 * window through it.
 */
#include "core/tweekcal.h"

#include "platform/clock.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

void click(TWeekCal &window, const char *caption)
{
    // Presses the first button whose caption matches in full. A missing caption fails the test
    // without stopping it.
    for (QPushButton *key : window.findChildren<QPushButton *>())
        if (key->text() == s(caption)) {
            key->click();
            return;
        }
    ADD_FAILURE() << "no key " << caption;
}

} // namespace

TEST(WeekCalTest, OpensOnTodayAndShowsTheLongDate)
{
    // The second round shows that the date left selected by the first window is not carried over
    // to a new one.
    for (int opening = 0; opening < 2; ++opening) {
        TWeekCal window;
        EXPECT_EQ(window.windowTitle(), s("الرزنامة"));
        EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
        EXPECT_EQ(WeekCal, &window);
        EXPECT_EQ(window.selectedDate(), Platform::Clock::today());
        EXPECT_EQ(window.dateText(), TWeekCal::longDateText(Platform::Clock::today()));
        window.setSelectedDate(QDate(2001, 5, 7));
    }
    EXPECT_EQ(WeekCal, nullptr);
}

TEST(WeekCalTest, KeysMoveByYearAndMonthKeepingTheDayInTheMonth)
{
    struct MoveCase
    {
        QDate from;
        const char *key;
        QDate to;
    };
    // A day the target month lacks becomes that month's last day: 31 March goes to 30 April or
    // back to 29 February, and 29 February 2024 becomes the 28th a year either way.
    const MoveCase cases[] = {
        {QDate(2024, 3, 31), "الشهر التالي", QDate(2024, 4, 30)},
        {QDate(2024, 3, 31), "الشهر السابق", QDate(2024, 2, 29)},
        {QDate(2024, 1, 15), "الشهر السابق", QDate(2023, 12, 15)},
        {QDate(2024, 2, 29), "السنة التالية", QDate(2025, 2, 28)},
        {QDate(2024, 2, 29), "السنة السابقة", QDate(2023, 2, 28)},
        {QDate(2024, 3, 31), "اليوم", Platform::Clock::today()},
    };
    TWeekCal window;
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.key);
        // Each row sets its own start, so the moves do not build on one another.
        window.setSelectedDate(c.from);
        click(window, c.key);
        EXPECT_EQ(window.selectedDate(), c.to);
        EXPECT_EQ(window.dateText(), TWeekCal::longDateText(c.to));
    }
}

// Month and day names are Arabic whatever the system's language, and the heading follows every
// way of turning the page, the calendar's own arrows included.
TEST(WeekCalTest, NamesAreArabicAndTheHeadingFollowsTheCalendarsArrows)
{
    EXPECT_EQ(TWeekCal::longDateText(QDate(2024, 3, 31)), s("الأحد 31 مارس 2024"));
    EXPECT_EQ(TWeekCal::longDateText(QDate(2026, 1, 2)), s("الجمعة 2 يناير 2026"));

    TWeekCal window;
    auto *calendar = window.findChild<QCalendarWidget *>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Saturday);
    EXPECT_EQ(calendar->locale().language(), QLocale::Arabic);
    // The names are Arabic but the digits stay Latin.
    EXPECT_EQ(calendar->locale().toString(12), s("12"));
    window.setSelectedDate(QDate(2024, 3, 31));
    // The arrows of the calendar's own heading turn its page by a month.
    calendar->showNextMonth();
    // QCalendarWidget turns its page without changing the selected date, so this shows that the
    // window moves the selection along, cutting 31 March to 30 April.
    EXPECT_EQ(window.selectedDate(), QDate(2024, 4, 30));
    EXPECT_EQ(window.dateText(), s("الثلاثاء 30 أبريل 2024"));
    calendar->showPreviousYear();
    EXPECT_EQ(window.selectedDate(), QDate(2023, 4, 30));
    EXPECT_EQ(window.dateText(), TWeekCal::longDateText(QDate(2023, 4, 30)));
}

// The week runs from Saturday, and Friday is the rest day in bold red, as the attendance grids
// and the date boxes' calendars mark it; Saturday and Sunday look like any working day.
TEST(WeekCalTest, TheWeekStartsOnSaturdayAndFridayIsTheRestDay)
{
    TWeekCal window;
    auto *calendar = window.findChild<QCalendarWidget *>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Saturday);
    const QTextCharFormat friday = calendar->weekdayTextFormat(Qt::Friday);
    EXPECT_EQ(friday.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(friday.fontWeight(), QFont::Bold);
    // Monday stands for a plain working day, so any special format on Saturday or Sunday shows up
    // as a difference.
    for (const Qt::DayOfWeek workday : {Qt::Saturday, Qt::Sunday})
        EXPECT_EQ(calendar->weekdayTextFormat(workday), calendar->weekdayTextFormat(Qt::Monday))
            << workday;
    EXPECT_TRUE(calendar->isRightToLeft());
}

TEST(WeekCalTest, ExitClosesTheModalWindow)
{
    bool clicked = false;
    // ShowWeekCal blocks until the window closes, so the click is queued first and runs in the
    // window's own event loop.
    QTimer::singleShot(0, [&clicked] {
        if (WeekCal) {
            click(*WeekCal, "خروج");
            clicked = true;
        }
    });
    ShowWeekCal();
    // Proves that the exit key did the closing; the null pointer alone would also fit a window
    // that never opened.
    EXPECT_TRUE(clicked);
    EXPECT_EQ(WeekCal, nullptr);
}

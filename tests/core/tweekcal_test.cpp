#include "core/tweekcal.h"

#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

void click(TWeekCal &window, const char *caption)
{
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
    for (int opening = 0; opening < 2; ++opening) {
        TWeekCal window;
        EXPECT_EQ(window.windowTitle(), s("الرزنامة"));
        EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
        EXPECT_EQ(WeekCal, &window);
        EXPECT_EQ(window.selectedDate(), QDate::currentDate());
        EXPECT_EQ(window.dateText(), QLocale().toString(QDate::currentDate(), QLocale::LongFormat));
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
    const MoveCase cases[] = {
        {QDate(2024, 3, 31), "الشهر التالي", QDate(2024, 4, 30)},
        {QDate(2024, 3, 31), "الشهر السابق", QDate(2024, 2, 29)},
        {QDate(2024, 1, 15), "الشهر السابق", QDate(2023, 12, 15)},
        {QDate(2024, 2, 29), "السنة التالية", QDate(2025, 2, 28)},
        {QDate(2024, 2, 29), "السنة السابقة", QDate(2023, 2, 28)},
        {QDate(2024, 3, 31), "اليوم", QDate::currentDate()},
    };
    TWeekCal window;
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.key);
        window.setSelectedDate(c.from);
        click(window, c.key);
        EXPECT_EQ(window.selectedDate(), c.to);
        EXPECT_EQ(window.dateText(), QLocale().toString(c.to, QLocale::LongFormat));
    }
}

TEST(WeekCalTest, ExitClosesTheModalWindow)
{
    bool clicked = false;
    QTimer::singleShot(0, [&clicked] {
        if (WeekCal) {
            click(*WeekCal, "خروج");
            clicked = true;
        }
    });
    ShowWeekCal();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(WeekCal, nullptr);
}

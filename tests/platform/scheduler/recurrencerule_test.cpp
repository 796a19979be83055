/*
 * Checks how a recurrence rule expands into dated occurrences, how it is stored as text, and how
 * it is described in Arabic. A rule holds no start of its own: callers pass the first date and
 * time, and occurrences are numbered from there starting at 0. The tests build rules with the
 * small helpers below, then compare a compact text of indexes and dates, which makes a shifted
 * index as visible as a wrong date.
 */
#include "platform/scheduler/recurrencerule.h"

#include <gtest/gtest.h>

using Platform::RecurrenceRule;
using Frequency = Platform::RecurrenceRule::Frequency;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QDate d(const char *text)
{
    // Text in another form gives an invalid QDate rather than an error, so dates in the tables
    // must be written in full.
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd"));
}

// The dates of the occurrences in [from, to), "index:yyyy-MM-dd" each.
QString occurrencesOf(const RecurrenceRule &rule, const char *first, const char *from,
                      const char *to)
{
    QStringList items;
    // The start is at 10:30 while the range limits are at midnight, so an occurrence on the from
    // day is included and one on the to day is not.
    const QDateTime start(d(first), QTime(10, 30));
    for (const auto &o : rule.occurrences(start, QDateTime(d(from), QTime(0, 0)),
                                          QDateTime(d(to), QTime(0, 0)))) {
        // Every occurrence must keep the time of day of the start; the compared text holds dates
        // only and would not show a change.
        EXPECT_EQ(o.start.time(), QTime(10, 30));
        items.append(QString::number(o.index) + QLatin1Char(':')
                     + o.start.date().toString(QStringLiteral("yyyy-MM-dd")));
    }
    return items.join(QLatin1Char(' '));
}

// Sets just the two fields common to the tests; the rest keep their defaults until the caller
// changes them.
RecurrenceRule rule(Frequency frequency, int interval)
{
    RecurrenceRule r;
    r.frequency = frequency;
    r.interval = interval;
    return r;
}

} // namespace

TEST(RecurrenceRule, OccurrencesOfEachKindOfRule)
{
    RecurrenceRule everyOtherDay = rule(Frequency::Daily, 2);
    everyOtherDay.count = 3;

    // Started on Thursday 5 March, which is not one of its days, so index 0 falls on Saturday 7
    // March and not on the start itself.
    RecurrenceRule saturdaysAndMondays = rule(Frequency::Weekly, 1);
    saturdaysAndMondays.weekDays = {Qt::Saturday, Qt::Monday};
    saturdaysAndMondays.weekStart = Qt::Friday;

    // The start of the week decides which weeks are skipped. Friday 6 and Saturday 7 March share a
    // week that begins on Friday, so the 7th counts and the next is 14 days later. With weeks from
    // Saturday, the 7th would already lie in the following week.
    RecurrenceRule fortnightly = rule(Frequency::Weekly, 2);
    fortnightly.weekDays = {Qt::Saturday};
    fortnightly.weekStart = Qt::Friday;

    RecurrenceRule workingDays = rule(Frequency::Weekly, 1);
    workingDays.weekDays = {Qt::Saturday, Qt::Sunday, Qt::Monday, Qt::Tuesday, Qt::Wednesday,
                            Qt::Thursday};
    workingDays.weekStart = Qt::Friday;

    // A month without day 31 uses its last day instead of being skipped, and later months return
    // to 31: 28 February, then 31 March.
    RecurrenceRule day31 = rule(Frequency::Monthly, 1);
    day31.dayOfMonth = 31;

    // An ordinal of -1 counts from the end of the month, so it works for months with four or five
    // Fridays.
    RecurrenceRule lastFriday = rule(Frequency::Monthly, 1);
    lastFriday.weekDays = {Qt::Friday};
    lastFriday.weekOrdinal = -1;

    // The interval counts months from that of the start: January, April, July, October.
    RecurrenceRule secondMondayQuarterly = rule(Frequency::Monthly, 3);
    secondMondayQuarterly.weekDays = {Qt::Monday};
    secondMondayQuarterly.weekOrdinal = 2;

    // In common years it falls on 28 February, and in 2028 it is back on the 29th.
    RecurrenceRule leapDay = rule(Frequency::Yearly, 1);
    leapDay.dayOfMonth = 29;
    leapDay.month = 2;

    RecurrenceRule untilInclusive = rule(Frequency::Daily, 1);
    untilInclusive.until = d("2026-03-03");

    // Ranges that start later than the first date check that indexes are counted from the start of
    // the rule: asked from 10 March, the first result is still index 2.
    const struct {
        const char *name;
        RecurrenceRule rule;
        const char *first, *from, *to;
        const char *expected;
    } cases[] = {
        {"every other day, 3 times", everyOtherDay, "2026-03-01", "2026-01-01", "2027-01-01",
         "0:2026-03-01 1:2026-03-03 2:2026-03-05"},
        {"Saturdays and Mondays from a Thursday", saturdaysAndMondays, "2026-03-05", "2026-03-01",
         "2026-03-17", "0:2026-03-07 1:2026-03-09 2:2026-03-14 3:2026-03-16"},
        {"later range keeps the indexes", saturdaysAndMondays, "2026-03-05", "2026-03-10",
         "2026-03-17", "2:2026-03-14 3:2026-03-16"},
        {"every other week on Saturday, weeks from Friday", fortnightly, "2026-03-06",
         "2026-03-01", "2026-04-10", "0:2026-03-07 1:2026-03-21 2:2026-04-04"},
        {"working days skip Friday", workingDays, "2026-03-05", "2026-03-05", "2026-03-10",
         "0:2026-03-05 1:2026-03-07 2:2026-03-08 3:2026-03-09"},
        {"day 31 falls on the month's last day", day31, "2026-01-31", "2026-01-01", "2026-05-01",
         "0:2026-01-31 1:2026-02-28 2:2026-03-31 3:2026-04-30"},
        {"last Friday", lastFriday, "2026-03-01", "2026-03-01", "2026-06-01",
         "0:2026-03-27 1:2026-04-24 2:2026-05-29"},
        {"second Monday every three months", secondMondayQuarterly, "2026-01-01", "2026-01-01",
         "2026-12-31", "0:2026-01-12 1:2026-04-13 2:2026-07-13 3:2026-10-12"},
        {"29 February in other years", leapDay, "2024-02-29", "2024-01-01", "2029-01-01",
         "0:2024-02-29 1:2025-02-28 2:2026-02-28 3:2027-02-28 4:2028-02-29"},
        {"an end date is the last day", untilInclusive, "2026-03-01", "2026-01-01", "2027-01-01",
         "0:2026-03-01 1:2026-03-02 2:2026-03-03"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(occurrencesOf(c.rule, c.first, c.from, c.to), QString::fromLatin1(c.expected));
    }

    const QDateTime first(d("2026-03-05"), QTime(10, 30));
    EXPECT_EQ(saturdaysAndMondays.occurrence(first, 3), QDateTime(d("2026-03-16"), QTime(10, 30)));
    // A count of 3 allows indexes 0 to 2, so index 3 has no occurrence.
    EXPECT_FALSE(everyOtherDay.occurrence(first, 3));
    // Three occurrences two days apart from 5 March: the 5th, 7th and 9th.
    EXPECT_EQ(everyOtherDay.lastDate(first), d("2026-03-09"));
    // With neither a count nor an end date the rule never ends, which is reported as an invalid
    // date.
    EXPECT_FALSE(saturdaysAndMondays.lastDate(first).isValid());
    // The callback names occurrences to pass over. From 8 March the next would be index 1 on the
    // 9th; it is rejected, leaving index 2 on the 14th.
    const auto next = saturdaysAndMondays.next(first, QDateTime(d("2026-03-08"), QTime(0, 0)), 0,
                                               [](int index) { return index == 1; });
    ASSERT_TRUE(next);
    EXPECT_EQ(next->index, 2);
}

TEST(RecurrenceRule, TheStoredTextReadsBackAndNonsenseIsRefused)
{
    RecurrenceRule monthly = rule(Frequency::Monthly, 2);
    monthly.weekDays = {Qt::Monday};
    monthly.weekOrdinal = -1;
    monthly.weekStart = Qt::Friday;
    monthly.until = d("2027-06-30");
    // The ordinal is written in front of the day, as -1MO, and the end date without separators.
    EXPECT_EQ(monthly.toText(), s("FREQ=MONTHLY;INTERVAL=2;BYDAY=-1MO;WKST=FR;UNTIL=20270630"));

    RecurrenceRule weekly = rule(Frequency::Weekly, 1);
    weekly.weekDays = {Qt::Saturday, Qt::Tuesday};
    weekly.count = 10;
    RecurrenceRule yearly = rule(Frequency::Yearly, 1);
    yearly.dayOfMonth = 5;
    yearly.month = 3;
    for (const RecurrenceRule &original : {monthly, weekly, yearly, rule(Frequency::Daily, 3)}) {
        SCOPED_TRACE(original.toText().toStdString());
        const auto decoded = RecurrenceRule::decode(original.encode());
        // Stops here when decoding fails, since the next line dereferences the result.
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, original);
    }
    // In turn: empty text, no frequency, an unsupported frequency, a zero interval, an unknown
    // day, an incomplete date and a day of the month above 31. Refusal is an empty result, not an
    // exception.
    for (const char *bad : {"", "INTERVAL=2", "FREQ=HOURLY", "FREQ=DAILY;INTERVAL=0",
                            "FREQ=WEEKLY;BYDAY=XX", "FREQ=DAILY;UNTIL=2026",
                            "FREQ=MONTHLY;BYMONTHDAY=32"})
        EXPECT_FALSE(RecurrenceRule::fromText(QString::fromLatin1(bad))) << bad;
}

TEST(RecurrenceRule, DescribedInArabic)
{
    RecurrenceRule weekly = rule(Frequency::Weekly, 2);
    weekly.weekDays = {Qt::Saturday, Qt::Monday};
    weekly.count = 10;
    // Arabic wording depends on the interval: two uses the dual form without a number, one the
    // bare singular, and three the number with a plural, as the checks below show.
    EXPECT_EQ(weekly.describe(), s("كل أسبوعين يوم السبت والاثنين، 10 مرات"));
    RecurrenceRule monthly = rule(Frequency::Monthly, 1);
    monthly.dayOfMonth = 15;
    EXPECT_EQ(monthly.describe(), s("كل شهر في اليوم 15"));
    RecurrenceRule daily = rule(Frequency::Daily, 3);
    daily.until = d("2026-12-31");
    EXPECT_EQ(daily.describe(), s("كل 3 أيام، حتى 2026/12/31"));
}

#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace Platform {

// How a recurring event repeats, and until when.
//
//   Daily     every `interval` days
//   Weekly    every `interval` weeks on `weekDays` (weeks begin on `weekStart`); "every working
//             day" is a weekly rule over the working days
//   Monthly   every `interval` months on day `dayOfMonth`, or on the `weekOrdinal`-th (1 to 4,
//             -1 the last) of `weekDays`' first day
//   Yearly    every `interval` years in `month`, on a day chosen as for Monthly
//
// A series ends after `count` occurrences, on `until` (inclusive), or never. A day of month the
// month does not have (31 in April) falls on the month's last day.
//
// The rule is kept in the scheduler table's RecurrenceInfo column in the text form of an
// iCalendar recurrence rule ("FREQ=WEEKLY;INTERVAL=2;BYDAY=SA,MO;WKST=FR;COUNT=10").
struct RecurrenceRule
{
    enum class Frequency { Daily, Weekly, Monthly, Yearly };

    Frequency frequency = Frequency::Daily;
    int interval = 1;
    QList<int> weekDays;          // Qt::DayOfWeek values, 1 Monday to 7 Sunday
    int weekStart = Qt::Saturday;
    int dayOfMonth = 0;           // 0: by weekday
    int weekOrdinal = 0;
    int month = 0;                // 1 to 12 (yearly)
    int count = 0;                // 0: no limit by count
    QDate until;                  // invalid: no end date

    bool operator==(const RecurrenceRule &other) const = default;

    // One occurrence of a series: its index (0 for the first) and start.
    struct Occurrence
    {
        int index;
        QDateTime start;
    };

    // The occurrences of a series that begins at `first` whose start lies in [from, to), in
    // order. Occurrences before `from` are counted, so indexes stay the same whatever the range.
    QList<Occurrence> occurrences(const QDateTime &first, const QDateTime &from,
                                  const QDateTime &to) const;
    // The first occurrence starting at or after `from` whose index is at least `minimumIndex`
    // and that `skip` does not refuse, when the series has one.
    std::optional<Occurrence> next(const QDateTime &first, const QDateTime &from,
                                   int minimumIndex = 0,
                                   const std::function<bool(int index)> &skip = {}) const;
    // The occurrence of index `index`, when the series has one.
    std::optional<QDateTime> occurrence(const QDateTime &first, int index) const;
    // The last day an occurrence can fall on; invalid for a series without an end.
    QDate lastDate(const QDateTime &first) const;

    QString toText() const;
    static std::optional<RecurrenceRule> fromText(const QString &text);
    QByteArray encode() const { return toText().toUtf8(); }
    static std::optional<RecurrenceRule> decode(const QByteArray &stored);

    // The rule in words, in Arabic ("كل أسبوعين يوم السبت والاثنين، 10 مرات").
    QString describe() const;

private:
    // Calls `visit(index, date)` for every occurrence date from the series' start, in order,
    // until it returns false or the series ends.
    template <class Visit>
    void walk(const QDate &firstDate, Visit visit) const;
    QDate dayInMonth(int year, int month) const;
};

// The Arabic names of the weekdays, Qt::DayOfWeek 1 (Monday) to 7 (Sunday).
QString arabicDayName(int dayOfWeek);
// The Arabic names of the months, 1 to 12 ("يناير" to "ديسمبر").
QString arabicMonthName(int month);

} // namespace Platform

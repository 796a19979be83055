/*
 * Computes the dates of a repeating event and converts its rule to and from text. walk is the
 * core: it produces the dates in ascending order, numbers them from 0 and passes them to a visitor
 * until the visitor, the rule's end or a step limit stops it. The queries for occurrences, the
 * next one, one by index and the last date are visitors over it, each joining the date with the
 * first start's time. Because numbering begins at the first date, these queries walk from there
 * even for a late window. toText and fromText handle the stored form, and describe writes an
 * Arabic sentence.
 */
#include "recurrencerule.h"

#include <QStringList>

#include <algorithm>

namespace Platform {

namespace {

// How far a walk goes at most, so that a rule no date can satisfy still ends.
constexpr int MaxSteps = 100000;

// Position plus one is the Qt day number, Monday being 1; dayFromCode and toText both depend on
// this order.
const char *const DayCodes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Returns 1 to 7 whatever the letter case, or 0 for an unknown code, which fromText treats as an
// error.
int dayFromCode(const QString &code)
{
    for (int i = 0; i < 7; ++i)
        if (code.compare(QLatin1String(DayCodes[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

// "كل أسبوع", "كل أسبوعين", "كل 3 أسابيع", "كل 11 أسبوعاً".
QString every(int n, const char *one, const char *two, const char *few, const char *many)
{
    // An interval of zero or below reads as one, in line with walk and toText, which raise it to
    // 1.
    if (n <= 1)
        return s("كل ") + s(one);
    if (n == 2)
        return s("كل ") + s(two);
    return s("كل ") + QString::number(n) + QLatin1Char(' ') + s(n <= 10 ? few : many);
}

} // namespace

// Takes Qt day numbers, 1 for Monday to 7 for Sunday; other values give an empty string, and
// arabicMonthName does the same outside 1 to 12.
QString arabicDayName(int dayOfWeek)
{
    static const char *const names[] = {"الاثنين", "الثلاثاء", "الأربعاء", "الخميس",
                                        "الجمعة", "السبت", "الأحد"};
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? s(names[dayOfWeek - 1]) : QString();
}

QString arabicMonthName(int month)
{
    static const char *const names[] = {"يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو",
                                        "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر",
                                        "ديسمبر"};
    return month >= 1 && month <= 12 ? s(names[month - 1]) : QString();
}

// Finds the rule's single date in a month. A positive day of the month wins; otherwise the first
// listed weekday is combined with the ordinal.
QDate RecurrenceRule::dayInMonth(int year, int month) const
{
    const QDate first(year, month, 1);
    // Day 31 becomes the 30th in April, so a short month keeps its occurrence instead of losing
    // it.
    if (dayOfMonth > 0)
        return QDate(year, month, std::min(dayOfMonth, first.daysInMonth()));
    const int weekday = weekDays.isEmpty() ? Qt::Monday : weekDays.first();
    if (weekOrdinal < 0) {
        const QDate last(year, month, first.daysInMonth());
        // Steps back from the month's end to the weekday: if the last day is a Wednesday (3) and
        // Friday (5) is wanted, (3 - 5 + 7) % 7 goes back 5 days.
        return last.addDays(-((last.dayOfWeek() - weekday + 7) % 7));
    }
    // Steps forward from the 1st: if that is a Wednesday (3) and Monday (1) is wanted, (1 - 3 + 7)
    // % 7 adds 5 days and gives the 6th. The third Monday is then the 20th.
    const QDate firstWeekday = first.addDays((weekday - first.dayOfWeek() + 7) % 7);
    const QDate date = firstWeekday.addDays(7 * (std::clamp(weekOrdinal, 1, 5) - 1));
    // A fifth weekday the month does not have falls back to the fourth: with the first on the 6th,
    // 28 days more leave the month, so the 27th is taken.
    return date.month() == month ? date : firstWeekday.addDays(21);
}

// Calls visit(index, date) for each date of the series and stops when it returns false. Dates
// before firstDate are passed over without using up an index, so they do not count towards the
// rule's count.
template <class Visit>
void RecurrenceRule::walk(const QDate &firstDate, Visit visit) const
{
    // At least 1, since a step of 0 would produce the same date again and again.
    const qint64 step = std::max(1, interval);
    int index = 0;
    // false once the series has ended or the visitor has seen enough.
    auto take = [&](const QDate &date) {
        // The end date itself still belongs to the series.
        if (until.isValid() && date > until)
            return false;
        // Indexes start at 0, so a count of 3 takes 0, 1 and 2.
        if (count > 0 && index >= count)
            return false;
        if (!visit(index, date))
            return false;
        ++index;
        return true;
    };
    switch (frequency) {
    case Frequency::Daily:
        for (qint64 k = 0; k < MaxSteps; ++k)
            if (!take(firstDate.addDays(k * step)))
                return;
        return;
    case Frequency::Weekly: {
        const QList<int> days = weekDays.isEmpty() ? QList<int>{firstDate.dayOfWeek()} : weekDays;
        // Goes back to the start of the week that holds firstDate, because the interval counts
        // whole weeks: from a Wednesday (3) with weeks starting on Saturday (6), (3 - 6 + 7) % 7
        // is 4 days back. Every second week then means 14 days from that Saturday, not from the
        // Wednesday.
        const QDate weekBegin = firstDate.addDays(-((firstDate.dayOfWeek() - weekStart + 7) % 7));
        // Each round looks at seven days, so dividing keeps the limit at about MaxSteps days
        // examined.
        for (qint64 w = 0; w < MaxSteps / 7; ++w) {
            const QDate begin = weekBegin.addDays(w * step * 7);
            for (int i = 0; i < 7; ++i) {
                const QDate date = begin.addDays(i);
                // In the first week, days before firstDate are skipped; take is reached just for
                // matching days, so the index counts occurrences and not days.
                if (date >= firstDate && days.contains(date.dayOfWeek()) && !take(date))
                    return;
            }
        }
        return;
    }
    case Frequency::Monthly: {
        // Counts months from the 1st, so that a start on the 31st cannot shift the later months.
        const QDate firstMonth(firstDate.year(), firstDate.month(), 1);
        for (qint64 m = 0; m < MaxSteps; ++m) {
            const QDate month = firstMonth.addMonths(int(m * step));
            const QDate date = dayInMonth(month.year(), month.month());
            // With day 5 and a start on the 20th, the start's own month is skipped and the first
            // occurrence falls one interval later.
            if (date >= firstDate && !take(date))
                return;
        }
        return;
    }
    case Frequency::Yearly:
        for (qint64 y = 0; y < MaxSteps; ++y) {
            const int year = firstDate.year() + int(y * step);
            // Here month is the rule's field; outside 1 to 12 the start's month is used.
            const QDate date = dayInMonth(year, month >= 1 && month <= 12 ? month
                                                                         : firstDate.month());
            if (date >= firstDate && !take(date))
                return;
        }
        return;
    }
}

// Returns the occurrences whose start lies in from up to but not including to. Earlier ones are
// still visited, so that the indexes stay those of the whole series.
QList<RecurrenceRule::Occurrence> RecurrenceRule::occurrences(const QDateTime &first,
                                                              const QDateTime &from,
                                                              const QDateTime &to) const
{
    QList<Occurrence> found;
    walk(first.date(), [&](int index, const QDate &date) {
        const QDateTime start(date, first.time());
        // Dates ascend, so nothing after this one can fall in the range.
        if (start >= to)
            return false;
        if (start >= from)
            found.append({index, start});
        return true;
    });
    return found;
}

// Finds the first occurrence that has at least the given index, starts at or after from and is not
// rejected by skip. Returns nothing if the walk ends first.
std::optional<RecurrenceRule::Occurrence> RecurrenceRule::next(
    const QDateTime &first, const QDateTime &from, int minimumIndex,
    const std::function<bool(int index)> &skip) const
{
    std::optional<Occurrence> found;
    walk(first.date(), [&](int index, const QDate &date) {
        const QDateTime start(date, first.time());
        // Returning true moves on to the next occurrence. skip may be an empty function, which is
        // tested before the call.
        if (index < minimumIndex || start < from || (skip && skip(index)))
            return true;
        found = Occurrence{index, start};
        return false;
    });
    return found;
}

// Empty for a negative index or one beyond the end of the series.
std::optional<QDateTime> RecurrenceRule::occurrence(const QDateTime &first, int index) const
{
    std::optional<QDateTime> found;
    if (index < 0)
        return found;
    walk(first.date(), [&](int i, const QDate &date) {
        if (i < index)
            return true;
        found = QDateTime(date, first.time());
        return false;
    });
    return found;
}

// Without a count the answer is the end date, which is invalid for an endless rule. With a count
// the series is walked to its end, so an earlier end date also limits the result.
QDate RecurrenceRule::lastDate(const QDateTime &first) const
{
    if (count <= 0)
        return until;
    QDate last;
    walk(first.date(), [&](int, const QDate &date) {
        last = date;
        return true;
    });
    return last;
}

// Writes parts joined by semicolons that fromText can read back, for example
// FREQ=WEEKLY;INTERVAL=1;BYDAY=SA,MO;WKST=SA.
QString RecurrenceRule::toText() const
{
    // Indexed by the enum's value, so both must keep the same order.
    static const char *const frequencies[] = {"DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
    QStringList parts;
    parts.append(s("FREQ=") + s(frequencies[int(frequency)]));
    parts.append(s("INTERVAL=") + QString::number(std::max(1, interval)));
    if (!weekDays.isEmpty() && (frequency == Frequency::Weekly || dayOfMonth == 0)) {
        QStringList days;
        for (int day : weekDays) {
            // Monthly and yearly days carry the ordinal in front, as in 2MO or -1FR; a weekly rule
            // has no use for it.
            const QString ordinal = frequency == Frequency::Weekly || weekOrdinal == 0
                ? QString() : QString::number(weekOrdinal);
            days.append(ordinal + QLatin1String(DayCodes[(day - 1) % 7]));
        }
        parts.append(s("BYDAY=") + days.join(QLatin1Char(',')));
    }
    if (dayOfMonth > 0 && (frequency == Frequency::Monthly || frequency == Frequency::Yearly))
        parts.append(s("BYMONTHDAY=") + QString::number(dayOfMonth));
    if (month > 0 && frequency == Frequency::Yearly)
        parts.append(s("BYMONTH=") + QString::number(month));
    parts.append(s("WKST=") + QLatin1String(DayCodes[(weekStart - 1) % 7]));
    if (count > 0)
        parts.append(s("COUNT=") + QString::number(count));
    if (until.isValid())
        parts.append(s("UNTIL=") + until.toString(QStringLiteral("yyyyMMdd")));
    return parts.join(QLatin1Char(';'));
}

// Accepts the parts in any order and ignores names it does not know. A bad value in a known part,
// or a missing FREQ, rejects the whole text.
std::optional<RecurrenceRule> RecurrenceRule::fromText(const QString &text)
{
    RecurrenceRule rule;
    bool haveFrequency = false;
    for (const QString &part : text.trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.section(QLatin1Char('='), 0, 0).trimmed().toUpper();
        const QString value = part.section(QLatin1Char('='), 1).trimmed();
        bool ok = true;
        if (name == QLatin1String("FREQ")) {
            const QString f = value.toUpper();
            if (f == QLatin1String("DAILY"))
                rule.frequency = Frequency::Daily;
            else if (f == QLatin1String("WEEKLY"))
                rule.frequency = Frequency::Weekly;
            else if (f == QLatin1String("MONTHLY"))
                rule.frequency = Frequency::Monthly;
            else if (f == QLatin1String("YEARLY"))
                rule.frequency = Frequency::Yearly;
            else
                return std::nullopt;
            haveFrequency = true;
        } else if (name == QLatin1String("INTERVAL")) {
            rule.interval = value.toInt(&ok);
            ok = ok && rule.interval >= 1;
        } else if (name == QLatin1String("BYDAY")) {
            for (const QString &item : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                // The last two characters are the day and what precedes them is the ordinal: -1FR
                // splits into -1 and FR. An item shorter than two characters matches no code and
                // is rejected before the ordinal is cut off.
                const QString code = item.right(2);
                const int day = dayFromCode(code);
                if (day == 0)
                    return std::nullopt;
                const QString ordinal = item.left(item.size() - 2);
                if (!ordinal.isEmpty()) {
                    rule.weekOrdinal = ordinal.toInt(&ok);
                    if (!ok)
                        return std::nullopt;
                }
                rule.weekDays.append(day);
            }
        } else if (name == QLatin1String("BYMONTHDAY")) {
            rule.dayOfMonth = value.toInt(&ok);
            ok = ok && rule.dayOfMonth >= 1 && rule.dayOfMonth <= 31;
        } else if (name == QLatin1String("BYMONTH")) {
            rule.month = value.toInt(&ok);
            ok = ok && rule.month >= 1 && rule.month <= 12;
        } else if (name == QLatin1String("WKST")) {
            rule.weekStart = dayFromCode(value);
            ok = rule.weekStart != 0;
        } else if (name == QLatin1String("COUNT")) {
            rule.count = value.toInt(&ok);
            // Zero is accepted and means no limit, as walk applies a count just when it is
            // positive.
            ok = ok && rule.count >= 0;
        } else if (name == QLatin1String("UNTIL")) {
            // Reads the first eight characters, so a time written after the date is dropped.
            rule.until = QDate::fromString(value.left(8), QStringLiteral("yyyyMMdd"));
            ok = rule.until.isValid();
        }
        if (!ok)
            return std::nullopt;
    }
    if (!haveFrequency)
        return std::nullopt;
    return rule;
}

// Empty data means no recurrence, and text that cannot be parsed gives the same empty result.
std::optional<RecurrenceRule> RecurrenceRule::decode(const QByteArray &stored)
{
    if (stored.isEmpty())
        return std::nullopt;
    return fromText(QString::fromUtf8(stored));
}

QString RecurrenceRule::describe() const
{
    QString text;
    QStringList days;
    for (int day : weekDays)
        days.append(arabicDayName(day));
    const QString dayList = days.join(s(" و"));
    static const char *const ordinals[] = {"الأول", "الثاني", "الثالث", "الرابع", "الخامس"};
    // Clamped to 1 to 5 as in dayInMonth, so the words name the same ordinal that the date
    // calculation uses.
    const QString ordinal = weekOrdinal < 0 ? s("الأخير")
        : s(ordinals[std::clamp(weekOrdinal, 1, 5) - 1]);
    const QString byWeekday = s("يوم ") + dayList + QLatin1Char(' ') + ordinal + s(" من الشهر");
    switch (frequency) {
    case Frequency::Daily:
        text = every(interval, "يوم", "يومين", "أيام", "يوماً");
        break;
    case Frequency::Weekly:
        text = every(interval, "أسبوع", "أسبوعين", "أسابيع", "أسبوعاً") + s(" يوم ") + dayList;
        break;
    case Frequency::Monthly:
        text = every(interval, "شهر", "شهرين", "أشهر", "شهراً") + QLatin1Char(' ')
            + (dayOfMonth > 0 ? QString(s("في اليوم ") + QString::number(dayOfMonth)) : byWeekday);
        break;
    case Frequency::Yearly:
        // byWeekday ends with the five-letter word for "the month"; cutting those letters off
        // leaves the preposition, and the month's name takes their place.
        text = every(interval, "سنة", "سنتين", "سنوات", "سنة") + QLatin1Char(' ')
            + (dayOfMonth > 0 ? QString(s("في ") + QString::number(dayOfMonth) + QLatin1Char(' ')
                                        + arabicMonthName(month))
                              : QString(byWeekday.left(byWeekday.size() - 5)
                                        + arabicMonthName(month)));
        break;
    }
    if (count > 0)
        text += s("، ") + QString::number(count) + s(" مرات");
    if (until.isValid())
        text += s("، حتى ") + until.toString(QStringLiteral("yyyy/MM/dd"));
    return text;
}

} // namespace Platform

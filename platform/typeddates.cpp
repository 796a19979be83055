/*
 * Turns typed text into a QDate or QTime and words the Arabic messages for text that is refused.
 * Both readers first bring the digits to Latin and trim, answer an empty text with a null value,
 * then have digitRuns cut the rest into pieces whose lengths are checked before they become
 * numbers. Whether the day or time exists is left to QDate and QTime.
 */
#include "typeddates.h"

#include "clock.h"
#include "typeddigits.h"

#include <QList>
#include <QStringView>

namespace Platform {

namespace {

bool isLatinDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The runs of digits of `text`, one of `separators` between each two of them; nothing when any
// other character is in the text, or a separator stands at either end or next to another.
std::optional<QList<QStringView>> digitRuns(QStringView text, QStringView separators)
{
    QList<QStringView> runs;
    qsizetype start = 0;
    // Runs one step past the last character, so the final run is closed by the same code as the
    // others; the size checks keep that step from reading text[at].
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && isLatinDigit(text[at]))
            continue;
        if (at < text.size() && !separators.contains(text[at]))
            return std::nullopt;
        // An empty run: in "1//2" the second "/" is met at 2, where start already stands.
        if (at == start)
            return std::nullopt;
        runs.append(text.mid(start, at - start));
        start = at + 1;
    }
    return runs;
}

bool sizeWithin(QStringView run, qsizetype least, qsizetype most)
{
    return run.size() >= least && run.size() <= most;
}

// A year written with two digits, in the century that puts it at most 20 years ahead.
int fullYear(int twoDigits)
{
    const int thisYear = Platform::Clock::today().year();
    // In 2026, 46 stays 2046 while 47 gives 2047 and falls back to 1947. The other branch serves
    // the end of a century: in 2085, 05 gives 2005 and moves on to 2105.
    int year = thisYear - thisYear % 100 + twoDigits;
    if (year > thisYear + 20)
        year -= 100;
    else if (year <= thisYear - 80)
        year += 100;
    return year;
}

} // namespace

std::optional<QDate> readTypedDate(const QString &typed)
{
    const QString text = latinDigits(typed).trimmed();
    if (text.isEmpty())
        return QDate();
    // The runs are views into `text`, which must outlive them.
    const std::optional<QList<QStringView>> runs = digitRuns(text, u"/-.\\");
    if (!runs)
        return std::nullopt;
    QStringView day;
    QStringView month;
    QStringView year;
    if (runs->size() == 1) {
        // The digits alone: ddMMyyyy or ddMMyy.
        const QStringView digits = runs->first();
        if (digits.size() != 8 && digits.size() != 6)
            return std::nullopt;
        day = digits.first(2);
        month = digits.mid(2, 2);
        // Whatever follows day and month: four digits of eight, two of six.
        year = digits.mid(4);
    } else if (runs->size() == 3 && runs->at(0).size() == 4) {
        year = runs->at(0);
        month = runs->at(1);
        day = runs->at(2);
    } else if (runs->size() == 3) {
        day = runs->at(0);
        month = runs->at(1);
        year = runs->at(2);
        if (year.size() != 2 && year.size() != 4)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!sizeWithin(day, 1, 2) || !sizeWithin(month, 1, 2))
        return std::nullopt;
    const int fullYearNumber = year.size() == 2 ? fullYear(year.toInt()) : year.toInt();
    if (fullYearNumber < 1900)
        return std::nullopt;
    const QDate date(fullYearNumber, month.toInt(), day.toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> readTypedTime(const QString &typed)
{
    const QString text = latinDigits(typed).trimmed();
    if (text.isEmpty())
        return QTime();
    std::optional<QList<QStringView>> runs = digitRuns(text, u":");
    // Must come before the count check below, which refuses a single run; "900" stays one run and
    // is refused there.
    if (runs && runs->size() == 1 && runs->first().size() == 4) {
        // The digits alone, hhmm: "0900" is 09:00, as a date is typed whole.
        const QStringView digits = runs->first();
        runs = QList<QStringView>{digits.first(2), digits.mid(2)};
    }
    if (!runs || runs->size() < 2 || runs->size() > 3 || !sizeWithin(runs->at(0), 1, 2))
        return std::nullopt;
    // Minutes and seconds need both digits; only the hour may have one.
    for (qsizetype i = 1; i < runs->size(); ++i)
        if (runs->at(i).size() != 2)
            return std::nullopt;
    const QTime time(runs->at(0).toInt(), runs->at(1).toInt(),
                     runs->size() == 3 ? runs->at(2).toInt() : 0);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString typedDateRefusal(const QString &typed)
{
    // Quotes the text with the digits as typed, not their Latin form.
    return QStringLiteral("تاريخ غير صحيح: ") + typed.trimmed()
        + QStringLiteral("\nاكتب اليوم ثم الشهر ثم السنة، مثل 13/12/2026");
}

QString typedTimeRefusal(const QString &typed)
{
    return QStringLiteral("وقت غير صحيح: ") + typed.trimmed()
        + QStringLiteral("\nاكتب الساعة ثم الدقائق، مثل 18:30");
}

} // namespace Platform

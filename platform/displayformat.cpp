#include "displayformat.h"

#include "rounding.h"
#include "typednumber.h"

#include <QStringList>

#include <cmath>

namespace Platform {

namespace {

QString formatSection(double value, const QString &section, bool keepSign)
{
    const qsizetype firstDigit = [&] {
        for (qsizetype i = 0; i < section.size(); ++i)
            if (section[i] == QLatin1Char('#') || section[i] == QLatin1Char('0'))
                return i;
        return qsizetype(-1);
    }();
    if (firstDigit < 0)
        return section;
    qsizetype lastDigit = firstDigit;
    for (qsizetype i = firstDigit; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',')
            || c == QLatin1Char('.'))
            lastDigit = i;
        else
            break;
    }
    const QString prefix = section.left(firstDigit);
    const QString suffix = section.mid(lastDigit + 1);
    const QString pattern = section.mid(firstDigit, lastDigit - firstDigit + 1);

    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString wholePattern = point < 0 ? pattern : pattern.left(point);
    const QString fractionPattern = point < 0 ? QString() : pattern.mid(point + 1);
    const bool grouping = wholePattern.contains(QLatin1Char(','));
    const int minimumWholeDigits = int(wholePattern.count(QLatin1Char('0')));
    const int maxDecimals = int(fractionPattern.size());
    const int minDecimals = int(fractionPattern.count(QLatin1Char('0')));

    const double rounded = roundTo(value, maxDecimals);
    const bool negative = rounded < 0;
    QString digits = QString::number(std::abs(rounded), 'f', maxDecimals);
    QString whole = digits;
    QString fraction;
    if (maxDecimals > 0) {
        whole = digits.section(QLatin1Char('.'), 0, 0);
        fraction = digits.section(QLatin1Char('.'), 1, 1);
        while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
    }
    if (whole == QLatin1String("0") && minimumWholeDigits == 0)
        whole.clear();
    while (whole.size() < minimumWholeDigits)
        whole.prepend(QLatin1Char('0'));
    if (grouping) {
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    QString text = whole;
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    if (negative && keepSign)
        text.prepend(QLatin1Char('-'));
    return prefix + text + suffix;
}

} // namespace

QString formatNumber(double value, const QString &format)
{
    if (format.isEmpty())
        return plainFigure(value);
    const QStringList sections = format.split(QLatin1Char(';'));
    if (sections.size() > 1 && value < 0)
        return formatSection(-value, sections.at(1), false);
    return formatSection(value, sections.at(0), true);
}

} // namespace Platform

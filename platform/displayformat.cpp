/*
 * Turns numbers into text by display formats and tells how many decimals such a format shows or
 * accepts. A format is cut at ';' and sectionParts takes a section apart; formatting and the
 * decimal queries share that parser, so they agree on where the digits lie. formatNumber picks the
 * section by the number's sign, and formatSection rounds, trims, pads and groups. Two further
 * helpers tell figures from words and isolate them in right-to-left text.
 */
#include "displayformat.h"

#include "rounding.h"
#include "typednumber.h"

#include <QStringList>

#include <cmath>
#include <optional>

namespace Platform {

namespace {

// A format section taken apart: the text before and after its digits and the digit pattern.
struct Section
{
    QString prefix;
    QString pattern;   // '#', '0', ',' and '.'; empty when the section has no digits
    QString suffix;
};

// The pattern runs from the first '#' or '0' to the end of the unbroken run of pattern characters:
// "a #,##0.00 b" gives "a ", "#,##0.00" and " b". Without a digit sign the whole section is
// prefix, and the empty pattern tells callers so.
Section sectionParts(const QString &section)
{
    const qsizetype firstDigit = [&] {
        for (qsizetype i = 0; i < section.size(); ++i)
            if (section[i] == QLatin1Char('#') || section[i] == QLatin1Char('0'))
                return i;
        return qsizetype(-1);
    }();
    if (firstDigit < 0)
        return {section, QString(), QString()};
    qsizetype lastDigit = firstDigit;
    for (qsizetype i = firstDigit; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',')
            || c == QLatin1Char('.'))
            lastDigit = i;
        else
            break;
    }
    return {section.left(firstDigit), section.mid(firstDigit, lastDigit - firstDigit + 1),
            section.mid(lastDigit + 1)};
}

// The digits after the point of a digit pattern.
QString fractionPattern(const QString &pattern)
{
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    return point < 0 ? QString() : pattern.mid(point + 1);
}

// The digits after the point of a format's first section; nothing for an empty format or one
// without digits.
std::optional<QString> fractionOfFormat(const QString &format)
{
    if (format.isEmpty())
        return std::nullopt;
    const Section parts = sectionParts(format.section(QLatin1Char(';'), 0, 0));
    if (parts.pattern.isEmpty())
        return std::nullopt;
    return fractionPattern(parts.pattern);
}

// keepSign is false for a negative section, whose own text has to show the sign. A section without
// digits is returned as it stands, without the number. Traced: -1234.5 in "#,##0.00" gives the
// digits "1234.50", the whole part becomes "1,234", and the result is "-1,234.50".
QString formatSection(double value, const QString &section, bool keepSign)
{
    const Section parts = sectionParts(section);
    if (parts.pattern.isEmpty())
        return section;
    const QString &prefix = parts.prefix;
    const QString &suffix = parts.suffix;
    const QString &pattern = parts.pattern;

    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString wholePattern = point < 0 ? pattern : pattern.left(point);
    const QString fraction = fractionPattern(pattern);
    const bool grouping = wholePattern.contains(QLatin1Char(','));
    const int minimumWholeDigits = int(wholePattern.count(QLatin1Char('0')));
    const int maxDecimals = int(fraction.size());
    const int minDecimals = int(fraction.count(QLatin1Char('0')));

    // The sign is taken after rounding, so that -0.001 in "0.00" is written "0.00" and not
    // "-0.00".
    const double rounded = roundTo(value, maxDecimals);
    const bool negative = rounded < 0;
    QString digits = QString::number(std::abs(rounded), 'f', maxDecimals);
    QString whole = digits;
    QString decimals;
    if (maxDecimals > 0) {
        whole = digits.section(QLatin1Char('.'), 0, 0);
        decimals = digits.section(QLatin1Char('.'), 1, 1);
        // Zeros are cut only down to the decimals marked '0': in "0.0##", 1.5 goes from "1.500" to
        // "1.5", and 2 stops at "2.0".
        while (decimals.size() > minDecimals && decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
    }
    // Without a '0' before the point a lone zero is dropped: 0.5 in "#.##" is ".5", and zero in
    // "#" leaves no digits at all.
    if (whole == QLatin1String("0") && minimumWholeDigits == 0)
        whole.clear();
    while (whole.size() < minimumWholeDigits)
        whole.prepend(QLatin1Char('0'));
    if (grouping) {
        // Works from the right, so a comma put in never moves the places still to come: "1234567"
        // takes one at 4, then at 1. Stopping above 0 keeps "123" from becoming ",123".
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    QString text = whole;
    if (!decimals.isEmpty())
        text += QLatin1Char('.') + decimals;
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
    // The magnitude is passed on, since the second section is written without a sign. Sections
    // after the second are not used.
    if (sections.size() > 1 && value < 0)
        return formatSection(-value, sections.at(1), false);
    return formatSection(value, sections.at(0), true);
}

// Goes by the Unicode direction of each character: one letter settles it as no figure, and at
// least one European or Arabic digit is needed, so "-" and an empty text are no figures either.
bool readsAsFigure(const QString &text)
{
    bool digit = false;
    for (const QChar c : text) {
        const QChar::Direction direction = c.direction();
        if (direction == QChar::DirL || direction == QChar::DirR || direction == QChar::DirAL)
            return false;
        digit = digit || direction == QChar::DirEN || direction == QChar::DirAN;
    }
    return digit;
}

// The two marks open and close the isolate and must stay paired. They are part of the returned
// text, which is therefore for showing, not for reading back as a number.
QString isolatedFigure(const QString &figure)
{
    return QChar(0x2066) + figure + QChar(0x2069);
}

int formatDecimals(const QString &format)
{
    const std::optional<QString> fraction = fractionOfFormat(format);
    return fraction ? int(fraction->size()) : -1;
}

int typedDecimals(const QString &format)
{
    const std::optional<QString> fraction = fractionOfFormat(format);
    if (!fraction)
        return -1;
    const int required = int(fraction->count(QLatin1Char('0')));
    return required > 0 ? required : int(fraction->size());
}

QString editingFormat(const QString &format)
{
    const std::optional<QString> fraction = fractionOfFormat(format);
    if (!fraction)
        return {};
    // The leading '0' makes a half read "0.5" in the box rather than ".5".
    return fraction->isEmpty() ? QStringLiteral("0") : QStringLiteral("0.") + *fraction;
}

} // namespace Platform

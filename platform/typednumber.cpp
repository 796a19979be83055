#include "typednumber.h"

#include "typeddigits.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace Platform {

namespace {

constexpr char16_t Backspace = 8;
constexpr char16_t Enter = 13;
constexpr char16_t ArabicComma = 0x060C;
constexpr char16_t ArabicThousandsSeparator = 0x066C;
// The most significant digits a REAL column holds to the last unit.
constexpr int HeldDigits = 15;

bool isLatinDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A comma as typed: the Latin one or the Arabic one.
bool isComma(QChar c)
{
    return c == QLatin1Char(',') || c == QChar(ArabicComma);
}

// A key that marks the decimals: ".", the Arabic decimal separator (read as ".") or a comma.
bool isDecimalMarkKey(QChar latin)
{
    return latin == QLatin1Char('.') || isComma(latin);
}

// Marks that only steer the reading direction: copied right-to-left text may carry them.
bool isDirectionMark(QChar c)
{
    const char16_t code = c.unicode();
    return code == 0x200E || code == 0x200F || code == 0x061C || (code >= 0x202A && code <= 0x202E)
        || (code >= 0x2066 && code <= 0x2069);
}

// A typed number taken apart: the sign and the Latin digits on each side of the decimal mark.
struct Figure
{
    bool negative = false;
    QString whole;
    QString fraction;
};

// Whether `whole` (digits and the grouping marks ',') groups its digits by three.
bool groupsByThree(const QString &whole)
{
    const QStringList groups = whole.split(QLatin1Char(','));
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const qsizetype size = groups.at(i).size();
        if (i == 0 ? (size < 1 || size > 3) : size != 3)
            return false;
    }
    return true;
}

// Takes a typed text apart; none when it is no number. `empty` tells an empty text.
std::optional<Figure> figureOf(const QString &typed, bool &empty)
{
    QString text;
    text.reserve(typed.size());
    for (const QChar c : typed)
        if (!isDirectionMark(c))
            text += isComma(c) ? QChar(u',') : latinDigit(c);
    text = text.trimmed();
    empty = text.isEmpty();
    Figure figure;
    if (text.startsWith(QLatin1Char('-'))) {
        figure.negative = true;
        text.remove(0, 1);
    }
    const qsizetype points = text.count(QLatin1Char('.'));
    const qsizetype commas = text.count(QLatin1Char(','));
    const bool groupedArabic = text.contains(QChar(ArabicThousandsSeparator));
    if (points > 1)
        return std::nullopt;
    // A lone comma is the decimal mark; commas beside a point, or several, group thousands.
    if (points == 0 && commas == 1 && !groupedArabic)
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    text.replace(QChar(ArabicThousandsSeparator), QLatin1Char(','));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    figure.fraction = point < 0 ? QString() : text.mid(point + 1);
    if (whole.contains(QLatin1Char(','))) {
        if (!groupsByThree(whole))
            return std::nullopt;
        whole.remove(QLatin1Char(','));
    }
    figure.whole = whole;
    for (const QString *digits : {&figure.whole, &figure.fraction})
        for (const QChar c : *digits)
            if (!isLatinDigit(c))
                return std::nullopt;
    if (figure.whole.isEmpty() && figure.fraction.isEmpty())
        return std::nullopt;
    // Leading zeros of the whole part and trailing zeros of the fraction say nothing.
    while (figure.whole.startsWith(QLatin1Char('0')))
        figure.whole.remove(0, 1);
    while (figure.fraction.endsWith(QLatin1Char('0')))
        figure.fraction.chop(1);
    return figure;
}

// The digits that count: from the first non-zero one to the last one.
int significantDigits(const Figure &figure)
{
    if (!figure.whole.isEmpty())
        return int(figure.whole.size() + figure.fraction.size());
    qsizetype zeros = 0;
    while (zeros < figure.fraction.size() && figure.fraction.at(zeros) == QLatin1Char('0'))
        ++zeros;
    return int(figure.fraction.size() - zeros);
}

QString latinText(const Figure &figure)
{
    QString text = figure.whole.isEmpty() ? QStringLiteral("0") : figure.whole;
    if (!figure.fraction.isEmpty())
        text += QLatin1Char('.') + figure.fraction;
    if (figure.negative && text != QLatin1String("0"))
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace

QChar numberKey(QChar typed, const QString &text, int position, NumberKeys keys)
{
    if (typed == QChar(Backspace) || typed == QChar(Enter))
        return typed;
    const bool sign = keys == NumberKeys::SignedWhole || keys == NumberKeys::SignedDecimal;
    const bool decimals = keys == NumberKeys::Decimal || keys == NumberKeys::SignedDecimal;
    const bool leadingMinus = text.startsWith(QLatin1Char('-'));
    const QChar latin = latinDigit(typed);
    if (latin == QLatin1Char('-'))
        return sign && position == 0 && !leadingMinus ? latin : QChar();
    if (position == 0 && leadingMinus)
        return {};
    if (isLatinDigit(latin))
        return latin;
    if (isDecimalMarkKey(latin)) {
        const bool marked = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
            return isDecimalMarkKey(latinDigit(c));
        });
        return decimals && !marked ? QLatin1Char('.') : QChar();
    }
    return {};
}

NumberReading readTypedNumber(const QString &typed, double &value)
{
    bool empty = false;
    const std::optional<Figure> figure = figureOf(typed, empty);
    if (!figure)
        return empty ? NumberReading::Empty : NumberReading::NotANumber;
    if (significantDigits(*figure) > HeldDigits)
        return NumberReading::TooLong;
    value = latinText(*figure).toDouble();
    return NumberReading::Number;
}

NumberReading readTypedWholeNumber(const QString &typed, qlonglong &value)
{
    bool empty = false;
    const std::optional<Figure> figure = figureOf(typed, empty);
    if (!figure)
        return empty ? NumberReading::Empty : NumberReading::NotANumber;
    if (!figure->fraction.isEmpty())
        return NumberReading::NotWhole;
    bool ok = false;
    const qlonglong whole = latinText(*figure).toLongLong(&ok);
    if (!ok)
        return NumberReading::TooLong;
    value = whole;
    return NumberReading::Number;
}

double typedNumber(const QString &typed, bool *ok)
{
    double value = 0;
    const bool read = readTypedNumber(typed, value) == NumberReading::Number;
    if (ok)
        *ok = read;
    return read ? value : 0;
}

qlonglong typedWholeNumber(const QString &typed, bool *ok)
{
    qlonglong value = 0;
    const bool read = readTypedWholeNumber(typed, value) == NumberReading::Number;
    if (ok)
        *ok = read;
    return read ? value : 0;
}

int typedInt(const QString &typed, bool *ok)
{
    bool read = false;
    const qlonglong value = typedWholeNumber(typed, &read);
    read = read && value >= std::numeric_limits<int>::min()
        && value <= std::numeric_limits<int>::max();
    if (ok)
        *ok = read;
    return read ? int(value) : 0;
}

QString numberRefusal(NumberReading reading, const QString &typed)
{
    const QString text = typed.trimmed();
    switch (reading) {
    case NumberReading::TooLong:
        return QStringLiteral("الرقم أطول مما يمكن حفظه: ") + text;
    case NumberReading::NotWhole:
        return QStringLiteral("هذا الحقل يقبل الأعداد الصحيحة فقط: ") + text;
    case NumberReading::Number:
    case NumberReading::Empty:
    case NumberReading::NotANumber:
        break;
    }
    return QStringLiteral("قيمة غير صحيحة: ") + text;
}

QString plainFigure(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == std::trunc(value) && std::abs(value) < 1e17)
        return QString::number(qlonglong(value));
    // d.dddddddddddddde±x: the first 15 significant digits and the place of the first one.
    const QString scientific = QString::number(std::abs(value), 'e', HeldDigits - 1);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.left(e).remove(QLatin1Char('.'));
    const int exponent = scientific.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString text;
    if (exponent < 0) {
        text = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else if (digits.size() <= exponent + 1) {
        text = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    } else {
        text = digits;
        text.insert(exponent + 1, QLatin1Char('.'));
    }
    if (value < 0 && text != QLatin1String("0"))
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace Platform

#include "typednumber.h"

#include "displayformat.h"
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

// A comma that groups thousands: the Latin one or the Arabic thousands separator.
bool isGroupingComma(QChar c)
{
    return c == QLatin1Char(',') || c == QChar(ArabicThousandsSeparator);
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

bool allLatinDigits(const QString &digits)
{
    return std::all_of(digits.cbegin(), digits.cend(), isLatinDigit);
}

// Splits an unsigned text of digits, grouping commas ',' and at most one point '.' into its
// whole part and fraction; none when the commas group no thousands or anything else is there.
std::optional<Figure> splitFigure(const QString &text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    Figure figure;
    figure.whole = point < 0 ? text : text.left(point);
    figure.fraction = point < 0 ? QString() : text.mid(point + 1);
    if (figure.whole.contains(QLatin1Char(','))) {
        if (!groupsByThree(figure.whole))
            return std::nullopt;
        figure.whole.remove(QLatin1Char(','));
    }
    if (!allLatinDigits(figure.whole) || !allLatinDigits(figure.fraction)
        || (figure.whole.isEmpty() && figure.fraction.isEmpty()))
        return std::nullopt;
    // Leading zeros of the whole part and trailing zeros of the fraction say nothing.
    while (figure.whole.startsWith(QLatin1Char('0')))
        figure.whole.remove(0, 1);
    while (figure.fraction.endsWith(QLatin1Char('0')))
        figure.fraction.chop(1);
    return figure;
}

// Takes a typed text apart into `figure`: Number, Empty, NotANumber or MisplacedComma.
NumberReading figureOf(const QString &typed, Figure &figure)
{
    QString text;
    text.reserve(typed.size());
    for (const QChar c : typed)
        if (!isDirectionMark(c))
            text += isGroupingComma(c) ? QChar(u',') : latinDigit(c);
    text = text.trimmed();
    if (text.isEmpty())
        return NumberReading::Empty;
    bool negative = false;
    if (text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text.remove(0, 1);
    }
    if (text.count(QLatin1Char('.')) > 1)
        return NumberReading::NotANumber;
    // Every comma grouping thousands; failing that, a lone Arabic comma as the decimal mark.
    QString grouped = text;
    grouped.replace(QChar(ArabicComma), QLatin1Char(','));
    std::optional<Figure> read = splitFigure(grouped);
    if (!read && !text.contains(QLatin1Char('.')) && text.count(QChar(ArabicComma)) == 1) {
        QString marked = text;
        marked.replace(QChar(ArabicComma), QLatin1Char('.'));
        read = splitFigure(marked);
    }
    if (read) {
        figure = *read;
        figure.negative = negative;
        return NumberReading::Number;
    }
    // A number but for its commas: they stand where no thousands are grouped.
    QString bare = grouped;
    bare.remove(QLatin1Char(','));
    const bool commas = bare.size() != grouped.size();
    return commas && splitFigure(bare) ? NumberReading::MisplacedComma : NumberReading::NotANumber;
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
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (latin == QLatin1Char('.'))
        return decimals && point < 0 ? latin : QChar();
    // Commas group the whole part: none in front of it nor after the point.
    const bool inWholePart = position > (leadingMinus ? 1 : 0) && (point < 0 || position <= point);
    if (isGroupingComma(latin))
        return decimals && inWholePart ? QLatin1Char(',') : QChar();
    if (latin == QChar(ArabicComma))
        return decimals && inWholePart ? latin : QChar();
    return {};
}

NumberReading readTypedNumber(const QString &typed, double &value, int decimals)
{
    Figure figure;
    const NumberReading reading = figureOf(typed, figure);
    if (reading != NumberReading::Number)
        return reading;
    if (significantDigits(figure) > HeldDigits)
        return NumberReading::TooLong;
    if (decimals >= 0 && figure.fraction.size() > decimals)
        return decimals == 0 ? NumberReading::NotWhole : NumberReading::TooManyDecimals;
    value = latinText(figure).toDouble();
    return NumberReading::Number;
}

NumberReading readTypedWholeNumber(const QString &typed, qlonglong &value)
{
    Figure figure;
    const NumberReading reading = figureOf(typed, figure);
    if (reading != NumberReading::Number)
        return reading;
    if (!figure.fraction.isEmpty())
        return NumberReading::NotWhole;
    bool ok = false;
    const qlonglong whole = latinText(figure).toLongLong(&ok);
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

QString numberRefusal(NumberReading reading, const QString &typed, int decimals)
{
    const QString text = typed.trimmed();
    switch (reading) {
    case NumberReading::TooLong:
        return QStringLiteral("الرقم أطول مما يمكن حفظه: ") + text;
    case NumberReading::NotWhole:
        return QStringLiteral("هذا الحقل يقبل الأعداد الصحيحة فقط: ") + text;
    case NumberReading::MisplacedComma:
        // The figures held left to right among the Arabic words, the typed one last.
        return QStringLiteral("الفاصلة تفصل آلاف الرقم فقط (")
            + isolatedFigure(QStringLiteral("1,200"))
            + QStringLiteral(")، والكسر يكتب بعد النقطة (")
            + isolatedFigure(QStringLiteral("12.5")) + QStringLiteral("): ")
            + isolatedFigure(text);
    case NumberReading::TooManyDecimals:
        return QStringLiteral("عدد المنازل العشرية في هذا الحقل %1 على الأكثر: ").arg(decimals) + text;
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

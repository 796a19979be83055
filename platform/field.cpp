/*
 * Reads, writes and formats one column of a dataset's current row; a field keeps settings but no
 * value of its own. The typed getters start from value() and go by the type the value really has,
 * which may differ from the field's declared type. setValue checks the decimals of typed numbers
 * and leaves the rest of the write to the dataset. The static functions work on any value, type
 * and format, without a field or a row.
 */
#include "field.h"

#include "dataset.h"
#include "displayformat.h"
#include "errors.h"
#include "typeddates.h"
#include "typednumber.h"

#include <cmath>

namespace Platform {

namespace {

// The number a text typed into a field of `type` (Integer or Float) stands for; throws
// RuleError naming the text when it is no number, has more digits than the column holds or a
// fraction where the column holds whole numbers.
QVariant numberOfText(const QString &text, FieldType type)
{
    NumberReading reading;
    QVariant number;
    if (type == FieldType::Integer) {
        qlonglong whole = 0;
        reading = readTypedWholeNumber(text, whole);
        number = whole;
    } else {
        double real = 0;
        reading = readTypedNumber(text, real);
        number = real;
    }
    // An empty text is refused here too, so callers must deal with blanks first, as convert does.
    if (reading != NumberReading::Number)
        throw RuleError(numberRefusal(reading, text));
    return number;
}

} // namespace

// The dataset is kept by reference and must outlive the field. m_index is still -1 at this point,
// and value() needs the real index for its direct cell read.
Field::Field(Dataset &dataset, const QString &name, FieldType type, FieldKind kind, int width)
    : m_dataset(dataset)
    , m_name(name)
    , m_type(type)
    , m_kind(kind)
    , m_width(width)
{
}

QVariant Field::value() const
{
    // A query's current row read a cell at a time, while the dataset is open.
    const Dataset &dataset = m_dataset;
    // The direct read fits only while the active row is the dataset's own buffer. When another row
    // is active, as during calculation, the value has to come through readValue.
    if (dataset.m_currentCells && dataset.m_active == &dataset.m_buffer)
        return dataset.currentCell(m_index, m_type);
    return dataset.readValue(*this);
}

bool Field::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
        // Account and item numbers are doubles holding whole numbers: every digit is kept.
        return plainFigure(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        // The empty format keeps this text independent of the display format set on the field.
        return displayTextOf(v, m_type, QString());
    default:
        return v.toString();
    }
}

// The value must fit an int; asLongLong keeps wider numbers whole.
int Field::asInt() const
{
    return int(asLongLong());
}

qlonglong Field::asLongLong() const
{
    return longLongOf(value());
}

qlonglong Field::longLongOf(const QVariant &value)
{
    // llround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (value.typeId() == QMetaType::Double)
        return qlonglong(std::llround(value.toDouble()));
    return value.toLongLong();
}

double Field::asFloat() const
{
    return value().toDouble();
}

bool Field::asBool() const
{
    const QVariant v = value();
    // A text is true when it says "true" in any case or is a whole number other than 0, so "-1" is
    // true while "0", "yes" and an empty text are false. QVariant's own toBool would take "yes" as
    // true.
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || (text.toLongLong() != 0);
    }
    return v.toBool();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    // A QDateTime needs a date to be valid, so a bare time is put on this fixed day; only its time
    // part carries meaning.
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

QTime Field::asTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    // A bare date counts as midnight, in step with asDateTime; QVariant has no conversion from a
    // date to a time.
    if (v.typeId() == QMetaType::QDate)
        return QTime(0, 0);
    return v.toTime();
}

QByteArray Field::asBytes() const
{
    return value().toByteArray();
}

namespace {

// A date, a date and a time, or a time of day (told by its ":") as typed or shown: day first as
// the boxes and cells show them, or in the stored forms. Throws a RuleError saying how to type
// it when the text is none of them.
QVariant typedDateOrTime(const QString &text)
{
    if (const std::optional<QDate> date = readTypedDate(text))
        return QVariant(*date);
    // The time is what follows the last space: "05/03/2024 14:30" splits into "05/03/2024" and
    // "14:30". If either half fails, the text goes on to the checks below.
    const qsizetype space = text.lastIndexOf(QLatin1Char(' '));
    if (space > 0) {
        const std::optional<QDate> date = readTypedDate(text.left(space));
        const std::optional<QTime> time = readTypedTime(text.mid(space + 1));
        if (date && time && date->isValid() && time->isValid())
            return QVariant(QDateTime(*date, *time));
    }
    // The ':' decides which refusal the user reads: without one the text is taken as a mistyped
    // date, with one as a mistyped time.
    if (!text.contains(QLatin1Char(':')))
        throw RuleError(typedDateRefusal(text));
    const std::optional<QTime> time = readTypedTime(text);
    if (!time)
        throw RuleError(typedTimeRefusal(text));
    return QVariant(*time);
}

} // namespace

// Null becomes an invalid QVariant whatever the type. Blank text does the same for numbers and
// dates, while a Text field keeps it as typed and a Boolean reads it as false. Typed text is read
// strictly and may throw; a double given to an Integer field is rounded instead.
QVariant Field::convert(const QVariant &value, FieldType type)
{
    if (!value.isValid() || value.isNull())
        return {};
    const bool emptyText = value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty();
    switch (type) {
    case FieldType::Integer: {
        if (emptyText)
            return {};
        if (value.typeId() == QMetaType::QString)
            return numberOfText(value.toString(), type);
        // The same rounding as longLongOf, so a double reads as the same whole number before and
        // after conversion.
        if (value.typeId() == QMetaType::Double)
            return QVariant(qlonglong(std::llround(value.toDouble())));
        bool ok = false;
        const qlonglong whole = value.toLongLong(&ok);
        if (ok)
            return QVariant(whole);
        const double real = value.toDouble(&ok);
        if (ok)
            return QVariant(qlonglong(std::llround(real)));
        throw RuleError(QStringLiteral("قيمة غير صحيحة: ") + value.toString());
    }
    case FieldType::Float: {
        if (emptyText)
            return {};
        if (value.typeId() == QMetaType::QString)
            return numberOfText(value.toString(), type);
        bool ok = false;
        const double real = value.toDouble(&ok);
        if (!ok)
            throw RuleError(QStringLiteral("قيمة غير صحيحة: ") + value.toString());
        return QVariant(real);
    }
    case FieldType::Boolean:
        if (value.typeId() == QMetaType::QString)
            return QVariant(value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                            || value.toString().toLongLong() != 0);
        return QVariant(value.toBool());
    case FieldType::Text:
        return QVariant(value.toString());
    case FieldType::DateTime:
        if (emptyText)
            return {};
        if (value.typeId() == QMetaType::QString)
            return typedDateOrTime(value.toString().trimmed());
        // Values other than text pass unchanged, so such a field can hold a QDate, a QDateTime or
        // a QTime; the date getters branch on the value's type for this reason.
        return value;
    case FieldType::Blob:
    case FieldType::Variant:
        return value;
    }
    return value;
}

// Only text for a Float field whose format has digits is checked here; a double set by code is not
// held to the format's decimals. The check comes before the write, so a refusal leaves the row as
// it was: "1.234" under "#,##0.00" may have two decimals and is refused. The number read serves
// the check alone, and the original value is what writeValue receives.
void Field::setValue(const QVariant &value)
{
    const int decimals = m_type == FieldType::Float && value.typeId() == QMetaType::QString
        ? typedDecimals(m_displayFormat)
        : -1;
    if (decimals >= 0) {
        double number = 0;
        const QString typed = value.toString();
        const NumberReading reading = readTypedNumber(typed, number, decimals);
        if (reading == NumberReading::TooManyDecimals && !m_decimalsNote.isEmpty())
            throw RuleError(numberRefusal(reading, typed, decimals) + QLatin1Char('\n')
                            + m_decimalsNote);
        // Blank text is let through because it clears the field: convert turns it into null.
        if (reading != NumberReading::Number && reading != NumberReading::Empty)
            throw RuleError(numberRefusal(reading, typed, decimals));
    }
    m_dataset.writeValue(*this, value);
}

QString Field::displayText() const
{
    return displayTextOf(value(), m_type, m_displayFormat);
}

QString Field::editText() const
{
    return editTextOf(value(), m_type, m_displayFormat);
}

// Doubles alone take the editing format: 1234.5 under "##,###,##0.00" is edited as "1234.50".
// Dates and whole numbers ignore the display format here.
QString Field::editTextOf(const QVariant &value, FieldType type, const QString &format)
{
    if (value.typeId() == QMetaType::Double)
        return formatNumber(value.toDouble(), editingFormat(format));
    return displayTextOf(value, type, QString());
}

// The value's own type chooses the branch; `type` serves only to tell a provisional key from an
// ordinary number.
QString Field::displayTextOf(const QVariant &value, FieldType type, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : format);
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (!format.isEmpty())
            return dateTime.toString(format);
        // Midnight is taken as no time given, so the date stands alone. An explicit format,
        // handled above, is followed even at midnight.
        if (dateTime.time() == QTime(0, 0))
            return dateTime.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dateTime.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(format.isEmpty() ? QStringLiteral("HH:mm:ss") : format);
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        // A row's key until its save numbers it (and the keys linking its details to it) is
        // no number to show.
        if (type == FieldType::Integer && value.typeId() != QMetaType::Double
            && Dataset::isProvisionalKey(value.toLongLong()))
            return {};
        if (!format.isEmpty())
            return formatNumber(value.toDouble(), format);
        if (value.typeId() == QMetaType::Double)
            return plainFigure(value.toDouble());
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

} // namespace Platform

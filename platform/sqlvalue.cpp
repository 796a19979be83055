/*
 * Turns QVariant values into what SQLite stores and reads stored values back. On the way in, bind
 * passes doubles and the common integers straight to SQLite and sends the rest through toStorage,
 * where dates and times become fixed-width text and booleans become 0 or 1. On the way out, column
 * gives the value just as it is stored; turning a text back into a date is a separate step,
 * through dateFromStorage or dateFromUtf8. Those two choose the form by length: 10 for a date, 19
 * for a date and time, 8 for a time. Nothing is kept between calls.
 */
#include "sqlvalue.h"

#include <sqlite3.h>

#include <optional>

namespace Platform::SqlValue {

namespace {

// Writes `value` as `count` digits at `to`.
void putDigits(char16_t *to, int value, int count)
{
    // Filled from the last place backwards, so leading zeros come by themselves: 7 with a count of
    // 2 writes '7' at index 1, then 0 at index 0. A value with more digits than `count` would lose
    // its leading ones, so callers keep it in range.
    for (int i = count - 1; i >= 0; --i) {
        to[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
}

} // namespace

QString dateText(const QDate &date)
{
    // Written by hand (every bound date passes here); Qt's formatting for the rare others.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    // The buffer starts with undefined content, so all ten places must be written below: 0-3 year,
    // 4 dash, 5-6 month, 7 dash, 8-9 day.
    QString text(10, Qt::Uninitialized);
    auto *to = reinterpret_cast<char16_t *>(text.data());
    putDigits(to, date.year(), 4);
    to[4] = u'-';
    putDigits(to + 5, date.month(), 2);
    to[7] = u'-';
    putDigits(to + 8, date.day(), 2);
    return text;
}

QString dateTimeText(const QDateTime &dateTime)
{
    // Tested before anything else, so midnight gives ten characters and is read back as a QDate,
    // not a QDateTime. The comparison includes milliseconds: 00:00:00.500 is not midnight here and
    // keeps its time part, "00:00:00".
    if (dateTime.time() == QTime(0, 0))
        return dateText(dateTime.date());
    // The same year range that dateText writes by hand, so the date part has ten characters and
    // the whole text nineteen.
    if (dateTime.isValid() && dateTime.date().year() >= 1 && dateTime.date().year() <= 9999)
        return dateText(dateTime.date()) + QLatin1Char(' ') + timeText(dateTime.time());
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString timeText(const QTime &time)
{
    // An invalid QTime gives -1 for its hour, minute and second, which putDigits cannot write.
    if (!time.isValid())
        return time.toString(QStringLiteral("HH:mm:ss"));
    // Eight places, each written below. Fractions of a second are dropped, not rounded:
    // 09:05:07.900 becomes "09:05:07".
    QString text(8, Qt::Uninitialized);
    auto *to = reinterpret_cast<char16_t *>(text.data());
    putDigits(to, time.hour(), 2);
    to[2] = u':';
    putDigits(to + 3, time.minute(), 2);
    to[5] = u':';
    putDigits(to + 6, time.second(), 2);
    return text;
}

QVariant toStorage(const QVariant &value)
{
    // The invalid QVariant returned here is what bind turns into NULL.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return dateText(value.toDate());
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QTime:
        return timeText(value.toTime());
    case QMetaType::Bool:
        // The result is an int, so bind stores a boolean through its integer case.
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

namespace {

// A stored text as UTF-16 (a QString) or as UTF-8 bytes (SQLite's own copy); the stored forms of
// dates are ASCII, so both are read alike.
char16_t charAt(const QString &text, int at)
{
    return text[at].unicode();
}

// Goes through unsigned char because plain char may be signed: a byte such as 0xD9 then becomes
// 0x00D9 and is not sign-extended to 0xFFD9.
char16_t charAt(const char *text, int at)
{
    return char16_t(static_cast<unsigned char>(text[at]));
}

// The number written with `count` ASCII digits at `from`, or -1 when one is not a digit.
template<typename Text>
int digits(const Text &text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = charAt(text, i);
        // Compared with the ASCII range and not with QChar::isDigit, which also accepts the digits
        // of other scripts. "07" gives 0, then 0 * 10 + 7 = 7; -1 cannot be mistaken for a number,
        // since no sign is read.
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Does not check the length: the caller must know that the text reaches each position in `marks`.
// Here the switches on the size see to that.
template<typename Text>
bool separators(const Text &text, std::initializer_list<std::pair<int, char16_t>> marks)
{
    for (const auto &[at, mark] : marks)
        if (charAt(text, at) != mark)
            return false;
    return true;
}

// The stored forms read by hand (rows are read by the thousand); anything else goes to Qt's
// parser, which gives the same answer more slowly.
template<typename Text>
std::optional<QDate> quickDate(const Text &text, int from)
{
    // Reads ten characters from `from`. No value means the text does not have this form; a
    // well-formed but impossible date such as "2024-02-30" gives a QDate that is present but
    // invalid, and the callers treat the two differently.
    if (!separators(text, {{from + 4, u'-'}, {from + 7, u'-'}}))
        return std::nullopt;
    const int year = digits(text, from, 4);
    const int month = digits(text, from + 5, 2);
    const int day = digits(text, from + 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    return QDate(year, month, day);
}

template<typename Text>
std::optional<QTime> quickTime(const Text &text, int from)
{
    // Reads eight characters from `from`: with 11, the time part of a date-time, the colons are
    // expected at 13 and 16. As with quickDate, "25:00:00" gives an invalid QTime and not nothing.
    if (!separators(text, {{from + 2, u':'}, {from + 5, u':'}}))
        return std::nullopt;
    const int hour = digits(text, from, 2);
    const int minute = digits(text, from + 3, 2);
    const int second = digits(text, from + 6, 2);
    if (hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    return QTime(hour, minute, second);
}

} // namespace

QVariant dateFromUtf8(const char *text, int size)
{
    // The valid stored forms straight from the bytes; anything else as dateFromStorage reads it.
    switch (size) {
    // These sizes count bytes, while dateFromStorage counts characters. Five Arabic letters are
    // ten bytes: they come in here, fail the separator test and fall through to the slower path,
    // which sees five characters and returns the text.
    case 10:
        if (const std::optional<QDate> date = quickDate(text, 0); date && date->isValid())
            return QVariant(*date);
        break;
    case 19:
        if (text[10] == ' ') {
            const std::optional<QDate> date = quickDate(text, 0);
            const std::optional<QTime> time = quickTime(text, 11);
            if (date && time && date->isValid() && time->isValid())
                return QVariant(QDateTime(*date, *time));
        }
        break;
    case 8:
        if (const std::optional<QTime> time = quickTime(text, 0); time && time->isValid())
            return QVariant(*time);
        break;
    default:
        break;
    }
    return dateFromStorage(QVariant(QString::fromUtf8(text, size)));
}

QVariant dateFromStorage(const QVariant &stored)
{
    // Dates are stored as text, so a number, a blob or an empty value goes back untouched.
    if (stored.typeId() != QMetaType::QString)
        return stored;
    const QString text = stored.toString();
    switch (text.size()) {
    case 10: {
        std::optional<QDate> date = quickDate(text, 0);
        // Qt's parser is asked when the form did not match. A well-formed but impossible date
        // skips it, since `date` holds an invalid QDate, and comes back as the stored text.
        if (!date)
            date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        return date->isValid() ? QVariant(*date) : stored;
    }
    case 19: {
        const std::optional<QDate> date = quickDate(text, 0);
        const std::optional<QTime> time = quickTime(text, 11);
        // Three outcomes: the form matches and both parts are valid, giving the date-time; the
        // form matches but a part is impossible, giving an invalid QDateTime without a second
        // parse; or the form does not match and Qt's parser decides. An invalid result returns the
        // stored text.
        const QDateTime dateTime = date && time && text[10] == u' '
            ? (date->isValid() && time->isValid() ? QDateTime(*date, *time) : QDateTime())
            : QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dateTime.isValid() ? QVariant(dateTime) : stored;
    }
    case 8: {
        std::optional<QTime> time = quickTime(text, 0);
        if (!time)
            time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        return time->isValid() ? QVariant(*time) : stored;
    }
    default:
        return stored;
    }
}

int bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    // The numbers most rows are made of, bound as held.
    if (!value.isNull()) {
        // constData() is cast to the exact type the variant holds, so each case may name just its
        // own type. An int is widened to 64 bits, SQLite's integer size.
        switch (value.typeId()) {
        case QMetaType::Double:
            return sqlite3_bind_double(statement, index,
                                       *static_cast<const double *>(value.constData()));
        case QMetaType::LongLong:
            return sqlite3_bind_int64(statement, index,
                                      *static_cast<const qlonglong *>(value.constData()));
        case QMetaType::Int:
            return sqlite3_bind_int64(statement, index,
                                      *static_cast<const int *>(value.constData()));
        default:
            break;
        }
    }
    const QVariant stored = toStorage(value);
    if (!stored.isValid() || stored.isNull())
        return sqlite3_bind_null(statement, index);
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return sqlite3_bind_int64(statement, index, stored.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, stored.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = stored.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy during the call. `bytes` is destroyed on
        // return, before the statement is stepped, so SQLITE_STATIC would leave a dangling
        // pointer.
        return sqlite3_bind_blob64(statement, index, bytes.constData(),
                                   static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        // As UTF-8, the file's own encoding, so that SQLite stores it without converting it
        // again; an empty text needs no copy.
        const QString text = stored.toString();
        // A literal outlives the statement, so SQLITE_STATIC is enough. The pointer must not be
        // null, or SQLite would bind NULL instead of a text of length 0.
        if (text.isEmpty())
            return sqlite3_bind_text(statement, index, "", 0, SQLITE_STATIC);
        const QByteArray bytes = text.toUtf8();
        return sqlite3_bind_text64(statement, index, bytes.constData(),
                                   static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }
    }
}

QVariant column(sqlite3_stmt *statement, int column)
{
    // Asked before the value is fetched, because the sqlite3_column functions can convert a value
    // and leave its type undefined. Each case then calls the function of the same type, so nothing
    // is converted.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        // Files are UTF-8: one conversion, straight from SQLite's own copy of the text.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(statement, column)));
    }
    default:
        return {};
    }
}

} // namespace Platform::SqlValue

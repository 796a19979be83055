/*
 * Reads columns of a statement's current row straight from SQLite, for loops over many rows where
 * a QVariant per cell would cost too much. numberAt gives one cell as a double; StoredValue::read
 * copies a cell into the one field that m_kind selects, and value and the two orderings look at
 * that field. A StoredValue owns its copy, so it stays good after the statement moves to another
 * row. compare orders texts as QStrings do, while storedOrder follows SQLite's binary order.
 */
#include "storednumber.h"

#include "connection.h"

#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>

namespace Platform {

std::optional<double> numberAt(const Statement &statement, int column)
{
    sqlite3_stmt *row = statement.handle();
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_column_double(row, column);
    default: {
        // A text or a blob: read as the value itself would be read.
        const QVariant value = statement.value(column);
        if (!value.isValid() || value.isNull())
            return std::nullopt;
        return value.toDouble();
    }
    }
}

void StoredValue::read(const Statement &statement, int column)
{
    sqlite3_stmt *row = statement.handle();
    // Decides which field is valid. The other fields keep what an earlier row left in them, so
    // they must not be read without looking at m_kind first.
    m_kind = sqlite3_column_type(row, column);
    switch (m_kind) {
    case SQLITE_INTEGER:
        m_integer = sqlite3_column_int64(row, column);
        break;
    case SQLITE_FLOAT:
        m_real = sqlite3_column_double(row, column);
        break;
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
        m_bytes.assign(text ? text : "", size_t(sqlite3_column_bytes(row, column)));
        break;
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(row, column));
        // SQLite returns a null pointer for a blob of length zero; it is replaced before it
        // reaches the string, and the size is then 0.
        m_bytes.assign(data ? data : "", size_t(sqlite3_column_bytes(row, column)));
        break;
    }
    default:
        m_kind = SQLITE_NULL;
    }
}

QVariant StoredValue::value() const
{
    switch (m_kind) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(m_integer));
    case SQLITE_FLOAT:
        return QVariant(m_real);
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(m_bytes.data(), qsizetype(m_bytes.size())));
    case SQLITE_BLOB:
        return QVariant(QByteArray(m_bytes.data(), qsizetype(m_bytes.size())));
    default:
        return {};
    }
}

int StoredValue::compare(const StoredValue &a, const StoredValue &b)
{
    auto rank = [](int kind) {
        return kind == SQLITE_NULL ? 0 : kind == SQLITE_TEXT || kind == SQLITE_BLOB ? 2 : 1;
    };
    const int ra = rank(a.m_kind);
    const int rb = rank(b.m_kind);
    // Different ranks settle it: NULL against a text gives 0 - 2 = -2. Two NULLs are equal. Past
    // this point both sides have the same rank, 1 or 2.
    if (ra != rb || ra == 0)
        return ra - rb;
    if (ra == 1) {
        const double x = a.m_kind == SQLITE_INTEGER ? double(a.m_integer) : a.m_real;
        const double y = b.m_kind == SQLITE_INTEGER ? double(b.m_integer) : b.m_real;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.m_bytes == b.m_bytes)
        return 0;
    // Plain ASCII orders as its UTF-16 text does; any other text is compared as that text.
    auto ascii = [](const std::string &bytes) {
        return std::all_of(bytes.begin(), bytes.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    if (ascii(a.m_bytes) && ascii(b.m_bytes))
        return a.m_bytes < b.m_bytes ? -1 : 1;
    return QString::fromUtf8(a.m_bytes.data(), qsizetype(a.m_bytes.size()))
        .compare(QString::fromUtf8(b.m_bytes.data(), qsizetype(b.m_bytes.size())));
}

std::optional<int> StoredValue::storedOrder(const StoredValue &a, const StoredValue &b)
{
    // Unlike the ranks in compare, blobs come after all texts here, as in SQLite's ORDER BY.
    auto rank = [](int kind) {
        switch (kind) {
        case SQLITE_NULL:
            return 0;
        case SQLITE_TEXT:
            return 2;
        case SQLITE_BLOB:
            return 3;
        default:
            return 1;
        }
    };
    const int ra = rank(a.m_kind);
    const int rb = rank(b.m_kind);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 0)
        return 0;
    if (ra > 1)   // byte by byte, the shorter first on a tie
        return a.m_bytes.compare(b.m_bytes) < 0 ? -1 : a.m_bytes == b.m_bytes ? 0 : 1;
    // Compared as integers, so neighbours above 2^53 keep their order, which they could lose as
    // doubles.
    if (a.m_kind == SQLITE_INTEGER && b.m_kind == SQLITE_INTEGER)
        return a.m_integer < b.m_integer ? -1 : a.m_integer > b.m_integer ? 1 : 0;
    // A whole number against a real: exact as doubles up to 2^53 only.
    constexpr qint64 exact = qint64(1) << 53;
    // Gives false for a whole number outside -2^53 to 2^53, where a double may not hold it
    // exactly: 2^53 + 1 would be rounded to 2^53.
    auto asDouble = [](const StoredValue &v, double *out) {
        if (v.m_kind == SQLITE_FLOAT) {
            *out = v.m_real;
            return true;
        }
        if (v.m_integer > exact || v.m_integer < -exact)
            return false;
        *out = double(v.m_integer);
        return true;
    };
    double x = 0, y = 0;
    // Also reached when the two values are far apart: 2^53 + 1 against 1.5 gives nothing. A caller
    // must be ready to settle the order another way.
    if (!asDouble(a, &x) || !asDouble(b, &y))
        return std::nullopt;
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace Platform

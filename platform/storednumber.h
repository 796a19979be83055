#pragma once

#include <QtGlobal>

#include <optional>
#include <string>

class QVariant;

namespace Platform {

class Statement;

// The number column `column` of the current row of `statement` holds, as its value() read as a
// number gives it, taken straight from SQLite when the file stores a number there; nothing
// when the column is empty. For routines that add up the figures of many rows.
std::optional<double> numberAt(const Statement &statement, int column);

// A column's value of a row as SQLite stores it, kept as it is (a text as its bytes) until
// value() gives it as Statement::value would have: for routines that walk many rows and keep
// the values of few of them.
class StoredValue
{
public:
    void read(const Statement &statement, int column);
    QVariant value() const;

    // SQLite's order of two stored values as QVariants give it: empty first, then numbers (by
    // value), then texts and blobs (as their texts compare); negative, 0 or positive.
    static int compare(const StoredValue &a, const StoredValue &b);
    // SQLite's own order of two stored values (ORDER BY with the binary collation: empty,
    // numbers, texts, blobs; texts and blobs byte by byte): negative, 0 or positive; nothing
    // when it cannot be told exactly here (a whole number beyond a double's precision against
    // a real).
    static std::optional<int> storedOrder(const StoredValue &a, const StoredValue &b);

private:
    int m_kind = 5;   // SQLITE_NULL
    qint64 m_integer = 0;
    double m_real = 0;
    std::string m_bytes;   // a text's or blob's bytes; its buffer is kept from row to row
};

} // namespace Platform

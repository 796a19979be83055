#pragma once

#include "columninfo.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <map>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3_stmt;

namespace Platform {

class Connection;
class Statement;

// A new row of a table held as plain values and written the way a table dataset writes the
// row it appends (Dataset::append, Field::setValue, Dataset::post), without a dataset: for
// routines that write many rows of one table in a transaction. A value set is converted to the
// column's type (Field::convert, a boolean never null, a text no longer than the column
// allows); a new row starts from the columns' defaults; insert() writes the columns that are
// not null with one prepared statement per set of columns, as the dataset's insert does (each
// set's statement is kept from row to row and only the values that changed since it last ran
// are bound again). No event runs and nothing is read back: the caller applies its table's
// rules to the values first.
//
//     Platform::DatasetRow day(db, "WDAWAM");
//     day.setValue("WD_NUM", 7);
//     day.insert();      // throws DatabaseError; the row then starts anew
class DatasetRow
{
public:
    DatasetRow(Connection &connection, const QString &table);
    ~DatasetRow();
    DatasetRow(const DatasetRow &) = delete;
    DatasetRow &operator=(const DatasetRow &) = delete;

    const QString &tableName() const { return m_table; }

    // The column's value (converted as a field of its type holds it); an unknown name throws
    // DatabaseError, as Dataset::field does.
    const QVariant &value(const QString &column) const { return valueAt(indexOf(column)); }
    bool isNull(const QString &column) const { return isNullAt(indexOf(column)); }
    // Writes the value as Field::setValue does (conversion, width check: RuleError).
    void setValue(const QString &column, const QVariant &value)
    {
        setValueAt(indexOf(column), value);
    }
    void clear(const QString &column) { setValue(column, QVariant()); }

    // The reads of a Field on the column's value.
    qlonglong asLongLong(const QString &column) const { return asLongLongAt(indexOf(column)); }
    double asFloat(const QString &column) const { return asFloatAt(indexOf(column)); }
    bool asBool(const QString &column) const { return asBoolAt(indexOf(column)); }
    QDate asDate(const QString &column) const { return asDateAt(indexOf(column)); }
    QTime asTime(const QString &column) const { return asTimeAt(indexOf(column)); }

    // The same by the column's position in the table (columnIndex), for a routine that finds
    // its columns once and reads and writes them row after row. An amount in a real column
    // (written, or read by assignStored) is held as a plain number until something asks for its
    // QVariant.
    const QVariant &valueAt(int index) const
    {
        if (m_amounts[index])
            holdAsVariant(index);
        return std::as_const(m_values)[index];
    }
    bool isNullAt(int index) const
    {
        if (m_amounts[index])
            return false;
        const QVariant &v = std::as_const(m_values)[index];
        return !v.isValid() || v.isNull();
    }
    void setValueAt(int index, const QVariant &value);
    // setValueAt(index, amount) without making a QVariant of it.
    void setAmountAt(int index, double amount)
    {
        if (holdsAmounts(index)) {
            keepStoredAt(index);
            holdAmount(index, amount);
        } else {
            setValueAt(index, QVariant(amount));
        }
    }
    // Puts back a value that valueAt gave for the column after a setValueAt (converted
    // already), as it was: for a routine that writes the same values into row after row.
    void restoreValueAt(int index, const QVariant &value)
    {
        keepStoredAt(index);
        m_amounts[index] = 0;
        touch(index);
        m_values[index] = value;
    }
    qlonglong asLongLongAt(int index) const;
    double asFloatAt(int index) const
    {
        if (m_amounts[index])
            return m_numbers[index];
        const QVariant &v = std::as_const(m_values)[index];
        return v.typeId() == QMetaType::Double ? *static_cast<const double *>(v.constData())
                                               : v.toDouble();
    }
    // Whether the column holds an amount as a plain number (asFloatAt gives it), not null.
    bool isAmountAt(int index) const { return m_amounts[index] != 0; }
    bool asBoolAt(int index) const;
    QDate asDateAt(int index) const;
    QTime asTimeAt(int index) const;
    int columnCount() const { return int(m_columns.size()); }

    // Whether two values are the same value of the same type: numbers, booleans, dates and
    // times compared as held (a double bit for bit, so -0 is not 0), other kinds as QVariant
    // compares them. What insert() binds again, and what a run need not convert again.
    static bool sameValue(const QVariant &a, const QVariant &b);
    const QString &columnName(int index) const { return m_columns[index].name; }

    // Inserts the row (its columns that are not null) and starts a new row from the defaults.
    // Returns the new row's key (rowid). Throws DatabaseError; the values are then kept.
    qint64 insert();
    // Starts a new row from the columns' defaults.
    void reset();

    // A stored row edited as plain values, the way a table dataset edits and posts its current
    // row: assignStored takes the row of key `key` from `statement`'s current result row, whose
    // columns from `firstColumn` on are the table's in order (as "SELECT t.*, ..." gives them),
    // converted as a field reads them; setValue changes the values; update() writes the columns
    // whose value is no longer the stored one (same value and type, as the dataset compares them)
    // with "UPDATE table SET ... WHERE rowid = key" (one statement per set of columns, kept
    // prepared from row to row), and returns their number (0: nothing written). The caller's transaction must hold the row as read (no stale-row check is made).
    // Throws DatabaseError; after a successful update the written values count as stored.
    void assignStored(const Statement &statement, int firstColumn, qint64 key);
    // The same for some columns only: `columns` (positions in the table, columnIndex) are those
    // the statement's columns from `firstColumn` on hold, in order; the other columns keep their
    // values and count as stored (update() writes them only when set since).
    void assignStored(const Statement &statement, int firstColumn, qint64 key,
                      const QVector<int> &columns);
    int update();
    // The position of a column in the table; an unknown name throws DatabaseError.
    int columnIndex(const QString &column) const { return indexOf(column); }
    qint64 storedKey() const { return m_storedKey; }

private:
    int indexOf(const QString &column) const;
    // Whether an amount written into the column is held as a plain number: a real column.
    bool holdsAmounts(int index) const { return m_columns[index].type == FieldType::Float; }
    void holdAmount(int index, double amount)
    {
        m_numbers[index] = amount;
        m_amounts[index] = 1;
    }
    // Makes the plain number the column holds its QVariant again.
    void holdAsVariant(int index) const;
    // Takes column `column` of `statement`'s current row into column `index`, converted as a
    // field reads it.
    void assignColumn(sqlite3_stmt *statement, int column, int index);
    // Notes a column of a new row whose QVariant may no longer be its default.
    void touch(int index) const
    {
        if (!m_touched[index]) {
            m_touched[index] = 1;
            m_touchedColumns.push_back(index);
        }
    }
    // Keeps the stored value of a column of a stored row the first time it is set.
    void keepStoredAt(int index)
    {
        if (m_assigned && !m_set[index]) {
            m_set[index] = 1;
            m_stored[index] = valueAt(index);
        }
    }

    Connection &m_connection;
    QString m_table;
    QList<ColumnInfo> m_columns;
    QHash<QString, int> m_exact;            // name as stored -> column
    QHash<QString, int> m_index;            // lower-case name -> column
    QVector<QVariant> m_defaults;
    mutable QVector<QVariant> m_values;
    // The amounts held as plain numbers (m_amounts[i] set: m_numbers[i] is the value and
    // m_values[i] is stale).
    mutable std::vector<char> m_amounts;
    std::vector<double> m_numbers;
    // The columns whose QVariant was written since the row last started from the defaults,
    // which reset() puts back (marks by column, and the list).
    mutable std::vector<char> m_touched;
    mutable std::vector<int> m_touchedColumns;
    // An insert made, kept prepared with the values last bound to it: a plain number (kind 2)
    // or a QVariant (kind 1), by column.
    struct Insert
    {
        std::unique_ptr<Statement> statement;
        QVector<QVariant> bound;
        std::vector<double> boundNumbers;
        std::vector<char> boundKinds;
    };
    // The inserts made, by the columns they write (one byte each): rows that alternate between
    // a few sets of columns (a column null in some) keep each set's statement and bindings.
    std::map<QByteArray, Insert> m_inserts;
    const QByteArray *m_lastColumns = nullptr;   // the key of the last insert in m_inserts
    Insert *m_last = nullptr;
    QByteArray m_written;   // the columns of the row being inserted (kept from row to row)
    // The stored row being edited (assignStored): the columns set since it was read or last
    // updated (one byte each), and those columns' values as stored; the other columns hold
    // theirs.
    qint64 m_storedKey = 0;
    bool m_assigned = false;
    QByteArray m_set;
    QVector<QVariant> m_stored;
    // The updates made, by the columns they write (one byte each), kept prepared.
    std::map<QByteArray, std::unique_ptr<Statement>> m_updates;
    QByteArray m_updated;   // the columns of the update being made
};

} // namespace Platform

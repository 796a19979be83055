#pragma once

#include "platform/datasetrow.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <memory>

namespace Platform {
class Connection;
}

namespace Personnel {

class KeptStatement;

// The new rows of one table that a run writes one after another (absence recording writes a
// day per employee and working day), with the values and the stored forms of
// Platform::DatasetRow: each row starts from the columns' defaults, a value set is converted as
// a dataset field converts it (Platform::DatasetRow::setValue, which also refuses a text too
// long), the reads are a field's, and insert() writes the columns that are not null. What a
// run saves: a value the same as the one set in the column before (of any earlier row) is not
// converted again, and the kept INSERT binds only the columns whose value differs from the last
// row's, so rows that differ in a date convert and bind the date alone.
//
//     Personnel::RunRow day(db, "WDAWAM");
//     day.setValue("WD_NUM", 7);
//     day.insert();      // throws DatabaseError; the row then starts anew
class RunRow
{
public:
    RunRow(Platform::Connection &connection, const QString &table);
    ~RunRow();
    RunRow(const RunRow &) = delete;
    RunRow &operator=(const RunRow &) = delete;

    bool isNull(const QString &column) const { return isNullAt(columnIndex(column)); }
    // Writes the value as Field::setValue does (conversion, width check: RuleError).
    void setValue(const QString &column, const QVariant &value)
    {
        setValueAt(columnIndex(column), value);
    }
    void clear(const QString &column) { setValue(column, QVariant()); }

    // The reads of a Field on the column's value.
    qlonglong asLongLong(const QString &column) const { return asLongLongAt(columnIndex(column)); }
    double asFloat(const QString &column) const { return asFloatAt(columnIndex(column)); }
    bool asBool(const QString &column) const { return asBoolAt(columnIndex(column)); }
    QDate asDate(const QString &column) const { return asDateAt(columnIndex(column)); }
    QTime asTime(const QString &column) const { return asTimeAt(columnIndex(column)); }

    // The same by the column's position (columnIndex: DatasetRow's), for a rule that finds a
    // column once and reads and writes it several times. An unknown name throws DatabaseError.
    int columnIndex(const QString &column) const { return indexOf(column); }
    bool isNullAt(int index) const;
    void setValueAt(int index, const QVariant &value);
    qlonglong asLongLongAt(int index) const;
    double asFloatAt(int index) const;
    bool asBoolAt(int index) const;
    QDate asDateAt(int index) const;
    QTime asTimeAt(int index) const;

    // Inserts the row (its columns that are not null) and starts a new row from the defaults.
    // Returns the new row's key (rowid). Throws DatabaseError; the values are then kept.
    qint64 insert();
    // Starts a new row from the columns' defaults.
    void reset();

private:
    struct Column
    {
        QString name;
        QVariant defaultValue;   // converted, as a new row holds it
        bool defaultNull = true;
        bool setInRow = false;   // set since the row started: `value` is its value
        bool converted = false;  // `raw` was set last and `value` is it converted
        QVariant raw;
        QVariant value;
        bool valueNull = true;
        bool changed = false;    // `value` changed since it was bound
        bool boundSet = false;   // the statement holds `value` (else the default)
        char text[12] = {};      // the stored text of a date or time bound, while bound
    };
    int indexOf(const QString &column) const;
    // The DatasetRow whose reads give the column's value in the row.
    const Platform::DatasetRow &holder(const Column &column) const;

    Platform::Connection &m_connection;
    QString m_table;
    Platform::DatasetRow m_defaults;   // never written: each column's default
    Platform::DatasetRow m_converted;  // each column's value last set
    QVector<Column> m_columns;
    QHash<QString, int> m_exact;       // name as stored -> column
    QHash<QString, int> m_index;       // lower-case name -> column
    // The column last found for a name's text in memory, by where the text is.
    struct Recent
    {
        const QChar *text = nullptr;
        int index = 0;
        qsizetype size = 0;
        bool literal = false;   // found for a literal
    };
    mutable Recent m_recent[64];
    std::unique_ptr<KeptStatement> m_statement;
    QByteArray m_statementColumns;     // the columns it writes (one byte each)
    QByteArray m_written;              // the columns the row being inserted writes
};

} // namespace Personnel

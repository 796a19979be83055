/*
 * Holds one table row in memory and writes it with an INSERT, or with an UPDATE of the row it was
 * last read from. A column's value is either a QVariant in m_values or, while its m_amounts mark
 * is set, a plain double in m_numbers. A new row starts from the table's defaults, takes values
 * through setValueAt() and goes out by insert(), which then starts it over. An edited row comes in
 * by assignStored(), and update() then writes just the columns that differ. Prepared statements
 * are kept by the set of columns they write, so one object pays off over many rows.
 */
#include "datasetrow.h"

#include "connection.h"
#include "dataset_p.h"
#include "errors.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>
#include <utility>

namespace Platform {

DatasetRow::DatasetRow(Connection &connection, const QString &table)
    : m_connection(connection)
    , m_table(table)
    , m_columns(connection.columns(table))
{
    // An empty column list is taken to mean that the table does not exist.
    if (m_columns.isEmpty())
        throw DatabaseError(QString(), QStringLiteral("no table %1").arg(table));
    m_defaults.reserve(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i) {
        // Names are kept twice, as spelled and in lower case, so that indexOf() can skip the case
        // folding when the spelling matches.
        m_exact.insert(m_columns[i].name, i);
        m_index.insert(m_columns[i].name.toLower(), i);
        m_defaults.append(fromStorage(m_columns[i].defaultValue, m_columns[i].type));
    }
    // The vectors here run parallel to m_columns: one index names the same column in each of them.
    m_values = m_defaults;
    m_amounts.assign(std::size_t(m_columns.size()), 0);
    m_numbers.assign(std::size_t(m_columns.size()), 0.0);
    m_touched.assign(std::size_t(m_columns.size()), 0);
}

// The row owns its statements through unique_ptr, whose destruction needs the full type of
// Statement.
DatasetRow::~DatasetRow() = default;

// Turns an amount held as a plain number into the QVariant of its column. The column is touched
// first so that reset() puts its default back, and the mark is cleared so that m_values counts
// from here on.
void DatasetRow::holdAsVariant(int index) const
{
    touch(index);
    m_values[index] = QVariant(m_numbers[std::size_t(index)]);
    m_amounts[std::size_t(index)] = 0;
}


// Stricter than ==: values of different types are never the same, so an int 1 and a qlonglong 1
// differ. Two empty variants are the same, as are two nulls of one type.
bool DatasetRow::sameValue(const QVariant &a, const QVariant &b)
{
    const int type = a.typeId();
    if (type != b.typeId())
        return false;
    if (type == QMetaType::UnknownType)
        return true;
    const bool aNull = a.isNull();
    const bool bNull = b.isNull();
    if (aNull || bNull)
        return aNull && bNull;
    // The pointer passed in is always null and only carries the type to compare as.
    auto same = [&a, &b](auto *kind) {
        using T = std::remove_pointer_t<decltype(kind)>;
        return *static_cast<const T *>(a.constData()) == *static_cast<const T *>(b.constData());
    };
    switch (type) {
    case QMetaType::Int:
        return same(static_cast<int *>(nullptr));
    case QMetaType::LongLong:
        return same(static_cast<qlonglong *>(nullptr));
    case QMetaType::Bool:
        return same(static_cast<bool *>(nullptr));
    // Doubles are compared by their bits: 0.0 and -0.0 count as different, and a NaN equals one
    // with the same bits.
    case QMetaType::Double:
        return std::bit_cast<quint64>(*static_cast<const double *>(a.constData()))
            == std::bit_cast<quint64>(*static_cast<const double *>(b.constData()));
    case QMetaType::QDate:
        return same(static_cast<QDate *>(nullptr));
    case QMetaType::QTime:
        return same(static_cast<QTime *>(nullptr));
    default:
        return a == b;
    }
}

// Throws for an unknown name, so callers get a valid index or no result.
int DatasetRow::indexOf(const QString &column) const
{
    const auto exact = m_exact.constFind(column);
    if (exact != m_exact.cend())
        return exact.value();
    const int index = m_index.value(column.toLower(), -1);
    if (index < 0)
        throw DatabaseError(QString(), QStringLiteral("no field %1 in %2").arg(column, m_table));
    return index;
}

void DatasetRow::setValueAt(int index, const QVariant &value)
{
    // Comes before the value changes, because update() compares the new value with what was
    // stored.
    keepStoredAt(index);
    const ColumnInfo &info = std::as_const(m_columns)[index];
    // An amount into a real column, what most writes are, is held as it is (as writtenValue
    // keeps it) without a copy in between: a plain number in a new row.
    if (info.type == FieldType::Float && value.typeId() == QMetaType::Double && !value.isNull()) {
        holdAmount(index, *static_cast<const double *>(value.constData()));
        return;
    }
    // Without clearing the mark, readers would go on taking the old number from m_numbers instead
    // of the new value.
    m_amounts[std::size_t(index)] = 0;
    touch(index);
    m_values[index] = writtenValue(value, info.type, info.width, m_table, info.name);
}

qlonglong DatasetRow::asLongLongAt(int index) const
{
    if (m_amounts[std::size_t(index)])
        return qlonglong(std::llround(m_numbers[std::size_t(index)]));
    const QVariant &v = std::as_const(m_values)[index];
    switch (v.typeId()) {
    case QMetaType::Double:
        return qlonglong(std::llround(*static_cast<const double *>(v.constData())));
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(v.constData());
    default:
        return v.toLongLong();
    }
}

// Text is true when it reads "true" in any case or is a whole number other than zero: "2" is true,
// while "yes" and "1.5" do not parse as whole numbers and are false.
bool DatasetRow::asBoolAt(int index) const
{
    const QVariant &v = valueAt(index);
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || (text.toLongLong() != 0);
    }
    return v.toBool();
}

QDate DatasetRow::asDateAt(int index) const
{
    const QVariant &v = valueAt(index);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QTime DatasetRow::asTimeAt(int index) const
{
    const QVariant &v = valueAt(index);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    // A date without a time counts as midnight.
    if (v.typeId() == QMetaType::QDate)
        return QTime(0, 0);
    return v.toTime();
}

// Writes the row as a new one, returns its key and resets the row to the defaults. If the
// statement throws, the reset is not reached and the values stay.
qint64 DatasetRow::insert()
{
    QByteArray &written = m_written;
    written.resize(m_values.size());
    char *const marks = written.data();
    // One byte a column: 1 if the INSERT writes it, 0 for a null, which is left out. Three columns
    // with a null in the middle give 1, 0, 1, and these bytes are the key of the statement in
    // m_inserts.
    for (int i = 0; i < m_values.size(); ++i)
        marks[i] = m_amounts[std::size_t(i)] || !std::as_const(m_values)[i].isNull() ? 1 : 0;
    // Rows in a run mostly write the same columns, so the last statement is tried before the map.
    // m_last and m_lastColumns point into the map, which must not move its entries when others are
    // added.
    if (!m_last || written != *m_lastColumns) {
        auto held = m_inserts.find(written);
        if (held == m_inserts.end()) {
            const QString text = insertTextOf(m_table, written,
                                              [this](int i) { return m_columns[i].name; });
            Insert made{std::make_unique<Statement>(m_connection, text),
                        QVector<QVariant>(m_values.size()),
                        std::vector<double>(std::size_t(m_values.size())),
                        std::vector<char>(std::size_t(m_values.size()))};
            // The key is a deep copy: sharing the buffer of m_written would force the next insert
            // to detach it.
            held = m_inserts.emplace(QByteArray(written.constData(), written.size()),
                                     std::move(made)).first;
        }
        m_lastColumns = &held->first;
        m_last = &held->second;
    }
    Statement &statement = *m_last->statement;
    QVector<QVariant> &boundValues = m_last->bound;
    std::vector<double> &boundNumbers = m_last->boundNumbers;
    std::vector<char> &boundKinds = m_last->boundKinds;
    // Binding is skipped below for unchanged values, which relies on the reset leaving the
    // parameters bound.
    statement.reset();
    // A value bound before was not null, nor is a value written: numbers are compared as held
    // without asking either again.
    auto sameAsBound = [](const QVariant &bound, const QVariant &value) {
        const int type = value.typeId();
        if (bound.typeId() != type)
            return false;
        switch (type) {
        case QMetaType::Double:
            return std::bit_cast<quint64>(*static_cast<const double *>(bound.constData()))
                == std::bit_cast<quint64>(*static_cast<const double *>(value.constData()));
        case QMetaType::LongLong:
            return *static_cast<const qlonglong *>(bound.constData())
                == *static_cast<const qlonglong *>(value.constData());
        default:
            return sameValue(bound, value);
        }
    };
    int parameter = 0;
    for (int i = 0; i < m_values.size(); ++i) {
        if (!marks[i])
            continue;
        // Counts only the columns written: with marks 1, 0, 1 the third column is parameter 2. It
        // must advance before an unchanged value is skipped, or later values would go to the wrong
        // parameters.
        ++parameter;
        const auto column = std::size_t(i);
        if (m_amounts[column]) {
            const double amount = m_numbers[column];
            // Kind 0 means nothing bound yet, 1 a value remembered in boundValues, 2 a number in
            // boundNumbers. The kind is checked first, since the other store may hold an older
            // value.
            if (boundKinds[column] == 2
                && std::bit_cast<quint64>(boundNumbers[column]) == std::bit_cast<quint64>(amount))
                continue;
            if (sqlite3_bind_double(statement.handle(), parameter, amount) != SQLITE_OK)
                statement.bindAt(parameter, QVariant(amount));   // reports it
            boundNumbers[column] = amount;
            boundKinds[column] = 2;
            continue;
        }
        const QVariant &value = std::as_const(m_values)[i];
        QVariant &bound = boundValues[i];
        if (boundKinds[column] == 1 && sameAsBound(bound, value))
            continue;
        statement.bindAt(parameter, value);
        bound = value;
        boundKinds[column] = 1;
    }
    statement.execute();
    // Read straight after the insert, before anything else can insert on this connection.
    const qint64 key = m_connection.lastInsertId();
    reset();
    return key;
}

// Puts the defaults back but leaves m_assigned and m_storedKey alone. After assignStored(), a
// reset followed by update() therefore writes the defaults over the stored row wherever they
// differ.
void DatasetRow::reset()
{
    // A stored row being edited keeps what it had as stored: each column counts as set.
    for (int i = 0; m_assigned && i < m_values.size(); ++i)
        keepStoredAt(i);
    // Only the columns written since the last start differ from the defaults.
    for (int index : m_touchedColumns) {
        m_values[index] = std::as_const(m_defaults)[index];
        m_touched[std::size_t(index)] = 0;
    }
    m_touchedColumns.clear();
    std::fill(m_amounts.begin(), m_amounts.end(), 0);
}

// An amount of a real column, as fromColumn gives it, is held as a plain number.
void DatasetRow::assignColumn(sqlite3_stmt *statement, int column, int index)
{
    const FieldType type = std::as_const(m_columns)[index].type;
    const int stored = sqlite3_column_type(statement, column);
    // An integer stored in a real column is widened, so 3 is held as 3.0.
    if (type == FieldType::Float && (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) {
        holdAmount(index, stored == SQLITE_FLOAT
                              ? sqlite3_column_double(statement, column)
                              : double(sqlite3_column_int64(statement, column)));
        return;
    }
    m_amounts[std::size_t(index)] = 0;
    // A null (but a boolean's) is an empty QVariant: the one the column holds stays.
    if (stored == SQLITE_NULL && type != FieldType::Boolean
        && !std::as_const(m_values)[index].isValid())
        return;
    touch(index);
    m_values[index] = fromColumn(statement, column, type);
}

// The values are written in place (they share nothing but the defaults after a reset); the
// columns count as stored as they now are.
void DatasetRow::assignStored(const Statement &statement, int firstColumn, qint64 key)
{
    for (int i = 0; i < m_columns.size(); ++i)
        assignColumn(statement.handle(), firstColumn + i, i);
    // No column counts as set now. Old entries may remain in m_stored, but update() reads only
    // those whose m_set mark is on.
    m_set.fill(0, m_values.size());
    m_stored.resize(m_values.size());
    m_assigned = true;
    m_storedKey = key;
}

// Reads only some columns: result column firstColumn + n goes to row column columns[n]. With
// firstColumn 1 and columns 4 and 2, result columns 1 and 2 fill row columns 4 and 2. Columns not
// listed keep what the row held and are not written by update() unless set.
void DatasetRow::assignStored(const Statement &statement, int firstColumn, qint64 key,
                              const QVector<int> &columns)
{
    for (int n = 0; n < columns.size(); ++n)
        assignColumn(statement.handle(), firstColumn + n, columns[n]);
    m_set.fill(0, m_values.size());
    m_stored.resize(m_values.size());
    m_assigned = true;
    m_storedKey = key;
}

// Returns the number of columns written, not of rows changed. It is 0, with no statement run, when
// nothing differs or no stored row was assigned.
int DatasetRow::update()
{
    // Only a column set since the row was read can differ from its stored value.
    QByteArray &written = m_updated;
    written.fill(0, m_values.size());
    char *const marks = written.data();
    int count = 0;
    for (int i = 0; m_assigned && i < m_values.size(); ++i) {
        if (!m_set[i])
            continue;
        const QVariant &now = valueAt(i);
        const QVariant &before = m_stored[i];
        const bool nowNull = !now.isValid() || now.isNull();
        const bool beforeNull = !before.isValid() || before.isNull();
        // Two nulls are equal whatever their types, and a null differs from any value. Otherwise a
        // change of type alone counts as a change.
        const bool same = (nowNull || beforeNull)
            ? nowNull == beforeNull
            : (now.typeId() == before.typeId() && now == before);
        if (!same) {
            marks[i] = 1;
            ++count;
        }
    }
    if (count == 0)
        return 0;
    // The statement of these columns, prepared once for the row's life.
    auto held = m_updates.find(written);
    if (held == m_updates.end()) {
        QString assignments;
        int n = 0;
        for (int i = 0; i < m_values.size(); ++i) {
            if (!marks[i])
                continue;
            if (n > 0)
                assignments += QStringLiteral(", ");
            // Parameters are numbered in column order and the key comes last: changes to columns b
            // and d give b = ?1, d = ?2 and rowid = ?3. The binding below follows the same order.
            assignments += quoteName(m_columns[i].name) + QStringLiteral(" = ?")
                + QString::number(++n);
        }
        const QString text = QStringLiteral("UPDATE ") + quoteName(m_table)
            + QStringLiteral(" SET ") + assignments + QStringLiteral(" WHERE rowid = ?")
            + QString::number(count + 1);
        held = m_updates.emplace(QByteArray(written.constData(), written.size()),
                                 std::make_unique<Statement>(m_connection, text)).first;
    }
    Statement &statement = *held->second;
    statement.reset();
    int parameter = 0;
    for (int i = 0; i < m_values.size(); ++i)
        if (marks[i])
            statement.bindAt(++parameter, valueAt(i));
    statement.bindAt(count + 1, m_storedKey);
    statement.execute();
    // What was written counts as stored; the other columns set hold their stored values.
    m_set.fill(0);
    return count;
}

} // namespace Platform

#include "datasetrow.h"

#include "connection.h"
#include "dataset_p.h"
#include "errors.h"

#include <sqlite3.h>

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
    if (m_columns.isEmpty())
        throw DatabaseError(QString(), QStringLiteral("no table %1").arg(table));
    m_defaults.reserve(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i) {
        m_exact.insert(m_columns[i].name, i);
        m_index.insert(m_columns[i].name.toLower(), i);
        m_defaults.append(fromStorage(m_columns[i].defaultValue, m_columns[i].type));
    }
    m_values = m_defaults;
}

DatasetRow::~DatasetRow() = default;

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

bool DatasetRow::isNullAt(int index) const
{
    const QVariant &v = m_values[index];
    return !v.isValid() || v.isNull();
}

void DatasetRow::setValueAt(int index, const QVariant &value)
{
    keepStoredAt(index);
    const ColumnInfo &info = std::as_const(m_columns)[index];
    // An amount into a real column, what most writes are, is held as it is (as writtenValue
    // keeps it) without a copy in between.
    if (info.type == FieldType::Float && value.typeId() == QMetaType::Double && !value.isNull()) {
        m_values[index] = value;
        return;
    }
    m_values[index] = writtenValue(value, info.type, info.width, m_table, info.name);
}

qlonglong DatasetRow::asLongLongAt(int index) const
{
    const QVariant &v = m_values[index];
    if (v.typeId() == QMetaType::Double)
        return qlonglong(std::llround(v.toDouble()));
    return v.toLongLong();
}

bool DatasetRow::asBoolAt(int index) const
{
    const QVariant &v = m_values[index];
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || (text.toLongLong() != 0);
    }
    return v.toBool();
}

QDate DatasetRow::asDateAt(int index) const
{
    const QVariant &v = m_values[index];
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QTime DatasetRow::asTimeAt(int index) const
{
    const QVariant &v = m_values[index];
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    if (v.typeId() == QMetaType::QDate)
        return QTime(0, 0);
    return v.toTime();
}

qint64 DatasetRow::insert()
{
    QByteArray &written = m_written;
    written.resize(m_values.size());
    char *const marks = written.data();
    for (int i = 0; i < m_values.size(); ++i)
        marks[i] = m_values[i].isNull() ? 0 : 1;
    if (!m_last || written != *m_lastColumns) {
        auto held = m_inserts.find(written);
        if (held == m_inserts.end()) {
            const QString text = insertTextOf(m_table, written,
                                              [this](int i) { return m_columns[i].name; });
            Insert made{std::make_unique<Statement>(m_connection, text),
                        QVector<QVariant>(m_values.size())};
            held = m_inserts.emplace(QByteArray(written.constData(), written.size()),
                                     std::move(made)).first;
        }
        m_lastColumns = &held->first;
        m_last = &held->second;
    }
    Statement &statement = *m_last->statement;
    QVector<QVariant> &boundValues = m_last->bound;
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
        ++parameter;
        const QVariant &value = m_values[i];
        QVariant &bound = boundValues[i];
        if (bound.isValid() && sameAsBound(bound, value))
            continue;
        statement.bindAt(parameter, value);
        bound = value;
    }
    statement.execute();
    const qint64 key = m_connection.lastInsertId();
    reset();
    return key;
}

void DatasetRow::reset()
{
    // A stored row being edited keeps what it had as stored: each column counts as set.
    for (int i = 0; m_assigned && i < m_values.size(); ++i)
        keepStoredAt(i);
    m_values = m_defaults;
}

// The values are written in place (they share nothing but the defaults after a reset); the
// columns count as stored as they now are.
void DatasetRow::assignStored(const Statement &statement, int firstColumn, qint64 key)
{
    for (int i = 0; i < m_columns.size(); ++i)
        m_values[i] = fromColumn(statement.handle(), firstColumn + i, m_columns[i].type);
    m_set.fill(0, m_values.size());
    m_stored.resize(m_values.size());
    m_assigned = true;
    m_storedKey = key;
}

void DatasetRow::assignStored(const Statement &statement, int firstColumn, qint64 key,
                              const QVector<int> &columns)
{
    for (int n = 0; n < columns.size(); ++n) {
        const int i = columns[n];
        m_values[i] = fromColumn(statement.handle(), firstColumn + n, m_columns[i].type);
    }
    m_set.fill(0, m_values.size());
    m_stored.resize(m_values.size());
    m_assigned = true;
    m_storedKey = key;
}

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
        const QVariant &now = m_values[i];
        const QVariant &before = m_stored[i];
        const bool nowNull = !now.isValid() || now.isNull();
        const bool beforeNull = !before.isValid() || before.isNull();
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
            statement.bindAt(++parameter, m_values[i]);
    statement.bindAt(count + 1, m_storedKey);
    statement.execute();
    // What was written counts as stored; the other columns set hold their stored values.
    m_set.fill(0);
    return count;
}

} // namespace Platform

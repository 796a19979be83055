#include "runrow.h"

#include "keptstatement.h"

#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/errors.h"

#include <iterator>

namespace Personnel {

RunRow::RunRow(Platform::Connection &connection, const QString &table)
    : m_connection(connection)
    , m_table(table)
    , m_defaults(connection, table)
    , m_converted(connection, table)
{
    const QList<Platform::ColumnInfo> columns = connection.columns(table);
    m_columns.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        Column column;
        column.name = columns[i].name;
        column.defaultValue = m_defaults.value(column.name);
        column.defaultNull = !column.defaultValue.isValid() || column.defaultValue.isNull();
        m_columns.append(column);
        m_exact.insert(column.name, i);
        m_index.insert(column.name.toLower(), i);
    }
}

RunRow::~RunRow() = default;

int RunRow::indexOf(const QString &column) const
{
    // A rule names its columns with the same literals row after row: the column last found for
    // the same text in memory is taken when its name is the text (checked, so any string may
    // come), before the name is looked up.
    // A literal (a text with no allocation of its own) is the same text wherever it is met
    // again: its length checked alone.
    const auto place = reinterpret_cast<quintptr>(column.constData());
    Recent &recent = m_recent[(place >> 4) % std::size(m_recent)];
    if (recent.text == column.constData()
        && (recent.literal && !column.data_ptr().isMutable() ? recent.size == column.size()
                                                          : m_columns[recent.index].name == column))
        return recent.index;
    const auto exact = m_exact.constFind(column);
    if (exact != m_exact.cend()) {
        recent = {column.constData(), exact.value(), column.size(), !column.data_ptr().isMutable()};
        return exact.value();
    }
    const int index = m_index.value(column.toLower(), -1);
    if (index < 0)
        throw Platform::DatabaseError(QString(),
                                      QStringLiteral("no field %1 in %2").arg(column, m_table));
    return index;
}

const Platform::DatasetRow &RunRow::holder(const Column &column) const
{
    return column.setInRow ? m_converted : m_defaults;
}

bool RunRow::isNullAt(int index) const
{
    const Column &c = m_columns[index];
    return c.setInRow ? c.valueNull : c.defaultNull;
}

void RunRow::setValueAt(int index, const QVariant &value)
{
    Column &c = m_columns[index];
    if (!(c.converted && Platform::DatasetRow::sameValue(c.raw, value))) {
        c.converted = false;
        m_converted.setValueAt(index, value);   // may refuse: the column keeps its old value
        c.raw = value;
        c.value = m_converted.valueAt(index);
        c.valueNull = !c.value.isValid() || c.value.isNull();
        c.converted = true;
        c.changed = true;
    }
    c.setInRow = true;
}

qlonglong RunRow::asLongLongAt(int index) const
{
    return holder(m_columns[index]).asLongLongAt(index);
}

double RunRow::asFloatAt(int index) const
{
    return holder(m_columns[index]).asFloatAt(index);
}

bool RunRow::asBoolAt(int index) const
{
    return holder(m_columns[index]).asBoolAt(index);
}

QDate RunRow::asDateAt(int index) const
{
    return holder(m_columns[index]).asDateAt(index);
}

QTime RunRow::asTimeAt(int index) const
{
    return holder(m_columns[index]).asTimeAt(index);
}

qint64 RunRow::insert()
{
    QByteArray &written = m_written;
    written.resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        written[i] = (c.setInRow ? c.valueNull : c.defaultNull) ? 0 : 1;
    }
    const bool fresh = !m_statement || written != m_statementColumns;
    if (fresh) {
        QString names;
        QString places;
        for (int i = 0, parameter = 0; i < m_columns.size(); ++i) {
            if (!written[i])
                continue;
            ++parameter;
            names += (parameter > 1 ? QStringLiteral(", ") : QString())
                + Platform::quoteName(m_columns[i].name);
            places += (parameter > 1 ? QStringLiteral(", ?") : QStringLiteral("?"))
                + QString::number(parameter);
        }
        const QString sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Platform::quoteName(m_table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(Platform::quoteName(m_table), names, places);
        m_statement.reset();
        m_statementColumns.clear();
        m_statement = std::make_unique<KeptStatement>(m_connection, sql);
        m_statementColumns = written;
    }
    // A column is bound again when the statement is new, when its value changed since it was
    // bound, or when it switches between its default and a value set.
    for (int i = 0, parameter = 0; i < m_columns.size(); ++i) {
        if (!written[i])
            continue;
        ++parameter;
        Column &c = m_columns[i];
        if (!fresh && c.boundSet == c.setInRow && !(c.setInRow && c.changed))
            continue;
        const QVariant &value = c.setInRow ? c.value : c.defaultValue;
        // The kinds a run's rows change from row to row (dates, times, amounts, numbers)
        // straight in their stored forms; the rest as Statement::bindAt binds them.
        switch (value.typeId()) {
        case QMetaType::QDate:
            m_statement->bindDate(parameter, *static_cast<const QDate *>(value.constData()),
                                  c.text);
            break;
        case QMetaType::QTime:
            m_statement->bindTime(parameter, *static_cast<const QTime *>(value.constData()),
                                  c.text);
            break;
        case QMetaType::Double:
            m_statement->bindDouble(parameter, *static_cast<const double *>(value.constData()));
            break;
        case QMetaType::LongLong:
            m_statement->bindInteger(parameter,
                                     *static_cast<const qlonglong *>(value.constData()));
            break;
        default:
            m_statement->bindValue(parameter, value);
            break;
        }
        c.boundSet = c.setInRow;
        if (c.setInRow)
            c.changed = false;
    }
    m_statement->execute();
    const qint64 key = m_connection.lastInsertId();
    reset();
    return key;
}

void RunRow::reset()
{
    for (Column &c : m_columns)
        c.setInRow = false;
}

} // namespace Personnel

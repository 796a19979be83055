// The SQL a dataset reads and writes by: the WHERE and ORDER BY of its rows, locate's match,
// the lookup cache other datasets' lookup fields read, a row's UPDATE and INSERT, and the values
// stored and read.

#include "datasetparts_p.h"

#include "errors.h"
#include "likepattern.h"
#include "tablechanges.h"

#include <QMetaMethod>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace Platform {

using namespace DatasetInternal;

// The value is taken once (sqlite3_column_value) and read without the connection's lock: the
// statement is stepped and read by one thread at a time.
QVariant fromColumn(sqlite3_stmt *statement, int column, FieldType type)
{
    sqlite3_value *stored = sqlite3_column_value(statement, column);
    switch (sqlite3_value_type(stored)) {
    case SQLITE_NULL:
        return type == FieldType::Boolean ? QVariant(false) : QVariant();
    case SQLITE_INTEGER: {
        const qlonglong value = sqlite3_value_int64(stored);
        if (type == FieldType::Boolean)
            return QVariant(value != 0);
        return type == FieldType::Float ? QVariant(double(value)) : QVariant(value);
    }
    case SQLITE_FLOAT:
        if (type != FieldType::Boolean)
            return QVariant(sqlite3_value_double(stored));
        break;
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(stored));
        const int size = sqlite3_value_bytes(stored);
        if (type == FieldType::DateTime)
            return SqlValue::dateFromUtf8(text, size);
        if (type != FieldType::Boolean)
            return QVariant(QString::fromUtf8(text, size));
        break;
    }
    default:
        break;
    }
    return fromStorage(SqlValue::column(statement, column), type);
}

// ---------------------------------------------------------------- reading rows

QString Dataset::whereClause(Params &bound) const
{
    QStringList conditions;
    if (!m_filter.trimmed().isEmpty())
        conditions.append(QLatin1Char('(') + m_filter + QLatin1Char(')'));
    if (m_masterLink) {
        Dataset *master = m_master.data();
        if (!master || !master->isActive() || master->m_position < 0) {
            conditions.append(QStringLiteral("0"));
        } else {
            for (int i = 0; i < m_masterLink->detailFields.size(); ++i) {
                const QVariant value = master->field(m_masterLink->masterFields[i]).value();
                if (!value.isValid() || value.isNull()) {
                    conditions.append(QStringLiteral("0"));
                    continue;
                }
                const QString name = QStringLiteral("__m%1").arg(i);
                bound.set(name, value);
                conditions.append(quoteName(m_masterLink->detailFields[i]) + QStringLiteral(" = :")
                                  + name);
            }
        }
    }
    if (conditions.isEmpty())
        return {};
    return QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

QString Dataset::orderClause() const
{
    const QStringList parts = splitNames(m_indexFieldNames);
    QStringList terms;
    auto *self = const_cast<Dataset *>(this);
    for (const QString &part : parts) {
        QString name = part;
        bool descending = false;
        const QStringList words = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() == 2 && (words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0
                                  || words[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0)) {
            name = words[0];
            descending = words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        }
        Field *field = (m_connection && m_connection->isOpen()) ? self->findField(name) : nullptr;
        if (m_connection && m_connection->isOpen() && (!field || field->kind() != FieldKind::Data))
            throw DatabaseError(QStringLiteral("الحقل غير موجود: ") + name,
                                QStringLiteral("sort field %1 is not a column").arg(name));
        terms.append(quoteName(field ? field->name() : name)
                     + (descending ? QStringLiteral(" DESC") : QString()));
    }
    if (!isQuery())
        terms.append(QStringLiteral("rowid"));
    return terms.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

// The SQL condition of locate: `names` equal `values` (text by prefix or without regard to
// case when asked); its parameters go into `bound`.
QString Dataset::matchClause(const QStringList &names, const QVariantList &values,
                             LocateOptions options, Params &bound)
{
    QStringList conditions;
    for (int i = 0; i < names.size(); ++i) {
        Field &f = field(names[i]);
        const QString column = quoteName(f.name());
        const QVariant value = Field::convert(values[i], f.type());
        if (!value.isValid() || value.isNull()) {
            conditions.append(column + QStringLiteral(" IS NULL"));
            continue;
        }
        const QString parameter = QStringLiteral("__l%1").arg(i);
        if ((options & LocateOption::PartialKey) && value.typeId() == QMetaType::QString) {
            bound.set(parameter, LikePattern::startingWith(value.toString()));
            conditions.append(column + QStringLiteral(" LIKE :") + parameter
                              + LikePattern::Escape);
        } else {
            bound.set(parameter, value);
            conditions.append(column + QStringLiteral(" = :") + parameter
                              + ((options & LocateOption::CaseInsensitive)
                                     ? QStringLiteral(" COLLATE NOCASE") : QString()));
        }
    }
    return conditions.join(QStringLiteral(" AND "));
}

namespace {

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double:
    case QMetaType::Bool: case QMetaType::UInt: case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Adds a key value to the text a looked-up value is kept under: values equal as lookup
// compares them give the same text (numbers by value, text as stored).
void appendLookupKey(QString &key, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        key += QLatin1Char('\x01');
    } else if (isNumber(value)) {
        const double number = value.toDouble();
        key += QLatin1Char('\x02');
        if (number == std::floor(number) && std::abs(number) < 9e15)
            key += QString::number(qlonglong(number));
        else
            key += QString::number(number, 'g', 17);
    } else {
        key += QLatin1Char('\x03');
        key += SqlValue::toStorage(value).toString();
    }
    key += QLatin1Char('\x1f');
}

} // namespace

// lookup() for the lookup fields of other datasets, answered from what this dataset's rows
// gave before while they, its parameters and the connection's data stay the same. A small
// table (keys of numbers) or a query held in memory is read whole into the cache the first
// time, in one statement; else each key is looked up once.
QVariant Dataset::cachedLookup(const QString &keyFields, const QVariantList &values,
                               const QString &resultField)
{
    if (!isActive())
        return {};
    if (!m_held.isEmpty() || m_paged || m_masterLink)
        return lookup(keyFields, values, resultField);
    LookupCache *cache = nullptr;
    for (const auto &kept : m_lookupCaches) {
        // (The same texts as last time, mostly: the lookup field's own.)
        const bool sameKeys = kept->keyFields.constData() == keyFields.constData()
            ? kept->keyFields.size() == keyFields.size() : kept->keyFields == keyFields;
        const bool sameResult = kept->resultField.constData() == resultField.constData()
            ? kept->resultField.size() == resultField.size() : kept->resultField == resultField;
        if (sameKeys && sameResult)
            cache = kept.get();
    }
    if (!cache) {
        m_lookupCaches.push_back(std::make_unique<LookupCache>());
        cache = m_lookupCaches.back().get();
        cache->keyFields = keyFields;
        cache->resultField = resultField;
        cache->names = splitNames(keyFields);
    }
    if (cache->names.size() != values.size())
        return lookup(keyFields, values, resultField);   // refused there
    // A table's rows change only by writes to it (a query's held rows by none, but their
    // lookup and calculated fields may follow any write).
    const Connection::ChangeStamp connectionStamp = m_connection->changeStamp();
    const bool unwritten = cache->connectionStamp == connectionStamp && !isQuery();
    const Connection::ChangeStamp stamp = unwritten ? cache->stamp
        : isQuery()                                 ? connectionStamp
                                                    : tableChangeStamp(*m_connection, m_tableName);
    cache->connectionStamp = connectionStamp;
    if (cache->readCount != m_readCount || cache->paramsRevision != m_params.revision()
        || !(cache->stamp == stamp)) {
        cache->values.clear();
        cache->integers.clear();
        cache->whole = false;
        cache->keyIndexes.clear();
        cache->keyTypes.clear();
        for (const QString &name : std::as_const(cache->names)) {
            const Field &key = field(name);
            cache->keyIndexes.append(key.index());
            cache->keyTypes.append(key.type());
        }
        cache->readCount = m_readCount;
        cache->paramsRevision = m_params.revision();
        cache->stamp = stamp;
        fillLookupCache(*cache, cache->names, splitNames(resultField));
    }
    // One whole-number key (a code): answered without making the key's text.
    const bool integral = values.size() == 1
        && (values[0].typeId() == QMetaType::LongLong || values[0].typeId() == QMetaType::Int)
        && (cache->keyTypes[0] == FieldType::Integer || cache->keyTypes[0] == FieldType::Float);
    if (integral) {
        const qint64 number = values[0].toLongLong();
        if (const auto it = cache->integers.constFind(number); it != cache->integers.cend())
            return it.value();
        if (cache->integers.size() >= LookupCacheLimit)
            cache->integers.clear();
        const QVariant found = cachedLookupByText(cache, keyFields, values, resultField);
        cache->integers.insert(number, found);
        return found;
    }
    return cachedLookupByText(cache, keyFields, values, resultField);
}

// cachedLookup by the text made of the key values.
QVariant Dataset::cachedLookupByText(LookupCache *cache, const QString &keyFields,
                                     const QVariantList &values, const QString &resultField)
{
    QString key;
    bool numbers = true;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant value = Field::convert(values[i], cache->keyTypes[i]);
        numbers = numbers && isNumber(value);
        appendLookupKey(key, value);
    }
    if (const auto it = cache->values.constFind(key); it != cache->values.cend())
        return it.value();
    if (cache->whole && (numbers || isQuery()))
        return {};
    const QVariant found = lookup(keyFields, values, resultField);
    if (cache->values.size() >= LookupCacheLimit) {
        cache->values.clear();
        cache->whole = false;
    }
    cache->values.insert(key, found);
    return found;
}

// Reads every row's key and result into an empty cache when the dataset is small: a table
// whose key fields hold numbers (so that SQLite's comparison and the cache's agree) in one
// statement in the dataset's order, a query from the rows it holds. The first row of a key
// wins, as in lookup().
void Dataset::fillLookupCache(LookupCache &cache, const QStringList &names,
                              const QStringList &results)
{
    if (m_keys.size() > size_t(LookupWholeRows) || results.isEmpty())
        return;
    QVector<int> resultIndexes;
    for (const QString &result : results) {
        const Field &f = field(result);
        if (!isQuery() && f.kind() != FieldKind::Data)
            return;   // lookup() refuses it
        resultIndexes.append(f.index());
    }
    auto keep = [&cache, &resultIndexes](const QString &key, auto valueOf) {
        if (cache.values.contains(key))
            return;
        if (resultIndexes.size() == 1) {
            cache.values.insert(key, valueOf(0));
        } else {
            QVariantList got;
            for (int i = 0; i < resultIndexes.size(); ++i)
                got.append(valueOf(i));
            cache.values.insert(key, QVariant(got));
        }
    };
    if (isQuery()) {
        convertQueryRows();
        for (const RowValues &row : m_queryRows) {
            QString key;
            for (const int index : std::as_const(cache.keyIndexes))
                appendLookupKey(key, row[index]);
            keep(key, [&](int i) { return row[resultIndexes[i]]; });
        }
        cache.whole = true;
        return;
    }
    for (const FieldType type : std::as_const(cache.keyTypes))
        if (type != FieldType::Integer && type != FieldType::Float)
            return;   // text compares by collation, a null flag reads as false
    Params bound = m_params;
    QStringList columns;
    for (const QString &name : names)
        columns.append(quoteName(field(name).name()));
    for (const QString &result : results)
        columns.append(quoteName(field(result).name()));
    Statement statement(*m_connection, QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
                                           + QStringLiteral(" FROM ") + quoteName(m_tableName)
                                           + whereClause(bound) + orderClause());
    statement.bind(bound);
    sqlite3_stmt *raw = statement.handle();
    const int keyCount = int(names.size());
    while (statement.next()) {
        QString key;
        bool anyNull = false;
        for (int i = 0; i < keyCount; ++i) {
            const QVariant value = fromColumn(raw, i, cache.keyTypes[i]);
            anyNull = anyNull || !value.isValid() || value.isNull();
            appendLookupKey(key, value);
        }
        if (anyNull)
            continue;   // never asked for: a lookup field with a null key shows nothing
        keep(key, [&](int i) {
            return fromColumn(raw, keyCount + i, m_fields[size_t(resultIndexes[i])]->type());
        });
    }
    cache.whole = true;
}

// Writes `columns` of `values` into stored row `key`.
void Dataset::updateRow(qint64 key, const RowValues &values, const QList<int> &columns)
{
    QStringList assignments;
    for (int n = 0; n < columns.size(); ++n)
        assignments.append(quoteName(m_fields[columns[n]]->name()) + QStringLiteral(" = ?")
                           + QString::number(n + 1));
    Statement statement(*m_connection, QStringLiteral("UPDATE ") + quoteName(m_tableName)
                                           + QStringLiteral(" SET ") + assignments.join(QStringLiteral(", "))
                                           + QStringLiteral(" WHERE rowid = ?")
                                           + QString::number(columns.size() + 1));
    for (int n = 0; n < columns.size(); ++n)
        statement.bindAt(n + 1, values[columns[n]]);
    statement.bindAt(int(columns.size()) + 1, key);
    statement.execute();
}

// Inserts a row of the non-null data columns of `values` (leaving out column `skip`); returns
// its key.
qint64 Dataset::insertRow(const RowValues &values, int skip)
{
    QByteArray written(m_dataFieldCount, '\0');
    for (int i = 0; i < m_dataFieldCount && i < values.size(); ++i)
        written[i] = i != skip && values[i].isValid() && !values[i].isNull() ? 1 : 0;
    if (!m_openPlan)
        m_openPlan = std::make_unique<OpenPlan>();
    OpenPlan &plan = *m_openPlan;
    if (plan.insertTable != m_tableName) {
        plan.insertTexts.clear();
        plan.insertTable = m_tableName;
    }
    const QString &text = insertTextFor(plan.insertTexts, m_tableName, written,
                                        [this](int i) { return m_fields[i]->name(); });
    // Held rows written one after another go through one statement while the fields written
    // stay the same.
    std::optional<Statement> single;
    Statement *statement = nullptr;
    if (!plan.keepInsert) {
        statement = &single.emplace(*m_connection, text);
    } else if (!plan.keptInsert || plan.keptInsertFields != written) {
        plan.keptInsert.reset();
        plan.keptInsert = std::make_unique<Statement>(*m_connection, text);
        plan.keptInsertFields = written;
        statement = plan.keptInsert.get();
    } else {
        statement = plan.keptInsert.get();
        statement->reset();
    }
    int parameter = 0;
    for (int i = 0; i < m_dataFieldCount; ++i)
        if (written[i])
            statement->bindAt(++parameter, values[i]);
    statement->execute();
    return m_connection->lastInsertId();
}

QVariant fromStorage(const QVariant &stored, FieldType type)
{
    if (!stored.isValid() || stored.isNull())
        return type == FieldType::Boolean ? QVariant(false) : QVariant();
    switch (type) {
    case FieldType::Boolean:
        return QVariant(stored.toLongLong() != 0);
    case FieldType::DateTime:
        return SqlValue::dateFromStorage(stored);
    case FieldType::Float:
        return stored.typeId() == QMetaType::LongLong ? QVariant(stored.toDouble()) : stored;
    default:
        return stored;
    }
}

QVariant writtenValue(const QVariant &value, FieldType type, int width, const QString &table,
                      const QString &column)
{
    // A number, truth value, date or text already of the column's kind is kept as it is (what
    // the conversion below gives for it, without its round trip through QVariant's conversions).
    switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
    case QMetaType::Double:
        if (type == FieldType::Float)
            return value;
        if (type == FieldType::Integer)
            return QVariant(qlonglong(std::llround(*static_cast<const double *>(value.constData()))));
        break;
    case QMetaType::Int:
        if (type == FieldType::Float)
            return QVariant(double(*static_cast<const int *>(value.constData())));
        if (type == FieldType::Integer)
            return QVariant(qlonglong(*static_cast<const int *>(value.constData())));
        break;
    case QMetaType::LongLong:
        if (type == FieldType::Float)
            return QVariant(double(*static_cast<const qlonglong *>(value.constData())));
        if (type == FieldType::Integer)
            return value;
        break;
    case QMetaType::Bool:
        if (type == FieldType::Boolean)
            return value;
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        if (type == FieldType::DateTime)
            return value;
        break;
    case QMetaType::QString:
        if (type == FieldType::Text
            && (width <= 0 || static_cast<const QString *>(value.constData())->size() <= width))
            return value;
        break;
    default:
        break;
    }
    QVariant converted = Field::convert(value, type);
    if (type == FieldType::Boolean && !converted.isValid())
        converted = QVariant(false);
    if (type == FieldType::Text && width > 0 && converted.toString().size() > width)
        throw RuleError(QStringLiteral("النص أطول مما يتسع له الحقل %1 (الحد %2 حرفاً)")
                            .arg(column)
                            .arg(width),
                        QStringLiteral("value too long for %1.%2 (%3 > %4)")
                            .arg(table, column)
                            .arg(converted.toString().size())
                            .arg(width));
    return converted;
}

QString insertText(const QString &table, const QStringList &columns)
{
    QString sql = QStringLiteral("INSERT INTO ") + quoteName(table);
    if (columns.isEmpty())
        return sql + QStringLiteral(" DEFAULT VALUES");
    sql.reserve(sql.size() + 24 * columns.size());
    for (int n = 0; n < columns.size(); ++n) {
        sql += n == 0 ? QStringLiteral(" (") : QStringLiteral(", ");
        sql += quoteName(columns[n]);
    }
    sql += QStringLiteral(") VALUES (");
    for (int n = 0; n < columns.size(); ++n) {
        if (n > 0)
            sql += QStringLiteral(", ");
        sql += QLatin1Char('?') + QString::number(n + 1);
    }
    sql += QLatin1Char(')');
    return sql;
}

} // namespace Platform

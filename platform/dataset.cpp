#include "dataset.h"
#include "dataset_p.h"

#include "connection.h"
#include "errors.h"
#include "likepattern.h"
#include "sqlvalue.h"
#include "tablechanges.h"

#include <QMetaMethod>
#include <QScopeGuard>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <cstring>
#include <numeric>
#include <optional>

namespace Platform {

namespace {

constexpr int RowCacheLimit = 4096;
// Rows a view reads at once (about a screen and a half of a grid) and the most a walk reads.
constexpr int ViewBlockRows = 64;
constexpr int BlockSlots[] = {16, 64, 256};
// A query whose result is longer than this is read a page at a time rather than whole.
constexpr int QueryWholeRows = 4096;
constexpr int QueryPageRows = 512;
constexpr int QueryLongestPage = 65536;
constexpr size_t QueryPagesKept = 4;
// The first page a view reads of a long query: its first screen and a little more.
constexpr int QueryFirstPageRows = 64;
// The most query texts a connection remembers as long (see Connection::m_longQueries).
constexpr qsizetype LongQueriesKept = 256;
// A table that found no more rows than this when it opened reads them with their keys in one
// statement the next time it opens (the month of a grid, the lines of a document).
constexpr int SmallResultRows = 64;
// A lookup field reads the whole looked-up table (or query) into its cache when it has no more
// rows than this; the cache holds at most LookupCacheLimit values.
constexpr int LookupWholeRows = 4096;
constexpr int LookupCacheLimit = 65536;

QStringList splitNames(const QString &names)
{
    QStringList result;
    // Only leading blanks go: a column may end with a blank ("CarNum ").
    for (QString part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        while (!part.isEmpty() && part.front().isSpace())
            part.remove(0, 1);
        if (!part.trimmed().isEmpty())
            result.append(part);
    }
    return result;
}


} // namespace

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

namespace {

// The same for a text or a blob kept as SQLite gave it, of `size` bytes at `offset` in `text`.
QVariant fromKeptText(qint64 offset, int sqlType, int size, const char *text, FieldType type)
{
    const char *start = text + offset;
    if (sqlType == SQLITE_BLOB)
        return fromStorage(QVariant(QByteArray(start, size)), type);
    if (type == FieldType::DateTime)
        return SqlValue::dateFromUtf8(start, size);
    QString value = QString::fromUtf8(start, size);
    return type == FieldType::Boolean ? fromStorage(QVariant(value), type) : QVariant(value);
}

// The same for a value kept as SQLite gave it: `number` holds an integer, a double's bits or
// the offset of a text or blob of `size` bytes in `text`. Numbers and nulls are made in place.
[[gnu::always_inline]] inline QVariant fromKept(qint64 number, int sqlType, int size,
                                              const char *text, FieldType type)
{
    switch (sqlType) {
    case SQLITE_INTEGER:
        if (type == FieldType::Boolean)
            return QVariant(number != 0);
        return type == FieldType::Float ? QVariant(double(number)) : QVariant(qlonglong(number));
    case SQLITE_FLOAT: {
        double value = 0;
        std::memcpy(&value, &number, sizeof value);
        return type == FieldType::Boolean ? fromStorage(QVariant(value), type) : QVariant(value);
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return fromKeptText(number, sqlType, size, text, type);
    default:
        return type == FieldType::Boolean ? QVariant(false) : QVariant();
    }
}

// A fields version no dataset has had: one dataset's version never matches another's.
quint64 nextFieldsVersion()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

// Whether `value` is already what Field::convert makes of it for a field of `type`: a value
// of the type the field holds, not null.
bool holdsOwnType(const QVariant &value, FieldType type)
{
    const int id = value.typeId();
    bool own = false;
    switch (type) {
    case FieldType::Text:
        own = id == QMetaType::QString;
        break;
    case FieldType::Float:
        own = id == QMetaType::Double;
        break;
    case FieldType::Integer:
        own = id == QMetaType::LongLong;
        break;
    case FieldType::Boolean:
        own = id == QMetaType::Bool;
        break;
    case FieldType::DateTime:
        own = id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime;
        break;
    case FieldType::Blob:
    case FieldType::Variant:
        break;
    }
    return own && !value.isNull();
}

// What a calculation's `value` is kept as in a field of `type`: a value already of the field's
// own type (a text set to a text field, a number to a number field) as it is, as convert keeps
// it (calculations set many a row), anything else converted.
QVariant calculatedValue(QVariant value, FieldType type)
{
    return holdsOwnType(value, type) ? std::move(value) : Field::convert(value, type);
}

// Orders two values as SQLite would: nulls first, numbers before text, text by code points.
int compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive = false)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    auto isNumber = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double:
        case QMetaType::Bool: case QMetaType::UInt: case QMetaType::ULongLong:
            return true;
        default:
            return false;
        }
    };
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isNumber(a) != isNumber(b))
        return isNumber(a) ? -1 : 1;
    const QString x = SqlValue::toStorage(a).toString();
    const QString y = SqlValue::toStorage(b).toString();
    return x.compare(y, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

} // namespace

// What post and deleteRecord need to put the dataset back after their writes were rolled back.
struct Dataset::RowSnapshot
{
    DatasetState state = DatasetState::Browse;
    int position = -1;
    qint64 key = 0;
    RowValues buffer;
    RowValues original;
    bool modified = false;
    bool keysAscending = false;
    size_t keyCount = 0;
    int readCount = 0;
    std::optional<RowValues> cached;
};

// A block slot whose data values are still as SQLite gave them (read one by one when a view
// reads them) while its row holds its lookup and calculated fields, computed from the columns
// they read alone (Dataset::SlotState goes on from here).
constexpr quint8 SlotRawDerived = 4;
// A slot of a row whose values were not kept when the block was read (past the rows views
// showed last time): read in a block for views when a view first shows it.
constexpr quint8 SlotUnread = 5;

// What an open builds and may use again at the next open of the same rows.
struct Dataset::OpenPlan
{
    // The block's cell of each data field (-1: not read), and which data fields the lookup
    // and calculated fields read (by data field; built when first needed for a block).
    std::vector<int> cellOf;
    std::vector<int> cellColumns;           // the block columns cellOf was made for
    std::vector<char> derivedReads;
    bool derivedReadsKnown = false;
    // What derivedReads was found from: the columns views and calculated fields read and
    // the number of fields.
    std::vector<char> derivedFrom;
    size_t derivedFields = 0;
    static bool derive(Dataset &dataset, size_t slot);
    // Rows of SlotRawDerived slots of blocks no longer used, kept to be filled again (their
    // data values set are those `spareReads` names; every other data value is null).
    std::vector<RowValues> spareRows;
    std::vector<char> spareReads;
    static void recycle(Dataset &dataset);
    static bool placeAppliedRows(Dataset &dataset);

    // The current row left unread at open (deferCurrent): its key, its values as the open read
    // them (the view block's columns, as SQLite gave them) and how the file stood then.
    bool currentSaved = false;
    qint64 currentKey = 0;
    std::vector<int> currentColumns;
    std::vector<RawCell> currentCells;
    QByteArray currentText;
    Connection::ChangeStamp currentStamp;
    unsigned currentVersion = 0;
    // Fields found by the very text of their name (rules name them by literals): the text's
    // characters, its length and the field's index, by a hash of where the characters are.
    struct NameHit
    {
        const QChar *name = nullptr;
        qsizetype size = 0;
        int index = -1;
    };
    NameHit names[64];
    // The FROM clause of a table's open without master (table, condition and order), kept
    // while what it was made of stays the same.
    QString fromTable;
    QString fromFilter;
    QString fromIndex;
    quint64 fromSchema = 0;
    QString from;
    // The statement of the last small result: the select list and FROM clause it was made of.
    QString smallSelect;
    QString smallFrom;
    QString smallSql;
    // The columns the last view block read (blockColumns) and what they were found from.
    std::vector<char> viewColumnsFrom;
    size_t fieldsFrom = 0;
    quint64 schemaFrom = 0;
    std::vector<int> viewBlockColumns;
    // The parameter names of smallSql, by parameter number (empty: positional).
    std::vector<QString> smallNames;
    // The INSERT statements of the table's rows, by the data fields a row writes (one byte
    // each), made once while the fields stay the same.
    QString insertTable;
    QHash<QByteArray, QString> insertTexts;
    // While writeHeldRows writes the held rows: the insert of the last row, kept from row to
    // row while the fields it writes stay the same.
    bool keepInsert = false;
    std::unique_ptr<Statement> keptInsert;
    QByteArray keptInsertFields;
    // Rows (from the first) views read since the rows were last read, and how many rows of a
    // small result keep their values when it is read (a screen; 0: every row).
    int viewedRows = 0;
    int keptRows = 0;
    // The key values of a lookup field (computeDerived), while not in use by an outer one.
    QVariantList lookupValues;
    bool lookupValuesBusy = false;
};

namespace {

// SQLite's data version of the main file of `connection`: changes with every change of the
// file, by this connection or any other, as its next read finds it.
unsigned dataVersion(Connection &connection)
{
    unsigned version = 0;
    sqlite3_file_control(connection.handle(), "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}


// statement.bind(bound) for a statement run at every open: the parameter names are taken
// from SQLite once (kept in `names`) and texts (dates among them) are bound as UTF-8.
void bindNamed(Statement &statement, std::vector<QString> &names, const Params &bound)
{
    sqlite3_stmt *raw = statement.handle();
    const int count = sqlite3_bind_parameter_count(raw);
    if (names.size() != size_t(count)) {
        names.assign(size_t(count), QString());
        for (int i = 1; i <= count; ++i)
            if (const char *name = sqlite3_bind_parameter_name(raw, i))
                names[size_t(i - 1)] = QString::fromUtf8(name + 1);
    }
    for (int i = 1; i <= count; ++i) {
        const QString &name = names[size_t(i - 1)];
        if (name.isEmpty())
            continue;
        if (!bound.contains(name)) {
            statement.bind(bound);   // refuses it
            return;
        }
        const QVariant value = bound.value(name);
        const QVariant stored = SqlValue::toStorage(value);
        int result = SQLITE_OK;
        if (stored.typeId() == QMetaType::QString) {
            const QByteArray text = stored.toString().toUtf8();
            result = sqlite3_bind_text(raw, i, text.constData(), int(text.size()),
                                       SQLITE_TRANSIENT);
        } else {
            result = SqlValue::bind(raw, i, value);
        }
        if (result != SQLITE_OK)
            statement.bindAt(i, value);   // reports it
    }
}

} // namespace

struct Dataset::MasterLink
{
    QStringList masterFields;
    QStringList detailFields;
    QVariantList lastValues;
    bool seen = false;
};

Dataset::Dataset(Connection *connection, QObject *parent)
    : QObject(parent)
{
    setConnection(connection);
}

Dataset::~Dataset()
{
    if (m_connection)
        m_connection->unregisterDataset(this);
    if (m_master)
        m_master->m_details.removeAll(this);
}

void Dataset::setConnection(Connection *connection)
{
    close();
    if (m_connection)
        m_connection->unregisterDataset(this);
    m_connection = connection;
    if (m_connection)
        m_connection->registerDataset(this);
    m_fieldsDefined = false;
}

void Dataset::setTableName(const QString &table)
{
    close();
    m_tableName = table;
    m_sql.clear();
    m_fieldsDefined = false;
}

void Dataset::setSql(const QString &sql)
{
    close();
    m_sql = sql;
    m_tableName.clear();
    m_fieldsDefined = false;
}

void Dataset::setColumnType(const QString &column, FieldType type)
{
    m_columnTypes.insert(column.toLower(), type);
    m_fieldsDefined = false;
}

void Dataset::setFilter(const QString &condition)
{
    if (condition == m_filter)
        return;
    m_filter = condition;
    if (isActive()) {
        requery();
        first();
    }
}

void Dataset::setIndexFieldNames(const QString &fields)
{
    if (fields == m_indexFieldNames)
        return;
    const QString previous = m_indexFieldNames;
    m_indexFieldNames = fields;
    try {
        orderClause();   // refuse names that are not fields now, not at the next open
    } catch (...) {
        m_indexFieldNames = previous;
        throw;
    }
    if (isActive())
        requery();
}

void Dataset::setMaster(Dataset *master, const QString &masterFields, const QString &detailFields)
{
    if (m_master)
        m_master->m_details.removeAll(this);
    m_master = master;
    m_masterLink.reset();
    if (master) {
        auto link = std::make_unique<MasterLink>();
        link->masterFields = splitNames(masterFields);
        link->detailFields = splitNames(detailFields);
        if (link->masterFields.size() != link->detailFields.size() || link->masterFields.isEmpty())
            throw DatabaseError(QString(), QStringLiteral("master link fields do not pair up"));
        m_masterLink = std::move(link);
        master->m_details.append(this);
    }
    if (isActive()) {
        requery();
        first();
    }
}

// ---------------------------------------------------------------- fields

void Dataset::ensureFields()
{
    if (m_fieldsDefined)
        return;
    if (!m_connection || !m_connection->isOpen())
        throw DatabaseError(QStringLiteral("لا يوجد اتصال بقاعدة البيانات"),
                            QStringLiteral("dataset has no open connection"));
    if (!isQuery()) {
        defineTableFields();
    } else {
        if (m_sql.isEmpty())
            throw DatabaseError(QString(), QStringLiteral("dataset has neither table nor SQL"));
        Statement statement(*m_connection, m_sql);
        defineQueryFields(statement);
    }
}

namespace {

struct FieldSpec
{
    QString name;
    FieldType type;
    int width;
};

} // namespace

// Rebuilds the data fields, keeping the Field objects (and the handlers set on them) of
// columns that are still there, and the lookup and calculated fields after them.
static void rebuildFields(Dataset &dataset, std::vector<std::unique_ptr<Field>> &fields,
                          const QList<FieldSpec> &specs, int &dataFieldCount)
{
    std::vector<std::unique_ptr<Field>> rebuilt;
    QHash<QString, std::unique_ptr<Field> *> oldData;
    for (auto &field : fields)
        if (field->kind() == FieldKind::Data)
            oldData.insert(field->name().toLower(), &field);
    QSet<QString> used;
    for (const FieldSpec &column : specs) {
        QString name = column.name;
        for (int suffix = 1; used.contains(name.toLower()); ++suffix)
            name = column.name + QLatin1Char('_') + QString::number(suffix);
        used.insert(name.toLower());
        auto *old = oldData.value(name.toLower());
        if (old && *old && (*old)->type() == column.type && (*old)->width() == column.width) {
            rebuilt.push_back(std::move(*old));
        } else {
            auto field = std::make_unique<Field>(dataset, name, column.type, FieldKind::Data, column.width);
            if (old && *old) {
                field->onChange = (*old)->onChange;
                field->onValidate = (*old)->onValidate;
                field->setDisplayFormat((*old)->displayFormat());
                field->setDisplayLabel((*old)->displayLabel());
            }
            rebuilt.push_back(std::move(field));
        }
    }
    dataFieldCount = int(rebuilt.size());
    for (auto &field : fields)
        if (field && field->kind() != FieldKind::Data)
            rebuilt.push_back(std::move(field));
    fields = std::move(rebuilt);
}

void Dataset::defineTableFields()
{
    const QList<ColumnInfo> &columns = m_connection->columns(m_tableName);
    QList<FieldSpec> specs;
    m_rowIdField.clear();
    for (const ColumnInfo &column : columns) {
        specs.append({column.name, column.type, column.width});
        if (column.rowIdAlias)
            m_rowIdField = column.name;
    }
    rebuildFields(*this, m_fields, specs, m_dataFieldCount);
    indexFields();
    m_viewColumns.assign(size_t(m_dataFieldCount), 0);
    m_viewColumnCount = 0;
    m_fieldsSchema = m_connection->schemaGeneration();
    m_fieldsSql.clear();
    m_fieldsDefined = true;
}

void Dataset::indexFields()
{
    if (m_openPlan)
        m_openPlan->insertTexts.clear();
    m_fieldIndex.clear();
    m_fieldExact.clear();
    for (int i = 0; i < int(m_fields.size()); ++i) {
        m_fields[i]->m_index = i;
        m_fieldIndex.insert(m_fields[i]->name().toLower(), i);
        m_fieldExact.insert(m_fields[i]->name(), i);
    }
    m_lookupKeys.clear();
    m_fieldsVersion = nextFieldsVersion();
}

void Dataset::defineQueryFields(Statement &statement)
{
    QList<FieldSpec> specs;
    for (int i = 0; i < statement.columnCount(); ++i) {
        int width = 0;
        const QString name = statement.columnName(i);
        const QString declared = statement.columnDeclaredType(i);
        const auto given = declared.isEmpty() ? m_columnTypes.constFind(name.toLower())
                                              : m_columnTypes.cend();
        const FieldType type = given != m_columnTypes.cend() ? given.value()
                                                             : fieldTypeOf(declared, &width);
        specs.append({name, type, width});
    }
    rebuildFields(*this, m_fields, specs, m_dataFieldCount);
    indexFields();
    m_rowIdField.clear();
    m_fieldsSchema = m_connection->schemaGeneration();
    m_fieldsSql = m_sql;
    m_fieldsDefined = true;
}

Field &Dataset::addField(std::unique_ptr<Field> field)
{
    const QString key = field->name().toLower();
    if (m_fieldIndex.contains(key))
        throw DatabaseError(QString(), QStringLiteral("duplicate field ") + field->name());
    settleCurrent();
    field->m_index = int(m_fields.size());
    if (m_openPlan)
        m_openPlan->insertTexts.clear();
    m_fieldIndex.insert(key, field->m_index);
    m_fieldExact.insert(field->name(), field->m_index);
    m_lookupKeys.clear();
    m_fields.push_back(std::move(field));
    m_fieldsVersion = nextFieldsVersion();
    for (RowValues *row : {&m_buffer, &m_original})
        if (!row->isEmpty())
            row->resize(int(m_fields.size()));
    return *m_fields.back();
}

Field &Dataset::addLookupField(const QString &name, const QString &keyFields,
                               Dataset *lookupDataset, const QString &lookupKeyFields,
                               const QString &resultField)
{
    Field &field = addField(std::make_unique<Field>(*this, name, FieldType::Variant,
                                                    FieldKind::Lookup, 0));
    field.keyFields = keyFields;
    field.lookupDataset = lookupDataset;
    field.lookupKeyFields = lookupKeyFields;
    field.lookupResultField = resultField;
    return field;
}

Field &Dataset::addCalculatedField(const QString &name, FieldType type, int width)
{
    return addField(std::make_unique<Field>(*this, name, type, FieldKind::Calculated, width));
}

Field *Dataset::findField(const QString &name)
{
    if (!m_fieldsDefined && m_connection && m_connection->isOpen())
        ensureFields();
    // A name given by the same text as before (a literal of a rule): found by where its
    // characters are, checked against the field's name.
    OpenPlan::NameHit *hit = nullptr;
    if (m_openPlan) {
        hit = &m_openPlan->names[(quintptr(name.constData()) >> 4) % std::size(m_openPlan->names)];
        if (hit->name == name.constData() && hit->size == name.size()
            && size_t(hit->index) < m_fields.size() && m_fields[size_t(hit->index)]->name() == name)
            return m_fields[size_t(hit->index)].get();
    }
    // Rules name their fields as they are defined: found without folding the case first.
    if (const auto exact = m_fieldExact.constFind(name); exact != m_fieldExact.cend()) {
        if (hit)
            *hit = {name.constData(), name.size(), exact.value()};
        return m_fields[size_t(exact.value())].get();
    }
    int index = m_fieldIndex.value(name.toLower(), -1);
    if (index < 0)
        index = m_fieldIndex.value(name.trimmed().toLower(), -1);
    return index < 0 ? nullptr : m_fields[index].get();
}

Field &Dataset::field(const QString &name)
{
    Field *found = findField(name);
    if (!found)
        throw DatabaseError(QStringLiteral("الحقل غير موجود: ") + name,
                            QStringLiteral("no field %1 in %2").arg(name, m_tableName.isEmpty()
                                                                   ? objectName() : m_tableName));
    return *found;
}

int Dataset::fieldCount()
{
    if (!m_fieldsDefined && m_connection && m_connection->isOpen())
        ensureFields();
    return int(m_fields.size());
}

Field &Dataset::fieldAt(int index)
{
    return *m_fields.at(size_t(index));
}

QStringList Dataset::fieldNames()
{
    QStringList names;
    for (int i = 0; i < fieldCount(); ++i)
        names.append(m_fields[i]->name());
    return names;
}

void Dataset::requireActive() const
{
    if (!isActive())
        throw DatabaseError(QStringLiteral("لا يمكن تنفيذ العملية على جدول مغلق"),
                            QStringLiteral("dataset %1 is closed").arg(m_tableName.isEmpty()
                                                                      ? objectName() : m_tableName));
}

void Dataset::requireEditing(const Field &field) const
{
    if (!isEditing())
        throw DatabaseError(QStringLiteral("الجدول ليس في حالة تعديل أو إضافة"),
                            QStringLiteral("dataset not in edit or insert mode (field %1)")
                                .arg(field.name()));
}

// The value of field `fieldIndex` (of `type`) of a current row read a cell at a time: a number
// or a null made as it is read, a text or a blob made once.
QVariant Dataset::currentCell(int fieldIndex, FieldType type) const
{
    if (fieldIndex < 0 || fieldIndex >= m_currentColumns)
        return {};
    const RawCell &cell = m_currentCells[fieldIndex];
    if (cell.type != SQLITE_TEXT && cell.type != SQLITE_BLOB)
        return fromKept(cell.number, cell.type, cell.size, m_currentText, type);
    return madeCell(fieldIndex, type);
}

// The text or blob of cell `fieldIndex` of a current row read a cell at a time, made once.
QVariant Dataset::madeCell(int fieldIndex, FieldType type) const
{
    QVariant &made = m_madeCells[size_t(fieldIndex)];
    quint64 &madeAt = m_cellMadeAt[size_t(fieldIndex)];
    if (madeAt != m_cellRow) {
        const RawCell &cell = m_currentCells[fieldIndex];
        made = fromKeptText(cell.number, cell.type, cell.size, m_currentText, type);
        madeAt = m_cellRow;
    }
    return made;
}

QVariant Dataset::currentCell(int fieldIndex) const
{
    return fieldIndex < 0 || fieldIndex >= m_currentColumns
        ? QVariant() : currentCell(fieldIndex, m_fields[size_t(fieldIndex)]->type());
}

// The value of `field` in the row fields read from, but for a query's current row read a cell
// at a time (m_currentCells: Field::value reads it by currentCell).
QVariant Dataset::readValue(const Field &field) const
{
    if (!m_inCalc)
        requireActive();
    if (m_currentPending && m_active == &m_buffer)
        ensureCurrent();
    if (field.m_index < 0 || field.m_index >= m_active->size())
        return {};
    if (m_inCalc && field.m_index < m_dataFieldCount) {
        // What calculated fields read: views' blocks read it too.
        const size_t index = size_t(field.m_index);
        if (m_calcColumns && (index >= m_calcColumns->size() || !(*m_calcColumns)[index]))
            m_calcMissed = true;
        if (index < m_viewColumns.size() && !(m_viewColumns[index] & 2)) {
            const_cast<Dataset *>(this)->m_viewColumns[index] |= 2;
            if (m_openPlan)
                m_openPlan->derivedReadsKnown = false;   // found again with it
        }
    }
    return m_active->at(field.m_index);
}

const QVariant &Dataset::calculatingValue(int fieldIndex) const
{
    requireCalculating(fieldIndex);
    return (*m_active)[fieldIndex];
}

void Dataset::setCalculatedValue(int fieldIndex, QVariant value)
{
    requireCalculating(fieldIndex);
    const Field &field = *m_fields[size_t(fieldIndex)];
    if (field.kind() != FieldKind::Calculated)
        throw DatabaseError(QString(), QStringLiteral("field %1 is not calculated").arg(field.name()));
    (*const_cast<RowValues *>(m_active))[fieldIndex] = calculatedValue(std::move(value),
                                                                       field.type());
}

void Dataset::requireCalculating(int fieldIndex) const
{
    if (!m_inCalc || !isQuery() || fieldIndex < 0 || fieldIndex >= m_active->size())
        throw DatabaseError(QString(), QStringLiteral("field %1 of %2 read outside a calculation")
                                           .arg(fieldIndex).arg(objectName()));
}

void Dataset::writeValue(Field &field, const QVariant &value)
{
    // Calculated fields are computed while rows are read, also while a query is being opened.
    if (!m_inCalc)
        requireActive();
    if (m_currentPending && m_active == &m_buffer)
        ensureCurrent();
    if (m_inCalc) {
        if (field.kind() == FieldKind::Data)
            throw DatabaseError(QString(), QStringLiteral("data field %1 set while calculating")
                                               .arg(field.name()));
        (*const_cast<RowValues *>(m_active))[field.m_index] =
            calculatedValue(value, field.type());
        return;
    }
    requireEditing(field);
    if (field.kind() != FieldKind::Data)
        throw DatabaseError(QString(), QStringLiteral("field %1 cannot be modified").arg(field.name()));
    QVariant converted = writtenValue(value, field.type(), field.width(), m_tableName,
                                      field.name());
    const QVariant old = m_buffer[field.m_index];
    m_buffer[field.m_index] = converted;
    if (field.onValidate) {
        try {
            field.onValidate(field);
        } catch (...) {
            m_buffer[field.m_index] = old;
            throw;
        }
    }
    m_modified = true;
    computeDerived(m_buffer, {field.name()});
    if (!m_disableCount)
        emit rowChanged(m_position);
    if (field.onChange)
        field.onChange(field);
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

void Dataset::readKeys()
{
    Params bound = m_params;
    if (!m_openPlan)
        m_openPlan = std::make_unique<OpenPlan>();
    OpenPlan &plan = *m_openPlan;
    // Without a master the clause depends on the table, its condition and its order alone.
    const bool keep = !m_masterLink;
    const bool kept = keep && !plan.from.isEmpty() && plan.fromTable == m_tableName
        && plan.fromFilter == m_filter && plan.fromIndex == m_indexFieldNames
        && plan.fromSchema == m_connection->schemaGeneration();
    const QString from = kept ? plan.from
                              : QStringLiteral(" FROM ") + quoteName(m_tableName)
                                    + whereClause(bound) + orderClause();
    // A small result keeps the values of the rows views showed last time and a few more.
    plan.keptRows = plan.viewedRows > 0 ? plan.viewedRows + 2 : 0;
    plan.viewedRows = 0;
    if (keep && !kept) {
        plan.fromTable = m_tableName;
        plan.fromFilter = m_filter;
        plan.fromIndex = m_indexFieldNames;
        plan.fromSchema = m_connection->schemaGeneration();
        plan.from = from;
    }
    m_keys.clear();
    m_rowCache.clear();
    OpenPlan::recycle(*this);
    m_block.clear();
    // A dataset that found few rows when it last opened reads them with their keys at once.
    if (!(m_smallReads > 0 && readSmallResult(from, bound))) {
        Statement statement(*m_connection, QStringLiteral("SELECT rowid") + from);
        statement.bind(bound);
        m_keys.clear();
        sqlite3_stmt *raw = statement.handle();
        while (statement.next())
            m_keys.push_back(sqlite3_column_int64(raw, 0));
    }
    m_smallReads = m_keys.size() <= size_t(SmallResultRows) ? m_smallReads + 1 : 0;
    m_keysAscending = std::is_sorted(m_keys.begin(), m_keys.end());
    m_lastLoaded = -2;
    m_walk = 0;
    m_blockMisses = 0;
    if (!m_held.isEmpty())
        mergeHeldRows();
    invalidatePositions();
    ++m_readCount;
    if (m_masterLink) {
        m_masterLink->lastValues.clear();
        if (m_master && m_master->isActive() && m_master->m_position >= 0)
            for (const QString &name : std::as_const(m_masterLink->masterFields))
                m_masterLink->lastValues.append(m_master->field(name).value());
        m_masterLink->seen = true;
    }
}

void Dataset::readQueryRows()
{
    Params bound = m_params;
    if (m_masterLink) {
        const bool masterReady = m_master && m_master->isActive() && m_master->m_position >= 0;
        m_masterLink->lastValues.clear();
        for (int i = 0; i < m_masterLink->detailFields.size(); ++i) {
            const QVariant value = masterReady ? m_master->field(m_masterLink->masterFields[i]).value()
                                               : QVariant();
            bound.set(m_masterLink->detailFields[i], value);
            m_masterLink->lastValues.append(value);
        }
        m_masterLink->seen = true;
    }
    // Long last time (in this dataset or another of the same text on the connection): counted
    // before any row is read.
    const bool wasPaged = m_lastOpenPaged
        || (m_pageLongResults && m_connection->m_longQueries.contains(m_sql));
    clearQueryRows();
    m_keys.clear();
    m_paged = false;
    m_pagesRefused = false;
    const int longRows = m_longResultRows > 0 ? m_longResultRows : QueryWholeRows;
    if (m_pageLongResults && (!m_countSql.isEmpty() || wasPaged)) {
        // Long last time, or counted cheaply: counted before any row is read.
        if (m_fieldsSql != m_sql || m_fieldsSchema != m_connection->schemaGeneration())
            m_fieldsDefined = false;
        ensureFields();
        if (pageQuery(bound, longRows))
            return;
    }
    Statement statement(*m_connection, m_sql);
    statement.bind(bound);
    if (!m_fieldsDefined || m_fieldsSql != m_sql
        || m_fieldsSchema != m_connection->schemaGeneration()
        || statement.columnCount() != m_dataFieldCount)
        defineQueryFields(statement);
    bool triedPaging = false;
    const int columns = statement.columnCount();
    const int width = int(m_fields.size());
    // Without a sort order of its own the rows stay in the statement's order, and each row's
    // lookup and calculated fields are computed as it is read, while its values are at hand
    // (not by a query that may yet be paged, which would drop them).
    const QStringList parts = splitNames(m_indexFieldNames);
    const bool deriveAsRead = parts.isEmpty() && !m_pageLongResults;
    sqlite3_stmt *const handle = statement.handle();
    // Nothing to compute or sort: the values are kept as they come and made field values when
    // their row is first used (a list shown a screen at a time uses few of them). A query that
    // a view may page still turns to pages once it proves long.
    if (parts.isEmpty() && width == columns) {
        m_queryColumns = columns;
        while (statement.next()) {
            if (m_pageLongResults && m_queryRows.size() == size_t(longRows)
                && !triedPaging) {
                triedPaging = true;
                if (pageQuery(bound, 0))
                    return;
            }
            const size_t at = m_queryCells.size();
            m_queryCells.resize(at + size_t(columns));
            keepCells(handle, 0, columns, m_queryCells.data() + at, m_queryText);
            m_queryRows.emplace_back();
        }
        m_lastOpenPaged = false;
        if (m_pageLongResults)
            m_connection->m_longQueries.remove(m_sql);
        m_keys.setRowNumbers(qint64(m_queryRows.size()));
        invalidatePositions();
        ++m_readCount;
        return;
    }
    std::vector<FieldType> types(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i)
        types[size_t(i)] = m_fields[size_t(i)]->type();
    while (statement.next()) {
        if (m_pageLongResults && m_queryRows.size() == size_t(longRows) && !triedPaging) {
            triedPaging = true;
            if (pageQuery(bound, 0))
                return;
        }
        RowValues row(width);
        QVariant *values = row.data();
        for (int i = 0; i < columns; ++i)
            values[i] = fromColumn(handle, i, types[size_t(i)]);
        if (deriveAsRead)
            computeDerived(row);
        m_queryRows.push_back(std::move(row));
    }
    m_lastOpenPaged = false;
    if (m_pageLongResults)
        m_connection->m_longQueries.remove(m_sql);
    if (!parts.isEmpty()) {
        QList<QPair<int, bool>> order;
        for (const QString &part : parts) {
            const QStringList words = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const bool descending = words.size() == 2
                && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            order.append({field(words[0]).index(), descending});
        }
        std::stable_sort(m_queryRows.begin(), m_queryRows.end(),
                         [&order](const RowValues &a, const RowValues &b) {
                             for (const auto &[index, descending] : order) {
                                 const int c = compareValues(a[index], b[index]);
                                 if (c != 0)
                                     return descending ? c > 0 : c < 0;
                             }
                             return false;
                         });
    }
    m_keys.setRowNumbers(qint64(m_queryRows.size()));
    if (!deriveAsRead)
        for (RowValues &row : m_queryRows)
            computeDerived(row);
    invalidatePositions();
    ++m_readCount;
}

// Makes the query read a page at a time when it has more than `longerThan` rows: counted
// (by the count text when given), then read in its order, which SQLite gives (by an index when
// it has one). Ties are ordered by every column, so that pages read apart follow one order.
// False, with nothing changed, when it is not longer or SQLite cannot take the text as a
// subquery (it is then read whole as before).
bool Dataset::pageQuery(const Params &bound, qint64 longerThan)
{
    QString text = m_sql.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    const QString order = orderClause();
    QStringList tieBreak;
    for (int i = 1; i <= m_dataFieldCount; ++i)
        tieBreak.append(QString::number(i));
    m_pageBase = QStringLiteral("SELECT * FROM (") + text + QStringLiteral(")");
    m_pageTerms = uniqueOrder();
    const QString pageSql = m_pageBase
        + (!m_pageTerms.empty() ? pageOrder(false)
           : order.isEmpty()    ? QString()
                                : order + QStringLiteral(", ") + tieBreak.join(QStringLiteral(", ")))
        + QStringLiteral(" LIMIT :__rows OFFSET :__start");
    qint64 rows = -1;
    try {
        Statement page(*m_connection, pageSql);
        Statement count(*m_connection, !m_countSql.isEmpty()
                                           ? m_countSql
                                           : QStringLiteral("SELECT count(*) FROM (") + text
                                                 + QStringLiteral(")"));
        count.bind(bound);
        rows = count.next() ? count.value(0).toLongLong() : 0;
    } catch (const DatabaseError &) {
        rows = -1;
    }
    if (rows < 0 || rows <= longerThan)
        return false;
    clearQueryRows();
    m_pageSql = pageSql;
    m_pageParams = bound;
    m_paged = true;
    m_lastOpenPaged = true;
    // A few hundred texts at the most: a program's lists, not every filter typed.
    if (m_connection->m_longQueries.size() >= LongQueriesKept)
        m_connection->m_longQueries.clear();
    m_connection->m_longQueries.insert(m_sql);
    m_lastPageEnd = -1;
    m_keys.setRowNumbers(rows);
    invalidatePositions();
    ++m_readCount;
    return true;
}

// Reads the keys and the stored rows of a result of no more than SmallResultRows rows in one
// statement; false when the result is longer (the rows read are kept as a block).
bool Dataset::readSmallResult(const QString &from, const Params &bound)
{
    // A table a view shows reads the columns views read (the rows then serve views alone).
    m_block.clear();
    const QString &select = useBlockColumns(blockColumns(true));
    m_block.cells.reserve(size_t(SmallResultRows + 1) * m_block.columns.size());
    m_block.text.reserve(qsizetype(16 * SmallResultRows * m_block.columns.size()));
    OpenPlan &plan = *m_openPlan;
    if (plan.smallSql.isEmpty() || plan.smallSelect != select || plan.smallFrom != from) {
        plan.smallSelect = select;
        plan.smallFrom = from;
        plan.smallSql = select + from + QStringLiteral(" LIMIT ")
            + QString::number(SmallResultRows + 1);
        plan.smallNames.clear();
    }
    Statement statement(*m_connection, plan.smallSql);
    sqlite3_stmt *raw = statement.handle();
    bindNamed(statement, plan.smallNames, bound);
    m_blockStamp = m_connection->changeStamp();
    m_block.first = 0;
    while (statement.next()) {
        if (m_block.keys.size() == size_t(SmallResultRows))
            return false;
        m_block.keys.push_back(sqlite3_column_int64(raw, 0));
        m_block.rows.emplace_back();
        if (plan.keptRows > 0 && m_block.keys.size() > size_t(plan.keptRows)) {
            m_block.state.push_back(SlotUnread);
            continue;
        }
        m_block.state.push_back(SlotEmpty);
        storeRow(raw, m_block.keys.size() - 1);
    }
    m_keys = m_block.keys;
    return true;
}

// Makes `columns` the block's columns; returns "SELECT rowid, <the columns>".
const QString &Dataset::useBlockColumns(std::vector<int> columns)
{
    if (columns != m_selectColumns || m_selectList.isEmpty()) {
        m_selectList = QStringLiteral("SELECT rowid");
        for (const int column : columns)
            m_selectList += QStringLiteral(", ") + quoteName(m_fields[size_t(column)]->name());
        m_selectColumns = columns;
    }
    m_block.partial = int(columns.size()) < m_dataFieldCount;
    m_block.has.assign(size_t(m_dataFieldCount), 0);
    for (const int column : columns)
        m_block.has[size_t(column)] = 1;
    if (!m_openPlan)
        m_openPlan = std::make_unique<OpenPlan>();
    if (m_openPlan->cellOf.size() != size_t(m_dataFieldCount)
        || m_openPlan->cellColumns != columns) {
        m_openPlan->cellOf.assign(size_t(m_dataFieldCount), -1);
        for (size_t i = 0; i < columns.size(); ++i)
            m_openPlan->cellOf[size_t(columns[i])] = int(i);
        m_openPlan->cellColumns = columns;
        m_openPlan->derivedReadsKnown = false;
    }
    m_block.columns = std::move(columns);
    return m_selectList;
}

// The data fields a block reads: every one, or for a view once views have read some, those
// views and calculated fields read and the key fields of the lookup fields.
std::vector<int> Dataset::blockColumns(bool forView) const
{
    std::vector<int> columns;
    columns.reserve(size_t(m_dataFieldCount));
    if (!forView || m_viewColumnCount == 0 || int(m_viewColumns.size()) != m_dataFieldCount) {
        for (int i = 0; i < m_dataFieldCount; ++i)
            columns.push_back(i);
        return columns;
    }
    // The same as last time while the columns views read and the fields are the same.
    OpenPlan *plan = m_openPlan.get();
    if (plan && !plan->viewBlockColumns.empty() && plan->viewColumnsFrom == m_viewColumns
        && plan->fieldsFrom == m_fields.size()
        && plan->schemaFrom == m_connection->schemaGeneration())
        return plan->viewBlockColumns;
    std::vector<char> wanted(m_viewColumns);
    for (int i = m_dataFieldCount; i < int(m_fields.size()); ++i) {
        const Field &f = *m_fields[size_t(i)];
        if (f.kind() != FieldKind::Lookup)
            continue;
        for (const QString &name : splitNames(f.keyFields)) {
            const int index = m_fieldIndex.value(name.toLower(), -1);
            if (index >= 0 && index < m_dataFieldCount)
                wanted[size_t(index)] = 1;
        }
    }
    for (int i = 0; i < m_dataFieldCount; ++i)
        if (wanted[size_t(i)])
            columns.push_back(i);
    if (plan) {
        plan->viewColumnsFrom = m_viewColumns;
        plan->fieldsFrom = m_fields.size();
        plan->schemaFrom = m_connection->schemaGeneration();
        plan->viewBlockColumns = columns;
    }
    return columns;
}

// Keeps the values of the statement's current row (rowid, then the block's columns) in `slot`
// as SQLite gives them.
void Dataset::storeRow(sqlite3_stmt *statement, size_t slot)
{
    const size_t columns = m_block.columns.size();
    if (m_block.cells.size() < (slot + 1) * columns)
        m_block.cells.resize((slot + 1) * columns);
    keepCells(statement, 1, int(columns), m_block.cells.data() + slot * columns, m_block.text);
    m_block.state[slot] = SlotRaw;
}

// Where the texts and blobs of kept cells go, one after another: `bytes` grown ahead of them
// (its bytes past `used` are room), cut to what they hold by done().
struct Dataset::TextSink
{
    QByteArray &bytes;
    qsizetype used;

    explicit TextSink(QByteArray &into) : bytes(into), used(into.size()) {}
    // Room for `size` bytes at offset `used`.
    char *take(qsizetype size)
    {
        if (bytes.size() - used < size) {
            bytes.resize(used);
            bytes.reserve(2 * (used + size) + 256);
            bytes.resize(bytes.capacity());
        }
        return bytes.data() + used;
    }
    void done() { bytes.resize(used); }
};

// Keeps `count` values of the statement's current row from `firstColumn` on in `cells` as
// SQLite gives them, their texts and blobs written to `text`.
void Dataset::keepCells(sqlite3_stmt *statement, int firstColumn, int count, RawCell *cells,
                        TextSink &text)
{
    const RawCell *const end = cells + count;
    for (RawCell *cell = cells; cell != end; ++cell) {
        // Taken once and read without the connection's lock (one thread steps the statement).
        sqlite3_value *stored = sqlite3_column_value(statement, firstColumn++);
        cell->size = 0;
        switch (cell->type = sqlite3_value_type(stored)) {
        case SQLITE_INTEGER:
            cell->number = sqlite3_value_int64(stored);
            break;
        case SQLITE_FLOAT: {
            const double value = sqlite3_value_double(stored);
            std::memcpy(&cell->number, &value, sizeof value);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const char *data = cell->type == SQLITE_TEXT
                ? reinterpret_cast<const char *>(sqlite3_value_text(stored))
                : static_cast<const char *>(sqlite3_value_blob(stored));
            const int size = sqlite3_value_bytes(stored);
            char *to = text.take(size);
            if (size >= 8 && size <= 16) {
                // Dates and short names: two overlapping words, no call for a few bytes.
                quint64 head = 0;
                quint64 tail = 0;
                std::memcpy(&head, data, 8);
                std::memcpy(&tail, data + size - 8, 8);
                std::memcpy(to, &head, 8);
                std::memcpy(to + size - 8, &tail, 8);
            } else if (size < 8) {
                for (int k = 0; k < size; ++k)
                    to[k] = data[k];
            } else {
                std::memcpy(to, data, size_t(size));
            }
            cell->size = size;
            cell->number = text.used;
            text.used += size;
            break;
        }
        default:
            cell->number = 0;
            break;
        }
    }
}

// The same for one row, its texts appended to `text`.
void Dataset::keepCells(sqlite3_stmt *statement, int firstColumn, int count, RawCell *cells,
                        QByteArray &text)
{
    TextSink sink(text);
    keepCells(statement, firstColumn, count, cells, sink);
    sink.done();
}

// The order of a sorted query that was told the fields that tell its rows apart: its sort
// fields (without a sort order, those its text orders by), then those of them not among the
// sort fields. Empty otherwise (or when one of them is not a column of the result).
std::vector<Dataset::PageTerm> Dataset::uniqueOrder()
{
    std::vector<PageTerm> terms;
    const QStringList unique = splitNames(m_uniqueKeyFields);
    const QStringList sort = splitNames(m_indexFieldNames.isEmpty() ? m_textOrder
                                                                    : m_indexFieldNames);
    if (unique.isEmpty() || sort.isEmpty())
        return {};
    auto add = [&terms, this](const QString &name, bool descending) {
        const Field *field = findField(name.trimmed());
        if (!field || field->kind() != FieldKind::Data)
            return false;
        for (const PageTerm &term : terms)
            if (term.column == field->index())
                return true;
        terms.push_back({field->index(), descending});
        return true;
    };
    for (const QString &part : sort) {
        const QStringList words = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool descending = words.size() == 2
            && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        if (words.isEmpty() || !add(words[0], descending))
            return {};
    }
    for (const QString &name : unique)
        if (!add(name, false))
            return {};
    return terms;
}

// " ORDER BY" the unique order, or its exact reverse (SQLite puts NULLs first going up and last
// going down, so the reverse order is the same rows backwards).
QString Dataset::pageOrder(bool reversed) const
{
    QStringList terms;
    for (const PageTerm &term : m_pageTerms)
        terms.append(quoteName(m_fields[size_t(term.column)]->name())
                     + (term.descending != reversed ? QStringLiteral(" DESC") : QString()));
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

// The condition of the rows that come after the row whose order columns hold `boundary` in the
// unique order (reversed: before it). A NULL sorts before every value going up: the rows after
// a NULL are those not NULL; going down the NULLs come last. One row-value comparison when
// every column goes up and no boundary value is NULL (SQLite then walks an index from there).
QString Dataset::keysetCondition(const QVariantList &boundary, bool reversed, Params &bound,
                                 bool seekFirst) const
{
    auto isNull = [](const QVariant &value) { return !value.isValid() || value.isNull(); };
    auto name = [this](size_t i) -> QString {
        return quoteName(m_fields[size_t(m_pageTerms[i].column)]->name());
    };
    auto value = [&bound, &boundary](size_t i) -> QString {
        const QString parameter = QStringLiteral("__k") + QString::number(i);
        bound.set(parameter, boundary[qsizetype(i)]);
        return QLatin1Char(':') + parameter;
    };
    const size_t count = m_pageTerms.size();
    bool plain = true;
    for (size_t i = 0; i < count; ++i)
        plain = plain && m_pageTerms[i].descending == reversed && !isNull(boundary[qsizetype(i)]);
    if (plain) {
        QStringList names;
        QStringList values;
        for (size_t i = 0; i < count; ++i) {
            names.append(name(i));
            values.append(value(i));
        }
        if (count == 1)
            return names[0] + QStringLiteral(" > ") + values[0];
        if (seekFirst) {
            // The index of the first column is sought by a comparison of its own; in the row
            // value it takes no affinity ("+"), so that a row compares its stored values as
            // they are ordered, without converting them again row after row.
            const QString first = names[0] + QStringLiteral(" >= ") + values[0];
            names[0] = QLatin1Char('+') + names[0];
            return first + QStringLiteral(" AND (") + names.join(QStringLiteral(", "))
                + QStringLiteral(") > (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        return QLatin1Char('(') + names.join(QStringLiteral(", ")) + QStringLiteral(") > (")
            + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    QStringList alternatives;
    QString same;   // the columns before are equal to the boundary's
    for (size_t i = 0; i < count; ++i) {
        const bool up = m_pageTerms[i].descending == reversed;
        const bool null = isNull(boundary[qsizetype(i)]);
        QString later;
        if (up)
            later = null ? QString(name(i) + QStringLiteral(" IS NOT NULL"))
                         : QString(name(i) + QStringLiteral(" > ") + value(i));
        else if (!null)
            later = QLatin1Char('(') + name(i) + QStringLiteral(" < ") + value(i) + QStringLiteral(" OR ")
                + name(i) + QStringLiteral(" IS NULL)");
        if (!later.isEmpty())
            alternatives.append(same.isEmpty() ? later : same + QStringLiteral(" AND ") + later);
        const QString equal = null ? QString(name(i) + QStringLiteral(" IS NULL"))
                                   : QString(name(i) + QStringLiteral(" = ") + value(i));
        same = same.isEmpty() ? equal : same + QStringLiteral(" AND ") + equal;
    }
    return alternatives.isEmpty()
        ? QStringLiteral("0")
        : QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Row `index` of a query's result: from memory for a short result, else from the page that
// holds it, read when needed.
Dataset::RowValues Dataset::queryRow(qint64 index)
{
    if (!m_paged) {
        RowValues &row = m_queryRows[size_t(index)];
        if (row.isEmpty() && m_queryColumns > 0) {
            row.resize(m_queryColumns);
            const RawCell *cell = m_queryCells.data() + size_t(index) * size_t(m_queryColumns);
            for (int i = 0; i < m_queryColumns; ++i, ++cell)
                row[i] = fromKept(cell->number, cell->type, cell->size, m_queryText.constData(),
                                  m_fields[size_t(i)]->type());
        }
        return row;
    }
    QueryPage *page = pageHolding(index);
    if (!page)
        return RowValues(int(m_fields.size()));   // rows gone since the count
    if (page->rows.empty())
        page->rows.resize(size_t(page->count));
    RowValues &kept = page->rows[size_t(index - page->start)];
    if (kept.isEmpty()) {
        RowValues row(int(m_fields.size()));
        const RawCell *cell = page->cellsOf(index);
        for (int i = 0; i < page->columns; ++i, ++cell)
            row[i] = fromKept(cell->number, cell->type, cell->size, page->text.constData(),
                              m_fields[size_t(i)]->type());
        computeDerived(row);
        kept = std::move(row);
    }
    return kept;
}

// The page of a long query that holds row `index`, read when none does; nullptr when the row
// is not to be had (gone since the count, or pages refused).
Dataset::QueryPage *Dataset::pageHolding(qint64 index)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (QueryPage &page : m_pages)
            if (page.holds(index))
                return &page;
        if (attempt == 0)
            readPage(index);
    }
    return nullptr;
}

Dataset::RawRow Dataset::rawQueryRow(qint64 index)
{
    if (!m_paged) {
        if (m_queryColumns == 0 || !m_queryRows[size_t(index)].isEmpty())
            return {};
        return {m_queryCells.data() + size_t(index) * size_t(m_queryColumns),
                m_queryText.constData(), m_queryColumns};
    }
    const QueryPage *page = pageHolding(index);
    if (!page || (!page->rows.empty() && !page->rows[size_t(index - page->start)].isEmpty()))
        return {};
    return {page->cellsOf(index), page->text.constData(), page->columns};
}

// Makes a current row read a cell at a time field values whole, before the cells are let go.
void Dataset::settleCurrent()
{
    if (m_currentCells)
        ensureCurrent();
}

void Dataset::clearQueryRows()
{
    settleCurrent();
    m_pages.clear();
    m_spareCells = {};
    m_spareText.clear();
    m_queryRows.clear();
    m_queryCells.clear();
    m_queryText.clear();
    m_queryColumns = 0;
}

// Makes every kept row of a short result field values (for a walk over all of them).
void Dataset::convertQueryRows()
{
    if (m_paged || m_queryColumns == 0)
        return;
    for (qint64 index = 0; index < qint64(m_queryRows.size()); ++index)
        if (m_queryRows[size_t(index)].isEmpty())
            queryRow(index);
}

// Reads the page around row `index`: right after (before) a page held when the rows are walked,
// twice as long as the page read last; else a page starting a little before it (a view may go
// either way from there). A query in a unique order reads it from the nearest place it knows:
// after the last row (before the first row) of a page held, found by that row's values, or
// from either end of the result, skipping the fewest rows; otherwise by its place from the
// start.
void Dataset::readPage(qint64 index)
{
    if (m_pagesRefused)
        return;
    const qint64 count = qint64(m_keys.size());
    const QueryPage *after = nullptr;
    const QueryPage *before = nullptr;
    for (const QueryPage &page : m_pages) {
        if (page.start + page.count == index)
            after = &page;
        if (page.start == index + 1)
            before = &page;
    }
    const bool walking = after || before;
    // Just opened: the first screen; a view that goes on reads on in longer pages.
    const bool opening = m_pages.empty() && index == 0;
    m_pageRows = walking   ? std::min(std::max(m_pageRows, QueryPageRows / 2) * 2, QueryLongestPage)
                 : opening ? QueryFirstPageRows
                           : QueryPageRows;
    qint64 start = after    ? index
                   : before ? std::max<qint64>(0, index + 1 - m_pageRows)
                            : std::max<qint64>(0, index - QueryPageRows / 4);
    const qint64 rows = std::max<qint64>(1, std::min<qint64>(m_pageRows, count - start));

    // How to get there: 0 from the start, 1 back from the end, 2 after a page, 3 before one.
    int how = 0;
    qint64 skip = start;
    const QueryPage *anchor = nullptr;
    if (!m_pageTerms.empty()) {
        auto consider = [&](int way, qint64 skipped, const QueryPage *page) {
            if (skipped >= 0 && skipped < skip) {
                how = way;
                skip = skipped;
                anchor = page;
            }
        };
        // A walk goes on from the page beside it, in its own direction, rather than from the
        // end as near (the last page of a walk forward is not read backwards).
        for (const QueryPage &page : m_pages) {
            const qint64 end = page.start + page.count;
            if (!page.lastKey.isEmpty())
                consider(2, start - end, &page);
            if (!page.firstKey.isEmpty())
                consider(3, page.start - (start + rows), &page);
        }
        consider(1, count - start - rows, nullptr);
    }
    const bool reversed = how == 1 || how == 3;
    Params bound = m_pageParams;
    QString sql;
    if (m_pageText && !m_pageTerms.empty()) {
        sql = m_pageText(anchor ? keysetCondition(how == 2 ? anchor->lastKey : anchor->firstKey,
                                                  reversed, bound, true)
                                : QStringLiteral("1"))
            + pageOrder(reversed);
        if (skip > 0 || m_pageTextLimited)
            sql += QStringLiteral(" LIMIT :__rows OFFSET :__start");
    } else if (how == 0) {
        sql = m_pageSql;
    } else {
        sql = m_pageBase;
        if (anchor)
            sql += QStringLiteral(" WHERE ")
                + keysetCondition(how == 2 ? anchor->lastKey : anchor->firstKey, reversed, bound);
        sql += pageOrder(reversed) + QStringLiteral(" LIMIT :__rows OFFSET :__start");
    }
    bound.set(QStringLiteral("__rows"), rows);
    bound.set(QStringLiteral("__start"), skip);
    Statement statement(*m_connection, sql);
    statement.bind(bound);
    QueryPage page;
    sqlite3_stmt *raw = statement.handle();
    const int columns = std::min(statement.columnCount(), m_dataFieldCount);
    page.columns = columns;
    page.reversed = reversed;
    page.cells = std::move(m_spareCells);
    page.text = std::move(m_spareText);
    if (page.cells.size() < size_t(rows) * size_t(columns)) {
        page.cells.clear();   // (nothing to move)
        page.cells.resize(size_t(rows) * size_t(columns));
    }
    // About as much text as the page read last held for as many rows.
    if (!m_pages.empty() && m_pages.back().count > 0)
        page.text.reserve(qsizetype(m_pages.back().text.size() / m_pages.back().count * rows
                                    + 256));
    auto orderValues = [this, raw]() {
        QVariantList values;
        for (const PageTerm &term : m_pageTerms)
            values.append(SqlValue::column(raw, term.column));
        return values;
    };
    qint64 n = 0;
    TextSink text(page.text);
    for (; n < rows && statement.next(); ++n) {
        if (!m_pageTerms.empty() && (n == 0 || n == rows - 1)) {
            // The first and the last row of the page, as stored: the pages beside it start there.
            const QVariantList values = orderValues();
            if (n == 0)
                (reversed ? page.lastKey : page.firstKey) = values;
            if (n == rows - 1)
                (reversed ? page.firstKey : page.lastKey) = values;
        }
        keepCells(raw, 0, columns, page.cells.data() + size_t(n) * size_t(columns), text);
    }
    text.done();
    page.count = n;
    if (m_pageCheck && !m_pageCheck()) {
        m_pagesRefused = true;
        return;
    }
    page.start = reversed ? start + rows - page.count : start;
    m_lastPageEnd = page.start + page.count;
    if (page.count == 0)
        return;   // rows gone since the count
    // A few pages are kept, and no more rows than two of the longest pages.
    qint64 kept = page.count;
    for (const QueryPage &held : m_pages)
        kept += held.count;
    while (!m_pages.empty()
           && (m_pages.size() >= QueryPagesKept || kept > 2 * QueryLongestPage)) {
        settleCurrent();
        QueryPage &gone = m_pages.front();
        kept -= gone.count;
        if (gone.cells.size() > m_spareCells.size()) {
            m_spareCells = std::move(gone.cells);
            m_spareText = std::move(gone.text);
            m_spareText.resize(0);
        }
        m_pages.erase(m_pages.begin());
    }
    m_pages.push_back(std::move(page));
}

Dataset::RowValues Dataset::fetchRow(qint64 key)
{
    if (const HeldRow *held = heldRow(key); held && held->kind != HeldKind::Deleted) {
        RowValues row = held->values;
        row.resize(int(m_fields.size()));
        computeDerived(row);
        return row;
    }
    return storedRow(key, nullptr);
}

// The row as the file holds it now; `found` (when given) tells whether it is there.
Dataset::RowValues Dataset::storedRow(qint64 key, bool *found)
{
    Statement statement(*m_connection, QStringLiteral("SELECT * FROM ") + quoteName(m_tableName)
                                           + QStringLiteral(" WHERE rowid = ?1"));
    statement.bindAt(1, key);
    RowValues row(int(m_fields.size()));
    const bool there = statement.next();
    if (found)
        *found = there;
    if (there) {
        const int columns = std::min(statement.columnCount(), m_dataFieldCount);
        for (int i = 0; i < columns; ++i)
            row[i] = fromColumn(statement.handle(), i, m_fields[i]->type());
    }
    computeDerived(row);
    return row;
}

Dataset::RowValues Dataset::newRowValues()
{
    RowValues row(int(m_fields.size()));
    if (!isQuery()) {
        const QList<ColumnInfo> &columns = m_connection->columns(m_tableName);
        for (int i = 0; i < m_dataFieldCount && i < columns.size(); ++i)
            row[i] = fromStorage(columns[i].defaultValue, m_fields[i]->type());
    }
    if (m_masterLink && m_master && m_master->isActive()) {
        for (int i = 0; i < m_masterLink->detailFields.size(); ++i) {
            const int index = m_fieldIndex.value(m_masterLink->detailFields[i].toLower(), -1);
            if (index >= 0)
                row[index] = Field::convert(m_master->field(m_masterLink->masterFields[i]).value(),
                                            m_fields[index]->type());
        }
    }
    return row;
}

void Dataset::computeDerived(RowValues &row, const QStringList &changedFields)
{
    if (m_dataFieldCount == int(m_fields.size()))
        return;
    if (row.size() < int(m_fields.size()))
        row.resize(int(m_fields.size()));
    bool hasCalculated = false;
    for (int i = m_dataFieldCount; i < int(m_fields.size()); ++i) {
        Field &f = *m_fields[i];
        if (f.kind() == FieldKind::Calculated) {
            hasCalculated = true;
            continue;
        }
        if (m_lookupKeys.size() != m_fields.size())
            m_lookupKeys.assign(m_fields.size(), LookupKeys());
        LookupKeys &keys = m_lookupKeys[size_t(i)];
        if (keys.keyFields != f.keyFields || (keys.names.isEmpty() && !f.keyFields.isEmpty())) {
            keys.keyFields = f.keyFields;
            keys.names = splitNames(f.keyFields);
            keys.indexes.clear();
            for (const QString &key : std::as_const(keys.names))
                keys.indexes.append(m_fieldIndex.value(key.toLower(), -1));
        }
        if (!changedFields.isEmpty()) {
            bool touched = false;
            for (const QString &changed : changedFields)
                touched = touched || keys.names.contains(changed, Qt::CaseInsensitive);
            if (!touched)
                continue;
        }
        // The key values go into a list kept for it (no allocation per row), unless a lookup
        // reached from here is using it.
        QVariantList local;
        OpenPlan *plan = m_openPlan.get();
        const bool kept = plan && !plan->lookupValuesBusy;
        QVariantList &values = kept ? plan->lookupValues : local;
        values.resize(keys.indexes.size());
        bool anyNull = false;
        for (qsizetype k = 0; k < keys.indexes.size(); ++k) {
            const int index = keys.indexes[k];
            values[k] = index >= 0 ? row[index] : QVariant();
            anyNull = anyNull || !values[k].isValid() || values[k].isNull();
        }
        if (anyNull || !f.lookupDataset || !f.lookupDataset->isActive()) {
            row[i] = QVariant();
            continue;
        }
        if (kept)
            plan->lookupValuesBusy = true;
        try {
            row[i] = f.lookupDataset->cachedLookup(f.lookupKeyFields, values, f.lookupResultField);
        } catch (...) {
            if (kept)
                plan->lookupValuesBusy = false;
            throw;
        }
        if (kept)
            plan->lookupValuesBusy = false;
    }
    if (hasCalculated && onCalcFields) {
        const RowValues *previous = m_active;
        const bool wasInCalc = m_inCalc;
        m_active = &row;
        m_inCalc = true;
        for (int i = m_dataFieldCount; i < int(m_fields.size()); ++i)
            // A row just read holds none yet: only a value calculated before is cleared.
            if (m_fields[i]->kind() == FieldKind::Calculated && std::as_const(row)[i].isValid())
                row[i] = QVariant();
        try {
            onCalcFields(*this);
        } catch (...) {
            m_active = previous;
            m_inCalc = wasInCalc;
            throw;
        }
        m_active = previous;
        m_inCalc = wasInCalc;
    }
}

Dataset::RowValues Dataset::rowAtPosition(int position, int ahead)
{
    if (position == m_position) {
        ensureCurrent();
        return m_buffer;
    }
    if (position < 0 || position >= int(m_keys.size()))
        return RowValues(int(m_fields.size()));
    if (isQuery())
        return queryRow(m_keys[size_t(position)]);
    const qint64 key = m_keys[size_t(position)];
    auto it = m_rowCache.constFind(key);
    if (it != m_rowCache.cend())
        return it.value();
    if (m_rowCache.size() >= RowCacheLimit)
        m_rowCache.clear();
    RowValues row = tableRow(position, ahead, 1);
    m_rowCache.insert(key, row);
    return row;
}

// The row at `position` of a table with its lookup and calculated fields: a held row from
// memory, else a stored row read ahead, else read now together with up to `ahead` - 1 rows
// after it (before it when `direction` is negative).
Dataset::RowValues Dataset::tableRow(int position, int ahead, int direction)
{
    const qint64 key = m_keys[size_t(position)];
    if (key == 0 || (!m_held.isEmpty() && heldRow(key)))
        return fetchRow(key);
    if (!m_block.isEmpty() && m_connection->changeStamp() != m_blockStamp) {
        // Written meanwhile (a routine editing the rows it walks): read ahead less and less.
        m_block.clear();
        m_blockMisses = std::min(m_blockMisses + 1, 6);
        m_walk = -(16 << m_blockMisses);
        ahead = 1;
    }
    std::optional<RowValues> stored = blockRow(position, key);
    if (!stored) {
        if (ahead <= 1)
            return fetchRow(key);
        readBlock(position, ahead, direction);
        stored = blockRow(position, key);
        if (!stored)   // deleted meanwhile: read as one row reads it
            return fetchRow(key);
    }
    return std::move(*stored);
}

// The stored row of `key` at `position` read ahead with its lookup and calculated fields
// (computed once, when first used), or nothing. A row added or removed before it since the
// block was read moved it by one.
std::optional<Dataset::RowValues> Dataset::blockRow(int position, qint64 key)
{
    const int slot = position - m_block.first;
    for (const int at : {slot, slot - 1, slot + 1}) {
        if (at < 0 || at >= int(m_block.keys.size()) || m_block.keys[size_t(at)] != key)
            continue;
        if (!blockSlotReady(at, false))
            return std::nullopt;
        return m_block.rows[size_t(at)];
    }
    return std::nullopt;
}

// Makes the row of block slot `slot` ready to be read: its values converted and its lookup and
// calculated fields computed (once). False when the slot holds no row, when it holds only some
// columns and `partialAllowed` is false, or when its calculated fields read a column the block
// did not read (the block is then dropped; the column is read from then on).
bool Dataset::blockSlotReady(int slot, bool partialAllowed)
{
    const size_t at = size_t(slot);
    if (m_block.state[at] == SlotEmpty || m_block.state[at] == SlotUnread
        || (m_block.partial && !partialAllowed))
        return false;
    if (m_block.state[at] == SlotDerived)
        return true;
    if (m_block.state[at] == SlotRaw || m_block.state[at] == SlotRawDerived) {
        RowValues row(int(m_fields.size()));
        const size_t columns = m_block.columns.size();
        const RawCell *cell = m_block.cells.data() + at * columns;
        const char *text = m_block.text.constData();
        for (size_t i = 0; i < columns; ++i, ++cell) {
            const int index = m_block.columns[i];
            row[index] = fromKept(cell->number, cell->type, cell->size, text,
                                  m_fields[size_t(index)]->type());
        }
        m_block.rows[at] = std::move(row);
        m_block.state[at] = SlotConverted;
    }
    // Taken out while its fields are computed: a lookup into this very dataset may read
    // another block meanwhile. Put back when the block is still the one it came from.
    const qint64 key = m_block.keys[at];
    const bool partial = m_block.partial;
    RowValues row = std::move(m_block.rows[at]);
    m_block.rows[at] = RowValues();
    m_block.state[at] = SlotEmpty;
    // (The block keeps its storage when read again meanwhile: a lookup into this dataset.)
    m_calcColumns = partial ? &m_block.has : nullptr;
    m_calcMissed = false;
    try {
        computeDerived(row);
    } catch (...) {
        m_calcColumns = nullptr;
        throw;
    }
    m_calcColumns = nullptr;
    if (partial && m_calcMissed) {
        m_block.clear();
        return false;
    }
    if (at < m_block.keys.size() && m_block.keys[at] == key && m_block.state[at] == SlotEmpty) {
        m_block.rows[at] = std::move(row);
        m_block.state[at] = SlotDerived;
        return true;
    }
    return false;
}

// Computes the lookup and calculated fields of the raw block slot `slot` from the columns they
// read alone (converted for it), leaving its data values raw: the slot becomes SlotRawDerived.
// False, with the slot as it was, when those columns are not known yet or are not all in the
// block, or when a calculated field read another one (the caller converts the row whole).
bool Dataset::OpenPlan::derive(Dataset &d, size_t slot)
{
    OpenPlan &plan = *d.m_openPlan;
    Block &block = d.m_block;
    const int dataFields = d.m_dataFieldCount;
    // (A column newly read by a calculated field makes it unknown again: readValue.)
    if (plan.derivedReadsKnown
        && (plan.derivedFields != d.m_fields.size()
            || plan.derivedFrom.size() != d.m_viewColumns.size()))
        plan.derivedReadsKnown = false;
    if (!plan.derivedReadsKnown) {
        if (int(d.m_viewColumns.size()) != dataFields || int(plan.cellOf.size()) != dataFields)
            return false;
        plan.derivedFrom = d.m_viewColumns;
        plan.derivedFields = d.m_fields.size();
        plan.derivedReads.assign(size_t(dataFields), 0);
        for (int i = dataFields; i < int(d.m_fields.size()); ++i) {
            const Field &f = *d.m_fields[size_t(i)];
            if (f.kind() != FieldKind::Lookup)
                continue;
            for (const QString &name : splitNames(f.keyFields)) {
                const int index = d.m_fieldIndex.value(name.toLower(), -1);
                if (index >= 0 && index < dataFields)
                    plan.derivedReads[size_t(index)] = 1;
            }
        }
        for (int i = 0; i < dataFields; ++i) {
            if (d.m_viewColumns[size_t(i)] & 2)
                plan.derivedReads[size_t(i)] = 1;
            if (plan.derivedReads[size_t(i)] && plan.cellOf[size_t(i)] < 0)
                return false;   // not read by the block
        }
        plan.derivedReadsKnown = true;
    }
    const std::vector<char> &reads = plan.derivedReads;
    const qint64 key = block.keys[slot];
    // A row of an earlier block that set the same data values is filled again: its lookup
    // fields are all set anew, its calculated fields cleared and set when there is a
    // calculation (else they stayed null).
    RowValues row;
    if (!plan.spareRows.empty() && plan.spareReads == reads
        && plan.spareRows.back().size() == qsizetype(d.m_fields.size())) {
        row = std::move(plan.spareRows.back());
        plan.spareRows.pop_back();
        if (!d.onCalcFields)
            for (int i = dataFields; i < int(d.m_fields.size()); ++i)
                if (d.m_fields[size_t(i)]->kind() == FieldKind::Calculated)
                    row[i] = QVariant();
    } else {
        row = RowValues(int(d.m_fields.size()));
    }
    const RawCell *cells = block.cells.data() + slot * block.columns.size();
    const char *text = block.text.constData();
    for (int i = 0; i < dataFields; ++i) {
        if (!reads[size_t(i)])
            continue;
        const RawCell &cell = cells[plan.cellOf[size_t(i)]];
        row[i] = fromKept(cell.number, cell.type, cell.size, text, d.m_fields[size_t(i)]->type());
    }
    // Out of the block while computed, as in blockSlotReady.
    block.state[slot] = SlotEmpty;
    d.m_calcColumns = &reads;
    d.m_calcMissed = false;
    try {
        d.computeDerived(row);
    } catch (...) {
        d.m_calcColumns = nullptr;
        throw;
    }
    d.m_calcColumns = nullptr;
    const bool same = slot < block.keys.size() && block.keys[slot] == key
        && block.state[slot] == SlotEmpty;
    if (d.m_calcMissed) {
        if (d.m_openPlan)
            d.m_openPlan->derivedReadsKnown = false;
        if (same)
            block.state[slot] = SlotRaw;
        return false;
    }
    if (!same)
        return false;
    block.rows[slot] = std::move(row);
    block.state[slot] = SlotRawDerived;
    return true;
}

// Keeps the rows of the block's SlotRawDerived slots for the next block (before it is
// cleared), when no one else holds them.
void Dataset::OpenPlan::recycle(Dataset &d)
{
    if (!d.m_openPlan)
        return;
    OpenPlan &plan = *d.m_openPlan;
    Block &block = d.m_block;
    if (plan.spareReads != plan.derivedReads || !plan.derivedReadsKnown) {
        plan.spareRows.clear();
        if (!plan.derivedReadsKnown)
            return;
        plan.spareReads = plan.derivedReads;
    }
    const qsizetype width = qsizetype(d.m_fields.size());
    for (size_t slot = 0; slot < block.state.size() && slot < block.rows.size(); ++slot) {
        if (block.state[slot] != SlotRawDerived || plan.spareRows.size() >= size_t(ViewBlockRows))
            continue;
        RowValues &row = block.rows[slot];
        if (row.size() == width && row.isDetached()) {
            plan.spareRows.push_back(std::move(row));
            row = RowValues();
            block.state[slot] = SlotEmpty;
        }
    }
}

// The row at `position` of a table for a view, from a block read for views (only the columns
// views read, once known), or nullptr when it is not to be had that way (a held or new row,
// a row gone since): the caller reads it as a routine would.
const Dataset::RowValues *Dataset::viewRow(int position, int fieldIndex)
{
    const qint64 key = m_keys[size_t(position)];
    if (key == 0 || isProvisionalKey(key) || (!m_held.isEmpty() && heldRow(key)))
        return nullptr;
    if (!m_block.isEmpty() && m_connection->changeStamp() != m_blockStamp)
        m_block.clear();
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int slot = position - m_block.first;
        int found = -1;
        if (slot >= 0 && slot < int(m_block.keys.size()) && m_block.keys[size_t(slot)] == key) {
            found = slot;
        } else {
            for (const int at : {slot - 1, slot + 1})
                if (at >= 0 && at < int(m_block.keys.size()) && m_block.keys[size_t(at)] == key)
                    found = at;
        }
        if (found >= 0) {
            if (m_block.state[size_t(found)] == SlotDerived
                && (!m_block.partial || fieldIndex >= m_dataFieldCount
                    || m_block.has[size_t(fieldIndex)]))
                return &m_block.rows[size_t(found)];
            const bool has = !m_block.partial || fieldIndex >= m_dataFieldCount
                || m_block.has[size_t(fieldIndex)];
            if (has) {
                if (m_block.state[size_t(found)] == SlotUnread) {
                    // Not kept at open: the rows around it are read for views.
                    readBlock(std::max(0, position - ViewBlockRows / 2), ViewBlockRows, 1, true);
                    continue;
                }
                if (m_block.state[size_t(found)] == SlotEmpty)
                    return nullptr;
                if (blockSlotReady(found, true))
                    return &m_block.rows[size_t(found)];
                if (!m_block.isEmpty())
                    return nullptr;   // taken by a read meanwhile
            }
        } else if (attempt > 0 && !m_block.isEmpty()) {
            return nullptr;
        }
        readBlock(position, ViewBlockRows, 1, true);
    }
    return nullptr;
}

// Reads the stored rows of up to `count` positions from `position` on (backwards when
// `direction` is negative) in one statement, so in one read transaction, in place of the rows
// read ahead before. They are kept by position.
void Dataset::readBlock(int position, int count, int direction, bool forView)
{
    int slotCount = BlockSlots[std::size(BlockSlots) - 1];
    for (const int size : BlockSlots) {
        if (count <= size) {
            slotCount = size;
            break;
        }
    }
    const int rows = int(m_keys.size());
    const int low = direction < 0 ? std::max(0, position - slotCount + 1) : position;
    const int high = direction < 0 ? position : std::min(rows - 1, position + slotCount - 1);
    // The keys to read with the slot each goes to, in key order.
    std::vector<std::pair<qint64, int>> wanted;
    wanted.reserve(size_t(high - low + 1));
    for (int p = low; p <= high; ++p) {
        const qint64 key = m_keys[size_t(p)];
        if (key != 0 && !isProvisionalKey(key))
            wanted.emplace_back(key, p - low);
    }
    if (wanted.empty())
        return;
    std::sort(wanted.begin(), wanted.end());
    const qint64 lowest = wanted.front().first;
    const qint64 highest = wanted.back().first;
    // Keys close together (a table in key order) are read as one range of the table, else
    // one by one by key.
    const bool range = highest - lowest < 2 * qint64(slotCount);
    m_block.clear();
    QString sql = useBlockColumns(blockColumns(forView)) + QStringLiteral(" FROM ")
        + quoteName(m_tableName);
    if (range) {
        sql += QStringLiteral(" WHERE rowid BETWEEN ?1 AND ?2");
    } else {
        sql += QStringLiteral(" WHERE rowid IN (");
        for (int i = 1; i <= slotCount; ++i)
            sql += (i > 1 ? QStringLiteral(", ?") : QStringLiteral("?")) + QString::number(i);
        sql += QLatin1Char(')');
    }
    Statement statement(*m_connection, sql);
    sqlite3_stmt *raw = statement.handle();
    if (range) {
        sqlite3_bind_int64(raw, 1, lowest);
        sqlite3_bind_int64(raw, 2, highest);
    } else {
        for (int i = 0; i < slotCount; ++i) {
            if (i < int(wanted.size()))
                sqlite3_bind_int64(raw, i + 1, wanted[size_t(i)].first);
            else
                sqlite3_bind_null(raw, i + 1);
        }
    }
    m_block.first = low;
    m_block.keys.assign(m_keys.begin() + low, m_keys.begin() + high + 1);
    m_block.rows.resize(m_block.keys.size());
    m_block.state.assign(m_block.keys.size(), SlotEmpty);
    m_block.cells.resize(m_block.keys.size() * m_block.columns.size());
    m_block.text.reserve(qsizetype(16 * m_block.cells.size()));
    m_blockStamp = m_connection->changeStamp();
    while (statement.next()) {
        const qint64 key = sqlite3_column_int64(raw, 0);
        const auto it = std::lower_bound(wanted.begin(), wanted.end(), std::pair<qint64, int>(key, -1));
        if (it == wanted.end() || it->first != key)
            continue;   // a row of the range the dataset does not show
        storeRow(raw, size_t(it->second));
    }
}

QVariant Dataset::valueAt(int row, int fieldIndex)
{
    if (!isActive())
        return {};
    if (!isQuery()
        && !(m_viewColumns.size() == size_t(m_dataFieldCount)
             && size_t(fieldIndex) < m_viewColumns.size()
             && (m_viewColumns[size_t(fieldIndex)] & 1)))
        noteViewColumn(fieldIndex);
    // How far down views read: the next read of a small result keeps that many rows' values.
    if (m_openPlan && row >= m_openPlan->viewedRows && row < int(m_keys.size()))
        m_openPlan->viewedRows = row + 1;
    if (row == m_position && !m_currentPending)
        return fieldIndex < m_buffer.size() ? m_buffer[fieldIndex] : QVariant();
    if (row == m_position && m_currentCells)
        return currentCell(fieldIndex);
    if (isQuery() && row >= 0 && row < int(m_keys.size()) && fieldIndex >= 0
        && fieldIndex < m_dataFieldCount) {
        // A row not used whole: the one value, made from its cell.
        const RawRow raw = rawQueryRow(m_keys[size_t(row)]);
        if (raw.cells) {
            if (fieldIndex >= raw.columns)
                return {};
            const RawCell &cell = raw.cells[fieldIndex];
            return fromKept(cell.number, cell.type, cell.size, raw.text,
                            m_fields[size_t(fieldIndex)]->type());
        }
    }
    if (!isQuery() && row >= 0 && row < int(m_keys.size())) {
        // A row of the block read for views, ready and still current: what viewRow would give.
        const size_t slot = size_t(row - m_block.first);
        if (fieldIndex >= 0 && row >= m_block.first && slot < m_block.keys.size()
            && m_block.keys[slot] == m_keys[size_t(row)] && m_rowCache.isEmpty()
            && m_held.isEmpty()
            && (!m_block.partial || fieldIndex >= m_dataFieldCount
                || m_block.has[size_t(fieldIndex)])
            && m_connection->changeStamp() == m_blockStamp) {
            const quint8 state = m_block.state[slot];
            if (state == SlotDerived) {
                const RowValues &values = m_block.rows[slot];
                return fieldIndex < values.size() ? values[fieldIndex] : QVariant();
            }
            // A data value not converted yet: converted now, as the row would convert it.
            if ((state == SlotRaw || state == SlotRawDerived) && fieldIndex < m_dataFieldCount
                && m_openPlan && size_t(fieldIndex) < m_openPlan->cellOf.size()
                && m_openPlan->cellOf[size_t(fieldIndex)] >= 0) {
                const RawCell &cell = m_block.cells[slot * m_block.columns.size()
                                                    + size_t(m_openPlan->cellOf[size_t(fieldIndex)])];
                return fromKept(cell.number, cell.type, cell.size, m_block.text.constData(),
                                m_fields[size_t(fieldIndex)]->type());
            }
            if (fieldIndex >= m_dataFieldCount
                && (state == SlotRawDerived
                    || (state == SlotRaw && OpenPlan::derive(*this, slot)))) {
                const RowValues &values = m_block.rows[slot];
                return fieldIndex < values.size() ? values[fieldIndex] : QVariant();
            }
        }
        // A row shown before: its value without copying the row.
        const auto it = m_rowCache.constFind(m_keys[size_t(row)]);
        if (it != m_rowCache.cend())
            return fieldIndex < it->size() ? it->at(fieldIndex) : QVariant();
        if (const RowValues *values = viewRow(row, fieldIndex))
            return fieldIndex < values->size() ? values->at(fieldIndex) : QVariant();
    }
    const RowValues values = rowAtPosition(row, ViewBlockRows);
    return fieldIndex < values.size() ? values[fieldIndex] : QVariant();
}

// A data field a view reads: a table's blocks for views read it from now on.
void Dataset::noteViewColumn(int fieldIndex)
{
    if (fieldIndex < 0 || fieldIndex >= m_dataFieldCount)
        return;
    if (int(m_viewColumns.size()) != m_dataFieldCount)
        m_viewColumns.assign(size_t(m_dataFieldCount), 0);
    char &mark = m_viewColumns[size_t(fieldIndex)];
    if (!(mark & 1)) {
        mark |= 1;
        ++m_viewColumnCount;
    }
}

void Dataset::loadCurrent()
{
    m_currentPending = false;
    m_currentCells = nullptr;
    if (m_openPlan)
        m_openPlan->currentSaved = false;
    if (m_position < 0 || m_position >= int(m_keys.size())) {
        m_position = m_keys.empty() ? -1 : std::clamp(m_position, 0, int(m_keys.size()) - 1);
        if (m_position < 0) {
            m_buffer = RowValues(int(m_fields.size()));
            return;
        }
    }
    if (isQuery()) {
        const qint64 index = m_keys[size_t(m_position)];
        // Without lookup or calculated fields a row not used whole yet is read a cell at a time.
        const RawRow raw = m_dataFieldCount == int(m_fields.size()) ? rawQueryRow(index) : RawRow();
        if (!raw.cells) {
            m_buffer = queryRow(index);
            return;
        }
        const size_t width = m_fields.size();
        if (m_madeCells.size() != width) {
            m_madeCells.assign(width, QVariant());
            m_cellMadeAt.assign(width, 0);
        }
        ++m_cellRow;   // no cell of this row made yet
        m_currentCells = raw.cells;
        m_currentText = raw.text;
        m_currentColumns = raw.columns;
        m_currentPending = true;
        return;
    }
    // A routine walking the rows reads them ahead, more at a time the longer it walks.
    const int step = m_position - m_lastLoaded;
    m_walk = (step == 1 || step == -1) ? m_walk + 1 : std::min(m_walk, 0);
    m_lastLoaded = m_position;
    const int ahead = m_walk <= 0 ? 1 : m_walk < 16 ? 16 : m_walk < 80 ? 64 : 256;
    const qint64 key = m_keys[size_t(m_position)];
    auto it = m_rowCache.constFind(key);
    m_buffer = it != m_rowCache.cend() ? it.value() : tableRow(m_position, ahead, step);
}

// The current row of a table just opened, to be read when first used (see m_currentPending)
// when the block the open read holds it (views show it from there); any other row is read at
// once. The values the open read of it are kept.
void Dataset::deferCurrent()
{
    const qint64 key = isQuery() || m_position < 0 || m_position >= int(m_keys.size())
        ? 0 : m_keys[size_t(m_position)];
    const size_t slot = size_t(m_position - m_block.first);
    const bool inBlock = key != 0 && !isProvisionalKey(key)
        && (m_held.isEmpty() || !heldRow(key)) && m_position >= m_block.first
        && slot < m_block.keys.size() && m_block.keys[slot] == key
        && m_block.state[slot] == SlotRaw && m_connection->changeStamp() == m_blockStamp;
    if (!inBlock) {
        loadCurrent();
        return;
    }
    if (!m_openPlan)
        m_openPlan = std::make_unique<OpenPlan>();
    OpenPlan &plan = *m_openPlan;
    const size_t columns = m_block.columns.size();
    plan.currentKey = key;
    plan.currentColumns = m_block.columns;
    plan.currentCells.assign(m_block.cells.begin() + qsizetype(slot * columns),
                             m_block.cells.begin() + qsizetype((slot + 1) * columns));
    plan.currentText.clear();
    for (RawCell &cell : plan.currentCells) {
        if (cell.type != SQLITE_TEXT && cell.type != SQLITE_BLOB)
            continue;
        const qint64 at = plan.currentText.size();
        plan.currentText.append(m_block.text.constData() + cell.number, cell.size);
        cell.number = at;
    }
    plan.currentStamp = m_blockStamp;
    plan.currentVersion = dataVersion(*m_connection);
    plan.currentSaved = true;
    // What loadCurrent would note: not a step to a neighbouring row.
    m_walk = std::min(m_walk, 0);
    m_lastLoaded = m_position;
    m_buffer.clear();
    m_currentPending = true;
}

// Reads the current row deferred by deferCurrent, as loadCurrent would have read it. When the
// file changed since the open, the columns the open read keep the values read then (those the
// views showed), so that a write of them is compared with what was shown.
void Dataset::ensureCurrent() const
{
    if (!m_currentPending)
        return;
    auto *self = const_cast<Dataset *>(this);
    if (m_currentCells) {
        const int width = int(m_fields.size());
        self->m_buffer.resize(width);
        for (int i = 0; i < width; ++i) {
            const bool made = i < m_currentColumns && size_t(i) < m_cellMadeAt.size()
                && m_cellMadeAt[size_t(i)] == m_cellRow;
            self->m_buffer[i] = made ? std::move(m_madeCells[size_t(i)]) : currentCell(i);
        }
        self->m_currentCells = nullptr;
        self->m_currentPending = false;
        return;
    }
    const qint64 key = m_keys[size_t(m_position)];
    self->m_currentPending = false;   // (a field read while it is read finds no row)
    try {
        const auto it = m_rowCache.constFind(key);
        RowValues row = it != m_rowCache.cend() ? it.value() : self->tableRow(m_position, 1, 1);
        OpenPlan *plan = m_openPlan.get();
        if (plan && plan->currentSaved && plan->currentKey == key
            && (!(m_connection->changeStamp() == plan->currentStamp)
                || dataVersion(*m_connection) != plan->currentVersion)) {
            row.resize(int(m_fields.size()));
            const char *text = plan->currentText.constData();
            const RawCell *cell = plan->currentCells.data();
            for (const int index : plan->currentColumns) {
                row[index] = fromKept(cell->number, cell->type, cell->size, text,
                                      m_fields[size_t(index)]->type());
                ++cell;
            }
            self->computeDerived(row);
        }
        if (plan)
            plan->currentSaved = false;
        self->m_buffer = std::move(row);
    } catch (...) {
        self->m_currentPending = true;
        throw;
    }
}

qint64 Dataset::currentKey() const
{
    if (isQuery() || m_position < 0 || m_position >= int(m_keys.size()))
        return 0;
    return m_keys[size_t(m_position)];
}

int Dataset::positionOfKey(qint64 key)
{
    if (isQuery())
        return (key >= 0 && key < qint64(m_keys.size())) ? int(key) : -1;
    // Keys in rowid order (no sort order, rows appended at the end): search them instead of
    // indexing every position.
    if (!m_positionsBuilt && m_keysAscending) {
        const auto it = std::lower_bound(m_keys.begin(), m_keys.end(), key);
        return (it != m_keys.end() && *it == key) ? int(it - m_keys.begin()) : -1;
    }
    const int rows = int(m_keys.size());
    const int driftLimit = std::max(64, int(std::sqrt(double(rows))));
    if (!m_positionsBuilt || m_positionDrift > driftLimit)
        indexPositions();
    auto it = m_positions.find(key);
    if (it == m_positions.end())
        return -1;
    // The row is at most m_positionDrift rows away from where it was recorded.
    const int recorded = it.value();
    for (int distance = 0; distance <= m_positionDrift; ++distance) {
        for (const int position : {recorded - distance, recorded + distance}) {
            if (position >= 0 && position < rows && m_keys[size_t(position)] == key) {
                it.value() = position;
                return position;
            }
        }
    }
    indexPositions();   // not where it should be: index again rather than guess
    return m_positions.value(key, -1);
}

void Dataset::indexPositions()
{
    m_positions.clear();
    m_positions.reserve(qsizetype(m_keys.size()));
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] != 0)   // 0 marks a new row not yet written
            m_positions.insert(m_keys[i], int(i));
    m_positionsBuilt = true;
    m_positionDrift = 0;
}

void Dataset::invalidatePositions()
{
    m_positionsBuilt = false;
    m_positions.clear();
    m_positionDrift = 0;
}

// A key has been put into m_keys at `position`: the rows after it moved down by one.
void Dataset::keyAddedAt(int position)
{
    if (position < int(m_keys.size()) - 1)
        ++m_positionDrift;
}

// The key that was at `position` has been taken out of m_keys.
void Dataset::keyRemovedAt(qint64 key, int position)
{
    if (m_positionsBuilt)
        m_positions.remove(key);
    if (position < int(m_keys.size()))
        ++m_positionDrift;
}

// `key` (a row just written) now sits at `position`.
void Dataset::keyPlacedAt(qint64 key, int position)
{
    if (m_positionsBuilt && key != 0)
        m_positions.insert(key, position);
}

// ---------------------------------------------------------------- open and close

void Dataset::open()
{
    if (isActive())
        return;
    if (!m_connection || !m_connection->isOpen())
        throw DatabaseError(QStringLiteral("لا يوجد اتصال بقاعدة البيانات"),
                            QStringLiteral("dataset %1 has no open connection").arg(objectName()));
    fire(beforeOpen);
    if (isQuery()) {
        readQueryRows();
    } else {
        // The fields stay while the table's columns are known to be the same.
        if (m_fieldsDefined && m_fieldsSchema != m_connection->schemaGeneration())
            m_fieldsDefined = false;
        ensureFields();
        readKeys();
    }
    m_position = m_keys.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_keys.empty();
    m_modified = false;
    m_active = &m_buffer;
    setState(DatasetState::Browse);
    deferCurrent();
    if (!m_disableCount) {
        emit rowsReset();
        emit currentRowChanged(m_position);
    }
    fire(afterOpen);
    notifyDetails();
    fire(afterScroll);
}

void Dataset::close()
{
    if (!isActive())
        return;
    fire(beforeClose);
    setState(DatasetState::Inactive);
    m_held.clear();
    m_heldBeforeApply.reset();
    m_currentCells = nullptr;
    m_currentPending = false;
    m_keys.clear();
    clearQueryRows();
    m_paged = false;
    m_rowCache.clear();
    OpenPlan::recycle(*this);
    m_block.clear();
    invalidatePositions();
    m_buffer.clear();
    m_original.clear();
    m_position = -1;
    m_bof = m_eof = true;
    m_modified = false;
    if (!m_disableCount)
        emit rowsReset();
    fire(afterClose);
    notifyDetails();
}

void Dataset::requery()
{
    requireActive();
    checkBrowseMode();
    reread();
    fire(afterScroll);
}

void Dataset::readAppendedRows()
{
    requireActive();
    if (isQuery() || m_masterLink || !m_held.isEmpty() || isEditing() || !m_keysAscending) {
        requery();
        return;
    }
    Params bound = m_params;
    const QString where = whereClause(bound);
    bound.set(QStringLiteral("__after"), m_keys.empty() ? std::numeric_limits<qint64>::min()
                                                        : m_keys.back());
    Statement statement(*m_connection,
                        QStringLiteral("SELECT rowid FROM ") + quoteName(m_tableName) + where
                            + (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
                            + QStringLiteral("rowid > :__after ORDER BY rowid"));
    statement.bind(bound);
    const int first = int(m_keys.size());
    sqlite3_stmt *raw = statement.handle();
    while (statement.next())
        m_keys.push_back(sqlite3_column_int64(raw, 0));
    const int count = int(m_keys.size()) - first;
    if (count == 0)
        return;
    if (m_positionsBuilt)
        for (int i = first; i < int(m_keys.size()); ++i)
            m_positions.insert(m_keys[size_t(i)], i);
    if (m_position < 0) {
        m_position = 0;
        m_bof = true;
        m_eof = false;
        loadCurrent();
    } else {
        m_eof = false;
    }
    if (!m_disableCount) {
        emit rowsAppended(first, count);
        if (first == 0)
            emit currentRowChanged(m_position);
    }
}

// Reads the rows again and returns to the current row (or the same place); drops a pending edit.
void Dataset::reread()
{
    const Bookmark mark = bookmark();
    m_modified = false;
    setState(DatasetState::Browse);
    if (isQuery())
        readQueryRows();
    else
        readKeys();
    int position = isQuery() || mark.key == 0 ? -1 : positionOfKey(mark.key);
    if (position < 0)
        position = mark.position;
    m_position = m_keys.empty() ? -1 : std::clamp(position, 0, int(m_keys.size()) - 1);
    m_bof = m_position <= 0;
    m_eof = m_keys.empty();
    loadCurrent();
    if (!m_disableCount) {
        emit rowsReset();
        emit currentRowChanged(m_position);
    }
    notifyDetails();
}

// ---------------------------------------------------------------- moving

void Dataset::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&Dataset::currentRowChanged))
        ++m_rowFollowers;
}

void Dataset::disconnectNotify(const QMetaMethod &signal)
{
    // (Not told of every connection that goes: the count stays on the safe side.)
    if (signal == QMetaMethod::fromSignal(&Dataset::currentRowChanged) && m_rowFollowers > 0)
        --m_rowFollowers;
}

void Dataset::moveTo(int position, bool fireScroll)
{
    if (fireScroll)
        fire(beforeScroll);
    m_position = position;
    loadCurrent();
    if (!m_disableCount && m_rowFollowers > 0)
        emit currentRowChanged(m_position);
    notifyDetails();
    if (fireScroll)
        fire(afterScroll);
}

void Dataset::first()
{
    requireActive();
    checkBrowseMode();
    if (!m_keys.empty())
        moveTo(0);
    m_bof = true;
    m_eof = m_keys.empty();
}

void Dataset::last()
{
    requireActive();
    checkBrowseMode();
    if (!m_keys.empty())
        moveTo(int(m_keys.size()) - 1);
    m_eof = true;
    m_bof = m_keys.empty();
}

void Dataset::next()
{
    requireActive();
    checkBrowseMode();
    if (m_position < 0 || m_position >= int(m_keys.size()) - 1) {
        m_eof = true;
        return;
    }
    moveTo(m_position + 1);
    m_bof = false;
    m_eof = false;
}

void Dataset::prior()
{
    requireActive();
    checkBrowseMode();
    if (m_position <= 0) {
        m_bof = true;
        return;
    }
    moveTo(m_position - 1);
    m_bof = false;
    m_eof = false;
}

void Dataset::moveBy(int distance)
{
    for (; distance > 0 && !m_eof; --distance)
        next();
    for (; distance < 0 && !m_bof; ++distance)
        prior();
}

void Dataset::setRecNo(int recNo)
{
    requireActive();
    int target = recNo - 1;
    if (m_state == DatasetState::Insert && target == m_position)
        return;   // already there: the new row is not left
    // A new row that is left unmodified goes away, and the rows after it move up.
    const int newRow = m_state == DatasetState::Insert && !m_modified ? m_position : -1;
    checkBrowseMode();
    if (newRow >= 0 && target > newRow && m_state == DatasetState::Browse)
        --target;
    if (m_keys.empty())
        return;
    moveTo(std::clamp(target, 0, int(m_keys.size()) - 1));
    m_bof = m_eof = false;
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

bool Dataset::locate(const QString &field, const QVariant &value, LocateOptions options)
{
    return locate(field, QVariantList{value}, options);
}

bool Dataset::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    requireActive();
    checkBrowseMode();
    const QStringList names = splitNames(fields);
    if (names.size() != values.size())
        throw DatabaseError(QString(), QStringLiteral("locate: %1 fields, %2 values")
                                           .arg(names.size()).arg(values.size()));
    int found = -1;
    if (isQuery()) {
        QList<int> indexes;
        for (const QString &name : names)
            indexes.append(field(name).index());
        for (int position = 0; position < int(m_keys.size()) && found < 0; ++position) {
            const RowValues row = queryRow(m_keys[size_t(position)]);
            bool match = true;
            for (int i = 0; i < names.size() && match; ++i) {
                const QVariant &have = row[indexes[i]];
                const QVariant want = Field::convert(values[i], m_fields[indexes[i]]->type());
                if ((options & LocateOption::PartialKey) && want.typeId() == QMetaType::QString)
                    match = have.toString().startsWith(want.toString(),
                                                       (options & LocateOption::CaseInsensitive)
                                                           ? Qt::CaseInsensitive : Qt::CaseSensitive);
                else
                    match = compareValues(have, want, bool(options & LocateOption::CaseInsensitive)) == 0;
            }
            if (match)
                found = position;
        }
    } else if (!m_held.isEmpty()) {
        found = heldAwareFind(names, values, options);
    } else {
        Params bound = m_params;
        QString where = whereClause(bound);
        where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
            + matchClause(names, values, options, bound);
        Statement statement(*m_connection, QStringLiteral("SELECT rowid FROM ")
                                               + quoteName(m_tableName) + where + orderClause()
                                               + QStringLiteral(" LIMIT 1"));
        statement.bind(bound);
        if (statement.next())
            found = positionOfKey(sqlite3_column_int64(statement.handle(), 0));
    }
    if (found < 0)
        return false;
    moveTo(found);
    m_bof = m_eof = false;
    return true;
}

QVariant Dataset::lookup(const QString &keyFields, const QVariantList &values,
                         const QString &resultField)
{
    if (!isActive())
        return {};
    const QStringList names = splitNames(keyFields);
    const QStringList results = splitNames(resultField);
    if (names.size() != values.size() || results.isEmpty())
        throw DatabaseError(QString(), QStringLiteral("lookup: fields and values do not pair up"));
    auto pack = [&results](const QVariantList &got) {
        return results.size() == 1 ? got.value(0) : QVariant(got);
    };
    if (isQuery()) {
        QList<int> indexes;
        for (const QString &name : names)
            indexes.append(field(name).index());
        for (qint64 index = 0; index < qint64(m_keys.size()); ++index) {
            const RowValues row = queryRow(index);
            bool match = true;
            for (int i = 0; i < names.size() && match; ++i)
                match = compareValues(row[indexes[i]],
                                      Field::convert(values[i], m_fields[indexes[i]]->type())) == 0;
            if (match) {
                QVariantList got;
                for (const QString &result : results)
                    got.append(row[field(result).index()]);
                return pack(got);
            }
        }
        return {};
    }
    if (!m_held.isEmpty()) {
        const int position = heldAwareFind(names, values, {});
        if (position < 0)
            return {};
        const RowValues row = rowAtPosition(position);
        QVariantList got;
        for (const QString &result : results)
            got.append(row.value(field(result).index()));
        return pack(got);
    }
    Params bound = m_params;
    QString where = whereClause(bound);
    QStringList conditions;
    for (int i = 0; i < names.size(); ++i) {
        Field &f = field(names[i]);
        const QString parameter = QStringLiteral("__l%1").arg(i);
        bound.set(parameter, Field::convert(values[i], f.type()));
        conditions.append(quoteName(f.name()) + QStringLiteral(" = :") + parameter);
    }
    where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
        + conditions.join(QStringLiteral(" AND "));
    QStringList columns;
    for (const QString &result : results) {
        Field &f = field(result);
        if (f.kind() != FieldKind::Data)
            throw DatabaseError(QString(), QStringLiteral("lookup result %1 is not a column").arg(result));
        columns.append(quoteName(f.name()));
    }
    Statement statement(*m_connection, QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
                                           + QStringLiteral(" FROM ") + quoteName(m_tableName)
                                           + where + orderClause() + QStringLiteral(" LIMIT 1"));
    statement.bind(bound);
    if (!statement.next())
        return {};
    QVariantList got;
    for (int i = 0; i < results.size(); ++i)
        got.append(fromStorage(statement.value(i), field(results[i]).type()));
    return pack(got);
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

// What lookup fields looked up in this dataset: the value of the result field(s) under the
// key made of the key values. `whole` when every row was read into it, so that a key of
// numbers not there has no row.
struct Dataset::LookupCache
{
    QString keyFields;
    QString resultField;
    QStringList names;
    QVector<int> keyIndexes;
    QVector<FieldType> keyTypes;
    int readCount = -1;
    quint64 paramsRevision = 0;
    Connection::ChangeStamp stamp;
    // The connection's stamp when `stamp` was last found current: while it stays the same,
    // nothing was written at all.
    Connection::ChangeStamp connectionStamp;
    bool whole = false;
    QHash<QString, QVariant> values;
    // The answers for one whole-number key, taken from `values` or lookup() once.
    QHash<qint64, QVariant> integers;
};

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

Bookmark Dataset::bookmark() const
{
    if (m_position < 0)
        return {};
    return {currentKey(), m_position};
}

bool Dataset::gotoBookmark(const Bookmark &mark)
{
    requireActive();
    checkBrowseMode();
    if (!mark.isValid())
        return false;
    const int position = isQuery() ? mark.position : positionOfKey(mark.key);
    if (position < 0 || position >= int(m_keys.size()))
        return false;
    moveTo(position);
    m_bof = m_eof = false;
    return true;
}

// ---------------------------------------------------------------- editing

void Dataset::setState(DatasetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (!m_disableCount)
        emit stateChanged(state);
}

void Dataset::checkBrowseMode()
{
    if (m_state == DatasetState::Insert && !m_modified)
        cancel();
    else if (isEditing())
        post();
}

void Dataset::append()
{
    beginInsert(true);
}

void Dataset::insert()
{
    beginInsert(false);
}

void Dataset::beginInsert(bool appendAtEnd)
{
    requireActive();
    // A new row of a master that holds the unsaved edits of another row leaves that row
    // without saving it: its held edits go, and a later save cannot write them unseen.
    if (m_holdEdits && !m_masterLink && isHolding() && hasHeldEdits())
        dropHeldEdits();
    checkBrowseMode();
    if (isQuery())
        throw DatabaseError(QStringLiteral("لا يمكن تعديل نتيجة الاستعلام"),
                            QStringLiteral("query datasets are read-only"));
    fire(beforeInsert);
    fire(beforeScroll);
    ensureCurrent();
    m_original = m_buffer;
    const int previous = m_position;
    const int position = appendAtEnd || m_position < 0 ? int(m_keys.size()) : m_position;
    m_keys.insert(m_keys.begin() + position, 0);
    keyAddedAt(position);
    m_insertPosition = previous;
    m_position = position;
    m_buffer = newRowValues();
    setState(DatasetState::Insert);
    if (!m_disableCount) {
        emit rowInserted(position);
        emit currentRowChanged(position);
    }
    try {
        fire(onNewRecord);
    } catch (...) {
        cancel();
        throw;
    }
    m_modified = false;
    computeDerived(m_buffer);
    m_bof = m_eof = false;
    fire(afterInsert);
    notifyDetails();
    fire(afterScroll);
}

void Dataset::edit()
{
    requireActive();
    if (isEditing())
        return;
    if (m_keys.empty()) {
        insert();
        return;
    }
    if (isQuery())
        throw DatabaseError(QStringLiteral("لا يمكن تعديل نتيجة الاستعلام"),
                            QStringLiteral("query datasets are read-only"));
    fire(beforeEdit);
    ensureCurrent();
    if (m_connection->transactionDepth() > 0)
        refetchForRoutine();
    m_original = m_buffer;
    m_modified = false;
    setState(DatasetState::Edit);
    fire(afterEdit);
}

// The data columns whose values differ between two rows.
QList<int> Dataset::changedColumns(const RowValues &now, const RowValues &before) const
{
    QList<int> changed;
    for (int i = 0; i < m_dataFieldCount; ++i)
        if (!sameValue(now.value(i), before.value(i)))
            changed.append(i);
    return changed;
}

bool Dataset::sameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    return a == b && a.typeId() == b.typeId();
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

void Dataset::writeRow()
{
    const qint64 key = m_keys[size_t(m_position)];
    if (m_state == DatasetState::Edit) {
        const QList<int> changed = changedColumns(m_buffer, m_original);
        if (changed.isEmpty())
            return;
        checkNotStale(key, m_original, changed, m_buffer);
        updateRow(key, m_buffer, changed);
        m_rowCache.insert(key, m_buffer);
        return;
    }

    const qint64 newKey = insertRow(m_buffer, -1);
    m_keys.set(size_t(m_position), newKey);
    const size_t at = size_t(m_position);
    m_keysAscending = m_keysAscending && (at == 0 || m_keys[at - 1] < newKey)
        && (at + 1 == m_keys.size() || newKey < m_keys[at + 1]);
    keyPlacedAt(newKey, m_position);
    // Read the row back: the database filled in its serial and defaults.
    RowValues stored = fetchRow(newKey);
    for (int i = m_dataFieldCount; i < stored.size() && i < m_buffer.size(); ++i)
        stored[i] = m_buffer[i];
    m_buffer = stored;
}

Dataset::RowSnapshot Dataset::snapshot() const
{
    ensureCurrent();
    RowSnapshot before;
    before.state = m_state;
    before.position = m_position;
    const bool onRow = m_position >= 0 && m_position < int(m_keys.size());
    before.key = onRow ? m_keys[size_t(m_position)] : 0;
    before.buffer = m_buffer;
    before.original = m_original;
    before.modified = m_modified;
    before.keysAscending = m_keysAscending;
    before.keyCount = m_keys.size();
    before.readCount = m_readCount;
    const auto cached = m_rowCache.constFind(before.key);
    if (cached != m_rowCache.cend())
        before.cached = cached.value();
    return before;
}

// Puts the dataset back as it was before a post or a delete whose writes have been rolled back.
// When an event has read the rows again or moved them meanwhile, the rows are read anew instead.
// Never throws: a dataset that cannot even be read again is closed.
void Dataset::recoverAfterRollback(const RowSnapshot &before, bool rowRemoved) noexcept
{
    try {
        restoreAfterFailedWrite(before, rowRemoved);
    } catch (...) {
        try {
            close();
        } catch (...) {
        }
    }
}

void Dataset::restoreAfterFailedWrite(const RowSnapshot &before, bool rowRemoved)
{
    const bool untouched = m_readCount == before.readCount
        && m_keys.size() == before.keyCount - (rowRemoved ? 1 : 0)
        && (rowRemoved || m_position == before.position);
    if (!untouched) {
        reread();
        return;
    }
    if (rowRemoved) {
        m_keys.insert(m_keys.begin() + before.position, before.key);
        keyAddedAt(before.position);
        keyPlacedAt(before.key, before.position);
    } else {
        const qint64 written = m_keys[size_t(before.position)];
        if (written != before.key) {   // the new row's key: the row is no longer there
            if (m_positionsBuilt)
                m_positions.remove(written);
            m_rowCache.remove(written);
            m_keys.set(size_t(before.position), before.key);
        }
    }
    if (before.cached)
        m_rowCache.insert(before.key, *before.cached);
    else
        m_rowCache.remove(before.key);
    m_keysAscending = before.keysAscending;
    m_position = before.position;
    m_buffer = before.buffer;
    m_currentPending = false;
    m_currentCells = nullptr;
    m_original = before.original;
    m_modified = before.modified;
    m_bof = m_eof = false;
    setState(before.state);
    if (!m_disableCount) {
        if (rowRemoved) {
            emit rowInserted(m_position);
            emit currentRowChanged(m_position);
        } else {
            emit rowChanged(m_position);
        }
    }
    if (rowRemoved)
        notifyDetails();
}

void Dataset::post()
{
    requireActive();
    if (!isEditing())
        return;
    if (!writesThrough()) {
        postHeld();
        return;
    }
    // Without commit() the guard rolls back what the events wrote: a refusal by beforePost or a
    // failed write leaves the row being edited with its values and nothing written.
    std::optional<TransactionGuard> tx(std::in_place, *m_connection);
    try {
        fire(beforePost);
    } catch (...) {
        // A rule that discards the row cancels or deletes it before it stops the post: what
        // it did stands, so that the dataset and the file stay in step.
        if (!isEditing())
            tx->commit();
        throw;
    }
    if (!isEditing()) {   // the event settled the row itself
        tx->commit();
        return;
    }
    const bool wasInsert = m_state == DatasetState::Insert;
    const RowSnapshot edited = snapshot();
    writeRow();
    m_modified = false;
    setState(DatasetState::Browse);
    if (!m_disableCount)
        emit rowChanged(m_position);
    try {
        fire(afterPost);
        tx->commit();
    } catch (...) {
        tx.reset();   // roll back first, then put the row back in its editing state
        recoverAfterRollback(edited, false);
        throw;
    }
    if (wasInsert)
        notifyDetails();
}

void Dataset::cancel()
{
    requireActive();
    if (!isEditing())
        return;
    fire(beforeCancel);
    if (m_state == DatasetState::Insert) {
        const int removed = m_position;
        m_keys.erase(m_keys.begin() + removed);
        keyRemovedAt(0, removed);
        setState(DatasetState::Browse);
        if (!m_disableCount)
            emit rowRemoved(removed);
        m_position = m_keys.empty() ? -1 : std::clamp(m_insertPosition, 0, int(m_keys.size()) - 1);
        m_modified = false;
        loadCurrent();
        if (!m_disableCount)
            emit currentRowChanged(m_position);
        m_bof = m_eof = m_keys.empty();
        fire(afterCancel);
        notifyDetails();
        fire(afterScroll);
        return;
    }
    m_buffer = m_original;
    m_modified = false;
    setState(DatasetState::Browse);
    if (!m_disableCount)
        emit rowChanged(m_position);
    fire(afterCancel);
}

// Takes the current row (`key`), just deleted, out of the rows, with its pending edits, and
// makes the row that follows it current.
void Dataset::removeCurrentRow(qint64 key)
{
    m_modified = false;
    setState(DatasetState::Browse);
    const int removed = m_position;
    m_keys.erase(m_keys.begin() + removed);
    m_rowCache.remove(key);
    keyRemovedAt(key, removed);
    if (!m_disableCount)
        emit rowRemoved(removed);
    m_position = m_keys.empty() ? -1 : std::min(removed, int(m_keys.size()) - 1);
    loadCurrent();
    m_bof = m_keys.empty();
    m_eof = m_keys.empty();
    if (!m_disableCount)
        emit currentRowChanged(m_position);
}

void Dataset::deleteRecord()
{
    requireActive();
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (m_keys.empty())
        throw DatabaseError(QStringLiteral("لا توجد سجلات"),
                            QStringLiteral("cannot delete from an empty dataset"));
    ensureCurrent();
    if (isQuery())
        throw DatabaseError(QStringLiteral("لا يمكن تعديل نتيجة الاستعلام"),
                            QStringLiteral("query datasets are read-only"));
    if (m_holdEdits) {
        const qint64 key = currentKey();
        const bool holding = m_forceHold || m_connection->transactionDepth() == 0;
        if ((holding && (m_masterLink || isProvisionalKey(key)))
            || (!holding && isProvisionalKey(key))) {
            deleteHeld();
            return;
        }
        if (holding)
            dropHeldRows();   // the stored row of a master is erased: its unit's edits go
        else
            m_held.remove(key);   // a routine deletes a stored row the user had changed
    }
    // A refusal by beforeDelete (or by the file) leaves the row as it is, edits and all; the
    // guard rolls back what the events wrote.
    std::optional<TransactionGuard> tx(std::in_place, *m_connection);
    fire(beforeDelete);
    fire(beforeScroll);
    if (m_position < 0 || m_position >= int(m_keys.size()) || m_state == DatasetState::Insert)
        throw DatabaseError(QString(), QStringLiteral("beforeDelete left no row to delete"));
    const RowSnapshot before = snapshot();
    const qint64 key = m_keys[size_t(m_position)];
    m_connection->execute(QStringLiteral("DELETE FROM ") + quoteName(m_tableName)
                              + QStringLiteral(" WHERE rowid = :key"),
                          {{QStringLiteral("key"), key}});
    // The row is gone: so are its pending edits.
    removeCurrentRow(key);
    try {
        fire(afterDelete);
        tx->commit();
    } catch (...) {
        tx.reset();   // roll back first, then show the row again
        recoverAfterRollback(before, true);
        throw;
    }
    notifyDetails();
    fire(afterScroll);
}

// ---------------------------------------------------------------- views and details

void Dataset::disableControls()
{
    ++m_disableCount;
}

void Dataset::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        emit rowsReset();
        emit stateChanged(m_state);
        emit currentRowChanged(m_position);
        notifyDetails();
    }
}

void Dataset::notifyDetails()
{
    if (m_disableCount)
        return;
    const auto details = m_details;
    for (const auto &detail : details)
        if (detail)
            detail->masterChanged();
}

void Dataset::masterChanged()
{
    if (!isActive() || !m_masterLink)
        return;
    QVariantList values;
    const bool masterReady = m_master && m_master->isActive() && m_master->m_position >= 0;
    if (masterReady)
        for (const QString &name : std::as_const(m_masterLink->masterFields))
            values.append(m_master->field(name).value());
    if (m_masterLink->seen && values == m_masterLink->lastValues)
        return;
    checkBrowseMode();
    if (isQuery())
        readQueryRows();
    else
        readKeys();
    m_position = m_keys.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_keys.empty();
    loadCurrent();
    if (!m_disableCount) {
        emit rowsReset();
        emit currentRowChanged(m_position);
    }
    notifyDetails();
    fire(afterScroll);
}

// ---------------------------------------------------------------- held edits and stale rows
//
// The write path of a dataset that holds edits (see the class comment). Held rows live in
// m_held by key; readKeys places the new and changed ones among the stored rows
// (mergeHeldRows), fetchRow reads them from memory, locate and lookup look at them too
// (heldAwareFind). applyHeldEdits writes them inside the caller's transaction and keeps a
// snapshot that a rollback gives back (transactionRolledBack).

namespace {

constexpr qint64 ProvisionalKeyBase = qint64(1) << 52;
qint64 lastProvisionalKey = ProvisionalKeyBase;

} // namespace

struct Dataset::HeldSnapshot
{
    QHash<qint64, HeldRow> held;
    quint64 order = 0;
    int depth = 0;
    qint64 currentKey = 0;
    int position = -1;
};

bool Dataset::isProvisionalKey(qint64 key)
{
    return key >= ProvisionalKeyBase;
}

const Dataset::HeldRow *Dataset::heldRow(qint64 key) const
{
    const auto it = m_held.constFind(key);
    return it == m_held.cend() ? nullptr : &it.value();
}

void Dataset::setHoldEdits(bool hold)
{
    if (hold == m_holdEdits)
        return;
    if (!hold && hasHeldEdits())
        dropHeldEdits();
    m_holdEdits = hold;
}

bool Dataset::isHolding() const
{
    return m_holdEdits && m_connection && m_connection->transactionDepth() == 0;
}

bool Dataset::hasHeldEdits() const
{
    if (!m_held.isEmpty())
        return true;
    for (const auto &detail : m_details)
        if (detail && detail->hasHeldEdits())
            return true;
    return false;
}

// Whether the row being posted is written now: not when the dataset holds edits and no
// routine's transaction is open, nor (inside one) when the row is still held or is a new row
// of a master row that is.
bool Dataset::writesThrough() const
{
    if (!m_holdEdits)
        return true;
    if (m_forceHold || m_connection->transactionDepth() == 0)
        return false;
    if (m_state == DatasetState::Edit)
        return !heldRow(currentKey());
    if (m_masterLink) {
        for (const QString &name : std::as_const(m_masterLink->detailFields)) {
            const int index = m_fieldIndex.value(name.toLower(), -1);
            const QVariant value = index >= 0 ? m_buffer.value(index) : QVariant();
            if (value.isValid() && !value.isNull() && isProvisionalKey(value.toLongLong()))
                return false;
        }
    }
    return true;
}

void Dataset::postHeld()
{
    fire(beforePost);
    if (!isEditing())   // the event settled the row itself
        return;
    const bool wasInsert = m_state == DatasetState::Insert;
    const RowSnapshot edited = snapshot();
    const qint64 key = edited.key;
    const std::optional<HeldRow> heldBefore =
        heldRow(key) ? std::optional<HeldRow>(*heldRow(key)) : std::nullopt;
    holdCurrentRow();
    m_modified = false;
    setState(DatasetState::Browse);
    if (!m_disableCount)
        emit rowChanged(m_position);
    try {
        fire(afterPost);
    } catch (...) {
        // Back to the editing state with the row as it was typed; nothing was held of it.
        const qint64 heldKey = m_keys[size_t(edited.position)];
        if (wasInsert) {
            m_held.remove(heldKey);
            m_rowCache.remove(heldKey);
            if (m_positionsBuilt)
                m_positions.remove(heldKey);
            m_keys.set(size_t(edited.position), 0);
        } else if (heldBefore) {
            m_held.insert(key, *heldBefore);
        } else {
            m_held.remove(key);
        }
        if (edited.cached)
            m_rowCache.insert(key, *edited.cached);
        m_position = edited.position;
        m_buffer = edited.buffer;
        m_original = edited.original;
        m_modified = edited.modified;
        setState(edited.state);
        if (!m_disableCount)
            emit rowChanged(m_position);
        throw;
    }
    if (wasInsert)
        notifyDetails();
}

void Dataset::holdCurrentRow()
{
    const size_t at = size_t(m_position);
    const qint64 key = m_keys[at];
    RowValues data = m_buffer.mid(0, m_dataFieldCount);
    if (m_state == DatasetState::Insert) {
        const qint64 provisional = ++lastProvisionalKey;
        const int rowId = m_rowIdField.isEmpty()
            ? -1 : m_fieldIndex.value(m_rowIdField.toLower(), -1);
        if (rowId >= 0) {
            m_buffer[rowId] = Field::convert(provisional, m_fields[rowId]->type());
            data[rowId] = m_buffer[rowId];
        }
        m_held.insert(provisional, HeldRow{HeldKind::Inserted, data, {}, ++m_heldOrder});
        m_keys.set(at, provisional);
        m_keysAscending = m_keysAscending && (at == 0 || m_keys[at - 1] < provisional)
            && (at + 1 == m_keys.size() || provisional < m_keys[at + 1]);
        keyPlacedAt(provisional, m_position);
        m_rowCache.insert(provisional, m_buffer);
        return;
    }
    auto it = m_held.find(key);
    if (it != m_held.end()) {
        it->values = data;
    } else {
        const RowValues read = m_original.mid(0, m_dataFieldCount);
        if (changedColumns(data, read).isEmpty())
            return;
        m_held.insert(key, HeldRow{HeldKind::Changed, data, read, ++m_heldOrder});
    }
    m_rowCache.insert(key, m_buffer);
}

void Dataset::deleteHeld()
{
    fire(beforeDelete);
    fire(beforeScroll);
    if (m_position < 0 || m_position >= int(m_keys.size()) || m_state == DatasetState::Insert)
        throw DatabaseError(QString(), QStringLiteral("beforeDelete left no row to delete"));
    const qint64 key = m_keys[size_t(m_position)];
    if (isProvisionalKey(key)) {
        m_held.remove(key);   // its details' held rows are dropped when the unit is applied
    } else {
        const HeldRow *held = heldRow(key);
        const RowValues read = held ? held->read
                                    : (m_state == DatasetState::Edit ? m_original : m_buffer)
                                          .mid(0, m_dataFieldCount);
        const quint64 order = held ? held->order : ++m_heldOrder;
        m_held.insert(key, HeldRow{HeldKind::Deleted, {}, read, order});
    }
    removeCurrentRow(key);
    fire(afterDelete);
    notifyDetails();
    fire(afterScroll);
}

// Takes the held changed and deleted rows out of the stored keys just read and places the held
// new and changed rows that belong to the dataset (its master link and filter) by its order.
void Dataset::mergeHeldRows()
{
    m_keys.eraseIf([this](qint64 key) { return m_held.contains(key); });
    QList<qint64> keys = m_held.keys();
    std::sort(keys.begin(), keys.end(), [this](qint64 a, qint64 b) {
        return m_held.value(a).order < m_held.value(b).order;
    });
    for (const qint64 key : std::as_const(keys)) {
        const HeldRow &row = m_held[key];
        if (row.kind == HeldKind::Deleted || !heldRowBelongs(row.values))
            continue;
        m_keys.insert(m_keys.begin() + heldSortPosition(key, row.values), key);
    }
    m_keysAscending = std::is_sorted(m_keys.begin(), m_keys.end());
}

bool Dataset::heldRowBelongs(const RowValues &values)
{
    if (m_masterLink) {
        Dataset *master = m_master.data();
        if (!master || !master->isActive() || master->m_position < 0)
            return false;
        for (int i = 0; i < m_masterLink->detailFields.size(); ++i) {
            const int index = m_fieldIndex.value(m_masterLink->detailFields[i].toLower(), -1);
            const QVariant mine = index >= 0 ? values.value(index) : QVariant();
            const QVariant wanted = master->field(m_masterLink->masterFields[i]).value();
            if (!mine.isValid() || mine.isNull() || !wanted.isValid() || wanted.isNull()
                || compareValues(mine, wanted) != 0)
                return false;
        }
    }
    if (m_filter.trimmed().isEmpty())
        return true;
    // The filter is SQL: ask SQLite about the row's values under the table's name.
    Params bound = m_params;
    QStringList columns;
    for (int i = 0; i < m_dataFieldCount; ++i) {
        const QString parameter = QStringLiteral("__h%1").arg(i);
        bound.set(parameter, values.value(i));
        columns.append(QStringLiteral(":") + parameter + QStringLiteral(" AS ")
                       + quoteName(m_fields[i]->name()));
    }
    Statement statement(*m_connection, QStringLiteral("SELECT 1 FROM (SELECT ")
                                           + columns.join(QStringLiteral(", "))
                                           + QStringLiteral(") AS ") + quoteName(m_tableName)
                                           + QStringLiteral(" WHERE (") + m_filter
                                           + QLatin1Char(')'));
    statement.bind(bound);
    return statement.next();
}

// Where a held row goes among m_keys, which are in the dataset's order: by the sort fields,
// then by key (a new row's provisional key after every stored one).
int Dataset::heldSortPosition(qint64 key, const RowValues &values)
{
    QList<QPair<int, bool>> order;
    for (const QString &part : splitNames(m_indexFieldNames)) {
        const QStringList words = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool descending = words.size() == 2
            && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        if (Field *f = findField(words.value(0)); f && f->kind() == FieldKind::Data)
            order.append({f->index(), descending});
    }
    auto valuesOf = [this](qint64 other) {
        if (const HeldRow *held = heldRow(other))
            return held->values;
        auto it = m_rowCache.constFind(other);
        if (it != m_rowCache.cend())
            return it.value();
        const RowValues row = fetchRow(other);
        m_rowCache.insert(other, row);
        return row;
    };
    auto before = [&](qint64 otherKey, const RowValues &other) {
        for (const auto &[index, descending] : order) {
            const int c = compareValues(other.value(index), values.value(index));
            if (c != 0)
                return descending ? c > 0 : c < 0;
        }
        return otherKey < key;
    };
    int low = 0;
    int high = int(m_keys.size());
    while (low < high) {
        const int middle = (low + high) / 2;
        const qint64 other = m_keys[size_t(middle)];
        if (before(other, valuesOf(other)))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// locate over stored and held rows: the first match in the dataset's order, or -1.
int Dataset::heldAwareFind(const QStringList &names, const QVariantList &values,
                           LocateOptions options)
{
    int found = -1;
    {
        Params bound = m_params;
        QString where = whereClause(bound);
        where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
            + matchClause(names, values, options, bound);
        QStringList heldKeys;
        for (auto it = m_held.cbegin(); it != m_held.cend(); ++it) {
            if (isProvisionalKey(it.key()))
                continue;
            const QString parameter = QStringLiteral("__k%1").arg(heldKeys.size());
            bound.set(parameter, it.key());
            heldKeys.append(QStringLiteral(":") + parameter);
        }
        if (!heldKeys.isEmpty())
            where += QStringLiteral(" AND rowid NOT IN (") + heldKeys.join(QStringLiteral(", "))
                + QLatin1Char(')');
        Statement statement(*m_connection, QStringLiteral("SELECT rowid FROM ")
                                               + quoteName(m_tableName) + where + orderClause()
                                               + QStringLiteral(" LIMIT 1"));
        statement.bind(bound);
        if (statement.next())
            found = positionOfKey(sqlite3_column_int64(statement.handle(), 0));
    }
    const bool caseInsensitive = bool(options & LocateOption::CaseInsensitive);
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it) {
        if (it->kind == HeldKind::Deleted)
            continue;
        const int position = positionOfKey(it.key());
        if (position < 0 || (found >= 0 && position >= found))
            continue;
        if (position == m_position)
            ensureCurrent();
        const RowValues row = position == m_position ? m_buffer : it->values;
        bool match = true;
        for (int i = 0; i < names.size() && match; ++i) {
            const Field &f = field(names[i]);
            const QVariant have = row.value(f.index());
            const QVariant want = Field::convert(values[i], f.type());
            if (!want.isValid() || want.isNull())
                match = !have.isValid() || have.isNull();
            else if ((options & LocateOption::PartialKey) && want.typeId() == QMetaType::QString)
                match = have.toString().startsWith(want.toString(), caseInsensitive
                                                       ? Qt::CaseInsensitive : Qt::CaseSensitive);
            else
                match = compareValues(have, want, caseInsensitive) == 0;
        }
        if (match)
            found = position;
    }
    return found;
}

void Dataset::applyHeldEdits()
{
    requireActive();
    if (m_connection->transactionDepth() == 0)
        throw DatabaseError(QString(), QStringLiteral("held edits are applied inside a transaction"));
    postPendingHeld();
    snapshotHeld(m_connection->transactionDepth());
    writeHeldRows(nullptr);
    rereadAfterApply();
}

// Posts the row being edited of this dataset and of its details as held rows; an empty row
// its rule discards goes away.
void Dataset::postPendingHeld()
{
    if (isActive() && isEditing()) {
        const bool previous = m_forceHold;
        m_forceHold = true;
        try {
            checkBrowseMode();
        } catch (const Abort &) {
            if (isEditing()) {
                m_forceHold = previous;
                throw;
            }
        } catch (...) {
            m_forceHold = previous;
            throw;
        }
        m_forceHold = previous;
    }
    for (const auto &detail : std::as_const(m_details))
        if (detail && detail->m_holdEdits && detail->isActive())
            detail->postPendingHeld();
}

void Dataset::snapshotHeld(int depth)
{
    auto saved = std::make_unique<HeldSnapshot>();
    saved->held = m_held;
    saved->order = m_heldOrder;
    saved->depth = depth;
    saved->currentKey = currentKey();
    saved->position = m_position;
    m_heldBeforeApply = std::move(saved);
    for (const auto &detail : std::as_const(m_details))
        if (detail && detail->m_holdEdits && detail->isActive())
            detail->snapshotHeld(depth);
}

// Writes the held rows in the order they were held; the master link of a detail's rows takes
// the master's real keys (`masterKeys`). Then the details' rows.
void Dataset::writeHeldRows(const QHash<qint64, qint64> *masterKeys)
{
    if (!m_openPlan)
        m_openPlan = std::make_unique<OpenPlan>();
    OpenPlan &plan = *m_openPlan;
    plan.keepInsert = true;
    const auto release = qScopeGuard([&plan] {
        plan.keepInsert = false;
        plan.keptInsert.reset();
    });
    QList<qint64> keys = m_held.keys();
    std::sort(keys.begin(), keys.end(), [this](qint64 a, qint64 b) {
        return m_held.value(a).order < m_held.value(b).order;
    });
    QList<int> links;
    if (m_masterLink)
        for (const QString &name : std::as_const(m_masterLink->detailFields))
            if (const int index = m_fieldIndex.value(name.toLower(), -1); index >= 0)
                links.append(index);
    const int rowId = m_rowIdField.isEmpty() ? -1 : m_fieldIndex.value(m_rowIdField.toLower(), -1);
    QList<int> everyColumn;
    for (int i = 0; i < m_dataFieldCount; ++i)
        everyColumn.append(i);
    QHash<qint64, qint64> written;
    for (const qint64 key : std::as_const(keys)) {
        const HeldRow &row = m_held[key];
        RowValues values = row.values;
        bool orphan = false;
        if (row.kind != HeldKind::Deleted) {
            for (const int index : std::as_const(links)) {
                const QVariant link = values.value(index);
                if (!link.isValid() || link.isNull() || !isProvisionalKey(link.toLongLong()))
                    continue;
                if (masterKeys && masterKeys->contains(link.toLongLong()))
                    values[index] = Field::convert(masterKeys->value(link.toLongLong()),
                                                   m_fields[index]->type());
                else
                    orphan = true;
            }
        }
        switch (row.kind) {
        case HeldKind::Deleted:
            checkNotStale(key, row.read, everyColumn, {});
            m_connection->execute(QStringLiteral("DELETE FROM ") + quoteName(m_tableName)
                                      + QStringLiteral(" WHERE rowid = :key"),
                                  {{QStringLiteral("key"), key}});
            break;
        case HeldKind::Changed: {
            if (orphan)
                break;
            const QList<int> changed = changedColumns(values, row.read);
            if (changed.isEmpty())
                break;
            checkNotStale(key, row.read, changed, values);
            updateRow(key, values, changed);
            break;
        }
        case HeldKind::Inserted:
            if (!orphan)
                written.insert(key, insertRow(values, rowId));
            break;
        }
    }
    m_held.clear();
    m_rowCache.clear();
    m_appliedKeys = written;
    for (const auto &detail : std::as_const(m_details))
        if (detail && detail->m_holdEdits && detail->isActive())
            detail->writeHeldRows(&written);
}

// After an apply, the keys of a table's dataset without a master, without reading every key
// again (a document list holds a year of documents): the rows it held leave the list, and
// each of them the file now stores comes back under its real key where the dataset's
// condition and order place it, as a held row is placed; the other rows stay. False when the
// dataset is not such a one (its keys are then read again).
bool Dataset::OpenPlan::placeAppliedRows(Dataset &dataset)
{
    if (dataset.m_masterLink || dataset.isQuery() || !dataset.m_heldBeforeApply)
        return false;
    const QHash<qint64, HeldRow> &held = dataset.m_heldBeforeApply->held;
    // The keys leaving the list: those held and those the new rows got, in order.
    std::vector<qint64> leaving;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        leaving.push_back(it.key());
        if (it.value().kind == HeldKind::Inserted)
            leaving.push_back(dataset.m_appliedKeys.value(it.key(), 0));
    }
    std::sort(leaving.begin(), leaving.end());
    if (!leaving.empty())
        dataset.m_keys.eraseIf([&leaving](qint64 key) {
            return key >= leaving.front() && key <= leaving.back()
                && std::binary_search(leaving.begin(), leaving.end(), key);
        });
    dataset.m_rowCache.clear();
    recycle(dataset);
    dataset.m_block.clear();
    QList<qint64> keys = held.keys();
    std::sort(keys.begin(), keys.end(), [&held](qint64 a, qint64 b) {
        return held.value(a).order < held.value(b).order;
    });
    for (const qint64 key : std::as_const(keys)) {
        const HeldRow &row = held[key];
        if (row.kind == HeldKind::Deleted)
            continue;
        const qint64 storedKey =
            row.kind == HeldKind::Inserted ? dataset.m_appliedKeys.value(key, 0) : key;
        bool found = false;
        const RowValues values = storedKey != 0 ? dataset.storedRow(storedKey, &found)
                                                : RowValues();
        if (!found || !dataset.heldRowBelongs(values))
            continue;
        const int position = dataset.heldSortPosition(storedKey, values);
        dataset.m_keys.insert(dataset.m_keys.begin() + position, storedKey);
    }
    dataset.m_rowCache.clear();
    dataset.m_keysAscending = std::is_sorted(dataset.m_keys.begin(), dataset.m_keys.end());
    dataset.m_lastLoaded = -2;
    dataset.m_walk = 0;
    dataset.m_blockMisses = 0;
    dataset.invalidatePositions();
    ++dataset.m_readCount;
    return true;
}

// After an apply: the stored rows again, on the same row under its real key; then the details.
void Dataset::rereadAfterApply()
{
    const qint64 current = currentKey();
    const qint64 target = m_appliedKeys.value(current, current);
    const int previous = m_position;
    m_modified = false;
    setState(DatasetState::Browse);
    int position = -1;
    if (OpenPlan::placeAppliedRows(*this)) {
        // One look along the keys, rather than indexing the positions of all of them.
        const auto found = std::find(m_keys.begin(), m_keys.end(), target);
        position = target != 0 && found != m_keys.end() ? int(found - m_keys.begin()) : -1;
    } else {
        readKeys();
        position = target != 0 ? positionOfKey(target) : -1;
    }
    if (position < 0)
        position = previous;
    m_position = m_keys.empty() ? -1 : std::clamp(position, 0, int(m_keys.size()) - 1);
    m_bof = m_position <= 0;
    m_eof = m_keys.empty();
    loadCurrent();
    if (!m_disableCount) {
        emit rowsReset();
        emit currentRowChanged(m_position);
    }
    for (const auto &detail : std::as_const(m_details))
        if (detail && detail->isActive())
            detail->rereadAfterApply();
}

void Dataset::dropHeldEdits()
{
    if (!isActive()) {
        m_held.clear();
        return;
    }
    dropHeldRows();
    reread();
    for (const auto &detail : std::as_const(m_details)) {
        if (detail && detail->isActive() && detail->m_masterLink) {
            detail->m_masterLink->seen = false;
            detail->masterChanged();
        }
    }
    fire(afterScroll);
}

void Dataset::dropHeldRows()
{
    if (isActive() && isEditing())
        cancel();
    m_held.clear();
    m_heldBeforeApply.reset();
    for (const auto &detail : std::as_const(m_details))
        if (detail)
            detail->dropHeldRows();
}

// Refuses, with nothing written, a write of stored row `key` whose `columns` are no longer
// what was `read`, unless they already hold what is being `written`.
void Dataset::checkNotStale(qint64 key, const RowValues &read, const QList<int> &columns,
                           const RowValues &written)
{
    bool found = false;
    const RowValues stored = storedRow(key, &found);
    if (!found)
        refuseStale(key, read, true, {}, QString());
    // Compared in their stored form: a time kept in a row to the millisecond is stored to the
    // second.
    auto same = [](const QVariant &a, const QVariant &b) {
        const bool aNull = !a.isValid() || a.isNull();
        const bool bNull = !b.isValid() || b.isNull();
        if (aNull || bNull)
            return aNull == bNull;
        return SqlValue::toStorage(a) == SqlValue::toStorage(b);
    };
    for (const int column : columns) {
        const QVariant now = stored.value(column);
        if (same(now, read.value(column)))
            continue;
        if (!written.isEmpty() && same(now, written.value(column)))
            continue;
        refuseStale(key, read, false, stored.mid(0, m_dataFieldCount),
                    QStringLiteral("%1 read %2, stored %3")
                        .arg(m_fields[column]->name(), read.value(column).toString(),
                             now.toString()));
    }
}

void Dataset::refuseStale(qint64 key, const RowValues &read, bool deleted, const RowValues &stored,
                          const QString &difference)
{
    const StaleRow row{key, deleted, stored, read};
    QString message;
    if (describeStaleRow)
        message = describeStaleRow(*this, row);
    if (message.isEmpty())
        message = deleted ? QStringLiteral("لم يحفظ التعديل: حذف مستخدم آخر هذا السجل بعد أن "
                                           "قرأته")
                          : QStringLiteral("لم يحفظ التعديل: غيّر مستخدم آخر هذا السجل بعد أن "
                                           "قرأته. أعد قراءته ثم أعد التعديل");
    throw StaleRowError(message, QStringLiteral("row %1 of %2 changed since it was read: %3")
                                     .arg(key)
                                     .arg(m_tableName, deleted ? QStringLiteral("deleted")
                                                               : difference));
}

// A routine (inside a transaction, holding the write lock) edits the row as stored now, not
// as it was read: its own earlier writes by SQL are then no conflict.
void Dataset::refetchForRoutine()
{
    const qint64 key = currentKey();
    if (key == 0 || heldRow(key) || isProvisionalKey(key))
        return;
    bool found = false;
    RowValues row = storedRow(key, &found);
    if (!found)
        return;   // the post will refuse it as deleted
    if (changedColumns(row, m_buffer).isEmpty())
        return;
    m_buffer = row;
    m_rowCache.insert(key, row);
    if (!m_disableCount)
        emit rowChanged(m_position);
}

// A routine's transaction committed: the rows it wrote by SQL are read again when shown, and
// the current row is the stored one, so that a later edit starts from what is stored.
void Dataset::transactionCommitted()
{
    m_heldBeforeApply.reset();
    m_appliedKeys.clear();
    if (!isActive() || isQuery())
        return;
    const qint64 key = currentKey();
    m_rowCache.clear();
    if (m_currentPending && m_openPlan)
        m_openPlan->currentSaved = false;   // read as stored now when first used
    if (isEditing() || key == 0 || heldRow(key) || isProvisionalKey(key) || m_currentPending)
        return;
    try {
        bool found = false;
        const RowValues row = storedRow(key, &found);
        if (found && !changedColumns(row, m_buffer).isEmpty()) {
            m_buffer = row;
            if (!m_disableCount)
                emit rowChanged(m_position);
        }
    } catch (...) {
        // The row is read again when it is next shown.
    }
}

// A rollback undid an apply made inside it: the held edits come back and the rows are read
// again, on the row that was current before the apply.
void Dataset::transactionRolledBack(int depth) noexcept
{
    if (!m_heldBeforeApply || m_heldBeforeApply->depth <= depth)
        return;
    const std::unique_ptr<HeldSnapshot> saved = std::move(m_heldBeforeApply);
    m_held = saved->held;
    m_heldOrder = saved->order;
    m_appliedKeys.clear();
    if (!isActive())
        return;
    try {
        m_modified = false;
        setState(DatasetState::Browse);
        readKeys();
        int position = saved->currentKey != 0 ? positionOfKey(saved->currentKey) : -1;
        if (position < 0)
            position = saved->position;
        m_position = m_keys.empty() ? -1 : std::clamp(position, 0, int(m_keys.size()) - 1);
        m_bof = m_position <= 0;
        m_eof = m_keys.empty();
        loadCurrent();
        if (!m_disableCount) {
            emit rowsReset();
            emit currentRowChanged(m_position);
        }
    } catch (...) {
        try {
            close();
        } catch (...) {
        }
    }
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

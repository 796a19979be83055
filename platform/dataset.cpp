/*
 * Keeps a cursor over the rows of a table or a SQL query: a list of row keys, a position in it,
 * and a buffer with the values of the current row. Opening defines the fields, reads the keys or
 * rows and goes to the first one; each move settles a pending edit, loads the buffer, then tells
 * views and detail datasets. Edits change only the buffer until post() writes them inside a
 * transaction, and a failure after the write rolls it back and restores the editing state. Query
 * rows are read-only. The position, the BOF and EOF flags and the state must change together with
 * the key list.
 */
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

Dataset::Dataset(Connection *connection, QObject *parent)
    : QObject(parent)
{
    setConnection(connection);
}

Dataset::~Dataset()
{
    // The connection and the master both list this dataset, so it leaves both lists before it
    // goes. close() is not called here, so the close events do not run on destruction.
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
    // The columns come from the connection, so the fields are defined again at their next use.
    m_fieldsDefined = false;
}

// A dataset reads either a table or a SQL text: each of the two setters closes the dataset and
// clears what the other one set.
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

// The given type counts only for a query column that declares none, as an expression does. It
// takes effect when the fields are next defined.
void Dataset::setColumnType(const QString &column, FieldType type)
{
    m_columnTypes.insert(column.toLower(), type);
    m_fieldsDefined = false;
}

void Dataset::setFilter(const QString &condition)
{
    // An unchanged condition leaves the rows and the current one alone. A new one is applied at
    // once when the dataset is open and starts at the first row, since the old place has no
    // meaning among other rows.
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
    // Kept so that a refused list of names leaves the dataset with the order it had.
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

// Makes this dataset a detail of `master`, or a free one when `master` is null. The fields pair up
// by place, the first master field with the first detail field, so both lists must be equally long
// and not empty. An open dataset reads its rows again under the new link.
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
    // The fields are defined once and kept until a change of table, SQL, connection or column type
    // clears the flag; open() also clears it for a table whose schema has changed.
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
        // Only the columns of the statement are looked at here; no row is fetched.
        Statement statement(*m_connection, m_sql);
        defineQueryFields(statement);
    }
}

namespace {

// What a column asks of its field. An existing field is used again only when the name (without
// regard to case), the type and the width all agree.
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
    // These point at the elements of `fields`, which must therefore keep its size until the new
    // list replaces it in the last line.
    QHash<QString, std::unique_ptr<Field> *> oldData;
    for (auto &field : fields)
        if (field->kind() == FieldKind::Data)
            oldData.insert(field->name().toLower(), &field);
    QSet<QString> used;
    for (const FieldSpec &column : specs) {
        QString name = column.name;
        // A query may give two columns the same name. The names are told apart without regard to
        // case: a second "id" becomes "id_1" and a third "id_2".
        for (int suffix = 1; used.contains(name.toLower()); ++suffix)
            name = column.name + QLatin1Char('_') + QString::number(suffix);
        used.insert(name.toLower());
        auto *old = oldData.value(name.toLower());
        if (old && *old && (*old)->type() == column.type && (*old)->width() == column.width) {
            rebuilt.push_back(std::move(*old));
        } else {
            // A column whose type or width changed gets a new Field that takes over the handlers,
            // the display format and the label. The old object is destroyed with the old list, so
            // a pointer kept to it must be fetched again by name.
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
    // Data fields used again were moved out and are null here; those of columns that are gone
    // still stand and are left behind. Lookup and calculated fields follow the data fields, so an
    // index below the data field count is a stored column.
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
    // The flags start anew with the new columns. readValue() sets the bit of value 2 on a column
    // once a calculation has read it.
    m_viewColumns.assign(size_t(m_dataFieldCount), 0);
    m_viewColumnCount = 0;
    // open() compares this number with the connection's current one and defines the fields again
    // when they differ.
    m_fieldsSchema = m_connection->schemaGeneration();
    m_fieldsSql.clear();
    m_fieldsDefined = true;
}

void Dataset::indexFields()
{
    // Everything worked out from the former field order goes: the insert texts, both name maps and
    // the lookup keys. Without this an old index could reach another column's value. The new
    // version number marks the layout as changed.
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
        // The type a column declares wins. A column without one, such as COUNT(*), takes the type
        // given by setColumnType(), and failing that whatever fieldTypeOf() makes of an empty
        // declaration.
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
    // The key is lowercased, so names that differ only in case count as duplicates too.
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
    // Rows already held are widened so that the new field's index is valid in them. An empty one
    // is left alone: it holds no row yet.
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
    // The link is stored by names that are not checked here. The field is a Variant because the
    // type of the result field is not asked for.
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
    // A closed dataset can answer for its fields as well: they are defined at the first question,
    // provided the connection is open.
    if (!m_fieldsDefined && m_connection && m_connection->isOpen())
        ensureFields();
    // A name given by the same text as before (a literal of a rule): found by where its
    // characters are, checked against the field's name.
    OpenPlan::NameHit *hit = nullptr;
    if (m_openPlan) {
        // The address of the characters picks the slot, so two texts may share one. A hit counts
        // only when the address, the length and the field's present name all agree; an overwritten
        // slot or a reused address falls through to the maps below.
        hit = &m_openPlan->names[(quintptr(name.constData()) >> 4) % std::size(m_openPlan->names)];
        if (hit->name == name.constData() && hit->size == name.size()
            && size_t(hit->index) < m_fields.size() && m_fields[size_t(hit->index)]->name() == name)
            return m_fields[size_t(hit->index)].get();
    }
    // Rules name their fields as they are defined: found without folding the case first.
    if (const auto exact = m_fieldExact.constFind(name); exact != m_fieldExact.cend()) {
        // Only an exact match is remembered. The check above compares with regard to case, so a
        // name found by folding could not hit there.
        if (hit)
            *hit = {name.constData(), name.size(), exact.value()};
        return m_fields[size_t(exact.value())].get();
    }
    int index = m_fieldIndex.value(name.toLower(), -1);
    // The last resort is the name without the blanks around it.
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

// Unlike fieldCount(), this does not define the fields first. An index outside the list, a
// negative one included, throws std::out_of_range.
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
    // The stamp tells for which row the value was made. While it equals m_cellRow, the value
    // belongs to the current row and is returned as it is.
    if (madeAt != m_cellRow) {
        const RawCell &cell = m_currentCells[fieldIndex];
        // For a text or a blob, `number` is not a value but the offset of its bytes in
        // m_currentText.
        const char *bytes = m_currentText + cell.number;
        OpenPlan::MadeFrom &from = m_openPlan->madeFrom[size_t(fieldIndex)];
        // A column often repeats its value from row to row. When the bytes, size and types are
        // those the last value was made from, that value is kept and only its stamp moves on.
        if (!from.holds(bytes, cell.size, cell.type, type)) {
            made = fromKeptText(cell.number, cell.type, cell.size, m_currentText, type);
            from.keep(bytes, cell.size, cell.type, type);
        }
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
    // m_active points at the row that fields read from: the buffer, or the row being computed
    // during a calculation. Only the buffer can still be waiting for its values, so it alone is
    // filled here.
    if (m_currentPending && m_active == &m_buffer)
        ensureCurrent();
    if (field.m_index < 0 || field.m_index >= m_active->size())
        return {};
    if (m_inCalc && field.m_index < m_dataFieldCount) {
        // What calculated fields read: views' blocks read it too.
        const size_t index = size_t(field.m_index);
        // m_calcColumns, when set, flags data columns for the running calculation. A read of a
        // column not flagged is recorded in m_calcMissed, and the value is still returned as it
        // stands in the row.
        if (m_calcColumns && (index >= m_calcColumns->size() || !(*m_calcColumns)[index]))
            m_calcMissed = true;
        // The first read of a column by a calculation is noted here, so what calculated fields
        // depend on is learned while they run and not declared anywhere.
        if (index < m_viewColumns.size() && !(m_viewColumns[index] & 2)) {
            const_cast<Dataset *>(this)->m_viewColumns[index] |= 2;
            if (m_openPlan)
                m_openPlan->derivedReadsKnown = false;   // found again with it
        }
    }
    return m_active->at(field.m_index);
}

// Gives a reference into the row being computed, reached by index without a search by name. It
// must not be kept beyond the calculation, when m_active points elsewhere.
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

// Guards the two accessors that index the computed row directly. They work for queries alone,
// while a calculation runs, and with an index inside the row.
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
    // During a calculation the value goes straight into the row being computed, with no editing
    // state, validation or change event. Data fields are refused because they hold what was read
    // from the database.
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
    // The new value is already in the buffer, so the handler can read it through the field. When
    // it throws, the old value returns and the row does not count as modified on account of this
    // write.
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
    // Runs last, when the derived fields are computed and the views are told. The handler may set
    // other fields, and each of those writes passes through this method again.
    if (field.onChange)
        field.onChange(field);
}

// ---------------------------------------------------------------- open and close

void Dataset::open()
{
    if (isActive())
        return;
    if (!m_connection || !m_connection->isOpen())
        throw DatabaseError(QStringLiteral("لا يوجد اتصال بقاعدة البيانات"),
                            QStringLiteral("dataset %1 has no open connection").arg(objectName()));
    // Runs before anything is read, so a handler can still set the filter: while the dataset is
    // closed, setFilter() only stores it.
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
    // Without rows the position is -1 and both BOF and EOF are true, so a loop that runs until EOF
    // does nothing.
    m_position = m_keys.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_keys.empty();
    m_modified = false;
    m_active = &m_buffer;
    setState(DatasetState::Browse);
    // Loading the first row may be put off. Code that uses the buffer directly has to call
    // ensureCurrent() first, as edit() and snapshot() do.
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
    // The state changes before the rows go, so a listener of stateChanged already finds the
    // dataset closed. Nothing is posted from here on: a row still being typed and the held edits
    // are dropped.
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
    // Settled first, because reread() drops whatever is still being edited.
    checkBrowseMode();
    reread();
    fire(afterScroll);
}

void Dataset::readAppendedRows()
{
    requireActive();
    // The short way needs new rows to belong at the end of the list: a table without a master
    // link, no held or pending edits, and keys in ascending order. In any other case all rows are
    // read again.
    if (isQuery() || m_masterLink || !m_held.isEmpty() || isEditing() || !m_keysAscending) {
        requery();
        return;
    }
    Params bound = m_params;
    const QString where = whereClause(bound);
    // With keys ending in 57, only rowids above 57 are read. An empty list starts from the
    // smallest 64-bit number, so that negative rowids are found too.
    bound.set(QStringLiteral("__after"), m_keys.empty() ? std::numeric_limits<qint64>::min()
                                                        : m_keys.back());
    Statement statement(*m_connection,
                        QStringLiteral("SELECT rowid FROM ") + quoteName(m_tableName) + where
                            + (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
                            + QStringLiteral("rowid > :__after ORDER BY rowid"));
    statement.bind(bound);
    // The index of the first added row. With 3 rows before and 2 new ones, the views are told
    // rowsAppended(3, 2).
    const int first = int(m_keys.size());
    sqlite3_stmt *raw = statement.handle();
    while (statement.next())
        m_keys.push_back(sqlite3_column_int64(raw, 0));
    const int count = int(m_keys.size()) - first;
    if (count == 0)
        return;
    // The map from key to position is extended only when it has been built, and must then agree
    // with m_keys.
    if (m_positionsBuilt)
        for (int i = first; i < int(m_keys.size()); ++i)
            m_positions.insert(m_keys[size_t(i)], i);
    // A dataset that was empty gets a current row now. Otherwise the current row stays, and only
    // EOF is taken back because rows follow it again.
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
    // A table row is found by its key even when its place has changed. A query row, a new row (key
    // 0) or a row that is gone falls back to the old place, which showRowsAt() limits to the rows
    // there are: place 9 among 5 rows becomes 4.
    int position = isQuery() || mark.key == 0 ? -1 : positionOfKey(mark.key);
    if (position < 0)
        position = mark.position;
    showRowsAt(position);
    notifyDetails();
}

// ---------------------------------------------------------------- moving

void Dataset::connectNotify(const QMetaMethod &signal)
{
    // The listeners are counted so that moveTo() can leave out the signal when nobody follows the
    // current row.
    if (signal == QMetaMethod::fromSignal(&Dataset::currentRowChanged))
        ++m_rowFollowers;
}

void Dataset::disconnectNotify(const QMetaMethod &signal)
{
    // (Not told of every connection that goes: the count stays on the safe side.)
    if (signal == QMetaMethod::fromSignal(&Dataset::currentRowChanged) && m_rowFollowers > 0)
        --m_rowFollowers;
}

// The common last step of the moves. It neither settles a pending edit nor sets BOF and EOF:
// callers run checkBrowseMode() before it and set the flags after it.
void Dataset::moveTo(int position, bool fireScroll)
{
    if (fireScroll)
        fire(beforeScroll);
    m_position = position;
    loadCurrent();
    if (!m_disableCount && m_rowFollowers > 0)
        emit currentRowChanged(m_position);
    // The details follow before afterScroll runs, so that its handler finds the detail rows of the
    // new current row, unless controls are disabled.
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
    // EOF is set at once although a row is current, unlike next(), which sets it only when asked
    // to go beyond the last row.
    m_eof = true;
    m_bof = m_keys.empty();
}

void Dataset::next()
{
    requireActive();
    checkBrowseMode();
    // EOF comes from trying to pass the last row, not from reaching it. With 3 rows, the third
    // next() from the first row sets it and the position stays, so a loop that runs until EOF
    // handles the last row as well.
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

// Goes row by row, so each step settles edits and fires the scroll events, and an end stops it.
// From the third of 5 rows, moveBy(5) stops on the fifth with EOF set.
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
    // Record numbers count from 1, positions from 0.
    int target = recNo - 1;
    if (m_state == DatasetState::Insert && target == m_position)
        return;   // already there: the new row is not left
    // A new row that is left unmodified goes away, and the rows after it move up.
    const int newRow = m_state == DatasetState::Insert && !m_modified ? m_position : -1;
    checkBrowseMode();
    // With an untouched new row at position 2, record 5 means target 4. checkBrowseMode() has just
    // removed the new row, so the wanted row now stands at position 3.
    if (newRow >= 0 && target > newRow && m_state == DatasetState::Browse)
        --target;
    if (m_keys.empty())
        return;
    // A number outside the rows goes to the nearest one: 0 to the first row, 99 among 5 rows to
    // the fifth.
    moveTo(std::clamp(target, 0, int(m_keys.size()) - 1));
    m_bof = m_eof = false;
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
    // Query rows have no table to search with SQL, so they are compared one by one in their order
    // and the first match wins.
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
                // A partial key applies to texts alone. Values of other types must match in full
                // even when the option is given.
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
        // An SQL search of the file would miss edits that are held and not yet written.
        found = heldAwareFind(names, values, options);
    } else {
        Params bound = m_params;
        QString where = whereClause(bound);
        where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
            + matchClause(names, values, options, bound);
        // The dataset's own filter and order are used, so the match is the first one in the order
        // shown. A row stored since the keys were read may have no position in the list, and then
        // nothing is found.
        Statement statement(*m_connection, QStringLiteral("SELECT rowid FROM ")
                                               + quoteName(m_tableName) + where + orderClause()
                                               + QStringLiteral(" LIMIT 1"));
        statement.bind(bound);
        if (statement.next())
            found = positionOfKey(sqlite3_column_int64(statement.handle(), 0));
    }
    // The current row stays where it was, though an edit pending before the search has been
    // settled.
    if (found < 0)
        return false;
    moveTo(found);
    m_bof = m_eof = false;
    return true;
}

// Finds values in another row without moving the current one, firing events or settling a pending
// edit. A closed dataset and a search without a match both give an invalid QVariant.
QVariant Dataset::lookup(const QString &keyFields, const QVariantList &values,
                         const QString &resultField)
{
    if (!isActive())
        return {};
    const QStringList names = splitNames(keyFields);
    const QStringList results = splitNames(resultField);
    if (names.size() != values.size() || results.isEmpty())
        throw DatabaseError(QString(), QStringLiteral("lookup: fields and values do not pair up"));
    // One result field gives its bare value; several give a list in the order of their names.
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
        // The parameters __l0, __l1 and so on join those of the filter in one set, so the filter
        // must not use these names.
        bound.set(parameter, Field::convert(values[i], f.type()));
        conditions.append(quoteName(f.name()) + QStringLiteral(" = :") + parameter);
    }
    where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
        + conditions.join(QStringLiteral(" AND "));
    QStringList columns;
    for (const QString &result : results) {
        Field &f = field(result);
        // The SELECT can name stored columns only. The branches above read whole rows in memory
        // and do not make this check.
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
    // A table row is found by key and so keeps its bookmark when its place changes. For a query
    // the bookmark is only a place, which may show another row after the rows are read again.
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

// Called before a move or a new reading. A new row that nobody changed is given up; any other row
// being edited is posted. A refused post throws, and the caller then stays on the row.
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
    // The row being left has to be loaded before it is copied.
    ensureCurrent();
    m_original = m_buffer;
    const int previous = m_position;
    // insert() puts the new row in the place of the current one and moves that one down; append()
    // puts it after the last. Without rows both give 0.
    const int position = appendAtEnd || m_position < 0 ? int(m_keys.size()) : m_position;
    // Key 0 stands for a row not yet stored. writeRow() replaces it with the real rowid.
    m_keys.insert(m_keys.begin() + position, 0);
    keyAddedAt(position);
    // cancel() returns to this position once the new row is taken out.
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
    // Cleared after onNewRecord, so that the defaults it sets do not count as typing. Otherwise
    // checkBrowseMode() would post a row the user never touched.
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
    // There is no row to edit, so a new one is begun and the state becomes Insert, not Edit.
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
    // cancel() returns to this copy, and writeRow() compares the buffer with it to find the
    // columns to write.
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

// An invalid and a null QVariant count as the same, and null differs from any value. Equal numbers
// of different types differ: the integer 1 replaced by the double 1.0 is a change to be written.
bool Dataset::sameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    return a == b && a.typeId() == b.typeId();
}

void Dataset::writeRow()
{
    const qint64 key = m_keys[size_t(m_position)];
    if (m_state == DatasetState::Edit) {
        const QList<int> changed = changedColumns(m_buffer, m_original);
        if (changed.isEmpty())
            return;
        // Checked before the write, against the values the row had when editing began.
        checkNotStale(key, m_original, changed, m_buffer);
        updateRow(key, m_buffer, changed);
        m_rowCache.insert(key, m_buffer);
        return;
    }

    const qint64 newKey = insertRow(m_buffer, -1);
    m_keys.set(size_t(m_position), newKey);
    const size_t at = size_t(m_position);
    // The list stays ascending only when the new key fits between its neighbours: 58 placed after
    // 57 keeps the order, 58 placed before 12 breaks it. readAppendedRows() relies on this flag.
    m_keysAscending = m_keysAscending && (at == 0 || m_keys[at - 1] < newKey)
        && (at + 1 == m_keys.size() || newKey < m_keys[at + 1]);
    keyPlacedAt(newKey, m_position);
    // Read the row back: the database filled in its serial and defaults.
    RowValues stored = fetchRow(newKey);
    // The row read back supplies the stored columns; the lookup and calculated fields after them
    // keep their values from the buffer.
    for (int i = m_dataFieldCount; i < stored.size() && i < m_buffer.size(); ++i)
        stored[i] = m_buffer[i];
    m_buffer = stored;
}

// Records what restoreAfterFailedWrite() needs to undo a write in memory, since a rollback
// restores the file alone. It is taken after the "before" events, so what they changed in the
// buffer is part of it.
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
    // When no cached row is found, `cached` stays empty, and restoring then removes the entry the
    // write has made.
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
    // The rows count as untouched when no reading has taken place since, the number of keys is
    // what the write itself left (4 after a delete among 5), and the position is the same. A
    // delete moves the position by itself, so there it is not compared.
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
    // Set after the values are back, so that a listener of stateChanged reads the restored row.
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
    // When edits are held, the row is kept in memory by the dataset and the file is not written
    // now.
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
        // The commit stands inside the try block so that its failure is handled like one of
        // afterPost: both undo the file and the row together.
        tx->commit();
    } catch (...) {
        tx.reset();   // roll back first, then put the row back in its editing state
        recoverAfterRollback(edited, false);
        throw;
    }
    // The database may have filled in a master field of the new row, such as its serial, so the
    // details compare their link values again.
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
        // Back to the row that was current before the insert. After insert() at position 2,
        // removing the new row brings the former row back to 2; the limits cover rows that have
        // gone meanwhile.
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
    // The following row has moved into the freed place. When the last row went, the new last one
    // is taken: deleting position 4 of 5 gives min(4, 3) = 3.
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
    // A row being inserted is not in the file yet, so deleting it means cancelling it; the delete
    // events do not run.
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
        // Edits are held when that is forced or when no transaction is open. Then a detail's row
        // goes to deleteHeld(), as does a row with a provisional key in either case; other rows go
        // on to the DELETE below.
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
    // The events may have moved the position, removed rows or begun a new one, so the row is
    // checked again before its key is used.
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
    // These run after the commit and outside the try block: an exception thrown here does not
    // bring the row back.
    notifyDetails();
    fire(afterScroll);
}

// ---------------------------------------------------------------- views and details

void Dataset::disableControls()
{
    // Calls nest: signals and details rest until enableControls() has been called as many times.
    ++m_disableCount;
}

void Dataset::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        // Signals were left out meanwhile, so the views are told to read everything again and the
        // details catch up with the current row.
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
    // The loop runs over a copy, because a handler reached from a detail may link or unlink
    // datasets and so change m_details.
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
    // Without a current master row the list of values stays empty, which differs from the values
    // of any real row.
    const bool masterReady = m_master && m_master->isActive() && m_master->m_position >= 0;
    if (masterReady)
        for (const QString &name : std::as_const(m_masterLink->masterFields))
            values.append(m_master->field(name).value());
    // The rows already belong to these values, so nothing is read and a detail row being edited is
    // left alone, for example when the master moves between rows with equal link fields.
    if (m_masterLink->seen && values == m_masterLink->lastValues)
        return;
    // The row being typed belongs to the former master row, so it is settled before the rows are
    // replaced. A refused post throws here and the detail keeps its rows.
    checkBrowseMode();
    if (isQuery())
        readQueryRows();
    else
        readKeys();
    showRowsAt(0);
    // This dataset may itself be a master, so the change is passed down the chain.
    notifyDetails();
    fire(afterScroll);
}

void Dataset::showRowsAt(int position)
{
    m_position = m_keys.empty() ? -1 : std::clamp(position, 0, int(m_keys.size()) - 1);
    // BOF is true on the first row and without rows; EOF is true only without rows, even when the
    // last row is shown.
    m_bof = m_position <= 0;
    m_eof = m_keys.empty();
    loadCurrent();
    if (!m_disableCount) {
        emit rowsReset();
        emit currentRowChanged(m_position);
    }
}

} // namespace Platform

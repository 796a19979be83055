// The row store of a dataset: the keys of a table's rows, its rows read ahead in blocks for a
// walk or a view, their cells kept as SQLite gave them and made field values when used, the
// current row, and the positions of keys.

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
    settleCurrent();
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

// Reads the keys and the stored rows of a result of no more than SmallResultRows rows in one
// statement; false when the result is longer (the rows read are kept as a block).
bool Dataset::readSmallResult(const QString &from, const Params &bound)
{
    // A table a view shows reads the columns views read (the rows then serve views alone).
    settleCurrent();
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

void Dataset::OpenPlan::readyMadeCells(Dataset &d, size_t width)
{
    if (!d.m_openPlan)
        d.m_openPlan = std::make_unique<OpenPlan>();
    OpenPlan &plan = *d.m_openPlan;
    if (d.m_madeCells.size() != width || plan.madeFrom.size() != width) {
        d.m_madeCells.assign(width, QVariant());
        d.m_cellMadeAt.assign(width, 0);
        plan.madeFrom.assign(width, MadeFrom());
    }
}

QString DatasetInternal::textOfUtf8(const char *bytes, int size)
{
    if (size <= 0)
        return QString::fromUtf8(bytes, size);
    QString text(size, Qt::Uninitialized);
    char16_t *const first = reinterpret_cast<char16_t *>(text.data());
    char16_t *to = first;
    const auto *from = reinterpret_cast<const uchar *>(bytes);
    const uchar *const end = from + size;
    while (from != end) {
        const uchar lead = *from;
        if (lead < 0x80) {
            *to++ = lead;
            ++from;
        } else if (lead >= 0xC2 && lead <= 0xDF && end - from >= 2 && (from[1] & 0xC0) == 0x80) {
            *to++ = char16_t(((lead & 0x1F) << 6) | (from[1] & 0x3F));
            from += 2;
        } else {
            return QString::fromUtf8(bytes, size);   // longer sequences, or not UTF-8
        }
    }
    text.truncate(to - first);
    return text;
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
        settleCurrent();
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
        settleCurrent();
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
    if (!m_block.isEmpty() && m_connection->changeStamp() != m_blockStamp) {
        settleCurrent();
        m_block.clear();
    }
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
    if (!std::is_sorted(wanted.begin(), wanted.end()))   // (a table in key order is)
        std::sort(wanted.begin(), wanted.end());
    const qint64 lowest = wanted.front().first;
    const qint64 highest = wanted.back().first;
    // Keys close together (a table in key order) are read as one range of the table, else
    // one by one by key.
    const bool range = highest - lowest < 2 * qint64(slotCount);
    settleCurrent();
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
    // (As storeRow keeps a row, the texts of all rows written into one buffer grown ahead.)
    const size_t columns = m_block.columns.size();
    TextSink text(m_block.text);
    while (statement.next()) {
        const qint64 key = sqlite3_column_int64(raw, 0);
        const auto it = std::lower_bound(wanted.begin(), wanted.end(), std::pair<qint64, int>(key, -1));
        if (it == wanted.end() || it->first != key)
            continue;   // a row of the range the dataset does not show
        const size_t slot = size_t(it->second);
        keepCells(raw, 1, int(columns), m_block.cells.data() + slot * columns, text);
        m_block.state[slot] = SlotRaw;
    }
    text.done();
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
        OpenPlan::readyMadeCells(*this, m_fields.size());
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
    if (it != m_rowCache.cend()) {
        m_buffer = it.value();
        return;
    }
    // Without lookup or calculated fields a stored row read ahead whole is read a cell at a
    // time, as its fields are read, from the block's cells (settled before the block changes).
    if (m_dataFieldCount == int(m_fields.size()) && key != 0 && !isProvisionalKey(key)
        && (m_held.isEmpty() || !heldRow(key))
        && (m_block.isEmpty() || m_connection->changeStamp() == m_blockStamp)) {
        auto rawSlot = [this, key]() -> int {
            if (m_block.partial || m_block.columns.size() != size_t(m_dataFieldCount))
                return -1;
            const int slot = m_position - m_block.first;
            for (const int at : {slot, slot - 1, slot + 1})
                if (at >= 0 && at < int(m_block.keys.size()) && m_block.keys[size_t(at)] == key)
                    return m_block.state[size_t(at)] == SlotRaw ? at : -1;
            return -1;
        };
        int slot = rawSlot();
        if (slot < 0 && ahead > 1 && (m_block.isEmpty() || m_position < m_block.first
                                      || m_position >= m_block.first + int(m_block.keys.size()))) {
            readBlock(m_position, ahead, step);
            slot = rawSlot();
        }
        bool inOrder = slot >= 0;
        for (int i = 0; inOrder && i < m_dataFieldCount; ++i)
            inOrder = m_block.columns[size_t(i)] == i;
        if (inOrder) {
            const size_t width = m_fields.size();
            OpenPlan::readyMadeCells(*this, width);
            ++m_cellRow;   // no cell of this row made yet
            m_currentCells = m_block.cells.data() + size_t(slot) * width;
            m_currentText = m_block.text.constData();
            m_currentColumns = m_dataFieldCount;
            m_buffer.clear();
            m_currentPending = true;
            return;
        }
    }
    m_buffer = tableRow(m_position, ahead, step);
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
            // (A made value is shared, not taken: the next row may keep it; see madeCell.)
            self->m_buffer[i] = made ? m_madeCells[size_t(i)] : currentCell(i);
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

} // namespace Platform

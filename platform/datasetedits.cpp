// Held edits and stale rows of a table dataset (see the class comment in dataset.h).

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
    dataset.settleCurrent();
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
    showRowsAt(position);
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
    settleCurrent();   // a row read a cell at a time is compared with the stored one below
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
        showRowsAt(position);
    } catch (...) {
        try {
            close();
        } catch (...) {
        }
    }
}

} // namespace Platform

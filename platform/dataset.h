#pragma once

#include "connection.h"
#include "field.h"
#include "params.h"
#include "rowkeys.h"

#include <QFlags>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <optional>
#include <vector>

namespace Platform {

class Connection;
class Statement;

enum class DatasetState { Inactive, Browse, Edit, Insert };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

// A position in a dataset that survives requeries: the row's key in a table, its place in a
// query.
struct Bookmark
{
    qint64 key = 0;
    int position = -1;
    bool isValid() const { return position >= 0; }
};

// The records of a table or a query, walked one current row at a time, with the states,
// events and helpers data-entry windows and business rules are written against.
//
// A table dataset (setTableName) reads, when opened, only the keys (rowid) of the rows that
// pass its filter and master link, in its sort order; a row's columns are read when it becomes
// current or is shown. Edits are written back by key. A query dataset (setSql) reads its result
// whole (or, when shown by a view and long, a page at a time: setPageLongResults) and is
// read-only.
//
// Rules hook in through the std::function events. A rule refuses an operation by throwing
// (Abort to stay silent); after a refused post the row stays in edit or insert state with its
// values, and after a refused delete the row stays as it was (in edit state with its edits when
// it was being edited). A post or a delete runs its before-event, the write and its after-event in
// one transaction (a savepoint inside an open one), so the writes of the events go with the
// row's or not at all. Views follow the dataset through the Qt signals.
//
// Held edits. A table dataset set to hold edits (setHoldEdits) keeps what the user types in
// memory instead of writing it: a post or a delete made outside any transaction is held; the
// events run as usual (rules check and compute while the user types), but nothing reaches the
// file, so no other reader (stock, balances, lists, numbering) sees it and no lock is taken.
// A new row gets a provisional key (isProvisionalKey), also in its INTEGER PRIMARY KEY column,
// so that the rows of its details link to it; the dataset shows its held rows in place (in
// its order, under its filter and master link) and finds them with locate and lookup. The held
// edits of a master and of its details (recursively) form one unit: applyHeldEdits writes them
// all inside the caller's transaction (the master's rows first, then the details' with their
// links turned into the master's real keys); dropHeldEdits forgets them and shows the stored
// rows again. A transaction that rolls back after applying gives the held edits back as they
// were. Inside a transaction (a routine of the program) the dataset writes through as usual,
// except that a row still held stays held. A delete of a stored row of a master (a dataset
// without master) is an erase: it drops the unit's held edits and is written at once; a new
// row of a master that holds edits leaves them unsaved (they are dropped first).
//
// Stale rows. A write of an edited stored row compares the stored values of the columns it
// writes with those it read (a held delete compares the whole row); when another user changed
// or deleted the row meanwhile it is refused with StaleRowError (describeStaleRow words the
// message) and nothing is written. A routine's edit (inside a transaction, which holds the
// file's write lock) starts from the stored row, read again.
class Dataset : public QObject
{
    Q_OBJECT

public:
    using RowValues = QVector<QVariant>;
    using Event = std::function<void(Dataset &)>;

    explicit Dataset(Connection *connection = nullptr, QObject *parent = nullptr);
    ~Dataset() override;

    Connection *connection() const { return m_connection; }
    void setConnection(Connection *connection);

    // --- what the dataset reads (changing it closes nothing; requery to apply while open)
    void setTableName(const QString &table);
    const QString &tableName() const { return m_tableName; }
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }
    bool isQuery() const { return m_tableName.isEmpty(); }

    Params &params() { return m_params; }
    void setParam(const QString &name, const QVariant &value) { m_params.set(name, value); }

    // An SQL condition over the dataset's columns ("Bl_type = 1", "Deleted = 0"); its named
    // parameters come from params(). Applied at once when open.
    void setFilter(const QString &condition);
    const QString &filter() const { return m_filter; }

    // Whether a query whose result is long (past a few thousand rows) is counted and read a
    // page at a time in its order, sorted by SQLite, instead of being read whole when it opens.
    // Views set it (DatasetModel): they show a screen at a time and read the rows again as
    // they are shown. Off by default, so that a routine walking a query while it writes walks
    // the rows as they were when the query opened.
    void setPageLongResults(bool page) { m_pageLongResults = page; }
    bool pagesLongResults() const { return m_pageLongResults; }
    // For such a query, how many rows make its result long; 0 (the default): a few thousand. A
    // query each of whose rows costs much (a line summing many rows, read in its order through
    // an index) is paged from fewer, so that its first screen does not cost every line.
    void setLongResultRows(int rows) { m_longResultRows = rows; }
    // For such a query, a text that counts its rows cheaply (the same parameters; one row, one
    // column): the query is then counted first and, when long, never read whole. Without it a
    // query is counted first only when it was long the last time it opened.
    void setCountSql(const QString &sql) { m_countSql = sql; }
    const QString &countSql() const { return m_countSql; }
    // For such a query, the fields (";"-separated) that tell its rows apart: no two rows hold
    // the same values in all of them. A sorted query given them orders its rows by its sort
    // fields and then these, and reads the page after (or before) a page it holds from the
    // last (first) row's values of those columns instead of counting rows from the start; a
    // jump reads from the nearer end. Without them (or without a sort order) pages are read by
    // their place in the result. NULLs are allowed in every one of them.
    void setUniqueKeyFields(const QString &fields) { m_uniqueKeyFields = fields; }
    const QString &uniqueKeyFields() const { return m_uniqueKeyFields; }
    // For such a query whose text orders its rows itself (its ORDER BY), the result columns it
    // orders them by, as setIndexFieldNames takes them ("Bl_date;Bl_num;Bl_SerNo"): while no
    // sort order is set, its pages are then read by key in that order (with the unique key
    // fields) as in a sorted query's. The text's own order must be exactly that one.
    void setTextOrder(const QString &fields) { m_textOrder = fields; }
    const QString &textOrder() const { return m_textOrder; }
    // For such a query, a check run right after each page is read (its statement has read the
    // file then), for an owner whose rows must stay the ones it counted. When it returns false
    // the page is dropped and no further page is read until the query opens again: the rows not
    // held read as empty.
    void setPageCheck(std::function<bool()> check) { m_pageCheck = std::move(check); }
    // For such a query in a unique order, the text a page is read by in place of the query
    // wrapped in a subquery: `pageText(condition)` is the query's own text with `condition`
    // (over the result's columns, by their names) added to the WHERE of each of its parts,
    // so that a compound select stays one that SQLite merges in order. A page that skips no
    // rows is read by it without a LIMIT (SQLite then orders no more rows than are read), unless
    // `limited`: then with one of the rows the page reads, so that a text SQLite must sort
    // (no index gives its order) keeps only those rows in its sort.
    void setPageText(std::function<QString(const QString &condition)> pageText,
                     bool limited = false)
    {
        m_pageText = std::move(pageText);
        m_pageTextLimited = limited;
    }
    // What a carried page text (setCarriedPageText) is asked for: the condition (as
    // setPageText's), whether the page is read backwards (in the reverse of the unique order, its
    // last row first), and the stored values of every column of the row held next to it (the
    // last row of the page it follows, the first of the page it precedes; empty when the page is
    // read from the start or, backwards, from the end).
    struct PageRead
    {
        QString condition;
        bool reversed = false;
        QVariantList boundary;
    };
    // As setPageText (limited), for a query one of whose columns is carried from row to row (a
    // running balance): `text(read, bound)` gives the page's text, its values bound into
    // `bound`. The text is read with " ORDER BY" the page's order and " LIMIT :__rows OFFSET
    // :__start" added: it may limit its own rows by those parameters and number them from the
    // row beside it.
    void setCarriedPageText(std::function<QString(const PageRead &read, Params &bound)> text)
    {
        m_carriedPageText = std::move(text);
    }

    // For such a query in a unique order, a reader of the pages read forward from its start or
    // right after a page held (the first screen, a walk to the end) in place of a statement of
    // its text: `reader(after, keep)` steps statements and hands each row, from the first one
    // after the row whose unique order's values are `after` (from the first row of all when
    // `after` is empty), to `keep(row, other, columns)`, as long as keep returns true. Column i
    // of the query is column columns[i] of the statement `row`, column -2 - columns[i] of the
    // statement `other` when columns[i] is -2 or less, and empty when it is -1; without
    // `columns`, the query's columns are those of `row` in their order. Its rows must be exactly
    // the text's, in its order: the other pages (backwards, or a jump) are read by the text, and
    // the two meet. For a text SQLite can only give in order by sorting more than it reads (a
    // report's lines read entry by entry from an index after their entries sorted alone).
    using PageRowKeeper =
        std::function<bool(sqlite3_stmt *row, sqlite3_stmt *other, const int *columns)>;
    using PageReader = std::function<void(const QVariantList &after, const PageRowKeeper &keep)>;
    void setPageReader(PageReader reader) { m_pageReader = std::move(reader); }

    // Sort order as field names separated by ";" ("bl_type;bl_date;bl_num"), each optionally
    // followed by " DESC". Names that are not fields of the dataset are refused. Applied at
    // once when open.
    void setIndexFieldNames(const QString &fields);
    const QString &indexFieldNames() const { return m_indexFieldNames; }

    // Shows only the rows whose `detailFields` equal `masterFields` of the master's current row
    // (";"-separated, one or two fields). Follows the master as it moves; nullptr unlinks.
    void setMaster(Dataset *master, const QString &masterFields, const QString &detailFields);
    Dataset *master() const { return m_master; }

    // --- fields
    Field &field(const QString &name);
    Field *findField(const QString &name);
    int fieldCount();
    Field &fieldAt(int index);
    QStringList fieldNames();
    Field &addLookupField(const QString &name, const QString &keyFields, Dataset *lookupDataset,
                          const QString &lookupKeyFields, const QString &resultField);
    Field &addCalculatedField(const QString &name, FieldType type, int width = 0);
    // A query's column that SQLite gives no declared type (an expression, a subquery) read as
    // a field of `type`: a date kept as text read as a date, not as its text. Applied when the
    // query next opens.
    void setColumnType(const QString &column, FieldType type);
    // Changes whenever the fields are defined anew or one is added, to a value no dataset has
    // had before: a routine that found fields by name may keep their indexes while the same
    // dataset shows the same version.
    quint64 fieldsVersion() const { return m_fieldsVersion; }

    // --- calculating a query's rows (inside onCalcFields), for a calculation run on every row
    // of a long list: the value of the field at `fieldIndex` in the row being calculated, and
    // a calculated field's new value there (kept or converted to the field's type as
    // Field::setValue keeps or converts it), without Field's look-ups, checks and copies.
    // Throws DatabaseError outside a calculation, for a table dataset (whose rows may be read
    // in part), for an index out of range and when setting a field not calculated.
    const QVariant &calculatingValue(int fieldIndex) const;
    void setCalculatedValue(int fieldIndex, QVariant value);

    // --- opening
    void open();
    void close();
    bool isActive() const { return m_state != DatasetState::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    // Reads the rows again (after posting pending changes) and returns to the same row.
    void requery();
    // Adds at its end the rows stored since its keys were read, under keys above the last one
    // it holds, without reading the others again: for a table whose order is its key order and
    // that only ever gains rows at its end (a report's scratch table written a part at a time).
    // The current row stays; views are told the rows came (rowsAppended). A dataset in any other
    // case (a query, a master link, held or pending edits, keys out of order) is read again.
    void readAppendedRows();

    // --- moving; each posts pending changes first
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_keys.empty(); }
    int recordCount() const { return int(m_keys.size()); }
    int recNo() const { return m_position + 1; }   // 1-based, 0 when empty
    void setRecNo(int recNo);

    // Makes current the first row (in the dataset's order) whose `fields` (";"-separated) equal
    // `values`. Text compares case-insensitively or by prefix when asked. Returns false and stays
    // put when there is none.
    bool locate(const QString &fields, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &field, const QVariant &value, LocateOptions options = {});
    // The `resultField` of the first row matching like locate(), without moving.
    QVariant lookup(const QString &keyFields, const QVariantList &values,
                    const QString &resultField);

    Bookmark bookmark() const;
    bool gotoBookmark(const Bookmark &bookmark);

    // --- editing
    DatasetState state() const { return m_state; }
    bool isEditing() const
    {
        return m_state == DatasetState::Edit || m_state == DatasetState::Insert;
    }
    bool isModified() const { return m_modified; }
    void append();
    void insert();
    void edit();
    // Writes the row being edited or inserted: beforePost, the write and afterPost in one
    // transaction guard. When any of them throws, everything they wrote is rolled back and the
    // row stays in its edit or insert state with its values; the exception goes on.
    void post();
    void cancel();
    // Deletes the current row (a new row is cancelled instead): beforeDelete, the delete and
    // afterDelete in one transaction guard. Edits pending on the row are dropped only once
    // beforeDelete has let the delete go ahead; when a step throws, everything is rolled back
    // and the row stays as it was (in edit state with its edits when it was being edited).
    void deleteRecord();
    // Leaves the editing state before a move: posts a row being edited or a new row that has
    // been modified; cancels a new row that holds only its new-record defaults.
    void checkBrowseMode();

    // Keeps views and detail datasets still while a routine walks the rows.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // --- rows for views (no move, no events but calculation)
    QVariant valueAt(int row, int fieldIndex);
    int currentRow() const { return m_position; }
    // The key (rowid) of the current row of a table dataset; 0 for a new row or a query.
    qint64 currentKey() const;

    // --- held edits (see the class comment)
    // Sets whether posts and deletes made outside a transaction are held. Turning it off drops
    // the held edits.
    void setHoldEdits(bool hold);
    bool holdsEdits() const { return m_holdEdits; }
    // Whether a post or delete made now would be held: the dataset holds edits and no
    // transaction is open on its connection.
    bool isHolding() const;
    // Whether this dataset, or one of its details, keeps edits not yet written.
    bool hasHeldEdits() const;
    // Posts pending changes of this dataset and its details (held), then writes every held edit
    // of the unit in order: this dataset's rows, then each detail's with its master link turned
    // into the master's real key (a detail row of a new master row that went away is dropped).
    // Must run inside the caller's transaction (DatabaseError otherwise); a changed or deleted
    // stored row is compared first (StaleRowError). Afterwards the datasets show the stored
    // rows, on the same rows under their real keys; a rollback of the transaction gives the held
    // edits back. Throws what the writes throw; the transaction must then roll back.
    void applyHeldEdits();
    // Cancels pending changes and forgets the held edits of this dataset and its details; the
    // stored rows are read again, on the same row where it is still there.
    void dropHeldEdits();
    // Keys the dataset gives its new rows until they are written (far above any real rowid).
    static bool isProvisionalKey(qint64 key);

    // What a refused stale write of the dataset's row says; by default that another user
    // changed (or deleted) the row since it was read. `stored` holds the row as stored now
    // (empty when it was deleted), `read` the row as it was read.
    struct StaleRow
    {
        qint64 key = 0;
        bool deleted = false;
        RowValues stored;
        RowValues read;
    };
    std::function<QString(Dataset &, const StaleRow &)> describeStaleRow;

    // --- events
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, onNewRecord;
    Event beforeEdit, afterEdit;
    Event beforePost, afterPost;
    Event beforeCancel, afterCancel;
    Event beforeDelete, afterDelete;
    Event beforeScroll, afterScroll;
    Event onCalcFields;

signals:
    void stateChanged(Platform::DatasetState state);
    void currentRowChanged(int row);
    void rowsReset();
    void rowChanged(int row);
    void rowInserted(int row);
    void rowsAppended(int first, int count);
    void rowRemoved(int row);

protected:
    // Count the connections to currentRowChanged: a routine walking rows that nothing follows
    // does not signal each move.
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    friend class Field;
    friend class Connection;
    struct MasterLink;

    void ensureFields();
    void defineTableFields();
    void defineQueryFields(Statement &statement);
    void indexFields();
    Field &addField(std::unique_ptr<Field> field);
    void requireActive() const;
    void requireEditing(const Field &field) const;
    QVariant readValue(const Field &field) const;
    void requireCalculating(int fieldIndex) const;
    void writeValue(Field &field, const QVariant &value);

    QString whereClause(Params &bound) const;
    QString orderClause() const;
    void readKeys();
    void readQueryRows();
    RowValues queryRow(qint64 index);
    RowValues fetchRow(qint64 key);
    RowValues newRowValues();
    void computeDerived(RowValues &row, const QStringList &changedFields = {});
    QVariant cachedLookup(const QString &keyFields, const QVariantList &values,
                          const QString &resultField);
    struct LookupCache;
    QVariant cachedLookupByText(LookupCache *cache, const QString &keyFields,
                                const QVariantList &values, const QString &resultField);
    const QString &useBlockColumns(std::vector<int> columns);
    void fillLookupCache(LookupCache &cache, const QStringList &names,
                         const QStringList &results);
    RowValues rowAtPosition(int position, int ahead = 1);
    RowValues tableRow(int position, int ahead, int direction);
    void readBlock(int position, int count, int direction, bool forView = false);
    bool readSmallResult(const QString &from, const Params &bound);
    bool pageQuery(const Params &bound, qint64 longerThan);
    std::optional<RowValues> blockRow(int position, qint64 key);
    const RowValues *viewRow(int position, int fieldIndex);
    bool blockSlotReady(int slot, bool partialAllowed);
    std::vector<int> blockColumns(bool forView) const;
    void storeRow(sqlite3_stmt *statement, size_t slot);
    struct RawCell;
    struct TextSink;
    static void keepCells(sqlite3_stmt *statement, int firstColumn, int count, RawCell *cells,
                          TextSink &text);
    static void keepCells(sqlite3_stmt *statement, int firstColumn, int count, RawCell *cells,
                          QByteArray &text);
    struct QueryPage;
    QueryPage *pageHolding(qint64 index);
    // The cells of a query's row not yet made field values whole.
    struct RawRow
    {
        const RawCell *cells = nullptr;      // nullptr: the row is not held as cells
        const char *text = nullptr;
        int columns = 0;
    };
    RawRow rawQueryRow(qint64 index);
    QVariant currentCell(int fieldIndex) const;
    QVariant currentCell(int fieldIndex, FieldType type) const;
    QVariant madeCell(int fieldIndex, FieldType type) const;
    void settleCurrent();
    void clearQueryRows();
    void convertQueryRows();
    void noteViewColumn(int fieldIndex);
    void readPage(qint64 index);
    struct PageTerm;
    std::vector<PageTerm> uniqueOrder();
    QString pageOrder(bool reversed) const;
    QString keysetCondition(const QVariantList &boundary, bool reversed, Params &bound,
                            bool seekFirst = false) const;
    void loadCurrent();
    // Stands on the row at `position` (kept within the rows) of the rows just read, and tells
    // the views that the rows and the current row changed.
    void showRowsAt(int position);
    void deferCurrent();
    void ensureCurrent() const;
    void moveTo(int position, bool fireScroll = true);
    int positionOfKey(qint64 key);
    void invalidatePositions();
    void indexPositions();
    void keyAddedAt(int position);
    void keyRemovedAt(qint64 key, int position);
    void keyPlacedAt(qint64 key, int position);
    void reread();
    struct RowSnapshot;
    RowSnapshot snapshot() const;
    void restoreAfterFailedWrite(const RowSnapshot &before, bool rowRemoved);
    void recoverAfterRollback(const RowSnapshot &before, bool rowRemoved) noexcept;
    void setState(DatasetState state);
    void beginInsert(bool appendAtEnd);
    void writeRow();
    void removeCurrentRow(qint64 key);
    QList<int> changedColumns(const RowValues &now, const RowValues &before) const;
    static bool sameValue(const QVariant &a, const QVariant &b);
    void updateRow(qint64 key, const RowValues &values, const QList<int> &columns);
    qint64 insertRow(const RowValues &values, int skip);
    QString matchClause(const QStringList &names, const QVariantList &values,
                        LocateOptions options, Params &bound);
    void masterChanged();
    void notifyDetails();
    void fire(const Event &event) { if (event) event(*this); }

    // Held edits and stale rows (datasetedits.cpp).
    enum class HeldKind { Inserted, Changed, Deleted };
    struct HeldRow
    {
        HeldKind kind = HeldKind::Inserted;
        RowValues values;     // data columns as held (empty for a deleted row)
        RowValues read;       // data columns as read from the file (changed and deleted rows)
        quint64 order = 0;    // when it was first held: the order of writing
    };
    struct HeldSnapshot;
    const HeldRow *heldRow(qint64 key) const;
    bool writesThrough() const;
    void postHeld();
    void holdCurrentRow();
    void deleteHeld();
    void mergeHeldRows();
    bool heldRowBelongs(const RowValues &values);
    int heldSortPosition(qint64 key, const RowValues &values);
    int heldAwareFind(const QStringList &names, const QVariantList &values, LocateOptions options);
    void postPendingHeld();
    void snapshotHeld(int depth);
    void writeHeldRows(const QHash<qint64, qint64> *masterKeys);
    void rereadAfterApply();
    void dropHeldRows();
    void checkNotStale(qint64 key, const RowValues &read, const QList<int> &columns,
                       const RowValues &written);
    [[noreturn]] void refuseStale(qint64 key, const RowValues &read, bool deleted,
                                  const RowValues &stored, const QString &difference);
    RowValues storedRow(qint64 key, bool *found);
    void refetchForRoutine();
    void transactionCommitted();
    void transactionRolledBack(int depth) noexcept;

    QPointer<Connection> m_connection;
    QString m_tableName;
    QString m_sql;
    Params m_params;
    QString m_filter;
    QString m_indexFieldNames;
    DatasetState m_state = DatasetState::Inactive;

    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, int> m_fieldIndex;       // lower-case name -> index
    QHash<QString, int> m_fieldExact;       // name as defined -> index (no case folding)
    int m_dataFieldCount = 0;
    bool m_fieldsDefined = false;
    quint64 m_fieldsVersion = 0;
    QHash<QString, FieldType> m_columnTypes;   // lower-case column -> type (setColumnType)
    // What the fields were made from: the connection's schema generation and, for a query, its
    // text; an open keeps them while both are the same.
    quint64 m_fieldsSchema = 0;
    QString m_fieldsSql;
    // Lookup fields: the positions of their key fields, by field index (-1: no such field).
    struct LookupKeys
    {
        QString keyFields;
        QStringList names;
        QVector<int> indexes;
    };
    std::vector<LookupKeys> m_lookupKeys;
    // Looked-up values this dataset gave lookup fields, by key fields and result field; kept
    // while its rows, its parameters and the connection's change stamp stay the same.
    std::vector<std::unique_ptr<LookupCache>> m_lookupCaches;
    QString m_rowIdField;                   // INTEGER PRIMARY KEY column of a table, if any

    RowKeys m_keys;                          // tables: rowids in order; queries: row numbers
    std::vector<RowValues> m_queryRows;      // queries: every row (a short result)
    // A value kept as SQLite gave it (rows read by the thousand are kept so and made field
    // values when used).
    // (Made without values where every one is written next: a page's cells; zeros in a
    // vector's new elements otherwise.)
    struct RawCell
    {
        qint64 number;                      // integer, double's bits, or offset into text
        int type;                           // SQLite's type of the value
        int size;                           // bytes of a text or blob
    };
    // A vector whose new elements are left as made by default (for RawCell: unwritten), for
    // cells written whole as soon as they are made.
    template <class T>
    struct UnfilledAllocator : std::allocator<T>
    {
        using value_type = T;
        UnfilledAllocator() = default;
        template <class U>
        UnfilledAllocator(const UnfilledAllocator<U> &) noexcept {}
        template <class U>
        void construct(U *at) noexcept(std::is_nothrow_default_constructible_v<U>)
        {
            ::new (static_cast<void *>(at)) U;
        }
        template <class U, class... Args>
        void construct(U *at, Args &&...args)
        {
            ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
        }
    };
    using PageCells = std::vector<RawCell, UnfilledAllocator<RawCell>>;
    // Queries with a long result: the rows are read a page at a time from the query in its
    // order (m_pageSql), the pages read last kept; a walk reads longer pages as it goes on.
    // A page keeps its values as SQLite gave them; a row is made field values when it is used
    // whole (kept in `rows` then), a cell alone when a view or the current row reads it.
    struct QueryPage
    {
        qint64 start = 0;
        qint64 count = 0;                   // rows held
        int columns = 0;                    // cells a row
        bool reversed = false;              // read backwards: its last row first
        PageCells cells;
        QByteArray text;                    // texts and blobs of the cells
        std::vector<RowValues> rows;        // by row, once used whole (empty until then)
        // Keyset paging: the stored values of the order columns of the first and last row.
        QVariantList firstKey;
        QVariantList lastKey;
        // For a carried page text: every column of the first and the last row, as stored.
        QVariantList firstRow;
        QVariantList lastRow;
        bool holds(qint64 index) const { return index >= start && index < start + count; }
        const RawCell *cellsOf(qint64 index) const
        {
            const qint64 slot = reversed ? start + count - 1 - index : index - start;
            return cells.data() + size_t(slot) * size_t(columns);
        }
    };
    // The order of a query paged by key: result columns, each ascending or descending.
    struct PageTerm
    {
        int column = 0;
        bool descending = false;
    };
    bool m_pageLongResults = false;
    int m_longResultRows = 0;
    QString m_countSql;
    bool m_paged = false;
    bool m_lastOpenPaged = false;            // kept when closed: count first next time
    QString m_pageSql;
    QString m_uniqueKeyFields;
    std::function<bool()> m_pageCheck;
    std::function<QString(const QString &)> m_pageText;
    std::function<QString(const PageRead &, Params &)> m_carriedPageText;
    bool m_pageTextLimited = false;
    PageReader m_pageReader;
    QString m_textOrder;
    bool m_pagesRefused = false;             // a page failed m_pageCheck since the open
    QString m_pageBase;                      // SELECT * FROM (the query)
    std::vector<PageTerm> m_pageTerms;       // non-empty: the order is unique (keyset paging)
    Params m_pageParams;
    std::vector<QueryPage> m_pages;
    // The buffers of the last page let go, lent to the next page read (a walk reads pages of
    // the same length one after another).
    PageCells m_spareCells;
    QByteArray m_spareText;
    qint64 m_lastPageEnd = -1;
    int m_pageRows = 0;
    // Tables: rowid -> position, built when first needed and then kept up to date as rows come
    // and go. A row added or removed before the end shifts the rows after it by one; rather
    // than renumbering them, positionOfKey looks around the recorded position by as many rows
    // as have shifted (m_positionDrift) and indexes anew only when that grows large.
    QHash<qint64, int> m_positions;
    bool m_positionsBuilt = false;
    int m_positionDrift = 0;
    int m_readCount = 0;                     // how often the rows were read (see restore)
    bool m_keysAscending = false;            // tables: keys in rowid order (search them)
    QHash<qint64, RowValues> m_rowCache;     // tables: rows read for views
    // Tables: the stored rows (data columns) read ahead in one statement, by key, while a
    // routine walks the rows or a view shows them; trusted while the connection's change
    // stamp stays what it was when they were read. A walk reads more rows at a time the
    // longer it goes on (m_walk counts the moves to a neighbouring row in a row).
    // The values are kept as SQLite gave them (numbers, or text in one buffer) and turned into
    // field values when the row is first used. A block read for a view may hold only the
    // columns views read (partial): such rows serve valueAt alone.
    enum SlotState : quint8 { SlotEmpty, SlotRaw, SlotConverted, SlotDerived };
    struct Block
    {
        int first = 0;                      // position of rows[0]
        std::vector<qint64> keys;           // the key each position had when read
        std::vector<RowValues> rows;        // filled when the slot is converted
        std::vector<quint8> state;          // SlotState (SlotEmpty: not read, new, held, gone)
        std::vector<int> columns;           // the data fields read, in cell order
        std::vector<char> has;              // by data field: read (when partial)
        std::vector<RawCell> cells;         // per slot, one cell per column read
        QByteArray text;                    // texts and blobs of the cells
        bool partial = false;               // not every data field read
        bool isEmpty() const { return keys.empty(); }
        void clear()
        {
            keys.clear(); rows.clear(); state.clear(); cells.clear(); text.clear();
            has.clear();
            partial = false;
        }
    };
    Block m_block;
    // Queries: a short result without sort order or derived fields keeps its values as SQLite
    // gave them (m_queryColumns cells a row, texts in m_queryText); its row in m_queryRows is
    // empty until the row is first used.
    std::vector<RawCell> m_queryCells;
    QByteArray m_queryText;
    int m_queryColumns = 0;
    Connection::ChangeStamp m_blockStamp;
    int m_smallReads = 0;                    // opens in a row that found few rows
    int m_lastLoaded = -2;
    int m_walk = 0;
    int m_blockMisses = 0;                   // blocks dropped by a write before being used
    // Data fields views read (valueAt) and calculated fields read, by field index: a view's
    // block reads only these once known. m_calcColumns is set while a partial row computes its
    // calculated fields; a field read outside it is noted in m_calcMissed.
    std::vector<char> m_viewColumns;
    int m_viewColumnCount = 0;
    const std::vector<char> *m_calcColumns = nullptr;
    // The column list of the last block statement: the fields and their quoted names.
    std::vector<int> m_selectColumns;
    QString m_selectList;
    mutable bool m_calcMissed = false;
    // What an open builds and may use again at the next open of the same rows (dataset.cpp).
    struct OpenPlan;
    std::unique_ptr<OpenPlan> m_openPlan;

    int m_position = -1;
    bool m_bof = true;
    bool m_eof = true;
    RowValues m_buffer;                      // the current row, edited in place
    // The current row of a table just opened is read when first used (a field read, an edit,
    // a move): views read it from their block meanwhile. While set, m_buffer is empty.
    bool m_currentPending = false;
    RowValues m_original;                    // the row as it was before edit
    const RowValues *m_active = &m_buffer;   // the row fields read from
    // The current row of a query without lookup or calculated fields is made field values a
    // cell at a time, as its fields are read: while m_currentCells is set (with
    // m_currentPending), a number or a null is made each time it is read (no dearer than a
    // copy), a text or a blob once, kept in m_madeCells while m_cellMadeAt holds the current
    // m_cellRow. m_buffer is made of them whole when the row is settled. The cells are those of
    // a page or of a short result, settled before those are let go.
    const RawCell *m_currentCells = nullptr;
    const char *m_currentText = nullptr;
    int m_currentColumns = 0;
    mutable std::vector<QVariant> m_madeCells;
    mutable std::vector<quint64> m_cellMadeAt;
    quint64 m_cellRow = 0;
    bool m_modified = false;
    bool m_inCalc = false;
    int m_insertPosition = -1;
    int m_disableCount = 0;
    int m_rowFollowers = 0;                  // connections to currentRowChanged (at least)

    bool m_holdEdits = false;
    bool m_forceHold = false;                // posting the pending row of an apply
    QHash<qint64, HeldRow> m_held;           // by key; new rows under provisional keys
    quint64 m_heldOrder = 0;
    std::unique_ptr<HeldSnapshot> m_heldBeforeApply;   // given back by a rollback
    QHash<qint64, qint64> m_appliedKeys;     // provisional -> real, of the last apply

    std::unique_ptr<MasterLink> m_masterLink;
    QPointer<Dataset> m_master;
    QList<QPointer<Dataset>> m_details;
};

} // namespace Platform

Q_DECLARE_OPERATORS_FOR_FLAGS(Platform::LocateOptions)

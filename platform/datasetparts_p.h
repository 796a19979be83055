#pragma once

// What the parts of the dataset share: its limits, the making of field values from the cells
// kept as SQLite gave them, and the private structures its files reach into. The dataset is
// split by what it does:
//   dataset.cpp        the dataset as rules and windows use it: fields, open and close,
//                      moving, locate and lookup, editing, views and details
//   datasetrows.cpp    the row store: a table's keys, its rows read ahead in blocks, the cells
//                      kept as SQLite gave them, the current row and the positions of keys
//   datasetpaging.cpp  a query's rows: read whole, or counted and read a page at a time (by
//                      place, or by key after the last row of a page)
//   datasetsql.cpp     the SQL it writes and reads by: WHERE and ORDER BY clauses, locate's
//                      match, the lookup cache, a row's UPDATE and INSERT, stored values
//   datasetedits.cpp   held edits and stale rows

#include "connection.h"
#include "dataset.h"
#include "dataset_p.h"
#include "field.h"
#include "sqlvalue.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace Platform {

namespace DatasetInternal {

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

inline QStringList splitNames(const QString &names)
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

// The text of `size` bytes of UTF-8 at `bytes`, as QString::fromUtf8 makes it: Latin letters
// and the two-byte letters of Arabic read here a byte or two at a time, anything else by Qt.
QString textOfUtf8(const char *bytes, int size);

// The same for a text or a blob kept as SQLite gave it, of `size` bytes at `offset` in `text`.
inline QVariant fromKeptText(qint64 offset, int sqlType, int size, const char *text,
                             FieldType type)
{
    const char *start = text + offset;
    if (sqlType == SQLITE_BLOB)
        return fromStorage(QVariant(QByteArray(start, size)), type);
    if (type == FieldType::DateTime)
        return SqlValue::dateFromUtf8(start, size);
    QString value = textOfUtf8(start, size);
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
inline quint64 nextFieldsVersion()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

// Whether `value` is already what Field::convert makes of it for a field of `type`: a value
// of the type the field holds, not null.
inline bool holdsOwnType(const QVariant &value, FieldType type)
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
inline QVariant calculatedValue(QVariant value, FieldType type)
{
    return holdsOwnType(value, type) ? std::move(value) : Field::convert(value, type);
}

// Orders two values as SQLite would: nulls first, numbers before text, text by code points.
inline int compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive = false)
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

// SQLite's data version of the main file of `connection`: changes with every change of the
// file, by this connection or any other, as its next read finds it.
inline unsigned dataVersion(Connection &connection)
{
    unsigned version = 0;
    sqlite3_file_control(connection.handle(), "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

// statement.bind(bound) for a statement run at every open: the parameter names are taken
// from SQLite once (kept in `names`) and texts (dates among them) are bound as UTF-8.
inline void bindNamed(Statement &statement, std::vector<QString> &names, const Params &bound)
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

} // namespace DatasetInternal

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
    // The bytes each field's text or date of a current row read a cell at a time was last made
    // of (Dataset::madeCell, by field): a later row's cell of the same bytes keeps the value
    // made, as rows in order repeat a date, a currency, a user or a note.
    static constexpr int MadeBytesKept = 40;
    struct MadeFrom
    {
        int size = -1;                      // -1: nothing kept
        int sqlType = 0;
        FieldType type = FieldType::Variant;
        char bytes[MadeBytesKept];
        bool holds(const char *from, int count, int cellType, FieldType fieldType) const
        {
            if (size != count || sqlType != cellType || type != fieldType)
                return false;
            if (count >= 8 && count <= 16) {
                // Dates and short names: two overlapping words, no call for a few bytes.
                quint64 head = 0, tail = 0, keptHead = 0, keptTail = 0;
                std::memcpy(&head, from, 8);
                std::memcpy(&tail, from + count - 8, 8);
                std::memcpy(&keptHead, bytes, 8);
                std::memcpy(&keptTail, bytes + count - 8, 8);
                return head == keptHead && tail == keptTail;
            }
            return std::memcmp(bytes, from, size_t(count)) == 0;
        }
        void keep(const char *from, int count, int cellType, FieldType fieldType)
        {
            size = count <= MadeBytesKept ? count : -1;
            if (size < 0)
                return;
            std::memcpy(bytes, from, size_t(count));
            sqlType = cellType;
            type = fieldType;
        }
    };
    std::vector<MadeFrom> madeFrom;
    // Readies the dataset's made cells (and madeFrom) for a current row of `width` fields.
    static void readyMadeCells(Dataset &dataset, size_t width);
};

struct Dataset::MasterLink
{
    QStringList masterFields;
    QStringList detailFields;
    QVariantList lastValues;
    bool seen = false;
};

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

struct Dataset::HeldSnapshot
{
    QHash<qint64, HeldRow> held;
    quint64 order = 0;
    int depth = 0;
    qint64 currentKey = 0;
    int position = -1;
};

} // namespace Platform

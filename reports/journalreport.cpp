#include "journalreport.h"

#include "accountstatement.h"

#include "core/tdatamodule1.h"
#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/report/report.h"
#include "platform/sqlvalue.h"

#include <QScopeGuard>

#include <sqlite3.h>

#include <optional>


namespace Reports {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// How often a build counts and reads its first rows again when the file changed in between.
constexpr int BuildAttempts = 3;

QDate dateOf(const QVariant &stored)
{
    const QVariant value = Platform::SqlValue::dateFromStorage(stored);
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}

// The order keys of an entry d, by the window's order choice; the entry serial breaks ties. No
// key is NULL where a constant serves: a page is read after its last row by one comparison of
// the keys, which SQLite starts from the date's (the entry number's) index.
QString orderKeys(JournalReport::Order order)
{
    switch (order) {
    case JournalReport::Order::Entry:
        return s("d.Dl_rcrd AS k1, d.Dl_Bill AS k2, 0 AS k3");
    case JournalReport::Order::TypeDocument:
        return s("d.Dl_BType AS k1, d.Dl_Bill AS k2, d.Dl_rcrd AS k3");
    case JournalReport::Order::DateEntry:
        break;
    }
    return s("d.Dl_Date AS k1, d.Dl_rcrd AS k2, d.Dl_Bill AS k3");
}

void setFormats(const TDataModule1 &dataModule, Platform::Dataset &rows)
{
    dataModule.showMoney(rows, {s("Debit"), s("Credit")});
    if (Platform::Field *field = rows.findField(s("MDate")))
        field->setDisplayFormat(s("dd/MM/yyyy"));
}

} // namespace

JournalReport::JournalReport(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
    , m_rows(&dataModule.connection())
{
    m_rows.setObjectName(s("TAcDaly"));
    using Platform::FieldType;
    for (const char *column : {"Debit", "Credit", "Bill", "Rcrd", "Btype", "BlSerNo", "DlSerNo"})
        m_rows.setColumnType(s(column), FieldType::Float);
    m_rows.setColumnType(s("Head"), FieldType::Integer);
    for (const char *column : {"Notes", "TrNotes", "DayName"})
        m_rows.setColumnType(s(column), FieldType::Text);
    m_rows.setColumnType(s("MDate"), FieldType::DateTime);
    m_rows.beforeOpen = [this](Platform::Dataset &rows) { setFormats(m_dataModule, rows); };
    m_rows.setPageCheck([this] { return pageStillCounted(); });
}

JournalReport::~JournalReport()
{
    m_rows.close();
}

JournalReport::Result JournalReport::build(const Filter &filter)
{
    Selection selection;
    QString &where = selection.where;
    Platform::Params &params = selection.params;
    if (filter.period) {
        where += s(" AND d.Dl_Date >= :fromDate AND d.Dl_Date < :afterDate");
        params.set(s("fromDate"), filter.from);
        params.set(s("afterDate"), filter.to.addDays(1));
        // Each line carries its entry's date and cancel mark (the schema keeps them in step), so
        // a period's lines are summed from their balance index alone.
        // The dates compared as stored, without the column's affinity (a text date cannot be
        // a number): the whole index is read, and no value is converted line after line.
        selection.lines = s(" WHERE +t.Tr_DlSerNo > 0 AND t.Tr_Deleted = 0 "
                            "AND +t.Tr_Date >= :fromDate AND +t.Tr_Date < :afterDate");
    }
    if (filter.type) {
        // Cheque operations are told apart by their operation code, not their source type.
        const bool operation = *filter.type >= 111 && *filter.type <= 115;
        where += operation ? s(" AND d.Dl_note2 = :type") : s(" AND d.Dl_BType = :type");
        params.set(s("type"), *filter.type);
    }
    if (filter.documents) {
        where += s(" AND d.Dl_Bill BETWEEN :billFrom AND :billTo");
        params.set(s("billFrom"), filter.documents->first);
        params.set(s("billTo"), filter.documents->second);
    }
    if (filter.entries) {
        where += s(" AND d.Dl_rcrd BETWEEN :rcrdFrom AND :rcrdTo");
        params.set(s("rcrdFrom"), filter.entries->first);
        params.set(s("rcrdTo"), filter.entries->second);
    }
    if (filter.type || filter.documents || filter.entries)
        selection.lines.clear();
    selection.order = orderKeys(filter.order);
    return run(selection);
}

JournalReport::Result JournalReport::buildForDocument(qint64 serial)
{
    return run({s(" AND d.Dl_BlSerNo = :source"), {{s("source"), serial}},
                s("d.Dl_SerNo AS k1, 0 AS k2, 0 AS k3"), QString()});
}

JournalReport::Result JournalReport::buildForCheque(qint64 serial)
{
    return run({s(" AND d.Dl_ChckNo = :source"), {{s("source"), serial}},
                s("d.Dl_Date AS k1, d.Dl_rcrd AS k2, 0 AS k3"), QString()});
}

JournalReport::Result JournalReport::rebuild()
{
    return run(m_selection);
}

// The count of entries and the sums of their lines, in one statement.
void JournalReport::readSums(const Selection &selection)
{
    const QString entries = s(" WHERE d.Dl_SerNo > 0 AND d.Deleted = 0") + selection.where;
    const QString sums = s("count(*), round(sum(t.Tr_Amnt1) FILTER (WHERE t.Tr_type = 1), :d), "
                           "round(sum(t.Tr_Amnt1) FILTER (WHERE t.Tr_type = 2), :d) ");
    const QString lines = !selection.lines.isEmpty()
        ? s("FROM AcTran t") + selection.lines
        : s("FROM AcDaly d INNER JOIN AcTran t ON t.Tr_DlSerNo = d.Dl_SerNo") + entries;
    Platform::Statement statement(m_dataModule.connection(),
                                  s("SELECT (SELECT count(*) FROM AcDaly d") + entries + s("), ")
                                      + sums + lines);
    Platform::Params bound = selection.params;
    bound.set(s("d"), m_dataModule.LocalDecimals);
    statement.bind(bound);
    m_result = Result();
    if (statement.next()) {
        m_result.entries = statement.value(0).toInt();
        m_result.anyDebit = !statement.value(2).isNull();
        m_result.anyCredit = !statement.value(3).isNull();
        m_result.debit = statement.value(2).toDouble();
        m_result.credit = statement.value(3).toDouble();
        m_lines = statement.value(1).toLongLong();
    }
}

JournalReport::Result JournalReport::run(const Selection &selection)
{
    m_selection = selection;
    const QString entries = s("d.Dl_SerNo > 0 AND d.Deleted = 0") + selection.where;
    // The rows: each entry's lines (debit lines first), then its header row, entries in the
    // chosen order; k1..k6 order them. Two selects, the lines (an entry's lines joined by its
    // serial, each account's name by its unique number) and the headers, each met in the
    // order of the first key's index, which SQLite merges in order. The rows are read a page
    // at a time in that order as they are shown or printed, never all at once: a page is read
    // after the last row of the page before it, the condition on the keys put in both selects
    // (setPageText), so that SQLite starts each from the index of the first key.
    const QString lines =
        s("SELECT ") + selection.order
        + s(", d.Dl_SerNo AS k4, 0 AS Head, coalesce(t.Tr_type, 0) AS k5, t.Tr_SerNo AS k6, "
            "CASE WHEN t.Tr_type = 1 THEN t.Tr_Amnt1 END AS Debit, "
            "CASE WHEN t.Tr_type = 2 THEN t.Tr_Amnt1 END AS Credit, NULL AS Bill, "
            "NULL AS MDate, NULL AS DayName, NULL AS Rcrd, 250 AS Btype, "
            "coalesce(f.MS_DESC, CAST(CAST(t.Tr_Num AS INTEGER) AS TEXT)) AS Notes, "
            "t.Tr_Note AS TrNotes, NULL AS BlSerNo, d.Dl_SerNo AS DlSerNo "
            "FROM AcDaly d INNER JOIN AcTran t ON t.Tr_DlSerNo = d.Dl_SerNo "
            "LEFT JOIN Facmast f ON f.MS_NUM = t.Tr_Num WHERE ");
    const QString headers =
        s(" UNION ALL SELECT ") + selection.order
        + s(", d.Dl_SerNo AS k4, 1 AS Head, 0 AS k5, 0 AS k6, NULL, NULL, d.Dl_Bill, "
            "d.Dl_Date, NULL, d.Dl_rcrd, d.Dl_BType, d.Dl_note1, NULL, d.Dl_BlSerNo, "
            "d.Dl_SerNo FROM AcDaly d WHERE ");
    const QString sql = lines + entries + headers + entries;
    const QString keys = s("k1;k2;k3;k4;Head;k5;k6");

    // The sums and the first rows from the same state of the file: counted again when another
    // connection committed in between (a few times at most; a later page is refused then).
    Platform::Connection &company = m_dataModule.connection();
    m_building = true;
    const auto built = qScopeGuard([this] { m_building = false; });
    for (int attempt = 1;; ++attempt) {
        readSums(selection);
        m_version = company.dataVersion();
        m_outdated = false;
        m_rows.close();
        m_rows.setSql(sql);
        m_rows.params() = selection.params;
        m_rows.setCountSql(s("SELECT ") + QString::number(qint64(m_result.entries) + m_lines));
        m_rows.setPageLongResults(true);   // no routine writes while the rows are walked
        m_rows.setIndexFieldNames(keys);
        m_rows.setUniqueKeyFields(keys);
        // The keys' condition first, so that SQLite starts from it rather than from the start
        // of the period.
        m_rows.setPageText([lines, headers, entries](const QString &condition) -> QString {
            const QString where = s("(") + condition + s(") AND ") + entries;
            return lines + where + headers + where;
        });
        m_rows.setPageReader([this](const QVariantList &after,
                                    const Platform::Dataset::PageRowKeeper &keep) {
            readRows(after, keep);
        });
        m_rows.open();
        m_rows.first();
        if ((!m_outdated && company.dataVersion() == m_version) || attempt == BuildAttempts)
            break;
    }
    m_built = true;
    if (m_outdated && onBooksChanged)
        onBooksChanged();
    return m_result;
}

// The rows after the row whose order keys (k1, k2, k3, k4, Head, k5, k6) are `after` (from the
// first when empty), in the order of the rows' text, handed to `keep` while it takes them: the
// entries sorted alone, and each entry's lines read by its serial from the lines' index before
// its header row. SQLite gives the text's order only by sorting lines and headers together
// within each date; here it sorts the entries alone.
void JournalReport::readRows(const QVariantList &after,
                             const Platform::Dataset::PageRowKeeper &keep)
{
    const Selection &selection = m_selection;
    Platform::Params bound = selection.params;
    // The entries from the one of the row `after` on: at or after its keys k1..k4 (the serial
    // k4 tells the entries apart and is never empty), a NULL before every value.
    QString from = s("1");
    const bool boundary = after.size() == 7;
    if (boundary) {
        auto isNull = [](const QVariant &value) { return !value.isValid() || value.isNull(); };
        const QString names[4] = {s("k1"), s("k2"), s("k3"), s("k4")};
        QString values[4];
        bool plain = true;
        for (int i = 0; i < 4; ++i) {
            values[i] = s(":__b") + QString::number(i);
            bound.set(values[i].mid(1), after[i]);
            plain = plain && !isNull(after[i]);
        }
        if (plain) {
            // The first key's index sought by a comparison of its own.
            from = names[0] + s(" >= ") + values[0] + s(" AND (+") + names[0] + s(", ") + names[1]
                + s(", ") + names[2] + s(", ") + names[3] + s(") >= (") + values[0] + s(", ")
                + values[1] + s(", ") + values[2] + s(", ") + values[3] + s(")");
        } else {
            QStringList alternatives;
            QString same;
            for (int i = 0; i < 4; ++i) {
                const bool null = isNull(after[i]);
                const QString later = i == 3 ? QString(names[i] + s(" >= ") + values[i])
                    : null                   ? QString(names[i] + s(" IS NOT NULL"))
                                             : QString(names[i] + s(" > ") + values[i]);
                alternatives.append(same.isEmpty() ? later : same + s(" AND ") + later);
                const QString equal = null ? QString(names[i] + s(" IS NULL"))
                                           : QString(names[i] + s(" = ") + values[i]);
                same = same.isEmpty() ? equal : same + s(" AND ") + equal;
            }
            from = s("(") + alternatives.join(s(" OR ")) + s(")");
        }
    }
    // The entries with their header row's columns not among the order keys already, and an
    // entry's lines (?1, debit lines first; from the row after the side and serial ?2, ?3 on in
    // the entry the rows start in): the columns of the rows each holds, the other columns taken
    // from the entry's, from a row of constants or empty. No column is carried through a sort
    // for nothing: a line's debit or credit is its amount put in the column of its side, and
    // the constants of a line row come with its entry.
    const QStringList keys = selection.order.split(s(", "));
    QString header;
    int next = 4;   // k1, k2, k3, k4
    auto column = [&](const char *name) {
        const QString expression = s("d.") + s(name);
        for (int i = 0; i < 3 && i < keys.size(); ++i)
            if (keys[i].startsWith(expression + s(" AS ")))
                return i;
        header += s(", ") + expression;
        return next++;
    };
    const int bill = column("Dl_Bill");
    const int date = column("Dl_Date");
    const int number = column("Dl_rcrd");
    const int type = column("Dl_BType");
    const int text = column("Dl_note1");
    const int source = column("Dl_BlSerNo");
    const int zero = next;   // 0, then 250: k5, k6 of a header row; Head, Btype of a line row
    Platform::Statement entries(
        m_dataModule.connection(),
        s("SELECT ") + selection.order + s(", d.Dl_SerNo AS k4") + header
            + s(", 0, 250 FROM AcDaly d WHERE ") + from
            + s(" AND d.Dl_SerNo > 0 AND d.Deleted = 0") + selection.where
            + s(" ORDER BY k1, k2, k3, k4"));
    entries.bind(bound);
    Platform::Statement constants(m_dataModule.connection(), s("SELECT 1"));
    constants.next();
    const QString linesSql =
        s("SELECT coalesce(t.Tr_type, 0) AS k5, t.Tr_SerNo AS k6, t.Tr_Amnt1, "
          "coalesce(f.MS_DESC, CAST(CAST(t.Tr_Num AS INTEGER) AS TEXT)), t.Tr_Note "
          "FROM AcTran t LEFT JOIN Facmast f ON f.MS_NUM = t.Tr_Num WHERE t.Tr_DlSerNo = ?1");
    const QString order = s(" ORDER BY k5, k6");
    Platform::Statement lines(m_dataModule.connection(), linesSql + order);
    // Where each column of the rows is: in the row's own statement (0 on), in the other one
    // (-2 down: a line's entry, a header's constants) or empty (-1). A line row's debit and
    // credit are its amount (column 2) on the side its type names, else empty.
    constexpr int Other = -2;
    constexpr int Amount = 2;
    struct Place
    {
        const char *column;
        int header;
        int line;
    };
    const Place places[] = {
        {"k1", 0, Other - 0},          {"k2", 1, Other - 1},       {"k3", 2, Other - 2},
        {"k4", 3, Other - 3},          {"Head", Other - 0, Other - zero},
        {"k5", zero, 0},               {"k6", zero, 1},            {"Debit", -1, -1},
        {"Credit", -1, -1},            {"Bill", bill, -1},         {"MDate", date, -1},
        {"DayName", -1, -1},           {"Rcrd", number, -1},       {"Btype", type, Other - zero - 1},
        {"Notes", text, 3},            {"TrNotes", -1, 4},         {"BlSerNo", source, -1},
        {"DlSerNo", 3, Other - 3},
    };
    std::vector<int> headerMap(size_t(m_rows.fieldCount()), -1);
    std::vector<int> lineMap(headerMap.size(), -1);
    for (const Place &place : places) {
        const size_t at = size_t(m_rows.field(s(place.column)).index());
        headerMap[at] = place.header;
        lineMap[at] = place.line;
    }
    std::vector<int> debitMap = lineMap;
    std::vector<int> creditMap = lineMap;
    debitMap[size_t(m_rows.field(s("Debit")).index())] = Amount;
    creditMap[size_t(m_rows.field(s("Credit")).index())] = Amount;
    // The side of a line as "CASE WHEN t.Tr_type = 1 (2)" tells it: a number equal to 1 (2),
    // never a text.
    auto sideMap = [&](sqlite3_stmt *line) -> const int * {
        double side = 0;
        switch (sqlite3_column_type(line, 0)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 value = sqlite3_column_int64(line, 0);
            side = value == 1 || value == 2 ? double(value) : 0;
            break;
        }
        case SQLITE_FLOAT:
            side = sqlite3_column_double(line, 0);
            break;
        default:
            break;
        }
        return side == 1 ? debitMap.data() : side == 2 ? creditMap.data() : lineMap.data();
    };
    bool first = true;
    while (entries.next()) {
        Platform::Statement *read = &lines;
        std::optional<Platform::Statement> rest;
        const bool started = first && boundary && entries.value(3) == after[3];
        first = false;
        if (started) {
            if (after[4].toInt() != 0)
                continue;   // the entry ended with the row before
            rest.emplace(m_dataModule.connection(),
                         linesSql + s(" AND (coalesce(t.Tr_type, 0), t.Tr_SerNo) > (?2, ?3)")
                             + order);
            rest->bindAt(2, after[5]);
            rest->bindAt(3, after[6]);
            read = &*rest;
        }
        read->bindFrom(1, entries, 3);
        bool more = true;
        while (more && read->next())
            more = keep(read->handle(), entries.handle(), sideMap(read->handle()));
        read->reset();
        if (!more || !keep(entries.handle(), constants.handle(), headerMap.data()))
            return;
    }
}

// The page check of the rows: whether the file is still as it was when the rows were counted.
bool JournalReport::pageStillCounted()
{
    if (m_dataModule.connection().dataVersion() == m_version)
        return true;
    m_outdated = true;
    if (!m_building && onBooksChanged)
        onBooksChanged();
    return false;
}

bool JournalReport::booksChanged()
{
    if (!m_built)
        return false;
    if (m_outdated)
        return true;
    // A read of the file, so that a commit of another connection is seen.
    m_dataModule.connection().scalar(s("SELECT max(Dl_SerNo) FROM AcDaly"));
    return m_dataModule.connection().dataVersion() != m_version;
}

int JournalReport::entryRows(int row)
{
    if (m_outdated)
        throw BooksChanged();
    if (!m_rows.isActive() || row < 0 || row >= m_rows.recordCount())
        return 0;
    const int entry = m_rows.field(s("DlSerNo")).index();
    const QVariant serial = m_rows.valueAt(row, entry);
    if (row > 0 && m_rows.valueAt(row - 1, entry) == serial)
        return 0;
    int rows = 1;
    while (row + rows < m_rows.recordCount() && m_rows.valueAt(row + rows, entry) == serial)
        ++rows;
    if (m_outdated)
        throw BooksChanged();
    return rows;
}

void JournalReport::attachTo(Platform::Report &report)
{
    report.setDataset(s("TAcDaly"), &m_rows);
    report.registerFunction(s("EntryRows"), [this](const QVariantList &) -> QVariant {
        return entryRows(m_rows.currentRow());
    });
}

QStringList JournalReport::longestAccountNames() const
{
    // A few of the longest, as letters of one length differ in width.
    Platform::Statement names(m_dataModule.connection(),
                              s("SELECT MS_DESC FROM Facmast ORDER BY length(MS_DESC) DESC "
                                "LIMIT 20"));
    QStringList longest;
    while (names.next())
        longest.append(names.value(0).toString());
    return longest;
}

std::pair<QDate, QDate> JournalReport::entryDates() const
{
    Platform::Statement dates(m_dataModule.connection(),
                              s("SELECT min(Dl_Date), max(Dl_Date) FROM AcDaly"));
    if (!dates.next())
        return {};
    return {dateOf(dates.value(0)), dateOf(dates.value(1))};
}

std::pair<qint64, qint64> JournalReport::entryNumbers() const
{
    Platform::Statement numbers(m_dataModule.connection(),
                                s("SELECT min(Dl_rcrd), max(Dl_rcrd) FROM AcDaly"));
    if (!numbers.next())
        return {0, 0};
    return {numbers.value(0).toLongLong(), numbers.value(1).toLongLong()};
}

QDate JournalReport::documentDate(qint64 serial) const
{
    return dateOf(m_dataModule.connection().scalar(
        s("SELECT Bl_date FROM Fbills WHERE Bl_SerNo = :n"), {{s("n"), serial}}));
}

std::pair<QDate, QDate> JournalReport::chequeEntryDates(qint64 serial) const
{
    Platform::Statement dates(m_dataModule.connection(),
                              s("SELECT min(Dl_Date), max(Dl_Date) FROM AcDaly "
                                "WHERE Dl_SerNo > 0 AND Deleted = 0 AND Dl_ChckNo = :n"));
    dates.bind({{s("n"), serial}});
    if (!dates.next())
        return {};
    return {dateOf(dates.value(0)), dateOf(dates.value(1))};
}

QList<JournalReport::DocumentType> JournalReport::documentTypes() const
{
    QList<DocumentType> types;
    Platform::Statement counters(m_dataModule.connection(),
                                 s("SELECT Counter_No, DescList FROM Counters "
                                   "WHERE Accnt <> 0 ORDER BY Counter_No"));
    while (counters.next())
        types.append({counters.value(0).toInt(), counters.value(1).toString()});
    return types;
}

JournalReport::Source JournalReport::currentSource()
{
    if (!m_rows.isActive() || m_rows.isEmpty())
        return {};
    TDataModule1 &dm = m_dataModule;
    const bool line = m_rows.field(s("Head")).asInt() == 0;
    dm.DocType = m_rows.field(s("Btype")).asInt();
    dm.OpenBillSerNo = m_rows.field(s("BlSerNo")).asLongLong();
    dm.OpenKaedSerNo = m_rows.field(s("DlSerNo")).asLongLong();
    if (line || QList<int>{250, 251, 252}.contains(dm.DocType))
        return {s("TAcKaedF"), QString()};
    int billClass = 0;
    if (AccountStatement::isBillType(dm.DocType))
        billClass = dm.connection()
                        .scalar(s("SELECT Bl_Class FROM Fbills WHERE Bl_SerNo = :n"),
                                {{s("n"), dm.OpenBillSerNo}})
                        .toInt();
    const AccountStatement::SourceWindow source =
        AccountStatement::sourceWindow(dm.DocType, billClass);
    return {source.windowClass, source.caption};
}

} // namespace Reports

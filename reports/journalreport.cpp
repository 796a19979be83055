#include "journalreport.h"

#include "accountstatement.h"
#include "reportscratch.h"

#include "core/tdatamodule1.h"
#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/sqlvalue.h"

#include <QSet>

namespace Reports {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QDate dateOf(const QVariant &stored)
{
    const QVariant value = Platform::SqlValue::dateFromStorage(stored);
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}

// The order keys of an entry d, by the window's order choice; the entry serial breaks ties.
QString orderKeys(JournalReport::Order order)
{
    switch (order) {
    case JournalReport::Order::Entry:
        return s("d.Dl_rcrd AS k1, d.Dl_Bill AS k2, NULL AS k3");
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

// The scratch tables of the reports alive: a report opened while another shows (a document
// opened from the report showing its own entries) takes the user's code with a number.
QSet<QString> &tablesInUse()
{
    static QSet<QString> names;
    return names;
}

QString freeTableName(const TDataModule1 &dataModule)
{
    const QString base = scratchTableName(dataModule, QString());
    QString name = base;
    for (int n = 2; tablesInUse().contains(name); ++n)
        name = base + s("_") + QString::number(n);
    tablesInUse().insert(name);
    return name;
}

} // namespace

JournalReport::JournalReport(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
    , m_table(freeTableName(dataModule))
    , m_rows(&dataModule.connection())
{
    m_rows.setObjectName(s("TAcDaly"));
    m_rows.beforeOpen = [this](Platform::Dataset &rows) { setFormats(m_dataModule, rows); };
}

JournalReport::~JournalReport()
{
    m_rows.close();
    tablesInUse().remove(m_table);
}

JournalReport::Result JournalReport::build(const Filter &filter)
{
    QString where;
    Platform::Params params;
    if (filter.period) {
        where += s(" AND d.Dl_Date >= :fromDate AND d.Dl_Date < :afterDate");
        params.set(s("fromDate"), filter.from);
        params.set(s("afterDate"), filter.to.addDays(1));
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
    return run(where, params, orderKeys(filter.order));
}

JournalReport::Result JournalReport::buildForDocument(qint64 serial)
{
    return run(s(" AND d.Dl_BlSerNo = :source"), {{s("source"), serial}},
               s("d.Dl_SerNo AS k1, NULL AS k2, NULL AS k3"));
}

JournalReport::Result JournalReport::buildForCheque(qint64 serial)
{
    return run(s(" AND d.Dl_ChckNo = :source"), {{s("source"), serial}},
               s("d.Dl_Date AS k1, d.Dl_rcrd AS k2, NULL AS k3"));
}

JournalReport::Result JournalReport::run(const QString &where, const Platform::Params &params,
                                         const QString &order)
{
    Platform::Connection &company = m_dataModule.connection();
    const QString table = Platform::quoteName(m_table);
    const QString entries = s("FROM AcDaly d WHERE d.Dl_SerNo > 0 AND d.Deleted = 0") + where;
    const QString columns = s("Debit, Credit, Head, Bill, MDate, Rcrd, Btype, Notes, TrNotes, "
                              "BlSerNo, DlSerNo");
    // Each entry's lines (debit lines first), then its header row, entries in the chosen order.
    // The order applies to the compound select: SQLite sorts the lines and the headers apart and
    // merges them, cheaper than sorting the two together. The select reading the sorted rows has
    // no order of its own and reads nothing else, so SQLite keeps the inner order and the rows
    // are written in it (a LIMIT on the inner select, to the same end, costs a tenth more).
    const QString sql =
        s("INSERT INTO ") + table + s(" (") + columns + s(") SELECT ") + columns
        + s(" FROM (SELECT ") + order
        + s(", d.Dl_SerNo AS k4, 0 AS Head, t.Tr_type AS k5, t.Tr_SerNo AS k6, "
            "CASE WHEN t.Tr_type = 1 THEN t.Tr_Amnt1 END AS Debit, "
            "CASE WHEN t.Tr_type = 2 THEN t.Tr_Amnt1 END AS Credit, NULL AS Bill, "
            "NULL AS MDate, NULL AS Rcrd, 250 AS Btype, "
            "coalesce(f.MS_DESC, CAST(CAST(t.Tr_Num AS INTEGER) AS TEXT)) AS Notes, "
            "t.Tr_Note AS TrNotes, NULL AS BlSerNo, d.Dl_SerNo AS DlSerNo "
            "FROM AcDaly d INNER JOIN AcTran t ON t.Tr_DlSerNo = d.Dl_SerNo "
            "LEFT JOIN Facmast f ON f.MS_NUM = t.Tr_Num "
            "WHERE d.Dl_SerNo > 0 AND d.Deleted = 0") + where
        + s(" UNION ALL SELECT ") + order + s(", d.Dl_SerNo, 1, NULL, NULL, NULL, NULL, "
            "d.Dl_Bill, d.Dl_Date, d.Dl_rcrd, d.Dl_BType, d.Dl_note1, NULL, d.Dl_BlSerNo, "
            "d.Dl_SerNo ") + entries
        + s(" ORDER BY k1, k2, k3, k4, Head, k5, k6)");
    m_rows.close();
    {
        Platform::TransactionGuard transaction(company);
        company.execute(s("DROP TABLE IF EXISTS temp.") + table);
        company.execute(s("CREATE TEMP TABLE ") + table
                        + s(" (Debit DOUBLE, Credit DOUBLE, Head INTEGER, Bill DOUBLE, "
                            "MDate DATETIME, DayName TEXT(8), Rcrd DOUBLE, Btype DOUBLE, "
                            "Notes TEXT(50), TrNotes TEXT(50), BlSerNo DOUBLE, DlSerNo DOUBLE, "
                            "EntryRows INTEGER DEFAULT 0, SerNo INTEGER PRIMARY KEY)"));
        company.execute(sql, params);
        transaction.commit();
    }
    company.schemaChanged();

    m_result = Result();
    const int decimals = m_dataModule.LocalDecimals;
    Platform::Statement sums(company, s("SELECT total(Head), round(sum(Debit), :d), "
                                        "round(sum(Credit), :d) FROM ") + table);
    sums.bind({{s("d"), decimals}});
    if (sums.next()) {
        m_result.entries = sums.value(0).toInt();
        m_result.anyDebit = !sums.value(1).isNull();
        m_result.anyCredit = !sums.value(2).isNull();
        m_result.debit = sums.value(1).toDouble();
        m_result.credit = sums.value(2).toDouble();
    }
    m_entryRowsCounted = false;
    m_rows.setTableName(m_table);
    m_rows.setIndexFieldNames(s("SerNo"));
    m_rows.open();
    return m_result;
}

void JournalReport::countEntryRows()
{
    if (m_entryRowsCounted || !m_rows.isActive())
        return;
    Platform::Connection &company = m_dataModule.connection();
    const QString table = Platform::quoteName(m_table);
    // The first row of an entry carries the entry's number of rows (EntryRows, 0 on the others):
    // the printed journal starts a new page before an entry that would not fit. An entry's rows
    // follow one another and its header row is the last of them, so the headers alone give
    // each entry's first row and number of rows.
    const QString entryRows =
        s("UPDATE ") + table + s(" SET EntryRows = Heads.Rows FROM (SELECT SerNo - Previous AS Rows, "
                                 "Previous + 1 AS First FROM (SELECT SerNo, lag(SerNo, 1, "
                                 "(SELECT min(SerNo) - 1 FROM ") + table
        + s(")) OVER (ORDER BY SerNo) AS Previous FROM ") + table
        + s(" WHERE Head = 1)) AS Heads WHERE ") + table + s(".SerNo = Heads.First");

    const int row = m_rows.recNo();
    m_rows.close();
    {
        Platform::TransactionGuard transaction(company);
        company.execute(entryRows);
        transaction.commit();
    }
    m_entryRowsCounted = true;
    m_rows.open();
    if (row > 0)
        m_rows.setRecNo(row);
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

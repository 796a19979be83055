#include "journalreport.h"

#include "accountstatement.h"

#include "core/tdatamodule1.h"
#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/sqlvalue.h"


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
    for (const char *column : {"Head", "EntryRows"})
        m_rows.setColumnType(s(column), FieldType::Integer);
    for (const char *column : {"Notes", "TrNotes", "DayName"})
        m_rows.setColumnType(s(column), FieldType::Text);
    m_rows.setColumnType(s("MDate"), FieldType::DateTime);
    m_rows.beforeOpen = [this](Platform::Dataset &rows) { setFormats(m_dataModule, rows); };
}

JournalReport::~JournalReport()
{
    m_rows.close();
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
               s("d.Dl_SerNo AS k1, 0 AS k2, 0 AS k3"));
}

JournalReport::Result JournalReport::buildForCheque(qint64 serial)
{
    return run(s(" AND d.Dl_ChckNo = :source"), {{s("source"), serial}},
               s("d.Dl_Date AS k1, d.Dl_rcrd AS k2, 0 AS k3"));
}

JournalReport::Result JournalReport::run(const QString &where, const Platform::Params &params,
                                         const QString &order)
{
    Platform::Connection &company = m_dataModule.connection();
    const QString entries = s(" WHERE d.Dl_SerNo > 0 AND d.Deleted = 0") + where;

    // The count of entries and the sums of their lines, from the books in one statement.
    m_result = Result();
    Platform::Statement sums(
        company, s("SELECT (SELECT count(*) FROM AcDaly d") + entries
                     + s("), count(*), round(sum(CASE WHEN t.Tr_type = 1 THEN t.Tr_Amnt1 END), :d), "
                         "round(sum(CASE WHEN t.Tr_type = 2 THEN t.Tr_Amnt1 END), :d) "
                         "FROM AcDaly d INNER JOIN AcTran t ON t.Tr_DlSerNo = d.Dl_SerNo")
                     + entries);
    Platform::Params bound = params;
    bound.set(s("d"), m_dataModule.LocalDecimals);
    sums.bind(bound);
    qint64 lines = 0;
    if (sums.next()) {
        m_result.entries = sums.value(0).toInt();
        lines = sums.value(1).toLongLong();
        m_result.anyDebit = !sums.value(2).isNull();
        m_result.anyCredit = !sums.value(3).isNull();
        m_result.debit = sums.value(2).toDouble();
        m_result.credit = sums.value(3).toDouble();
    }

    // The rows: each entry's lines (debit lines first), then its header row, entries in the
    // chosen order. Each entry is met once, with a line row for each of its lines and one
    // header row (Head 1); k1..k6 order them. The rows are read a page at a time in that order
    // as they are shown or printed, never all at once: a page is read after the last row of the
    // page before it, from the index of the first key.
    //
    // EntryRows: the first row of an entry carries the entry's number of rows (0 on the
    // others): the printed journal starts a new page before an entry that would not fit.
    const QString sql =
        s("SELECT ") + order
        + s(", d.Dl_SerNo AS k4, h.Head AS Head, coalesce(t.Tr_type, 0) AS k5, "
            "coalesce(t.Tr_SerNo, 0) AS k6, "
            "CASE WHEN t.Tr_type = 1 THEN t.Tr_Amnt1 END AS Debit, "
            "CASE WHEN t.Tr_type = 2 THEN t.Tr_Amnt1 END AS Credit, "
            "CASE h.Head WHEN 1 THEN d.Dl_Bill END AS Bill, "
            "CASE h.Head WHEN 1 THEN d.Dl_Date END AS MDate, NULL AS DayName, "
            "CASE h.Head WHEN 1 THEN d.Dl_rcrd END AS Rcrd, "
            "CASE h.Head WHEN 1 THEN d.Dl_BType ELSE 250 END AS Btype, "
            "CASE h.Head WHEN 1 THEN d.Dl_note1 ELSE coalesce((SELECT f.MS_DESC FROM Facmast f "
            "WHERE f.MS_NUM = t.Tr_Num), CAST(CAST(t.Tr_Num AS INTEGER) AS TEXT)) END AS Notes, "
            "t.Tr_Note AS TrNotes, CASE h.Head WHEN 1 THEN d.Dl_BlSerNo END AS BlSerNo, "
            "d.Dl_SerNo AS DlSerNo, "
            "CASE WHEN h.Head = 1 THEN NOT EXISTS (SELECT 1 FROM AcTran x "
            "WHERE x.Tr_DlSerNo = d.Dl_SerNo) "
            "WHEN t.Tr_SerNo = (SELECT x.Tr_SerNo FROM AcTran x WHERE x.Tr_DlSerNo = d.Dl_SerNo "
            "ORDER BY x.Tr_type, x.Tr_SerNo LIMIT 1) THEN 1 + (SELECT count(*) FROM AcTran x "
            "WHERE x.Tr_DlSerNo = d.Dl_SerNo) ELSE 0 END AS EntryRows "
            "FROM AcDaly d CROSS JOIN (SELECT 0 AS Head UNION ALL SELECT 1) h "
            "LEFT JOIN AcTran t ON h.Head = 0 AND t.Tr_DlSerNo = d.Dl_SerNo")
        + entries + s(" AND (h.Head = 1 OR t.Tr_SerNo IS NOT NULL)");

    m_rows.close();
    m_rows.setSql(sql);
    m_rows.params() = params;
    m_rows.setCountSql(s("SELECT ") + QString::number(qint64(m_result.entries) + lines));
    m_rows.setPageLongResults(true);   // no routine writes while the rows are walked
    const QString keys = s("k1;k2;k3;k4;Head;k5;k6");
    m_rows.setIndexFieldNames(keys);
    m_rows.setUniqueKeyFields(keys);
    m_rows.open();
    return m_result;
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

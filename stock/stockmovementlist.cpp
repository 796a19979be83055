/*
 * Lists the document lines that move stock by assembling one SQL source from a filter and using it
 * for the rows on screen, their totals and an export table. conditions() writes the WHERE text and
 * binds its values together, fromSql() puts the joins in front, and the callers add their own
 * columns. build() remembers the filter and the bonus flag, and exportRows() reads them back, so
 * build() has to come first for the export to match the list. The connection is borrowed and must
 * outlive the object.
 */
#include "stockmovementlist.h"

#include "platform/columninfo.h"
#include "platform/connection.h"
#include "platform/sqlvalue.h"

namespace Stock {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The list's order: document date, document serial, line serial.
const QString orderSql = s(" ORDER BY b.Bl_date, b.Bl_SerNo, o.Or_SerNo");

} // namespace

StockMovementList::StockMovementList(Platform::Connection &connection, const QString &userCode)
    : m_connection(connection)
    , m_userCode(userCode)
    , m_rows(&connection)
{
}

StockMovementList::~StockMovementList()
{
    // The rows read through a connection this object does not own, so the list has to be destroyed
    // while that connection still exists.
    m_rows.close();
}

QString StockMovementList::conditions(const StockMovementFilter &f, bool bonusReport,
                                      Platform::Params &params)
{
    // This first condition is always present, which lets each later one simply start with AND. It
    // also drops lines whose Or_Flag is null.
    QString where = s(" WHERE o.Or_Flag <> 0");
    // Text and values are added in one call so that a placeholder cannot enter the statement
    // without its value.
    auto add = [&](const char *condition, std::initializer_list<std::pair<const char *, QVariant>>
                                              values) {
        where += s(" AND ") + s(condition);
        for (const auto &[name, value] : values)
            params.set(s(name), value);
    };
    // The first choice set wins: with both an item and a range given, only the item is used. The
    // account choices below work the same way.
    if (f.item)
        add("o.Or_InvNum = :sn1", {{"sn1", *f.item}});
    else if (f.itemGroup)
        add("m.M_Flw = :SnFl1", {{"SnFl1", *f.itemGroup}});
    else if (f.itemRange)
        add("o.Or_InvNum BETWEEN :FmSnf1 AND :ToSnf2",
            {{"FmSnf1", f.itemRange->first}, {"ToSnf2", f.itemRange->second}});
    if (f.account)
        add("b.Bl_acno = :ac1", {{"ac1", *f.account}});
    else if (f.accountParent)
        add("b.Bl_acno IN (SELECT MS_NUM FROM Facmast WHERE MS_Flw = :Fl1)",
            {{"Fl1", *f.accountParent}});
    else if (f.accountRange)
        add("b.Bl_acno BETWEEN :FmAc1 AND :ToAc2",
            {{"FmAc1", f.accountRange->first}, {"ToAc2", f.accountRange->second}});
    // The end is exclusive and one day later, so a period of 1 to 31 March runs up to but not
    // including 1 April and keeps documents of 31 March that carry a time of day.
    if (f.period)
        add("b.Bl_date >= :dt1 AND b.Bl_date < :dt2",
            {{"dt1", Platform::SqlValue::dateText(f.period->first)},
             {"dt2", Platform::SqlValue::dateText(f.period->second.addDays(1))}});
    if (f.type)
        add("b.Bl_type = :tp1", {{"tp1", *f.type}});
    if (f.store)
        add("o.Or_InvNo = :SInv", {{"SInv", *f.store}});
    if (f.excludeTransfers)
        add("b.Bl_type NOT IN (30, 31)", {});
    // The bonus report adds this condition by itself, even when the filter does not ask for it; a
    // null bonus fails it too.
    if (f.bonusOnly || bonusReport)
        add("o.Or_qnt2 > 0", {});
    // Other values, such as the default 0, add no condition and leave both directions in the list.
    if (f.direction == 1 || f.direction == 2)
        add("o.Or_Flag = :InOut1", {{"InOut1", f.direction}});
    return where;
}

// The listed lines joined to their documents, types and items, with the filter's conditions.
QString StockMovementList::fromSql(const StockMovementFilter &filter, bool bonusReport,
                                   Platform::Params &params, bool linesFirst)
{
    // A CROSS JOIN keeps SQLite's tables in the order written.
    const QString join = linesFirst ? s(" CROSS JOIN ") : s(" JOIN ");
    // The aliases o, b, c and m are fixed here, and the conditions, the selected columns and the
    // order clause rely on them.
    return s(" FROM Fborder o") + join + s("Fbills b ON b.Bl_SerNo = o.Or_BlSerNo") + join
        + s("Counters c ON c.Counter_No = b.Bl_type") + join
        + s("Finmast m ON m.M_NUM = o.Or_InvNum") + conditions(filter, bonusReport, params);
}

QString StockMovementList::linesSql(const StockMovementFilter &filter, bool bonusReport,
                                    Platform::Params &params)
{
    // For a quantity of 10 with a bonus of 2, the moved quantity is 12 in the ordinary list and 2
    // in the bonus report, while Qnt is 12 in both. It lands in Wared for flag 1 or Sader for flag
    // 2, and the other side stays null because the CASE has no ELSE.
    const QString moved = bonusReport ? s("ifnull(o.Or_qnt2, 0)")
                                      : s("ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0)");
    return s("SELECT o.Or_InvNum, o.Or_desc, o.Or_qnt, "
             "ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0) AS Qnt, o.Or_prc11, o.Or_total2, "
             "o.Or_OrigNo, o.Or_InvNo, o.Or_Flag, b.Bl_type, b.Bl_num, b.Bl_name, b.Bl_acno, "
             "b.Bl_date, b.Bl_SerNo, c.\"Desc\" AS CDesc, "
             "(SELECT INVN_DESC FROM INVENTORY WHERE INVN_NO = o.Or_InvNo) AS InvName, "
             "CASE o.Or_Flag WHEN 1 THEN ") + moved + s(" END AS Wared, "
                                                          "CASE o.Or_Flag WHEN 2 THEN ")
        + moved + s(" END AS Sader") + fromSql(filter, bonusReport, params) + orderSql;
}

void StockMovementList::build(const StockMovementFilter &filter, bool bonusReport)
{
    // Kept for exportRows(), which builds its statement again from these two values.
    m_filter = filter;
    m_bonus = bonusReport;
    m_rows.close();
    Platform::Params params;
    const QString lines = linesSql(filter, bonusReport, params);
    // The totals and the count from one pass over the lines, both directions added in one row;
    // the rows are then read a page at a time in list order (the documents' date index and the
    // lines' document index give it), counted by the totals' count. Over the whole book (no
    // item, account, period, type or store chosen) the pass reads the lines in their table's
    // order, each line's document, type and item looked up, rather than item by item through
    // the lines' item index, which reads the lines' pages in no order.
    m_totals = {};
    // Direction, bonus and transfer filters are not tested here, so a list narrowed only by those
    // still counts as the whole book.
    const bool wholeBook = !filter.item && !filter.itemGroup && !filter.itemRange
        && !filter.account && !filter.accountParent && !filter.accountRange && !filter.period
        && !filter.type && !filter.store;
    // The source text is built a second time with its own values, because this statement may use
    // another join form and has no listedLines parameter.
    Platform::Params sumParams;
    const QString from = fromSql(filter, bonusReport, sumParams, wholeBook);
    const QString moved = s("(ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0))");
    // FILTER splits one scan into the two directions. SQLite's total() gives 0 rather than NULL
    // when nothing matches, so each direction also gets a count to tell "no lines" from "a sum of
    // 0".
    Platform::Statement sums(
        m_connection,
        s("SELECT count(*), count(*) FILTER (WHERE o.Or_Flag = 1), "
          "total(o.Or_total2) FILTER (WHERE o.Or_Flag = 1), total(") + moved
            + s(") FILTER (WHERE o.Or_Flag = 1), count(*) FILTER (WHERE o.Or_Flag = 2), "
                "total(o.Or_total2) FILTER (WHERE o.Or_Flag = 2), total(") + moved
            + s(") FILTER (WHERE o.Or_Flag = 2)") + from);
    sums.bind(sumParams);
    if (sums.next()) {
        // This counts every listed line, including one whose flag is neither 1 nor 2 and which
        // therefore enters neither sum.
        m_totals.lines = sums.value(0).toInt();
        if (sums.value(1).toInt() > 0) {
            m_totals.inAmount = sums.value(2).toDouble();
            m_totals.inQuantity = sums.value(3).toDouble();
        }
        if (sums.value(4).toInt() > 0) {
            m_totals.outAmount = sums.value(5).toDouble();
            m_totals.outQuantity = sums.value(6).toDouble();
        }
    }
    // The text depends on which filters are set, not on their values: going from item 5 to item 7
    // keeps the statement and its setup, and only the parameters below change.
    if (m_rows.sql() != lines) {
        m_rows.setSql(lines);
        // These columns are expressions, for which SQLite reports no declared type, so their types
        // are given here.
        for (const char *name : {"Qnt", "Wared", "Sader"})
            m_rows.setColumnType(s(name), Platform::FieldType::Float);
        m_rows.setColumnType(s("InvName"), Platform::FieldType::Text);
        // The row count is answered with the number already found by the totals, sparing a second
        // count over the same lines.
        m_rows.setCountSql(s("SELECT :listedLines"));
        m_rows.setPageLongResults(true);
    }
    // The whole parameter set is replaced, so listedLines has to be added after this and before
    // the rows are opened.
    m_rows.params() = params;
    m_rows.setParam(s("listedLines"), m_totals.lines);
    m_rows.open();
}

std::optional<std::pair<QDate, QDate>> StockMovementList::defaultPeriod()
{
    const int choice = m_connection.scalar(s("SELECT ListPer FROM Counters "
                                             "WHERE Counter_No = 41")).toInt();
    // An absent option row or a null option reads as 0 and also ends here.
    if (choice != 1 && choice != 2)
        return std::nullopt;
    const QVariant latest = m_connection.scalar(
        s("SELECT max(b.Bl_date) FROM Fbills b WHERE EXISTS (SELECT 1 FROM Fborder o "
          "WHERE o.Or_BlSerNo = b.Bl_SerNo AND o.Or_Flag > 0)"));
    const QVariant stored = Platform::SqlValue::dateFromStorage(latest);
    // The stored date may come back with or without a time; both are reduced to the day.
    const QDate day = stored.typeId() == QMetaType::QDateTime ? stored.toDateTime().date()
                                                              : stored.toDate();
    if (!day.isValid())
        return std::nullopt;
    if (choice == 2)
        return std::make_pair(day, day);
    const QDate first(day.year(), day.month(), 1);
    // For a latest day of 15 April the period is 1 to 30 April; stepping a month on and a day back
    // finds the month's length, leap years included.
    return std::make_pair(first, first.addMonths(1).addDays(-1));
}

QString StockMovementList::exportRows(Platform::Dataset &exported)
{
    const QString table = m_userCode + s("InvTranList");
    // The user code becomes part of an identifier, which cannot be bound as a value, so the name
    // is quoted.
    const QString name = Platform::quoteName(table);
    // The dataset may still be reading the table of an earlier export, and SQLite refuses to drop
    // a table with an open read on it.
    exported.close();
    // The drop, the create and the fill belong together; commit() is reached only when all three
    // have succeeded.
    Platform::TransactionGuard tx(m_connection);
    m_connection.execute(s("DROP TABLE IF EXISTS temp.") + name);
    // Ord is SQLite's row id and is not named in the insert, so the rows are numbered as they
    // arrive in list order, and sorting by Ord later gives that order back.
    m_connection.execute(s("CREATE TEMP TABLE ") + name
                         + s(" (Ord INTEGER PRIMARY KEY, Sader DOUBLE, Wared DOUBLE, "
                             "BDate DATETIME, Price DOUBLE, SnfTotal DOUBLE, BillNo DOUBLE, "
                             "SnfNo DOUBLE, SnfName TEXT(50), SnfOrigNo TEXT(15), AcNo DOUBLE, "
                             "AcName TEXT(50), BillType TEXT(30), InvNo INTEGER, "
                             "InvName TEXT(50))"));
    Platform::Params params;
    const QString quantity = s("(ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0))");
    m_connection.execute(
        s("INSERT INTO temp.") + name
            + s(" (Sader, Wared, BDate, Price, SnfTotal, BillNo, SnfNo, SnfName, SnfOrigNo, "
                "AcNo, AcName, BillType, InvNo, InvName) SELECT CASE o.Or_Flag WHEN 2 THEN ")
            + quantity + s(" END, CASE o.Or_Flag WHEN 1 THEN ") + quantity
            + s(" END, b.Bl_date, round(o.Or_prc11, 2), round(o.Or_total2, 2), b.Bl_num, "
                "o.Or_InvNum, o.Or_desc, o.Or_OrigNo, b.Bl_acno, b.Bl_name, c.\"Desc\", "
                "o.Or_InvNo, (SELECT INVN_DESC FROM INVENTORY WHERE INVN_NO = o.Or_InvNo)")
            + fromSql(m_filter, m_bonus, params) + orderSql,
        params);
    tx.commit();
    m_connection.schemaChanged();
    exported.setConnection(&m_connection);
    exported.setSql(s("SELECT Sader AS \"صادر\", Wared AS \"وارد\", BDate AS \"التاريخ\", "
                      "Price AS \"السعر\", SnfTotal AS \"مجموع\", BillNo AS \"رقم المستند\", "
                      "SnfNo AS \"رقم الصنف\", SnfName AS \"اسم الصنف\", "
                      "SnfOrigNo AS \"رقم اصلي\", AcNo AS \"رقم الحساب\", "
                      "AcName AS \"اسم الحساب\", BillType AS \"نوع المستند\", "
                      "InvNo AS \"رقم المخزن\", InvName AS \"اسم المخزن\" FROM temp.")
                    + name + s(" ORDER BY Ord"));
    exported.open();
    return table;
}

} // namespace Stock

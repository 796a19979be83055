/*
 * Builds the SQL of the manufacturing reports and opens it on datasets the caller supplies. The
 * condition helpers return a piece of WHERE text and put its values into the same Params, so text
 * and bindings stay in step; a filter left off adds neither. The finished statement goes to
 * open(), which runs it on the main data module's connection. The operations list and its printed
 * form share operationListSql(), which keeps their filters and unit cost the same.
 */
#include "manufacturingreports.h"

#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/sqlvalue.h"

#include <QStringList>

namespace Stock {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// DataModule1 is tested on each call, so a report opened without the module ends in a
// DatabaseError and not in a null dereference.
Platform::Connection &connection()
{
    if (!DataModule1)
        throw Platform::DatabaseError(QString(), QStringLiteral("the main data module is missing"));
    return DataModule1->connection();
}

// The period condition on b.Bl_date: from the first day to before the day after the last, so
// that documents with a time on the last day count.
QString periodCondition(const ManufacturingFilter &filter, Platform::Params &params)
{
    if (!filter.period)
        return QString();
    params.set(s("dt1"), Platform::SqlValue::dateText(filter.period->first));
    // For a period of 1 to 31 January dt2 is 1 February: a document of 31 January 15:30 is in, one
    // of 1 February is out.
    params.set(s("dt2"), Platform::SqlValue::dateText(filter.period->second.addDays(1)));
    // The statement that takes this text must name Fbills b. It may stand in two subqueries of one
    // statement, where the single dt1 and dt2 pair serves both.
    return s(" AND b.Bl_date >= :dt1 AND b.Bl_date < :dt2");
}

// Limits M_NUM, both ends included, in statements that name Finmast m. The operations list does
// not use it: there the same filter.range means Bl_num and is bound as nm1 and nm2.
QString itemRangeCondition(const ManufacturingFilter &filter, Platform::Params &params)
{
    if (!filter.range)
        return QString();
    params.set(s("num1"), filter.range->first);
    params.set(s("num2"), filter.range->second);
    return s(" AND m.M_NUM BETWEEN :num1 AND :num2");
}

void open(Platform::Dataset &dataset, const QString &sql, const Platform::Params &params)
{
    dataset.close();
    dataset.setConnection(&connection());
    dataset.setSql(sql);
    // The whole set is replaced, so no value of an earlier statement on the same dataset stays
    // beside the new ones.
    dataset.params() = params;
    dataset.open();
}

// The operations list's statement for `type` under `filter`, its values added to `params`.
QString operationListSql(int type, const ManufacturingFilter &filter, Platform::Params &params)
{
    params.set(s("BilTp"), type);
    QString where = s("b.Bl_type = :BilTp");
    if (filter.item) {
        params.set(s("Snf1"), *filter.item);
        where += s(" AND b.Bl_MNum = :Snf1");
    }
    where += periodCondition(filter, params);
    if (filter.range) {
        params.set(s("nm1"), filter.range->first);
        params.set(s("nm2"), filter.range->second);
        where += s(" AND b.Bl_num BETWEEN :nm1 AND :nm2");
    }
    // OperationKind::All adds no condition. A null Bl_CurPrice counts as 0, which makes the
    // operation manual.
    if (filter.kind == OperationKind::Automatic)
        where += s(" AND b.Bl_CurPrice > 0");
    else if (filter.kind == OperationKind::Manual)
        where += s(" AND ifnull(b.Bl_CurPrice, 0) = 0");
    // CostUnit comes from the formula whose MK_TYPE equals Bl_Year; if there is none, or its cost
    // is null, from the product's first formula by MK_TYPE. With formulas 1 and 2 costing 10 and
    // 12, Bl_Year 2 gives 12 and Bl_Year 5 gives 10. The left join keeps an operation whose
    // product is not in Finmast.
    return s("SELECT b.Bl_SerNo, b.Bl_num, b.Bl_date, b.Bl_MNum, m.M_name, m.M_unit, b.Bl_Year, "
             "b.Bl_total, b.Deleted, b.Bl_expnc4, b.Bl_dlvry AS bl_dlvry, "
             "coalesce((SELECT k.Mk_CostTot FROM MakerMast k WHERE k.MK_SANF = b.Bl_MNum "
             "AND k.MK_TYPE = b.Bl_Year), (SELECT k.Mk_CostTot FROM MakerMast k "
             "WHERE k.MK_SANF = b.Bl_MNum ORDER BY k.MK_TYPE LIMIT 1)) AS CostUnit "
             "FROM Fbills b LEFT JOIN Finmast m ON m.M_NUM = b.Bl_MNum WHERE ")
        + where;
}

} // namespace

void openOperationList(Platform::Dataset &list, int type, const ManufacturingFilter &filter)
{
    Platform::Params params;
    const QString sql = operationListSql(type, filter, params);
    // The statement is wrapped in an outer SELECT because CostUnit is an alias, which its own
    // SELECT list cannot use in a product. 5 units at 12 give QntTotal 60; a null quantity or cost
    // gives 0.
    open(list,
         s("SELECT l.*, ifnull(l.Bl_total, 0) * ifnull(l.CostUnit, 0) AS QntTotal FROM (") + sql
             + s(") l ORDER BY l.Bl_date, l.Bl_num"),
         params);
}

void openOperationPrintRows(Platform::Dataset &rows, int type, const ManufacturingFilter &filter)
{
    Platform::Params params;
    const QString sql = operationListSql(type, filter, params);
    // The left join gives one row per line, and one row with null line columns for an operation
    // without lines. The operation's columns repeat, so three lines carry QntTotal three times and
    // a plain sum over the rows would overcount. Bl_SerNo in the order keeps operations of equal
    // date and number apart.
    open(rows,
         s("SELECT l.*, ifnull(l.Bl_total, 0) * ifnull(l.CostUnit, 0) AS QntTotal, o.Or_InvNum, "
           "o.Or_desc, o.Or_unit, o.Or_qnt FROM (")
             + sql
             + s(") l LEFT JOIN Fborder o ON o.Or_BlSerNo = l.Bl_SerNo "
                 "ORDER BY l.Bl_date, l.Bl_num, l.Bl_SerNo, o.Or_SerNo"),
         params);
}

void openOperationLines(Platform::Dataset &lines, qint64 serial)
{
    Platform::Params params;
    params.set(s("s"), serial);
    open(lines,
         s("SELECT Or_InvNum, Or_desc, Or_unit, Or_qnt FROM Fborder WHERE Or_BlSerNo = :s "
           "ORDER BY Or_SerNo"),
         params);
}

void openSalesManufacturing(Platform::Dataset &report, const ManufacturingFilter &filter)
{
    Platform::Params params;
    params.set(s("Btp1"), filter.documentType);
    const QString period = periodCondition(filter, params);
    const QString range = itemRangeCondition(filter, params);
    // Sales and production are each summed per item before joining; joining both sets of lines
    // directly would multiply them. ifnull turns an item without lines on one side into 0, and the
    // period limits both sums while the item range limits only the outer rows.
    open(report,
         s("SELECT m.M_NUM, m.M_name, ifnull(sal.q, 0) AS SalQnt, ifnull(mk.q, 0) AS MakerQnt "
           "FROM Finmast m "
           "LEFT JOIN (SELECT o.Or_InvNum AS item, total(o.Or_qnt) AS q FROM Fborder o "
           "JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo WHERE b.Bl_type = :Btp1 "
           "AND ifnull(o.Or_dlvry, 0) = 0")
             + period
             + s(" GROUP BY o.Or_InvNum) sal ON sal.item = m.M_NUM "
                 "LEFT JOIN (SELECT o.Or_InvNum AS item, total(o.Or_qnt) AS q FROM Fborder o "
                 "JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo WHERE b.Bl_type = 200 "
                 "AND o.Or_Flag = 1")
             + period
             + s(" GROUP BY o.Or_InvNum) mk ON mk.item = m.M_NUM "
                 "WHERE m.M_NUM IN (SELECT MK_SANF FROM MakerMast)")
             + range + s(" ORDER BY m.M_NUM"),
         params);
}

void openRawMaterials(Platform::Dataset &report, const ManufacturingFilter &filter)
{
    Platform::Params params;
    const QString period = periodCondition(filter, params);
    QString where = s("m.M_Type = 3") + itemRangeCondition(filter, params);
    // The three switches are joined with AND. An item with 5 received and none consumed passes
    // this one and the receipt switch but fails the consumption switch.
    if (filter.dropWithoutMovement)
        where += s(" AND (ifnull(w.q, 0) > 0 OR ifnull(c.q, 0) > 0)");
    if (filter.dropWithoutReceipt)
        where += s(" AND ifnull(w.q, 0) > 0");
    if (filter.dropWithoutConsumption)
        where += s(" AND ifnull(c.q, 0) > 0");
    // w sums incoming lines of documents of any type, c only outgoing lines of type 200. WTot uses
    // each line's own Or_prc11, while SdrTot prices the whole consumption at the item's M_lprpr: 4
    // consumed at 2.5 give 10.
    open(report,
         s("SELECT m.M_NUM AS Num3, m.M_name, m.M_unit, m.M_BBAL, m.M_LBAL, m.M_lprpr, "
           "m.M_lprdt, ifnull(w.q, 0) AS WQnt, ifnull(w.t, 0) AS WTot, ifnull(c.q, 0) AS SQnt, "
           "ifnull(c.q, 0) * ifnull(m.M_lprpr, 0) AS SdrTot FROM Finmast m "
           "LEFT JOIN (SELECT o.Or_InvNum AS item, total(o.Or_qnt) AS q, "
           "total(ifnull(o.Or_qnt, 0) * ifnull(o.Or_prc11, 0)) AS t FROM Fborder o "
           "JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo WHERE o.Or_Flag = 1")
             + period
             + s(" GROUP BY o.Or_InvNum) w ON w.item = m.M_NUM "
                 "LEFT JOIN (SELECT o.Or_InvNum AS item, total(o.Or_qnt) AS q FROM Fborder o "
                 "JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo WHERE o.Or_Flag = 2 "
                 "AND b.Bl_type = 200")
             + period + s(" GROUP BY o.Or_InvNum) c ON c.item = m.M_NUM WHERE ") + where
             + s(" ORDER BY m.M_NUM"),
         params);
}

} // namespace Stock

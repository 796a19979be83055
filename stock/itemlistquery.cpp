/*
 * Builds the single SELECT behind the stock list and adds up the figures of its rows. build()
 * nests three levels: the innermost filters the items and totals their document lines, the middle
 * one derives the rounded balance LBal, and the outermost marks group items, names the currency
 * and filters on LBal. prepare() puts the result on a dataset, which the caller has to open before
 * sums() finds rows to read.
 */
#include "itemlistquery.h"

#include "platform/clock.h"
#include "platform/dataset.h"
#include "platform/field.h"
#include "platform/likepattern.h"

#include <QStringList>

namespace Stock {

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A line's quantity counts its bonus.
const char *const MovedQuantity = "ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0)";
// Only lines of documents that are not cancelled move stock. The documents are read once per
// statement into a set the lines are looked up in (the lines' index Fborder_Moves covers the
// rest), rather than one document row read for every line. The set only filters ("+"): were it
// to drive the lines' document index, every document's lines would be read for every item.
const char *const LiveLines
    = " AND +o.Or_BlSerNo IN (SELECT Bl_SerNo FROM Fbills WHERE Deleted = 0) ";

} // namespace

ItemListQuery::Balance ItemListQuery::balanceOf(int entry)
{
    // The cast relies on Balance's values 1 to 4 being the entry numbers. Entry 0 and anything out
    // of range, such as -1 or 5, shows every balance.
    return entry >= 1 && entry <= 4 ? Balance(entry) : Balance::All;
}

ItemListQuery::Built ItemListQuery::build(const Filter &filter, const QString &order)
{
    Built built;
    Platform::Params &params = built.params;
    const bool storeList = filter.store != 0;
    QStringList where;
    // Keeps a condition and its value together; `name` must repeat the placeholder in `sql`
    // without the colon. An unset optional adds nothing, while one holding 0 still filters.
    auto condition = [&](const char *sql, const char *name, const QVariant &value) {
        where.append(text(sql));
        params.set(text(name), value);
    };
    if (filter.groupItem)
        condition("f.M_FLW = :ac1", "ac1", *filter.groupItem);
    if (filter.mainItemsOnly)
        where.append(text("ifnull(f.M_FLW, 0) = 0"));
    if (filter.itemType)
        condition("f.M_type = :tp1", "tp1", *filter.itemType);
    // With one end missing the range is ignored, and a store list ignores it altogether. date()
    // drops any time part, so moves on the last day still match.
    if (!storeList && filter.lastMoveFrom && filter.lastMoveTo) {
        condition("date(f.M_ldate) BETWEEN :dt1 AND :dt2", "dt1", *filter.lastMoveFrom);
        params.set(text("dt2"), *filter.lastMoveTo);
    }
    if (filter.currency)
        condition("f.M_CUR = :pl1", "pl1", *filter.currency);
    if (filter.fromNumber && filter.toNumber) {
        condition("f.M_NUM BETWEEN :nm1 AND :nm2", "nm1", *filter.fromNumber);
        params.set(text("nm2"), *filter.toNumber);
    }
    if (filter.namePart)
        condition("f.M_name LIKE :pn1 ESCAPE '\\'", "pn1",
                  Platform::LikePattern::containing(*filter.namePart));
    if (filter.salesAccount)
        condition("f.M_SALEAC = :salac", "salac", *filter.salesAccount);
    if (filter.purchasesAccount)
        condition("f.M_PUREAC = :pureac", "pureac", *filter.purchasesAccount);
    if (filter.supplier)
        condition("f.M_Supporter = :sup1", "sup1", *filter.supplier);
    params.set(text("today"), filter.today.isValid() ? filter.today : Platform::Clock::today());

    QString opening;
    QString storeJoin;
    QString lineJoin = text("LEFT JOIN Fborder o ON o.Or_InvNum = f.M_NUM");
    // The store's row is an inner join, so items without one drop out, while the lines stay a left
    // join so that an item without lines is still listed with its opening. The one value :sinv
    // serves both joins.
    if (storeList) {
        storeJoin = text("JOIN INVMAST s ON s.INV_NUM = f.M_NUM AND s.INV_NO = :sinv ");
        lineJoin = text("LEFT JOIN Fborder o ON o.Or_InvNum = f.M_NUM AND o.Or_InvNo = :sinv");
        opening = text("ifnull(s.INV_BBAL, 0)");
        params.set(text("sinv"), filter.store);
    } else if (filter.subStores) {
        // A subquery, because joining the store rows as well would repeat each line once per
        // store: with 3 stores, 10 incoming would become 30. total() gives 0 for an item without
        // store rows.
        opening = text("(SELECT total(i.INV_BBAL) FROM INVMAST i WHERE i.INV_NUM = f.M_NUM)");
    } else {
        opening = text("ifnull(f.M_BBAL, 0)");
    }

    // LiveLines opens with AND and must directly follow lineJoin, where it extends the ON clause;
    // in WHERE it would drop items without live lines. Each CASE yields null for other lines,
    // which total() skips. Quantities count the bonus but amounts do not: 10 plus 2 bonus at 5
    // adds 12 to m_wtot and 50 to LivePutot.
    const QString inner
        = text("SELECT f.M_SerNo AS M_SerNo, f.M_NUM AS M_NUM, f.M_name AS M_name0, "
               "f.M_unit AS M_unit0, f.M_LCNTR AS M_LCNTR, f.M_orgn AS M_orgn, "
               "f.M_orgn2 AS M_orgn2, f.M_bdate AS M_bdate, f.M_BBAL AS M_BBAL, "
               "f.M_ldate AS M_ldate, f.M_type AS M_type, f.M_plac AS M_plac, "
               "f.M_slpr1 AS M_slpr1, f.M_slpr2 AS M_slpr2, f.M_lprpr AS M_lprpr, "
               "f.M_Lprpr2 AS M_lprpr2, f.M_satot AS M_satot, f.M_Satot2 AS M_satot2, "
               "f.M_putot AS M_putot, f.M_Putot2 AS M_putot2, f.M_CUR AS M_cur, "
               "f.M_min AS M_Min, f.M_max AS M_Max, f.M_SALEAC AS M_SaleAc, "
               "f.M_PUREAC AS M_PureAc, t.Name AS InvType, ")
        + opening + text(" AS BBal, total(CASE WHEN o.Or_Flag = 1 THEN ")
        + QLatin1String(MovedQuantity)
        + text(" END) AS m_wtot, total(CASE WHEN o.Or_Flag = 2 THEN ")
        + QLatin1String(MovedQuantity)
        + text(" END) AS m_stot")
        + (filter.amounts
               ? text(", total(CASE WHEN o.Or_Flag = 1 THEN o.Or_prc11 * o.Or_qnt END) "
                      "AS LivePutot, "
                      "total(CASE WHEN o.Or_Flag = 2 THEN o.Or_prc11 * o.Or_qnt END) "
                      "AS LiveSatot, "
                      "min(CASE WHEN o.Or_BlSerNo IN (SELECT Bl_SerNo FROM Fbills "
                      "WHERE Bl_type = 3 AND Deleted = 0) THEN o.Or_prc11 END) AS MinPurchase")
               : QString())
        + text(" FROM Finmast f JOIN InvTypes t ON t.Num = f.M_type ")
        + storeJoin + lineJoin + QLatin1String(LiveLines)
        + (where.isEmpty() ? QString() : text("WHERE ") + where.join(text(" AND ")))
        + text(" GROUP BY f.M_SerNo");

    // LBal gets its own level because a SELECT's expressions cannot use that SELECT's aliases.
    // Rounding clears floating-point residue: opening 0.1, in 0.2 and out 0.3 leave about 5.6E-17,
    // which the zero filter would miss. RoundTo is not built into SQLite, so the connection has to
    // supply it.
    const QString live = text("SELECT L.*, RoundTo(L.BBal + L.m_wtot - L.m_stot, 3) AS LBal "
                              "FROM (") + inner + text(") L");

    QStringList outerWhere;
    switch (filter.balance) {
    case Balance::All:
        break;
    case Balance::NotZero:
        outerWhere.append(text("V.LBal <> 0"));
        break;
    case Balance::AboveZero:
        outerWhere.append(text("V.LBal > 0"));
        break;
    case Balance::BelowZero:
        outerWhere.append(text("V.LBal < 0"));
        break;
    case Balance::Zero:
        outerWhere.append(text("V.LBal = 0"));
        break;
    }
    // A balance equal to its limit is not listed, nor is an item whose limit is null, as the
    // comparison is then null.
    if (!storeList && filter.limits == Limits::BelowMinimum)
        outerWhere.append(text("V.LBal < V.M_Min"));
    if (!storeList && filter.limits == Limits::AboveMaximum)
        outerWhere.append(text("V.LBal > V.M_Max"));

    // DISTINCT gives each group number one row, so the join marks an item without duplicating it.
    // `order` is appended as it stands and must bring its own leading space.
    built.sql
        = text("SELECT V.M_SerNo, V.M_NUM, "
               "CASE WHEN g.IsGroup THEN '+++ ' || trim(V.M_name0) || ' +++' "
               "ELSE V.M_name0 END AS M_name, "
               "CASE WHEN g.IsGroup THEN '+++++' ELSE V.M_unit0 END AS M_unit, "
               "V.BBal, V.LBal, V.M_BBAL, V.LBal AS M_LBAL, V.M_LCNTR, V.M_orgn, V.M_orgn2, "
               "V.M_slpr1, V.M_slpr2, V.InvType, c.Cur_Desc AS CurDesc, V.M_lprpr, V.M_lprpr2, "
               "V.M_putot, V.M_putot2, V.M_satot, V.M_satot2, V.m_stot, V.m_wtot, V.M_Min, "
               "V.M_Max, V.M_SaleAc, V.M_PureAc, V.M_bdate, V.M_ldate, V.M_type, V.M_plac, "
               "V.M_cur, ")
        + (storeList ? text("V.BBal AS INV_BBal, V.LBal AS INV_LBal, ") : QString())
        + (filter.amounts ? text("V.LivePutot, V.LiveSatot, V.MinPurchase, ") : QString())
        + text("CAST(julianday(:today) - julianday(date(V.M_ldate)) AS INTEGER) AS days, "
               "ifnull(g.IsGroup, 0) AS IsGroup "
               "FROM (")
        + live
        + text(") V LEFT JOIN CurTypes c ON c.Cur_Code = V.M_cur "
               "LEFT JOIN (SELECT DISTINCT M_FLW AS GroupNum, 1 AS IsGroup FROM Finmast "
               "WHERE M_FLW IS NOT NULL AND M_FLW <> 0) g ON g.GroupNum = V.M_NUM")
        + (outerWhere.isEmpty() ? QString() : text(" WHERE ") + outerWhere.join(text(" AND ")))
        + (order.trimmed().isEmpty() ? text(" Order by V.M_NUM") : order);
    return built;
}

void ItemListQuery::prepare(Platform::Dataset &query, const Filter &filter, const QString &order)
{
    Built built = build(filter, order);
    // The placeholders vary with the filter, so values of an earlier one, such as :sup1 once the
    // supplier is unset, are removed before the new ones go in.
    query.params().clear();
    query.params().merge(built.params);
    query.setSql(built.sql);
}

ItemListQuery::Sums ItemListQuery::sums(Platform::Dataset &query)
{
    Sums result;
    if (!query.isActive())
        return result;
    const int opening = query.field(text("BBal")).index();
    const int balance = query.field(text("LBal")).index();
    const int counts = query.field(text("M_LCNTR")).index();
    result.count = query.recordCount();
    // counts adds the item's own M_LCNTR even in a store list, as the statement carries no such
    // figure per store.
    for (int row = 0; row < result.count; ++row) {
        result.opening += query.valueAt(row, opening).toDouble();
        result.balance += query.valueAt(row, balance).toDouble();
        result.counts += query.valueAt(row, counts).toDouble();
    }
    return result;
}

} // namespace Stock

/*
 * Answers one statistic at a time with a summary query and, for documents and cheques, a details
 * query that follows the summary's current row. run() clears the previous result and hands the tag
 * to one builder, which binds the filters and opens the summary through openSummary(). That call
 * also keeps the SQL text and the parameters, which readTotals() and chart() reuse, so it has to
 * come before them. Tags 5 to 7 give a summary alone, without totals or details.
 */
#include "statistics.h"

#include "analyses.h"

#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/sqlvalue.h"

namespace Reports {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The filters every document statistic shares, each paired with its switch.
const char *const GroupFilter = " AND ((Facmast.MS_FLW = :pac) OR (:pacall = 9))";
// Dates in their stored form; a date with a time on the last day still counts.
const char *const PeriodFilter =
    " AND ((Fbills.Bl_date >= :Dt1 AND Fbills.Bl_date < date(:Dt2, '+1 day')) OR (:pDtall = 9))";

// Each optional filter sends a switch of 0 to apply it or 9 to lift it, so a parent number of 0
// can still be asked for and is not mistaken for "all".
void setCommon(Platform::Params &params, const DocumentStatistics::Filter &filter)
{
    params.set(s("pac"), filter.group.value_or(0));
    params.set(s("pacall"), filter.group ? 0 : 9);
    params.set(s("Dt1"), filter.period ? Platform::SqlValue::dateText(filter.period->first)
                                       : QString());
    params.set(s("Dt2"), filter.period ? Platform::SqlValue::dateText(filter.period->second)
                                       : QString());
    params.set(s("pDtall"), filter.period ? 0 : 9);
}

void setFormats(const TDataModule1 &dataModule, Platform::Dataset &rows)
{
    // One list serves the summaries and the details of all tags, so a new money column in any
    // query needs its alias added here to be shown as money.
    static const QStringList amounts = {
        s("CashAm"), s("Total"), s("CheckAm"), s("CashTotAm"), s("NTotal"), s("VatAm"),
        s("PayAm"), s("Amnt"), s("Bl_total"), s("Bl_ntotal2"), s("Bl_vatam2"), s("Bl_pay2"),
        s("Ch_Amnt1"), s("InAm"), s("OutAm"), s("ms_lbal"), s("LBal"), s("DbtAm"), s("CrdAm")};
    dataModule.showMoney(rows, amounts);
}

} // namespace

DocumentStatistics::DocumentStatistics(TDataModule1 &dataModule)
    : m_dataModule(dataModule)
    , m_summary(&dataModule.connection())
    , m_details(&dataModule.connection())
{
    m_summary.setObjectName(s("QBillsAcSt"));
    m_details.setObjectName(s("QDBillsAcSt"));
    // The columns change with the tag, so the formats are set again after each opening and not
    // once in the constructor.
    m_summary.afterOpen = [this](Platform::Dataset &rows) { setFormats(m_dataModule, rows); };
    m_details.afterOpen = [this](Platform::Dataset &rows) { setFormats(m_dataModule, rows); };
}

DocumentStatistics::~DocumentStatistics()
{
    // The details go first and are unlinked, because they use m_summary as their master and must
    // not follow it while it closes.
    m_details.close();
    m_details.setMaster(nullptr, QString(), QString());
    m_summary.close();
}

// Document type 57 selects the pair 47 and 57; any other type, not only 58, falls to 48 and 58.
std::pair<int, int> DocumentStatistics::chequeTypes(int docType)
{
    return docType == 57 ? std::pair{47, 57} : std::pair{48, 58};
}

void DocumentStatistics::run(int tag, const Filter &filter)
{
    m_details.close();
    // Unlinking matters when the next tag has no details: otherwise opening the new summary could
    // drive the old details query with a summary that may lack MS_NUM.
    m_details.setMaster(nullptr, QString(), QString());
    m_summary.close();
    m_totals.clear();
    m_tag = tag;
    switch (tag) {
    case 1:
    case 2:
    case 3:
        runDocuments(filter);
        break;
    case 4:
        runCheques(filter);
        break;
    case 5:
        runItemMonths(filter);
        break;
    case 6:
        runAccounts(filter);
        break;
    case 7:
        runAccountMonths(filter);
        break;
    // An unknown tag leaves both datasets closed and the totals empty.
    default:
        break;
    }
}

// Keeps the text and parameters before opening, so that the totals and the chart are computed with
// the same filters as the rows on show.
void DocumentStatistics::openSummary(const QString &sql, const Platform::Params &params)
{
    m_summarySql = sql;
    m_params = params;
    m_summary.setSql(sql);
    // Names left from the previous statistic are removed before the new ones are merged in.
    m_summary.params().clear();
    m_summary.params().merge(params);
    m_summary.open();
}

void DocumentStatistics::readTotals(const QString &sql)
{
    Platform::Statement sums(m_dataModule.connection(), sql);
    // Uses the parameters kept by openSummary(), so the totals text may contain only names that
    // the summary was given.
    sums.bind(m_params);
    if (!sums.next())
        return;
    // The totals are keyed by column alias, so a figure is looked up under the name its summary
    // column has, such as Cntr or NTotal.
    for (int column = 0; column < sums.columnCount(); ++column)
        m_totals.insert(sums.columnName(column), sums.value(column));
}

void DocumentStatistics::runDocuments(const Filter &filter)
{
    Platform::Params params;
    params.set(s("ptp"), filter.docType);
    setCommon(params, filter);
    // One FROM and WHERE feeds the summary, the totals and the details, which keeps all three
    // counting the same bills. Change a condition here and not in one of the queries. The inner
    // join leaves out bills whose account is not in Facmast.
    const QString from = s(" FROM Facmast INNER JOIN Fbills ON Facmast.MS_NUM = Fbills.Bl_acno"
                           " WHERE (Fbills.Bl_type = :ptp)")
        + s(GroupFilter) + s(PeriodFilter);
    const QString sums = s("count(Fbills.Bl_SerNo) AS Cntr, total(Fbills.Bl_vatam) AS CashAm, "
                           "total(Fbills.Bl_total) AS Total, total(Fbills.Bl_total) AS CheckAm, "
                           "total(Fbills.Bl_pay) AS CashTotAm, total(Fbills.Bl_ntotal2) AS NTotal, "
                           "total(Fbills.Bl_vatam2) AS VatAm, total(Fbills.Bl_pay2) AS PayAm");
    m_summary.setObjectName(s("QBillsAcSt"));
    openSummary(s("SELECT Facmast.MS_NUM, Facmast.MS_DESC, ") + sums + from
                    + s(" GROUP BY Facmast.MS_NUM, Facmast.MS_DESC ORDER BY Facmast.MS_NUM"),
                params);
    readTotals(s("SELECT ") + sums + from);

    m_details.setObjectName(s("QDBillsAcSt"));
    m_details.setSql(s("SELECT Fbills.Bl_SerNo, Fbills.Bl_num, Fbills.Bl_date, Fbills.Bl_acno, "
                       "Fbills.Bl_Name, Fbills.Bl_total, Fbills.Bl_ntotal2, Fbills.Bl_vatam2, "
                       "Fbills.Bl_pay2, Fbills.Bl_total AS CheckAm, Fbills.Bl_vatam AS CashAm, "
                       "Fbills.Bl_pay AS CashTotAm, Fbills.Bl_type")
                     + from + s(" AND (Fbills.Bl_acno = :Bl_acno)")
                     + s(" ORDER BY Fbills.Bl_date, Fbills.Bl_num"));
    m_details.params().clear();
    m_details.params().merge(params);
    // The MS_NUM of the current summary row fills :Bl_acno, so with the summary on account 500 the
    // details hold the bills of 500. The link is made before open() because params does not
    // contain that value.
    m_details.setMaster(&m_summary, s("MS_NUM"), s("Bl_acno"));
    m_details.open();
}

void DocumentStatistics::runCheques(const Filter &filter)
{
    Platform::Params params;
    const auto [first, second] = chequeTypes(filter.docType);
    params.set(s("tp1"), first);
    params.set(s("tp2"), second);
    setCommon(params, filter);
    // State 0 can be asked for: it sends cs1 = 0 with cs9 = 0, while no chosen state sends cs9 = 9
    // and lets every cheque through.
    params.set(s("cs1"), filter.chequeState.value_or(0));
    params.set(s("cs9"), filter.chequeState ? 0 : 9);
    // The period is tested on the cheque's Ch_EsDate and not on the bill's date, which is why
    // PeriodFilter is not used. The left join keeps cheques whose bill has an account missing from
    // Facmast; they gather in one row without a number, and a group filter drops them.
    const QString from =
        s(" FROM (Fbills INNER JOIN Checks ON Fbills.Bl_SerNo = Checks.Ch_BlSerNo)"
          " LEFT JOIN Facmast ON Facmast.MS_NUM = Fbills.Bl_acno"
          " WHERE (Fbills.Bl_type IN (:tp1, :tp2))")
        + s(GroupFilter)
        + s(" AND ((Checks.Ch_EsDate >= :Dt1 AND Checks.Ch_EsDate < date(:Dt2, '+1 day'))"
            " OR (:pDtall = 9))"
            " AND ((Checks.Ch_flag = :cs1) OR (:cs9 = 9))");
    const QString sums = s("count(Checks.Ch_SerNo) AS Cntr, total(Checks.Ch_Amnt1) AS Amnt");
    m_summary.setObjectName(s("QChecksAcSt"));
    openSummary(s("SELECT Facmast.MS_NUM, Facmast.MS_DESC, ") + sums + from
                    + s(" GROUP BY Facmast.MS_NUM, Facmast.MS_DESC ORDER BY Facmast.MS_NUM"),
                params);
    readTotals(s("SELECT ") + sums + from);

    m_details.setObjectName(s("QDChecksAcSt"));
    m_details.setSql(s("SELECT Fbills.Bl_SerNo, Fbills.Bl_Num, Fbills.Bl_Type, Fbills.Bl_acno, "
                       "Checks.Ch_Num, Checks.Ch_Amnt1, Checks.Ch_EsDate, Checks.Ch_SerNo")
                     + from + s(" AND (Fbills.Bl_acno = :Bl_acno) ORDER BY Checks.Ch_EsDate, Checks.Ch_Num"));
    m_details.params().clear();
    m_details.params().merge(params);
    m_details.setMaster(&m_summary, s("MS_NUM"), s("Bl_acno"));
    m_details.open();
}

void DocumentStatistics::runItemMonths(const Filter &filter)
{
    Platform::Params params;
    params.set(s("item"), filter.item);
    setCommon(params, filter);
    // Gives 3 for any date in March. The year is lost, so a period longer than a year adds the
    // same months of different years together.
    const QString month = s("CAST(strftime('%m', Fbills.Bl_date) AS INTEGER)");
    m_summary.setObjectName(s("QInvMonAn"));
    // Months lists each month of the period with any document line, provided the item has a line
    // somewhere. Moves then sums the item's own lines by month and Or_Flag, and is joined twice to
    // set flag 1 and flag 2 side by side. If bills exist for months 1 to 3 and the item moved only
    // in month 2, three rows come back, with nulls in 1 and 3. The group filter is not part of
    // this query.
    openSummary(
        s("WITH Months AS (SELECT DISTINCT ") + month + s(" AS BlMonth"
          " FROM Fbills INNER JOIN Fborder ON Fborder.Or_BlSerNo = Fbills.Bl_SerNo"
          " WHERE Fbills.Bl_date IS NOT NULL") + s(PeriodFilter)
        + s(" AND EXISTS (SELECT 1 FROM Fborder WHERE Fborder.Or_InvNum = :item)),"
            " Moves AS (SELECT ") + month + s(" AS Mon, Fborder.Or_Flag AS Flag,"
          " sum(Fborder.Or_total) AS Am, sum(Fborder.Or_qnt) AS Qnt"
          " FROM Fbills INNER JOIN Fborder ON Fborder.Or_BlSerNo = Fbills.Bl_SerNo"
          " WHERE Fborder.Or_InvNum = :item AND Fborder.Or_Flag IN (1, 2)") + s(PeriodFilter)
        + s(" GROUP BY Mon, Flag)"
            " SELECT Months.BlMonth, InMoves.Am AS InAm, InMoves.Qnt AS InQnt,"
            " OutMoves.Am AS OutAm, OutMoves.Qnt AS OutQnt FROM Months"
            " LEFT JOIN Moves InMoves ON InMoves.Mon = Months.BlMonth AND InMoves.Flag = 1"
            " LEFT JOIN Moves OutMoves ON OutMoves.Mon = Months.BlMonth AND OutMoves.Flag = 2"
            " ORDER BY Months.BlMonth"),
        params);
}

// Tree starts with one row for each direct member of p0 and adds descendants under the same Root.
// UNION, unlike UNION ALL, drops a pair already found, which is what ends the walk in a looping
// chart. An account with 5 of its own and members with 30 and 40 is ranked by 75, while ms_lbal
// still shows 5. Equal balances are ordered by number, so the cut at :top is repeatable.
void DocumentStatistics::runAccounts(const Filter &filter)
{
    Platform::Params params;
    params.set(s("p0"), filter.account);
    // 0 becomes 1 and 5000 becomes 1000. A negative number must not reach the query, since SQLite
    // reads a negative LIMIT as no limit.
    params.set(s("top"), std::clamp(filter.count, 1, 1000));
    m_summary.setObjectName(s("QAccntsAn"));
    // A group's own stored balance leaves out its members' (their lines are theirs): each
    // account of the group is ranked by the balance of its whole sub-tree, a member once
    // however the chart loops.
    openSummary(s("WITH RECURSIVE Tree(Root, Num) AS ("
                  " SELECT MS_NUM, MS_NUM FROM Facmast WHERE MS_FLW = :p0"
                  " UNION SELECT Tree.Root, Facmast.MS_NUM FROM Tree"
                  " JOIN Facmast ON Facmast.MS_FLW = Tree.Num),"
                  " Totals AS (SELECT Tree.Root, sum(Facmast.MS_LBAL) AS Bal FROM Tree"
                  " JOIN Facmast ON Facmast.MS_NUM = Tree.Num GROUP BY Tree.Root)"
                  " SELECT ms_num, ms_desc, ms_lbal, coalesce(Totals.Bal, 0.0) AS LBal"
                  " FROM Facmast LEFT JOIN Totals ON Totals.Root = Facmast.MS_NUM"
                  " WHERE (ms_flw = :p0) ORDER BY LBal ")
                    + (filter.highest ? s("DESC") : s("ASC")) + s(", ms_num LIMIT :top"),
                params);
}

void DocumentStatistics::runAccountMonths(const Filter &filter)
{
    Platform::Params params;
    params.set(s("acc"), filter.account);
    const QString month = s("CAST(strftime('%m', AcTran.Tr_Date) AS INTEGER)");
    m_summary.setObjectName(s("QMonAccAn2"));
    // Months come from the entries of all accounts, but only if this account has at least one
    // itself; a month in which it did not move shows nulls. The CASE has no ELSE, so a month with
    // entries of type 1 alone leaves CrdAm null. The test on Tr_Deleted stands in all three
    // SELECTs and has to stay the same in each. No period applies, so months of different years
    // are added together.
    openSummary(
        s("WITH Months AS (SELECT DISTINCT ") + month + s(" AS DlMon FROM AcTran"
          " WHERE AcTran.Tr_Deleted = 0 AND AcTran.Tr_Date IS NOT NULL"
          " AND EXISTS (SELECT 1 FROM AcTran WHERE AcTran.Tr_Num = :acc AND AcTran.Tr_Deleted = 0)),"
          " Moves AS (SELECT ") + month + s(" AS Mon,"
          " sum(CASE WHEN AcTran.Tr_type = 1 THEN AcTran.Tr_Amnt1 END) AS Dbt,"
          " sum(CASE WHEN AcTran.Tr_type = 2 THEN AcTran.Tr_Amnt1 END) AS Crd"
          " FROM AcTran WHERE AcTran.Tr_Num = :acc AND AcTran.Tr_Deleted = 0 GROUP BY Mon)"
          " SELECT Months.DlMon, Moves.Dbt AS DbtAm, Moves.Crd AS CrdAm FROM Months"
          " LEFT JOIN Moves ON Moves.Mon = Months.DlMon ORDER BY Months.DlMon"),
        params);
}

// Works from the kept text and parameters and not from m_summary, so a statistic must have been
// run first, and the field names must be aliases of that summary query.
Platform::ChartModel DocumentStatistics::chart(const QString &labelField,
                                               const QStringList &valueFields,
                                               const QStringList &seriesNames) const
{
    return chartOfQuery(m_dataModule.connection(), m_summarySql, m_params, labelField,
                        valueFields, seriesNames);
}

} // namespace Reports

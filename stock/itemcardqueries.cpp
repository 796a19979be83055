/*
 * Builds the SQL behind the item card's movement lists, totals and price figures, and maps a
 * document type to the window that shows it. The constructor binds six datasets to the connection
 * and gives them their statements without opening them. They share one parameter, the item number,
 * which reopen sets on each before running it. The statements are put together from common FROM
 * and WHERE parts, so a list and its totals cover the same lines.
 */
#include "itemcardqueries.h"

namespace Stock {

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The item's lines of one direction (%1) with their documents.
const char *const LinesOfDirection =
    " FROM Fborder JOIN Fbills ON Fbills.Bl_SerNo = Fborder.Or_BlSerNo"
    " WHERE Fborder.Or_Flag = %1 AND Fborder.Or_InvNum = :item";

// Prices of the item's lines on sales (type 1) and purchase (type 3) bills.
const char *const PriceLines =
    " FROM Fborder JOIN Fbills ON Fbills.Bl_SerNo = Fborder.Or_BlSerNo"
    " WHERE Fborder.Or_InvNum = :item AND Fbills.Bl_type IN (1, 3)";

} // namespace

// The connection is kept by address in the datasets, so it must outlive their use.
ItemCardQueries::ItemCardQueries(Platform::Connection &connection)
{
    const struct { Platform::Dataset *query; const char *name; } queries[] = {
        {&QInvSader, "QInvSader"}, {&QInvWared, "QInvWared"}, {&QInvSaderSum, "QInvSaderSum"},
        {&QInvWaredSum, "QInvWaredSum"}, {&QInvPrcs, "QInvPrcs"}, {&QAvrPrice, "QAvrPrice"}};
    for (const auto &query : queries) {
        query.query->setConnection(&connection);
        query.query->setObjectName(text(query.name));
    }
    const QString lines = text(
        "SELECT Fbills.Bl_type, Fbills.Bl_num, Fbills.Bl_name, Fbills.Bl_date, Fbills.Bl_Acno, "
        "Fbills.Bl_rcrd, Fbills.Bl_SerNO, "
        "ifnull(Fborder.Or_qnt, 0) + ifnull(Fborder.Or_qnt2, 0) AS Qnt, Fborder.Or_prc11, "
        "Fborder.Or_prc22, Fborder.Or_InvNo, Fborder.Or_Cntr, "
        "(SELECT Counters.\"Desc\" FROM Counters WHERE Counters.Counter_No = Fbills.Bl_type) "
        "AS BillDesc")
        + text(LinesOfDirection) + text(" ORDER BY Fbills.Bl_date DESC, Fbills.Bl_num DESC");
    // arg replaces the %1 in LinesOfDirection with the Or_Flag value, so one text serves both
    // directions: 2 for outgoing lines, 1 for incoming.
    QInvSader.setSql(lines.arg(2));
    QInvWared.setSql(lines.arg(1));
    // total gives 0 where sum would give null, so an item without lines shows zeros. The count
    // skips lines with a null quantity although their bonus is added: 5 with bonus 1 and null with
    // bonus 2 give SQnt 8 and Cntr 1.
    const QString sums =
        text("SELECT total(ifnull(Fborder.Or_qnt, 0) + ifnull(Fborder.Or_qnt2, 0)) AS SQnt, "
             "count(Fborder.Or_qnt) AS Cntr, total(Fborder.Or_Cntr) AS SCNTR")
        + text(LinesOfDirection);
    QInvSaderSum.setSql(sums.arg(2));
    QInvWaredSum.setSql(sums.arg(1));
    // A CASE without ELSE gives null for the other bill type, and min and max ignore nulls. One
    // pass over the lines thus yields both sets of prices, and a type without lines stays null.
    QInvPrcs.setSql(
        text("SELECT "
             "min(CASE WHEN Bl_type = 3 THEN Or_prc11 END) AS MinPur, "
             "max(CASE WHEN Bl_type = 3 THEN Or_prc11 END) AS MaxPur, "
             "min(CASE WHEN Bl_type = 3 THEN Or_prc22 END) AS MinPur2, "
             "max(CASE WHEN Bl_type = 3 THEN Or_prc22 END) AS MaxPur2, "
             "min(CASE WHEN Bl_type = 1 THEN Or_prc11 END) AS MinSal, "
             "max(CASE WHEN Bl_type = 1 THEN Or_prc11 END) AS MaxSal, "
             "min(CASE WHEN Bl_type = 1 THEN Or_prc22 END) AS MinSal2, "
             "max(CASE WHEN Bl_type = 1 THEN Or_prc22 END) AS MaxSal2")
        + text(PriceLines));
    // A sum of quantities of 0 gives no average (the division yields null).
    QAvrPrice.setSql(
        text("SELECT "
             "sum(CASE WHEN Bl_type = 3 THEN Or_prc11 * Or_qnt END) "
             "/ sum(CASE WHEN Bl_type = 3 THEN Or_qnt END) AS AvrPur, "
             "sum(CASE WHEN Bl_type = 3 THEN Or_prc22 * Or_qnt END) "
             "/ sum(CASE WHEN Bl_type = 3 THEN Or_qnt END) AS AvrPur2, "
             "sum(CASE WHEN Bl_type = 1 THEN Or_prc11 * Or_qnt END) "
             "/ sum(CASE WHEN Bl_type = 1 THEN Or_qnt END) AS AvrSal, "
             "sum(CASE WHEN Bl_type = 1 THEN Or_prc22 * Or_qnt END) "
             "/ sum(CASE WHEN Bl_type = 1 THEN Or_qnt END) AS AvrSal2")
        + text(PriceLines));
}

void ItemCardQueries::reopen(double item)
{
    for (Platform::Dataset *query :
         {&QInvSader, &QInvWared, &QInvSaderSum, &QInvWaredSum, &QInvPrcs, &QAvrPrice}) {
        // Each query is closed before its parameter changes, so rows of the previous item are not
        // left showing under the new one.
        query->close();
        query->setParam(text("item"), item);
        query->open();
    }
}

void ItemCardQueries::close()
{
    for (Platform::Dataset *query :
         {&QInvSader, &QInvWared, &QInvSaderSum, &QInvWaredSum, &QInvPrcs, &QAvrPrice})
        query->close();
}

QString ItemCardQueries::documentWindowOf(int type)
{
    // The ranges do not overlap, so the order of the tests does not matter. A type between them,
    // such as 12, falls through to the empty name, which callers must take as no window.
    if ((type >= 1 && type <= 4) || type == 11 || type == 13)
        return QStringLiteral("Tbillform");
    if ((type >= 20 && type <= 23) || type == 30 || type == 31)
        return QStringLiteral("TIrsFrm");
    if (type == 41 || type == 42)
        return QStringLiteral("TInvtranKdF");
    if (type == 130)
        return QStringLiteral("TBayanF");
    if (type == 200 || type == 203)
        return QStringLiteral("TMakerOperF");
    return {};
}

} // namespace Stock

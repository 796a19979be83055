/*
 * Fills the datasets behind the alerts window. The constructor sets the SQL text of each one once;
 * the read methods then set the parameters and reopen the query. Due pages share one pair of
 * incoming and outgoing datasets, so reading another due page replaces the rows of the one before.
 */
#include "alertlists.h"

#include "platform/connection.h"

namespace Admin {

namespace {

// -- Cheques of one document type still due within a range of days
const char *const DueFrom =
    " FROM Fbills INNER JOIN Checks ON Fbills.Bl_SerNo = Checks.Ch_BlSerNo"
    " WHERE (Fbills.Deleted = 0) AND (Fbills.Bl_type = :p0) AND (Checks.Ch_Flag=0)"
    " AND (Checks.Ch_EsDate BETWEEN :d1 AND :d2)";

const char *const DueList =
    "SELECT Fbills.Bl_num, Fbills.Bl_acno, Fbills.Bl_name, Checks.Ch_EsDate, Checks.Ch_Amnt1,"
    " Checks.Ch_Num, Checks.Ch_Note, Checks.Ch_Amnt2";

// Joined to the same FROM and WHERE as the list, so sum and count describe exactly the listed
// rows. With no rows the count is 0 but the sum is NULL.
const char *const DueTotal = "SELECT sum(ch_amnt1)     as Amnt, count(Ch_BlSerNo) as Cntr";

// -- Expiry rows of items; dt9 = 9 drops the date condition, Qnt9 = 9 the quantity condition
const char *const ExpiryList =
    "SELECT Finmast.M_NUM, Finmast.M_name, Finmast.M_unit, INVExpDate.* FROM Finmast"
    " INNER JOIN INVExpDate ON Finmast.M_NUM = INVExpDate.INV_NUM"
    " WHERE ((INVExpDate.ExpDate BETWEEN :d1 AND :d2) OR (:dt9 = 9))"
    " AND ((INVExpDate.LBalQnt > 0) OR (:Qnt9 = 9))"
    " ORDER BY Finmast.M_NUM, INVExpDate.ExpDate";

// -- Items below their minimum / above their maximum stock
const char *const MinimumList =
    "SELECT Finmast.M_NUM, Finmast.M_name, Finmast.M_unit, Round(Finmast.M_LBAL,3) as M_LBAL,"
    " Round(finmast.M_Min,3) as M_Min FROM Finmast"
    " where (Finmast.M_Lbal <  Finmast.M_Min) and (Finmast.M_Min > 0) ORDER BY Finmast.M_NUM";

const char *const MaximumList =
    "SELECT Finmast.M_NUM, Finmast.M_name, Finmast.M_unit, Round(Finmast.M_LBAL,3) as M_LBAL,"
    " Round(finmast.M_Max,3) as M_Max FROM Finmast"
    " where (Finmast.M_Lbal >  Finmast.M_Max) and (Finmast.M_Max > 0) ORDER BY Finmast.M_NUM";

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Closing first makes the query run again with the parameters just set, instead of keeping the old
// rows.
void reopen(Platform::Dataset &dataset)
{
    dataset.close();
    dataset.open();
}

} // namespace

AlertLists::AlertLists(Platform::Connection *company)
    : incoming(company)
    , incomingTotal(company)
    , outgoing(company)
    , outgoingTotal(company)
    , expiry(company)
    , minimum(company)
    , maximum(company)
{
    incoming.setSql(s(DueList) + s(DueFrom) + s(" order by Checks.Ch_EsDate"));
    outgoing.setSql(incoming.sql());
    incomingTotal.setSql(s(DueTotal) + s(DueFrom));
    outgoingTotal.setSql(incomingTotal.sql());
    expiry.setSql(s(ExpiryList));
    minimum.setSql(s(MinimumList));
    maximum.setSql(s(MaximumList));
}

AlertLists::DayRange AlertLists::dueDays(int checkDays)
{
    // The one setting serves both sides of today, so overdue cheques appear beside coming ones: 5
    // gives five days back and five ahead, while 0 or a negative number gives three each way.
    const int days = checkDays < 1 ? 3 : checkDays;
    return {days, days};
}

AlertLists::DayRange AlertLists::expiryDays(int expiryDays)
{
    const int days = expiryDays < 1 ? 60 : expiryDays;
    return {days, days};
}

std::pair<int, int> AlertLists::dueTypes(Page page)
{
    switch (page) {
    case Page::BillsOfExchange:
        return {65, 66};
    case Page::Instalments:
        return {67, 68};
    // Cheques land here, and so would the stock pages, which have no document types of their own.
    default:
        return {57, 58};
    }
}

void AlertLists::readDue(Page page, const DayRange &days, const QDate &today)
{
    // BETWEEN includes both ends: with 3 days on each side and today the 10th, the range runs from
    // the 7th to the 13th, seven days in all.
    const QDate from = today.addDays(-days.before);
    const QDate to = today.addDays(days.after);
    const auto [incomingType, outgoingType] = dueTypes(page);
    readSide(incoming, incomingTotal, incomingType, from, to);
    readSide(outgoing, outgoingTotal, outgoingType, from, to);
}

void AlertLists::readSide(Platform::Dataset &list, Platform::Dataset &total, int type,
                          const QDate &from, const QDate &to)
{
    // List and total get identical parameters, which keeps the total in step with the rows shown.
    for (Platform::Dataset *dataset : {&list, &total}) {
        dataset->setParam(s("p0"), type);
        dataset->setParam(s("d1"), from);
        dataset->setParam(s("d2"), to);
        reopen(*dataset);
    }
}

void AlertLists::readExpiry(const DayRange &days, const QDate &today, bool enabled)
{
    // Closing drops the rows of an earlier read, so none stay visible after the option is turned
    // off.
    if (!enabled) {
        expiry.close();
        return;
    }
    expiry.setParam(s("d1"), today.addDays(-days.before));
    expiry.setParam(s("d2"), today.addDays(days.after));
    // Any value but 9 leaves the conditions in force; 0 here keeps both the date range and the
    // remaining-quantity test.
    expiry.setParam(s("dt9"), 0);
    expiry.setParam(s("Qnt9"), 0);
    reopen(expiry);
}

void AlertLists::readMinimum()
{
    reopen(minimum);
}

void AlertLists::readMaximum()
{
    reopen(maximum);
}

} // namespace Admin

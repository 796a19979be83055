/*
 * Prepares the statements of the price list and quantity discount pages, and checks for duplicate
 * price rows. The prepare methods clear the dataset's parameters, bind their own and set the SQL,
 * but do not open the dataset; that is left to the caller. Both discount statements wrap the same
 * inner SELECT from discountedLines(), so they count the same lines and differ only in their
 * grouping.
 */
#include "pricelistqueries.h"

#include "platform/connection.h"
#include "platform/dataset.h"

#include <QStringList>

namespace Stock {

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The lines that earn a discount with the unit discount of the price row in force on their
// document's date.
QString discountedLines(Platform::Dataset &query, const PriceListQueries::DiscountFilter &filter)
{
    // The parameters are bound on the query here although the SQL is only returned, so the caller
    // must set the text on this same query and not clear its parameters afterwards.
    query.params().clear();
    query.setParam(text("Bil"), filter.documentType);
    QStringList where{text("b.Bl_type = :Bil"), text("b.Deleted = 0"), text("i.M_Weight > 0")};
    if (filter.groupAccount) {
        where.append(text("a.MS_FLW = :PAc"));
        query.setParam(text("PAc"), *filter.groupAccount);
    }
    // The period applies only when both ends are given; a single date is ignored.
    if (filter.from && filter.to) {
        where.append(text("b.Bl_date >= :Dt1 AND b.Bl_date < :Dt2"));
        query.setParam(text("Dt1"), *filter.from);
        query.setParam(text("Dt2"), filter.to->addDays(1));
    }
    // The price row is picked by a subquery limited to one row, so several price rows never
    // multiply a line. With rows of 1 January at 0.5 and 10 January at 0.75, a document of 9
    // January gets 0.5 and one of 10 January at 14:00 gets 0.75. Null dates sort last in SQLite's
    // descending order, so an undated row serves only when no dated one fits.
    return text("SELECT b.Bl_acno AS Bl_acno, a.MS_DESC AS MS_DESC, o.Or_InvNum AS Or_InvNum, "
                "i.M_name AS M_name, ifnull(o.Or_qnt, 0) AS Qnt, "
                "(SELECT p.Discount FROM SalePrice p WHERE p.AcNum = b.Bl_acno "
                "AND p.InNum = o.Or_InvNum AND (p.SDate IS NULL OR p.SDate < "
                "date(b.Bl_date, '+1 day')) ORDER BY p.SDate DESC, p.SerNo DESC LIMIT 1) "
                "AS Discount "
                "FROM Fbills b JOIN Fborder o ON o.Or_BlSerNo = b.Bl_SerNo "
                "JOIN Finmast i ON i.M_NUM = o.Or_InvNum "
                "JOIN Facmast a ON a.MS_NUM = b.Bl_acno "
                "WHERE ")
        + where.join(text(" AND "));
}

} // namespace

void PriceListQueries::prepareAccounts(Platform::Dataset &query)
{
    query.params().clear();
    // The left join keeps an account that has price rows but no Facmast row; its MS_DESC is then
    // null.
    query.setSql(text("SELECT p.AcNum AS AcNum, a.MS_DESC AS MS_DESC FROM "
                      "(SELECT DISTINCT AcNum FROM SalePrice) p "
                      "LEFT JOIN Facmast a ON a.MS_NUM = p.AcNum ORDER BY p.AcNum"));
}

void PriceListQueries::prepareAccountRows(Platform::Dataset &query, double account)
{
    query.params().clear();
    query.setParam(text("acnum"), account);
    query.setSql(text("SELECT p.SerNo, p.AcNum, p.InNum, i.M_name, p.SDate, p.SPrice, p.RAmnt, "
                      "p.AirLosePc, p.Discount, a.MS_DESC FROM SalePrice p "
                      "LEFT JOIN Finmast i ON i.M_NUM = p.InNum "
                      "LEFT JOIN Facmast a ON a.MS_NUM = p.AcNum "
                      "WHERE p.AcNum = :acnum ORDER BY p.InNum, p.SDate, p.SerNo"));
}

bool PriceListQueries::isDuplicate(Platform::Connection &db, double account, double item,
                                   const QDate &date, qint64 exceptSerial)
{
    // date() on both sides compares days and ignores a time part. A row with a null SDate never
    // matches, as null equals nothing in SQL. When a row is being edited its own serial must be
    // passed, or it would be found as its own duplicate.
    return db.scalar(text("SELECT 1 FROM SalePrice WHERE AcNum = :pac AND InNum = :pin "
                          "AND date(SDate) = date(:pdt) AND SerNo <> :serial LIMIT 1"),
                     {{text("pac"), account}, {text("pin"), item}, {text("pdt"), date},
                      {text("serial"), exceptSerial}})
        .isValid();
}

void PriceListQueries::prepareDiscountSummary(Platform::Dataset &query,
                                              const DiscountFilter &filter)
{
    const QString lines = discountedLines(query, filter);
    // The test on Discount comes after the price row is chosen: if the row in force has a null or
    // zero discount the line drops out, with no return to an older row. 10 at 0.5 and 4 at 0.75
    // give Amnt 8.
    query.setSql(text("SELECT Bl_acno, MS_DESC, total(Qnt) AS Qnt, total(Qnt * Discount) AS Amnt "
                      "FROM (") + lines + text(") WHERE Discount > 0 "
                                               "GROUP BY Bl_acno ORDER BY Bl_acno"));
}

void PriceListQueries::prepareDiscountDetails(Platform::Dataset &query,
                                              const DiscountFilter &filter)
{
    const QString lines = discountedLines(query, filter);
    // Discount is part of the grouping, so an item whose unit discount changed within the period
    // gets a row for each value: 10 at 0.5 and 4 at 0.75 show as 5 and 3.
    query.setSql(text("SELECT Bl_acno, MS_DESC, Or_InvNum, M_name, total(Qnt) AS Qnt, Discount, "
                      "total(Qnt * Discount) AS Amnt FROM (") + lines
                 + text(") WHERE Discount > 0 GROUP BY Bl_acno, Or_InvNum, Discount "
                        "ORDER BY Bl_acno, Or_InvNum, Discount"));
}

} // namespace Stock

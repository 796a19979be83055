#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace Platform {
class Connection;
class Dataset;
} // namespace Platform

namespace Stock {

// The queries of the customer price lists (table SalePrice: dated agreed prices per account and
// item) and of the quantity discounts owed to customers.
//
// A price row is in force from its date SDate: a document line takes the latest row dated on
// or before the document's date (the last entered among rows of one date); a row without a
// date is always in force, after the dated ones.
class PriceListQueries
{
public:
    // The accounts that have price rows (AcNum, MS_DESC), in account order (QSalPrAcnts).
    static void prepareAccounts(Platform::Dataset &query);
    // The price rows of `account` with the item's name M_name and the account's name MS_DESC,
    // by item then date (QSalPrSanf).
    static void prepareAccountRows(Platform::Dataset &query, double account);
    // Whether another row (not `exceptSerial`) has this account, item and date (QChkDupl).
    static bool isDuplicate(Platform::Connection &db, double account, double item,
                            const QDate &date, qint64 exceptSerial = 0);

    // The filters of the quantity-discount page.
    struct DiscountFilter
    {
        int documentType = 1;                 // 1 sales bills, 20 sales dispatches
        std::optional<double> groupAccount;   // only accounts whose parent is this one
        std::optional<QDate> from;            // with `to`: documents dated in the period
        std::optional<QDate> to;
    };
    // The discounts per account (Bl_acno, MS_DESC, Qnt, Amnt), by account (QQntDisc).
    static void prepareDiscountSummary(Platform::Dataset &query, const DiscountFilter &filter);
    // The discounts per account, item and unit discount (Bl_acno, MS_DESC, Or_InvNum, M_name,
    // Qnt, Discount, Amnt), by account then item (QDetails).
    //
    // Both count the lines of documents of the chosen type that are not cancelled, whose item
    // has a weight (M_Weight > 0) and whose account's price row for the item in force on the
    // document's date has a unit discount above 0; each line once, Amnt = Or_qnt × Discount.
    static void prepareDiscountDetails(Platform::Dataset &query, const DiscountFilter &filter);
};

} // namespace Stock

#pragma once

#include "platform/params.h"

#include <QDate>
#include <QString>

#include <optional>

namespace Platform {
class Connection;
class Dataset;
} // namespace Platform

namespace Stock {

// The stock list's query: the items that pass the list's filters with their balances computed
// from the document lines in the same statement (lines of documents that are not cancelled,
// bonus quantities included), so that a stale stored balance never shows, and neither the list
// nor its sums ever write.
//
// Without a store (the general list) each row carries the item's columns (M_NUM, M_name,
// M_unit, M_LCNTR, M_orgn, M_orgn2, M_bdate, M_BBAL, M_ldate, M_type, M_plac, M_slpr1, M_slpr2,
// M_lprpr, M_lprpr2, M_satot, M_satot2, M_putot, M_putot2, M_cur, M_Min, M_Max, M_SaleAc,
// M_PureAc, M_SerNo), the type's name InvType, the currency's name CurDesc, IsGroup (1 when
// some item names this one as its group item; then M_unit reads "+++++" and M_name
// "+++ name +++"), days (days from M_ldate to the given day), and the live figures:
//   BBal    the opening quantity: with sub-stores the sum of the item's store openings, else
//           M_BBAL
//   m_wtot  the incoming quantity, m_stot the outgoing quantity
//   LBal    BBal + m_wtot - m_stot rounded to 3 decimals; M_LBAL carries the same figure.
// With a store (the store list) the rows are the items having a row in that store, and the
// figures are the store's: BBal its opening INV_BBal, m_wtot and m_stot the lines of that store,
// LBal (and INV_LBal, M_LBAL) the store's live balance.
//
// The balance and limit filters and a title sort work on these live figures.
class ItemListQuery
{
public:
    enum class Items { All = 0, One = 1, MembersOf = 2, Range = 3 };
    enum class Balance { All = 9, NotZero = 1, AboveZero = 2, BelowZero = 3, Zero = 4 };
    enum class Limits { All = 0, BelowMinimum = 1, AboveMaximum = 2 };

    struct Filter
    {
        std::optional<double> groupItem;        // only the members of this group item
        bool mainItemsOnly = false;             // only items without a group item
        std::optional<double> fromNumber;       // with toNumber: the number range
        std::optional<double> toNumber;
        std::optional<QDate> lastMoveFrom;      // with lastMoveTo: M_ldate in the range
        std::optional<QDate> lastMoveTo;
        std::optional<double> supplier;         // M_Supporter
        std::optional<double> salesAccount;     // M_SaleAc
        std::optional<double> purchasesAccount; // M_PureAc
        std::optional<QString> namePart;        // the name contains it ("%" and "_" literal)
        std::optional<int> currency;            // M_cur
        std::optional<int> itemType;            // M_type
        int store = 0;                          // 0: the general list
        bool subStores = false;                 // openings from the store rows
        Balance balance = Balance::All;
        Limits limits = Limits::All;            // not applied to a store list
        QDate today;                            // for days; the current date when invalid
    };

    // The balance mode of the balance list's entry (0 every balance, 1 to 4 as listed).
    static Balance balanceOf(int entry);

    // Sets the statement and its values on `query` (not opened). `order` is the order clause
    // a title sort made (" Order by <quoted column> ASC|DESC"); empty orders by item number.
    static void prepare(Platform::Dataset &query, const Filter &filter,
                        const QString &order = QString());

    // The statement text and bound values prepare() sets.
    struct Built
    {
        QString sql;
        Platform::Params params;
    };
    static Built build(const Filter &filter, const QString &order = QString());

    // The sums of the bottom panel over a query's rows (no statement is run).
    struct Sums
    {
        int count = 0;
        double opening = 0;   // BBal
        double balance = 0;   // LBal
        double counts = 0;    // M_LCNTR
    };
    static Sums sums(Platform::Dataset &query);
};

} // namespace Stock

#pragma once

#include "platform/dataset.h"

#include <QDate>
#include <QString>

#include <optional>

namespace Platform {
class Connection;
}

namespace Stock {

// The filters of the stock movement list; every filter not set lists everything.
struct StockMovementFilter
{
    // Items: one item, the items that follow a group item (Finmast.M_Flw), or a range.
    std::optional<double> item;
    std::optional<double> itemGroup;
    std::optional<std::pair<double, double>> itemRange;
    // Accounts of the documents: one, those whose parent (Facmast.MS_Flw) is one, or a range.
    std::optional<double> account;
    std::optional<double> accountParent;
    std::optional<std::pair<double, double>> accountRange;
    std::optional<std::pair<QDate, QDate>> period;   // both days included
    std::optional<int> type;                          // document type
    std::optional<int> store;                         // the line's store
    bool excludeTransfers = false;                    // types 30 and 31 left out
    bool bonusOnly = false;                           // lines with a bonus Or_qnt2 above 0
    int direction = 0;                                // 0 both, 1 in only, 2 out only
};

// The in and out sums of the listed lines.
struct StockMovementTotals
{
    int lines = 0;
    std::optional<double> inAmount;     // sum of Or_total2 of direction 1; empty without lines
    std::optional<double> inQuantity;   // sum of Or_qnt + Or_qnt2 of direction 1
    std::optional<double> outAmount;
    std::optional<double> outQuantity;
};

// The stock movement list (TInvTranListF): the document lines that move stock across all items,
// with the document's type, number, date and account, filtered by StockMovementFilter, ordered
// by document date, document serial and line serial. Cancelled documents are listed like any
// other; a line whose item or document type is unknown is not. build() takes the totals and
// the count from one grouped statement over the lines and opens rows() on the lines' statement
// itself, whose conditions are those of the filters set, with bound values, so that the
// indexes of the lines serve them; a long list is read a page at a time as it is shown. Its
// columns, those the list shows, prints, exports and opens documents by: Or_InvNum, Or_desc,
// Or_qnt, Qnt (Or_qnt + Or_qnt2), Or_prc11, Or_total2, Or_OrigNo, Or_InvNo, Or_Flag, Bl_type,
// Bl_num, Bl_name, Bl_acno, Bl_date, Bl_SerNo, CDesc (the type's name), InvName (the store's
// name), and Wared and Sader, the moved quantity (the bonus in the bonus report) on the side of
// its direction.
//
//     Stock::StockMovementList list(DataModule1->connection(), Dm1F->CurUserCode);
//     list.build(filter, bonusReport);
//     grid->setDataset(&list.rows());
class StockMovementList
{
public:
    explicit StockMovementList(Platform::Connection &connection,
                               const QString &userCode = QString());
    ~StockMovementList();
    StockMovementList(const StockMovementList &) = delete;
    StockMovementList &operator=(const StockMovementList &) = delete;

    // Lists the lines of `filter` (the bonus report shows the bonus as the moved quantity and
    // lists only lines with a bonus): computes the totals and opens rows().
    // Throws DatabaseError.
    void build(const StockMovementFilter &filter, bool bonusReport);
    // The statement of the listed lines in list order, with its bound values: what rows()
    // reads.
    static QString linesSql(const StockMovementFilter &filter, bool bonusReport,
                            Platform::Params &params);
    Platform::Dataset &rows() { return m_rows; }
    const StockMovementTotals &totals() const { return m_totals; }

    // The period the list opens on: from the list-period option of the stock-in type (41),
    // 1 the month of the latest dated line that moves stock, 2 that day alone; nothing
    // otherwise (all dates), and nothing when no such line exists.
    std::optional<std::pair<QDate, QDate>> defaultPeriod();

    // The user's export table ("<user>InvTranList", a temporary table of the connection),
    // filled with the listed lines in list order (Sader, Wared: the full quantity on its side,
    // also in the bonus report; prices and totals rounded to 2 decimals), and opened as
    // `exported` with the Arabic column titles. Returns the table's name.
    QString exportRows(Platform::Dataset &exported);

private:
    static QString conditions(const StockMovementFilter &filter, bool bonusReport,
                              Platform::Params &params);
    // The lines joined to their documents, types and items; `linesFirst` reads the lines in
    // their table's order and looks the others up (a pass over the whole book), where the
    // planner would otherwise choose the order.
    static QString fromSql(const StockMovementFilter &filter, bool bonusReport,
                           Platform::Params &params, bool linesFirst = false);

    Platform::Connection &m_connection;
    QString m_userCode;
    Platform::Dataset m_rows;
    StockMovementFilter m_filter;
    bool m_bonus = false;
    StockMovementTotals m_totals;
};

} // namespace Stock

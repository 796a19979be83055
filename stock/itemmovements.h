#pragma once

#include "platform/dataset.h"

#include <QDate>
#include <QList>
#include <QString>

#include <vector>

namespace Platform {
class Connection;
}

namespace Stock {

// What an item movement card shows: one item, all dates or a period, all stores or one, with
// or without internal transfers (types 30 and 31), counting quantities or pieces.
struct MovementCardOptions
{
    double item = 0;
    bool period = false;            // only lines dated from `from` to `to` (both included)
    QDate from;
    QDate to;
    bool oneStore = false;          // only lines of store `store`
    int store = 0;
    bool excludeTransfers = false;  // types 30 and 31 left out of the listed movements
    bool countReport = false;       // balances, in and out count pieces (Or_Cntr)
};

// The figures of a built card.
struct MovementCardTotals
{
    double previous = 0;   // the opening balance, plus the movements before the period
    double in = 0;
    double out = 0;
    double final = 0;      // previous + in - out
    int rows = 0;
};

// A store row of an item, for the card's store list.
struct ItemStoreRow
{
    int store = 0;
    QString name;
    double opening = 0;
    double final = 0;
};

// The movement card of one item (TInvTran): the movements of the item, a movement being a
// document line of direction 1 (in) or 2 (out) in a document that is not cancelled, after its
// previous balance, with the in and out quantities and the running balance on every line.
// build() finds the previous balance and the totals and count (one aggregate over the item's
// lines); rows() then reads the movements from the lines themselves in the card's order (date,
// in before out, document number, line), a page at a time when the card is long: a page after
// (before) the one held is read by its last (first) row's order values, its balances carried
// on from that row's, so that going to the end reads backwards from the final balance and no
// page before it. Its columns: Ord (the row's number), Or_qnt (with the bonus), Or_prc11,
// Or_Dlvry (in), Or_Offer (out), Or_bill (balance after the line), Or_Flag, Or_Cntr, Or_SerNo,
// Or_BlSerNo, Bl_num, Bl_date, Bl_acno, Bl_Type, Bl_name and Desc (the document type's name).
// Sorted by a title (setIndexFieldNames) each page is read from every movement's balance.
//
//     Stock::ItemMovementCard card(DataModule1->connection(), Dm1F->CurUserCode);
//     const Stock::MovementCardTotals totals = card.build(options);
//     grid->setDataset(&card.rows());
class ItemMovementCard
{
public:
    ItemMovementCard(Platform::Connection &connection, const QString &userCode);
    ~ItemMovementCard();
    ItemMovementCard(const ItemMovementCard &) = delete;
    ItemMovementCard &operator=(const ItemMovementCard &) = delete;

    // Builds the card of `options.item` (an empty card for item 0) and opens rows() on its
    // first row. Throws DatabaseError.
    MovementCardTotals build(const MovementCardOptions &options);
    const MovementCardTotals &totals() const { return m_totals; }
    const MovementCardOptions &options() const { return m_options; }

    // The card's rows in its order; read-only.
    Platform::Dataset &rows() { return m_rows; }

    // The item's store rows (INVMAST with the store names), by store number.
    std::vector<ItemStoreRow> itemStores(double item);
    // The earliest and latest date of the item's document lines; invalid dates without lines.
    std::pair<QDate, QDate> itemDates(double item);

    // The items from `fromItem` to `toItem`, ascending, that have a line of direction 1 or 2
    // within the options' period and store (cancelled documents and transfers included).
    QList<double> itemsWithMovements(double fromItem, double toItem,
                                     const MovementCardOptions &options);

private:
    QString pageText(const Platform::Dataset::PageRead &read, Platform::Params &bound);

    Platform::Connection &m_connection;
    // The movements' FROM and WHERE (lines o, documents b), the move of a line and the same
    // signed by its direction, and every movement with its running balance in the card's order.
    QString m_lines;
    QString m_moved;
    QString m_signedMove;
    QString m_everyRow;
    Platform::Dataset m_rows;
    MovementCardOptions m_options;
    MovementCardTotals m_totals;
};

} // namespace Stock

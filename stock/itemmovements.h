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
// build() fills the user's scratch table, a temporary table of the connection, in one
// statement: the running balance is a window sum over the lines in the card's order (date,
// in before out, document number); rows() then shows it. The table's columns: Or_qnt (with the
// bonus), Or_prc11, Or_Dlvry (in), Or_Offer (out), Or_bill (balance after the line), Or_Flag,
// Or_Cntr, Or_SerNo, Or_BlSerNo, Bl_num, Bl_date, Bl_acno, Bl_Type, Bl_name and Desc (the
// document type's name).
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

    // The scratch table's name for a user.
    static QString tableName(const QString &userCode);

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
    void createTable();

    Platform::Connection &m_connection;
    QString m_table;
    Platform::Dataset m_rows;
    MovementCardOptions m_options;
    MovementCardTotals m_totals;
};

} // namespace Stock

#pragma once

#include <QString>

class TDataModule1;

namespace Documents {

// What leaving a column of a bill line asks of the window.
struct BillLineExit
{
    bool allowed = true;        // the cursor may leave the cell
    QString focusField;         // the column to select instead, when not empty
    bool searchItem = false;    // open the item search for the line
    bool totals = false;        // recompute the bill's totals (ApplyBillTotals)
};

// The rules of the bill window's line grid, run when the user leaves a column of the current
// line of DataModule1.fborder (the line rules of the lines table itself run on posting): the
// item must exist (on a bill a code that numbers no item is taken as the barcode, the original
// number, of the item that has it) and takes its sale price, the quantity is required (and
// warned about when an outgoing line takes more than the item's balance), the net price and
// total follow the quantity, a price the user may not change snaps back, a price typed with VAT
// is kept net of it, a sale below the last purchase price is warned about, an item whose price
// follows the total takes it, and on a type whose lines go out (CountersFlag 2) a typed expiry
// date must be one the item holds ("تاريخ الصلاحية غير صحيح"). Warnings go through the message
// service; refusals are returned.
//
//     BillLines lines(*DataModule1);
//     lines.cellEntered();                         // on entering a cell or changing rows
//     const BillLineExit exit = lines.leave(field); // on leaving a column
class BillLines
{
public:
    // With `dispatchRules`, the rules of the dispatch window's grid instead: a missing item
    // reads "رقم الصنف غيرمسجل", and a changed price above 0 gives the net price (less the
    // price list's discount amount for a line with Or_order 1, else less the discount percent)
    // and the line total, with no price right, VAT or purchase-price check.
    explicit BillLines(TDataModule1 &dataModule, bool dispatchRules = false);

    // Keeps the line's item, quantity, price and total as they are now (DataModule1's LineItemNo,
    // LineQty, LinePrice, LineTotal), to tell later whether the user changed them.
    void cellEntered();

    // Runs the rules of leaving column `field` (a column name of Fborder) on the current line.
    BillLineExit leave(const QString &field);

private:
    void editLine();

    TDataModule1 &m_dm;
    bool m_dispatch = false;
};

} // namespace Documents

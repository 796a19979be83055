#pragma once

#include "documents/billlines.h"

#include <QString>

class TDataModule1;

namespace Stock {

// What leaving a column of a stock document's line asks of the window.
struct StockLineExit
{
    bool allowed = true;          // the cursor may leave the cell
    QString focusField;           // the column to select instead, when not empty
    bool searchItem = false;      // open the item search for the line
    bool searchAccount = false;   // open the account search for the line (material issues)
    bool totals = false;          // the voucher's total was recomputed (material issues)
};

// The rules of the line grid of the stock documents (stock in 41, stock out 42) and of the
// material issues (59), run when the user leaves a column of the current line of
// DataModule1.fborder: the item is checked and takes its default price (stock documents), the
// line takes its sub-store, a sized line's quantity follows its sizes, the quantity is required
// and warned about when an outgoing line takes more than the balance (of the line's store with
// sub-stores), the net price and the total follow the quantity, a price the user may not
// change snaps back, a sale below the last purchase price is warned about, and an item whose
// quantity or price follows the total takes it. The line is posted when it was changed and
// its store is checked. Warnings go through the message service; refusals are returned.
//
//     StockLines lines(*DataModule1, StockLines::Kind::StockDocument);
//     lines.cellEntered();                          // on entering a cell or changing rows
//     const StockLineExit exit = lines.leave(field); // on leaving a column
class StockLines
{
public:
    enum class Kind { StockDocument, MaterialIssue };

    StockLines(TDataModule1 &dataModule, Kind kind);

    // Keeps the line's item, quantity, price and total to tell later what the user changed.
    void cellEntered();

    // Runs the rules of leaving column `field` (a column name of Fborder, or "InvDesc") on the
    // current line.
    StockLineExit leave(const QString &field);

    // Leaving the grid: with at least two lines, the last line goes when it has no item or no
    // quantity. Returns whether a line went.
    bool dropEmptyLastLine();

    // The net price of `price` less `percent` per cent, rounded to `decimals` (the price
    // itself when the percent is 0).
    static double netPrice(double price, double percent, int decimals);

private:
    void editLine();
    bool itemExit(StockLineExit &exit);
    bool storeDefault(StockLineExit &exit);
    void sizesExit(const QString &field);
    double storeBalance(double item);

    TDataModule1 &m_dm;
    Kind m_kind;
    Documents::BillLines m_remembered;   // the values remembered on entering a cell
};

} // namespace Stock

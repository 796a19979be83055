#pragma once

#include "platform/dataset.h"

#include <QString>

namespace Platform {
class Connection;
}

namespace Stock {

// The queries of the item card's pages over one item (parameter "item"), counting the lines of
// every document whether cancelled or not:
//   QInvSader / QInvWared     outgoing (Or_Flag 2) and incoming (Or_Flag 1) lines with their
//                             document: Bl_type, Bl_num, Bl_name, Bl_date, Bl_Acno, Bl_rcrd,
//                             Bl_SerNO, Qnt (quantity + bonus), Or_prc11, Or_prc22, Or_InvNo,
//                             Or_Cntr and the type's description BillDesc; newest first.
//   QInvSaderSum / QInvWaredSum  over the same lines: SQnt (sum of Qnt), Cntr (the lines that
//                             have a quantity) and SCNTR (sum of Or_Cntr).
//   QInvPrcs                  least and largest local and foreign price of the item's lines on
//                             purchase bills (MinPur, MaxPur, MinPur2, MaxPur2) and sales bills
//                             (MinSal, MaxSal, MinSal2, MaxSal2).
//   QAvrPrice                 quantity-weighted average price on purchase bills (AvrPur,
//                             AvrPur2) and sales bills (AvrSal, AvrSal2); empty without lines.
// The card reopens them whenever another item becomes current.
class ItemCardQueries
{
public:
    explicit ItemCardQueries(Platform::Connection &connection);

    // Closes every query and opens it again on `item`.
    void reopen(double item);
    void close();

    // The window class a movement line of document type `type` opens in with Tag 2: the bill
    // window for 1 to 4, 11 and 13, the dispatch window for 20 to 23, 30 and 31, the stock
    // document window for 41 and 42, the customs declaration for 130 and the manufacturing
    // operations for 200 and 203; empty for any other type.
    static QString documentWindowOf(int type);

    Platform::Dataset QInvSader, QInvWared, QInvSaderSum, QInvWaredSum, QInvPrcs, QAvrPrice;
};

} // namespace Stock

#pragma once

// The books of the keyboard walk's company beyond what the first run makes, so that its lists,
// statements and grids show rows as a firm's do: two journal entries that leave the customer
// owing less than he paid (a credit balance, a negative figure), a sales bill of the ready item
// with no stock bought (a negative balance). No salary is calculated, so that the salary
// windows meet the walk's employee as they always have.

#include "core/balances.h"
#include "platform/connection.h"

#include <QString>

namespace WalkBooks {

inline QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The entries 1 and 2 the fixture heads (AcDaly), given their lines: cash received from the
// customer 150.80, a sale to him of 109.00.
inline void addEntryLines(Platform::Connection &db)
{
    db.executeScript(s(
        "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2, Tr_Cur, Tr_Note) "
        "VALUES (1, 120101, 1, 150.80, 0, 1, 'مقبوضات من العميل'), "
        "(1, 120301, 2, 150.80, 0, 1, 'مقبوضات من العميل'), "
        "(2, 120301, 1, 109.00, 0, 1, 'بيع آجل'), (2, 4101, 2, 109.00, 0, 1, 'بيع آجل');"));
}

// A sales bill of four of the ready item at 10.20 to the customer, on the first of the month,
// numbered past the numbers the walk types into a new bill.
inline void addSalesBill(Platform::Connection &db, double item)
{
    db.execute(s("INSERT INTO Fbills (Bl_type, Bl_num, Bl_date, Bl_acno, Bl_name, Bl_cur, "
                 "Bl_CurPrice, Bl_total, Bl_ntotal, Bl_total2, Bl_ntotal2, Bl_pay, Bl_pay2, "
                 "Bl_redam, Bl_redam2, Bl_vatam, Bl_vatam2, Deleted, Locked) "
                 "VALUES (1, 50, :day, 120301, 'العميل الأول', 1, 1, 40.8, 40.8, 40.8, 40.8, "
                 "0, 0, 0, 0, 0, 0, 0, 0)"),
               {{s("day"), s("2026-12-01")}});
    const qint64 bill = db.scalar(s("SELECT max(Bl_SerNo) FROM Fbills")).toLongLong();
    db.execute(s("INSERT INTO Fborder (Or_BlSerNo, Or_InvNum, Or_desc, Or_qnt, Or_prc, Or_total, "
                 "Or_total2, Or_InvNo, Or_Flag) "
                 "VALUES (:bill, :item, 'أصناف عامة', 4, 10.2, 40.8, 40.8, 1, 2)"),
               {{s("bill"), bill}, {s("item"), item}});
}

// Puts the books in and re-balances the accounts and the item as the program does.
inline void putWalkBooks(Platform::Connection &db, double item)
{
    addEntryLines(db);
    addSalesBill(db, item);
    Core::RebalanceAllAccounts();
    Core::RebalanceListedItems({item});
}

} // namespace WalkBooks

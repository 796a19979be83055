#pragma once

#include "core/tacntkaed.h"

#include <QString>

#include <optional>

namespace Documents {

// The save of a bill (sales 1, sales return 2, purchase 3, purchase return 4, asset sale 11,
// asset purchase 13) as the bill window and the maintenance tools run it, on the current row of
// DataModule1->fbills with its held lines (core/documentedits.h). Everything typed reaches the
// file in the one transaction of Core::SaveDocument, or not at all.

// Loads what the bill window's showing loads for its save: DataModule1->BillCashAccount (the
// cash account of the current bill, Core::GetCashAccount) and DataModule1->CommissionAccount
// (fixed account 22, 0 when it is not set).
void LoadBillAccounts();

// The profit of the current sales bill from its lines (the dataset's rows): the local net sale
// value Or_Prc11 x Or_qnt less the cost at the last purchase price Finmast.m_Lprpr x Or_qnt,
// both over the lines whose item has a last purchase price above 0; 0 when none has.
double BillProfit();

// Saves the current bill. While it is being added or edited (DataModule1->BrowseMode false):
// recomputes its totals (ApplyBillTotals), clears the printed mark and the window class
// (Bl_flag, Bl_Class 0), marks it a cash bill (Bl_HPay 1) when its account is the bill cash
// account and not one (0) otherwise, fills the local cash amount Bl_CashAm2 (with the cash
// settlement on), the local amounts of an asset sale's extra lines (Be_Amnt2) and the profit of
// a sales bill (Bl_offer); then Core::SaveDocument checks the user's right and the header,
// numbers a new bill, posts its entry, re-balances its items, writes the counter of a new bill
// and makes the automatic manufacturing of a sale, all in one transaction. Leaves the bill
// browsing (BrowseMode true, NewRecordMode false). A stored bill that may not change
// (Core::DocumentMayChange: locked, printed under a type that forbids changes after printing,
// dated in a closed period) is refused ("المستند مقفل ولا يمكن تعديله"). A refusal is thrown
// as a RuleError with the
// message to show (StaleRowError when another user saved the bill meanwhile; it is then shown
// again as stored); nothing is written and the typed bill stays as it was.
void SaveBill(Core::TAcntKaed &kaed);

// The same for a bill made from dispatch `sourceDispatch` (see StartBillFromDispatch): in the
// save's one transaction the dispatch (BL_bill) and every line of it (Or_bill) are marked as
// billed by the new bill; nothing is marked when the save is refused.
void SaveBill(Core::TAcntKaed &kaed, qint64 sourceDispatch);

// Fills the new bill being added (the current row of DataModule1.fbills, appended and numbered
// as the New button does) from dispatch `dispatch`: the dispatch's account, name, address,
// taxpayer number, currencies and rates and project; Bl_order := the dispatch's serial; the
// dispatch's date when the bill's is earlier; for a dispatch (not an order, PrevDocType below
// 50) the note "إرسالية " with its number and date; then a line for each of its lines with its
// item, description, unit, sizes, quantities, prices, discount, total, expiry date, store and
// original number, and the totals. Nothing reaches the file before the save. A serial that is
// no dispatch is refused (" خطأ : لم أجد السجل" with the serial), nothing changed.
void StartBillFromDispatch(qint64 dispatch);

// Saves stored bill `serial` again as the maintenance tools do, without a window and without
// asking anything: fbills is moved to it (its filter removed), the cash and commission
// accounts are loaded as the window's showing loads them, its totals are recomputed from its
// lines and SaveBill runs as for an edited bill; the counter is not written. Returns the
// refusal's message (nothing written for that bill), or nothing when it was saved. A serial
// that is not a bill is refused with " خطأ : لم أجد السجل" and the serial.
std::optional<QString> ResaveBill(qint64 serial);

// The voucher type the bill's voucher button enters for bill type `type`: a receipt voucher
// (57) for sales, purchase returns and asset sales (1, 4, 11), a payment voucher (58) for sales
// returns, purchases, asset purchases and customs declarations (2, 3, 13, 130); 0 for any other
// type.
int BillVoucherType(int type);

// What closing the bill window did with the current bill.
struct BillCloseResult
{
    enum Outcome { Nothing, Discarded, Saved, Kept, Refused };
    Outcome outcome = Nothing;
    QString message;   // to show, when not empty
};

// The bill window's closing rules. A bill being added (DataModule1->NewRecordMode) without a
// number or a gross amount, without an account, or with a payable of 0 is discarded ("بيانات
// الفاتورة غير كاملة" / the check's text, with "تم إلغائها" or "سيتم إلغائها"). A stored bill
// that fails these checks is never deleted: its unsaved changes are dropped and it stays as
// stored (Kept, with the check's text). Otherwise a bill still being added or edited is saved
// (Saved), or, when the save refuses, its changes are dropped (Refused, with the refusal).
BillCloseResult CloseBill(Core::TAcntKaed &kaed);

} // namespace Documents

#pragma once

#include "documents/billdeliveries.h"

#include "core/tacntkaed.h"

#include <QDate>
#include <QString>

namespace Documents {

// The documents of the dispatch window: sales dispatch 20, purchase dispatch 21, return
// dispatches 22 and 23, internal transfers 30 (out) and 31 (in), distribution dispatch 32,
// customer and supplier orders 60 and 61, quotations 62 and 63. Each is the current row of
// DataModule1->fbills with its held lines in fborder (core/documentedits.h): nothing typed
// reaches the file before the save.

// Whether `type` is one of the eleven types above; a transfer (30, 31).
bool IsDispatchType(int type);
bool IsTransferType(int type);

// The total of the current document from its lines as the datasets show them (held lines
// included): Bl_total := the sum of Or_total, Bl_total2 := the sum of the lines' local totals
// Or_total2 (each at the document's rate), rounded to the local decimals, which is what the
// posting of a sales dispatch credits.
void ApplyDispatchTotals();

// Whether saving a document of `type` with total `total` posts a journal entry: only a sales
// dispatch (20) with a total above 0, while the company posts dispatches to retail sales or the
// type's Counters.Accnt asks for an entry.
bool DispatchPosts(int type, double total);

// Saves the current document while it is being added or edited, in one transaction: the
// totals (ApplyDispatchTotals), the printed mark cleared, Core::SaveDocument (rights, number,
// the entry of a posted sales dispatch, the transfer twin, item balances, counter, automatic
// manufacturing), the removal of an entry an earlier save left when the dispatch no longer
// posts, and the consumption marks: source document `source` (a conversion, whole) and the
// lines `picks` took through the picker get BL_bill / Or_bill := the new serial. A source
// consumed or cancelled meanwhile refuses the save, nothing written. A stored document that
// may not change (locked, printed under a no-change type, closed period) is refused
// ("المستند مقفل ولا يمكن تعديله"). Refusals are thrown as RuleError (StaleRowError when another
// user saved the document meanwhile). Leaves the document browsing.
void SaveDispatch(Core::TAcntKaed &kaed, qint64 source, SourcePicks &picks);

// What closing the dispatch window did with the current document.
struct DispatchCloseResult
{
    enum Outcome { Nothing, Discarded, Saved, Kept, Refused };
    Outcome outcome = Nothing;
    QString message;   // to show, when not empty
};

// The closing rules: a document being added without an account (transfers excepted: "رقم
// الحساب غير مسجل سيتم إلغاء الارسالية") or without lines ("لا توجد اصناف") is discarded; a
// stored one is never deleted on closing (its unsaved changes are dropped, it stays as saved).
// Otherwise a document still being added or edited is saved (SaveDispatch with `source` and
// `picks`); a refused save drops the changes and returns the refusal.
DispatchCloseResult CloseDispatch(Core::TAcntKaed &kaed, qint64 source, SourcePicks &picks);

// Refuses (RuleError) when document `serial` was billed by a bill that still stands (not
// cancelled): its lines move that bill's stock, so the dispatch cannot be cancelled or erased
// before it; the message names the bill.
void CheckNotBilled(qint64 serial);
// Cancels (`mark`) or restores the current document (TDataModule1::BillMarkDeleted) after
// CheckNotBilled when cancelling.
void CancelDispatch(bool mark);
// Erases the current document with what goes with it (Core::EraseDocument: entries,
// manufacturing documents, the twin, the marks it put on its sources) after CheckNotBilled.
void EraseDispatch();

// The conversion road: quotation 62 → order 60 → dispatch 20 → bill 1, and 63 → 61 → 21 → 3.
// The type a document of `type` converts to; 0 for a type that is not converted.
int ConversionTarget(int type);

// Fills the current new document (appended and numbered as New does) from stored document
// `source` of one of `sourceTypes`: the source's date when the new one's is earlier, its
// account, name, address, taxpayer number, currencies and rates and project, Bl_order := the
// source, `notePrefix` with the source's number and date as the notes (when not empty), and a
// line for each of its lines (item, name, unit, sizes, quantities, prices, discount, total,
// expiry date, store, original number); the new lines take their stock direction from the new
// document's type. Nothing reaches the file. A source that is not found is refused
// (" خطأ : لم أجد السجل" with the serial).
void CopySourceDocument(qint64 source, const QList<int> &sourceTypes, const QString &notePrefix);

// The dispatch window's Tag 9: the current new order or dispatch filled from quotation or order
// `source` ("عرض سعر " for an order, "طلبية " for a dispatch), with its totals.
void StartDispatchFromSource(qint64 source);

// The price-list posting of a quotation (62): for each line, the customer's SalePrice row of
// the item dated the quotation's date is updated, or added, with SPrice := the line's price,
// Discount := its discount, RAmnt and AirLosePc := 0. One transaction. Returns the lines
// posted.
int PostQuotationPrices();

// Deletes the restaurant orders dated from `from` to `to` (type-20 documents of class 3) that a
// saved restaurant bill consumed, each with its entries and manufacturing documents, in one
// transaction; the pulled non-service lines of those bills move the stock instead (Or_Flag 2);
// the touched items are re-balanced. Open orders and other type-20 documents stay. Administrators only (RuleError otherwise, nothing deleted). Returns the orders
// deleted.
int DeleteRestaurantOrders(const QDate &from, const QDate &to);

} // namespace Documents

#pragma once

#include "documents/billsave.h"

#include "core/tacntkaed.h"
#include "platform/report/report.h"

#include <QList>
#include <QString>

#include <optional>

namespace Documents {

// The point of sale: quick bills typed at a counter by scanning barcodes or picking items from
// the tabs of item groups. Sales bills (1), sales returns (2), purchase bills (3) and purchase
// returns (4), all of class 4 (Bl_Class), in the local currency. The document is the current row
// of DataModule1->fbills with its held lines in fborder (core/documentedits.h): nothing typed
// reaches the file before the save.
//
// Prices: a sales bill takes the item's first sale price (M_slpr1), returns and purchases its
// last purchase price (M_lprpr). Whatever route a price takes into a line (a scan, a double-click
// on an item, the item search, typing it in the price column), a bill whose prices include VAT
// (Bl_IncVat 1) keeps it net of VAT when VAT is not taken from the total
// (DataModule1->VatFromTot off): divided once by the VAT factor (PointOfSaleLinePrice).
//
//     Documents::StartPointOfSaleDocument();          // after New appended and numbered the bill
//     Documents::ScanPointOfSaleCode(code);            // each scan: one line, totals recomputed
//     Documents::SavePointOfSale(kaed);                // one transaction

// Whether `type` is a point-of-sale document type (1 to 4).
bool IsPointOfSaleType(int type);

// Puts the new document's point-of-sale defaults in place (after New appended and numbered it):
// the account (DataModule1->RetailSalesAccount when above 0, else the cash account), prices
// including VAT (Bl_IncVat 1), class 4, the VAT percent of the type's Counters row, and no
// service percent (the service a new sales bill takes from the company options is a
// restaurant's).
void StartPointOfSaleDocument();

// An item as the point of sale adds it.
struct PointOfSaleItem
{
    double number = 0;        // M_NUM
    QString name;             // M_name
    QString barcode;          // M_orgn
    double salePrice = 0;     // M_slpr1
    double lastPurchase = 0;  // M_lprpr
    double balance = 0;       // M_LBAL
};

// The item numbered `number`, or the one whose barcode (M_orgn) is `code` (read as a scanner's
// text, platform/devices/scannedtext.h); nothing when there is none. One indexed look-up each.
std::optional<PointOfSaleItem> PointOfSaleItemByNumber(double number);
std::optional<PointOfSaleItem> PointOfSaleItemByBarcode(const QString &code);

// The price a line of document type `type` takes for `item`: for sales bills its sale price
// (M_slpr1, which includes VAT) as PointOfSaleLinePrice keeps it; for returns and purchases its
// last purchase price (M_lprpr, the cost net of VAT as purchases store it), raised by the VAT
// factor only when the lines of a VAT-inclusive bill keep VAT (VAT taken from the total).
double PointOfSaleItemPrice(const PointOfSaleItem &item, int type);

// The price a line of the current document keeps for a price that includes VAT: divided by the
// VAT factor of the bill's VAT percent when its prices include VAT and VAT is not taken from the
// total; `price` itself otherwise. Every route of such a price into a line (a scan, a
// double-click, the item search, typing) goes through it once.
double PointOfSaleLinePrice(double price);

// Adds one unit of `item` to the current document: the line being inserted when it has no item
// yet (the empty line the cursor waits on), else a new line, with its item, barcode, name,
// quantity 1, PointOfSaleItemPrice, no discount, its total and, in "سعر البيع", the item's
// sale price; then the totals. The line is posted (held).
void AddPointOfSaleItem(const PointOfSaleItem &item);

// A scanned code: adds its item (AddPointOfSaleItem) and returns true, or returns false, changing
// nothing, when no item has that barcode.
bool ScanPointOfSaleCode(const QString &code);

// A price typed in the price column of the current line: the line keeps it as
// PointOfSaleLinePrice gives it, its net price and total follow, and the totals are recomputed.
// Nothing changes when `typed` equals `previous` (the price the line had).
void TypePointOfSalePrice(double typed, double previous);

// Whether the current line is the empty line the cursor waits on for the next scan: a line
// being added that has no item yet.
bool IsWaitingPointOfSaleLine();

// +1 (`step` 1) or -1 (`step` -1) on the current line: the quantity rounded to a whole number
// (half to even), plus or minus one; a quantity of 1 is not lowered. The net price and total
// follow, then the totals. On the empty line waiting for the next scan the step is the last
// line's (the waiting line is given up; the window opens it again). False when nothing changed
// (no line, or 1 lowered).
bool StepPointOfSaleQuantity(int step);

// The amount to pay typed by the user: the discount that brings the bill to it (with no discount
// percent; a percent recomputes the discount instead), then the totals. A discount needs the
// price right of the type: without it the typed amount is refused ("ليس لديك صلاحية الخصم"),
// nothing changed.
void TypePointOfSalePayable(double payable);

// The rights the save checks, whatever the window let through: a line whose price differs from
// the price its item gives (PointOfSaleItemPrice) needs the price
// right of the type (UserFinDetail.UpdPrices, All, or an administrator), refused with "ليس لديك
// صلاحية تعديل الأسعار" and the item's name; a discount (Bl_redam or Bl_redpc, also one made
// from a typed amount to pay) needs the same right, refused with "ليس لديك صلاحية الخصم".
void RequirePointOfSaleRights();

// Saves the current point-of-sale document while it is added or edited, in one transaction:
// the rights (RequirePointOfSaleRights), the totals recomputed from its lines, class 4, the
// printed mark cleared, a sales bill's cash stamp (Bl_HPay 1 on the cash account) and profit
// (Bl_offer), a purchase bill's item prices (M_slpr1 from "سعر البيع" when above 0, M_lprpr
// from the line's local price net of VAT Or_prc11, M_lprdt from the date), then Core::SaveDocument (right to add or edit,
// number, entry, item balances re-balanced, counter). Refused without an account ("يجب تسجيل
// رقم الحساب"), a sales bill without an amount to pay above 0 ("مبلغ الفاتورة غير صحيح"), a
// stored document that may not change. A refusal is a RuleError; nothing is written and the
// typed document stays as it was. Leaves the document browsing.
void SavePointOfSale(Core::TAcntKaed &kaed);

// Closing the window: a document being added without a number or a total is discarded ("بيانات
// الفاتورة غير كاملة" and "تم إلغائها"), one being added with nothing to pay or without a whole
// account number is discarded without a message; a stored document is never deleted (its
// unsaved changes are dropped). Otherwise a document being added or edited is saved.
BillCloseResult ClosePointOfSale(Core::TAcntKaed &kaed);

// Erases the current document for good (administrators; Core::EraseDocument: lines, entry and
// links, the item balances re-balanced), then browsing. A sale never saved is given up instead:
// nothing stored is erased. A refusal (no right) is a RuleError; nothing changes then.
void ErasePointOfSale();

// The item groups (top-level items shown in the menu, M_ShowInMenu) and the items of a group,
// all of them or those whose name contains `search`.
struct PointOfSaleGroupItem
{
    double number = 0;
    QString name;
    double balance = 0;
    double salePrice = 0;
};
QList<PointOfSaleGroupItem> PointOfSaleGroups();
QList<PointOfSaleGroupItem> PointOfSaleGroupItems(double group, const QString &search = QString());

// The report of the current document: the roll-paper receipt frBillPrintSmall when the type's
// Counters.BillPrintSmall is set, else the A5 bill BillPrintA5M; the variables of every bill
// layout and "ItemsCount" (the number of lines). Printing marks the document printed. A type
// without its Counters row is refused ("لم أستطيع قراءة عداد الفاتورة").
Platform::Report PointOfSaleReport();

// Prints `report` straight to the CUPS queue `queue` (the workstation's receipt printer; empty:
// the default printer), without a preview and without changing the default printer; the printed
// mark follows a successful print. A queue that is not installed is named in a message ("الطابعة
// غير موجودة: ") and the default printer takes the receipt. Returns whether it printed.
bool PrintPointOfSaleReceipt(Platform::Report &report, const QString &queue);

} // namespace Documents

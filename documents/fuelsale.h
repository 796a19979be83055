#pragma once

#include "documents/billsave.h"

#include "core/tacntkaed.h"
#include "platform/report/report.h"

#include <QString>

#include <optional>

class TDataModule1;

namespace Documents {

// The fuel-station sale: a sales bill (type 1) of class 1 that bills a shift from its pumps'
// meter readings. Its lines (DataModule1.fborder) are fuels per pump (Or_InvNo) with the
// previous (Or_Height) and current (Or_Width) reading; its credit sales are BlAcNext rows
// (Be_Next customer, InVNum item, Be_Amnt2 quantity, Be_Amnt22 price, Be_Amnt1 amount). What
// is neither credit sale nor price difference is the cash part, debited to the bill's own
// account Bl_acno, the cash box. Nothing reaches the file before SaveFuelSale.
//
//     Documents::FuelLines lines(*DataModule1);
//     lines.cellEntered();                          // entering a cell, changing rows
//     const FuelExit exit = lines.leave(field);     // leaving a column of a fuel line
//     Documents::ApplyFuelTotals();                 // after a line or a credit sale changed
//     Documents::SaveFuelSale(kaed);                // F8

// What leaving a column of a fuel line or a credit sale asks of the window.
struct FuelExit
{
    enum Search { NoSearch, SearchItem, SearchAccount };
    bool allowed = true;        // the cursor may leave the cell
    QString focusField;         // the column to select instead, when not empty
    Search search = NoSearch;   // open a search for the row's item or account
    bool totals = false;        // recompute the bill's totals (ApplyFuelTotals)
};

// The rules of the fuel lines grid, run when the user leaves a column of the current line.
// The item must exist (it takes its sale price) and have a pump (its first sub-store when none
// is typed, which brings the pump's last reading through the data module); the pump must be one
// of the item's sub-stores; the quantity is required; a changed reading gives the quantity
// (current - previous, when the current reading is the greater) and the line total
// (quantity x net price, rounded to the price decimals); a changed price is taken net of
// VAT once when prices include VAT and VAT is not taken from the total. Messages go through
// the message service.
class FuelLines
{
public:
    explicit FuelLines(TDataModule1 &dataModule);

    // Remembers the line's item, readings and price, to tell later what the user changed.
    void cellEntered();
    // Runs the rules of leaving column `field` (a column name of Fborder).
    FuelExit leave(const QString &field);

private:
    void editLine();
    void lineTotal();

    TDataModule1 &m_dm;
    double m_previous = 0;
    double m_current = 0;
    double m_price = 0;
};

// The rules of the credit-sales grid (DataModule1.BlAcNext), run when the user leaves a column
// of the current row: the account must be a whole number of the chart (its name shown in
// AcDesc), the quantity is required, the item takes the price of the bill's first line of that
// item ("خطأ: الصنف غير مسجل في المبيعات 2" when the bill has none), and a changed quantity,
// price or amount gives the amount = quantity x price rounded to 2 decimals, in a currency of 3
// decimals too (an amount of 100 typed at 1.90 gives 52.632 and stays 100).
class FuelCredits
{
public:
    explicit FuelCredits(TDataModule1 &dataModule);

    FuelExit leave(const QString &field);

private:
    TDataModule1 &m_dm;
};

// The price difference of the credit sales of the current bill (rows of BlAcNext, held ones
// included): each credit row counts once, against the first fuel line of its item, when its
// price differs from that line's price: quantity x line price - amount. Rounded to the bill
// currency's decimals; below 0 when customers paid more than the pump price.
double FuelPriceDifference();

// Recomputes every amount of the current fuel-station bill from its rows (held ones included)
// and writes what changed into the bill row (left in edit): gross, net, VAT and payable from
// the lines' totals (computeBillTotals, without discount or service; the gross taken net of
// VAT when prices include it and VAT is taken from the total), their local copies, the credit
// total Bl_expnc1, the price difference Bl_redam and the cash part
// Bl_CashAm = Bl_pay - Bl_redam - Bl_expnc1, with their local copies (Core::FuelSaleLocalParts).
// The line being edited and the credit row being edited are posted first. Refuses a VAT
// percent outside 0 to 100 with a RuleError, nothing changed.
void ApplyFuelTotals();

// Saves the current fuel-station bill. While it is added or edited: the lock of a stored bill
// (RequireDocumentMayChange), its account ("يجب تسجيل رقم الحساب"), then its amounts
// (ApplyFuelTotals), the printed mark cleared, the class kept 1, the profit (BillProfit); then
// Core::SaveDocument checks the user's right, the rates and the payable, numbers a new bill,
// posts its entry (Core::PostBillEntry: refused when it would not balance, naming why),
// re-balances its items and writes the counter of a new bill, all in one transaction. Leaves
// the bill browsing. A bill only browsed is not saved again. Refusals are RuleErrors; nothing
// is written and the typed bill stays as it was.
void SaveFuelSale(Core::TAcntKaed &kaed);

// Saves stored fuel-station bill `serial` again as the maintenance tools do (ResaveDocument).
std::optional<QString> ResaveFuelSale(qint64 serial);

// What closing the window leaves of the current bill: without a number (or number 0), an
// account or a payable it cannot be kept ("رقم الفاتورة غير مسجل", "رقم الحساب غير مسجل",
// "مبلغ الفاتورة صفر لا يمكن تسجيلها"): a bill being added is dropped with "سيتم إلغائها",
// a stored one keeps what was saved. Otherwise a bill being added or edited is saved.
BillCloseResult CloseFuelSale(Core::TAcntKaed &kaed);

// The filter of DataModule1.fbills that shows the fuel-station bills only ("bl_type = 1 and
// bl_class = 1"): the window walks them, after New too.
QString FuelSaleFilter();

// The print of the current fuel-station bill: the report and whether the bill type's Counters
// row gave its titles.
struct FuelSalePrint
{
    Platform::Report report;
    bool titlesFound = true;
};

// The print of the current fuel-station bill in its layout BillPrintPetrol, with the bill's
// variables (billReport: amount in words, titles, original or copy, currency, cash or credit,
// decimals). Printing leaves the printed mark as it is. Without the type's Counters row the
// report still prints, with empty titles, and titlesFound is false: the window reports it.
FuelSalePrint FuelSaleReport();

} // namespace Documents

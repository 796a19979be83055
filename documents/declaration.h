#pragma once

#include "documents/billlines.h"
#include "documents/billsave.h"

#include "core/tacntkaed.h"

#include <QString>

#include <optional>
#include <vector>

namespace Documents {

// Customs declarations (type 130): goods imported from a supplier, the current row of
// DataModule1->fbills with its lines in fborder (Or_total the line in the declaration's
// currency without customs, Or_total2 in local currency, Or_prc11 the local unit price with
// customs, Or_qnt3 the local unit cost with the declaration's expenses). Its four expenses
// (Bl_expnc1 to Bl_expnc4) are spread over the lines into Or_qnt3, which the item re-balancing
// takes as the items' last purchase price; they are not part of the entry.

// A line as the allocation sees it.
struct DeclarationLine
{
    double quantity = 0;      // Or_qnt
    double localPrice = 0;    // Or_prc11
    double localTotal = 0;    // Or_total2
};

// The unit cost with expenses of each line (Or_qnt3): its share of `expenses` per unit added to
// its local price, rounded to `decimals` (the decimals local prices show in), so that the cost
// the line shows is the one the item keeps as its last purchase price (12.08, not
// 12.0796136...). The shares follow the lines' local totals; with a local total of 0 they
// follow the quantities; a line of quantity 0 (or no expenses) keeps its local price. Nothing
// divides by 0.
std::vector<double> allocateExpenses(const std::vector<DeclarationLine> &lines, double expenses,
                                     int decimals);

// The header totals of a declaration from its lines.
struct DeclarationTotalsInput
{
    double linesTotal = 0;       // sum of Or_total
    double linesTotal2 = 0;      // sum of Or_total2
    double discountPercent = 0;  // Bl_redpc
    double vatPercent = 0;       // Bl_vatpc
    int decimals = 2;            // the declaration's currency
    int localDecimals = 2;
};
struct DeclarationTotals
{
    double total = 0, discount = 0, net = 0, vat = 0, payable = 0;         // Bl_total ...
    double total2 = 0, discount2 = 0, net2 = 0, vat2 = 0, payable2 = 0;    // Bl_total2 ...
};
// Each currency on its own: total, discount (total x percent) and VAT (net x percent) each
// rounded to the currency's decimals; net = total - discount, payable = net + VAT.
DeclarationTotals computeDeclarationTotals(const DeclarationTotalsInput &input);

// Recomputes the current declaration: its header totals from the lines (the line being edited
// is posted first) and every line's Or_qnt3 from the expenses, written into the datasets (held
// until the save). Run after any line, expense or percent change and by the save, so that the
// stored cost is never stale. Refuses a VAT percent outside 0 to 100, nothing changed.
void ApplyDeclarationTotals();

// The rules of the declaration window's line grid, run when the user leaves a column of the
// current line of DataModule1.fborder: the item must be given and exist (a missing one deletes
// the line, "رقم الصنف غير موجود"), the quantity is required ("يجب تسجيل الكمية"), a line left
// without customs percent takes the one remembered from the last line whose whole, non-zero
// percent was typed, a price typed under prices that include VAT is kept net of it (once), and
// leaving any column but the cost and the expiry date recomputes the declaration
// (ApplyDeclarationTotals). Refusals are returned; messages go through the message service.
class DeclarationLines
{
public:
    // Forgets the remembered customs percent (the window is shown).
    void reset() { m_customs = 0; }
    // Keeps the line's price as it is now, to tell later whether the user changed it.
    void cellEntered();
    BillLineExit leave(const QString &field);

private:
    double m_customs = 0;
    double m_price = 0;
};

// Saves the current declaration: while it is being added or edited, ApplyDeclarationTotals;
// then Core::SaveDocument (right, account, rates under every Tag, a total above 0, number,
// purchase entry, item balances with the new costs, counter of a new declaration) in one
// transaction. A stored declaration that may not change is refused. RuleError on a refusal,
// nothing written.
void SaveDeclaration(Core::TAcntKaed &kaed);

// Saves stored declaration `serial` again as the maintenance tools do (Core::ResaveDocument).
std::optional<QString> ResaveDeclaration(qint64 serial);

// The declaration window's closing rules (CloseDocument): without account ("رقم الحساب غير
// مسجل") or total ("مبلغ الفاتورة صفر لا يمكن تسجيلها") a new declaration is discarded.
BillCloseResult CloseDeclaration(Core::TAcntKaed &kaed);

} // namespace Documents

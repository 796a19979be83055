#pragma once

#include <optional>
#include <vector>

namespace Documents {

// The amounts of a document that is one amount before VAT, its VAT and its total, without item
// lines: debit and credit notes (51 to 54), discount vouchers (55, 56) and expense bills (50).
// Net and VAT are rounded each to the document currency's decimals and the total is their sum;
// the local copies are net and VAT each times the rate rounded to the local decimals, and the
// local total their sum, so that the document's entry balances to the last unit.

struct AmountTotals
{
    double net = 0;       // Bl_ntotal
    double vat = 0;       // Bl_vatam
    double payable = 0;   // Bl_pay
    double net2 = 0;      // Bl_ntotal2
    double vat2 = 0;      // Bl_vatam2
    double payable2 = 0;  // Bl_pay2
};

// How the amounts are read and rounded.
struct AmountTotalsInput
{
    double vatPercent = 0;   // Bl_vatpc, 0 to 100
    bool foreign = false;    // Bl_cur above 1
    double rate = 1;         // Bl_CurPrice of a foreign document
    int decimals = 2;        // decimals of the document's currency
    int localDecimals = 2;   // decimals of the local currency
};

// The amount typed first: VAT = net x percent / 100 rounded; total = net + VAT.
AmountTotals amountsFromNet(double net, const AmountTotalsInput &input);
// The total typed first: net = total / (1 + percent / 100) rounded; VAT = total - net.
AmountTotals amountsFromTotal(double total, const AmountTotalsInput &input);

// The local amounts of lines whose document-currency amounts add up to the document's net:
// each amount times `rate` rounded to `localDecimals`; the line of the largest amount then takes
// what the rounding left between their sum and `localNet`, so that they add up to it exactly.
// Lines of amount 0 stay 0; with no line above 0, or no `localNet` (lines that do not add up to
// the net yet), the amounts are only converted.
std::vector<double> localLineAmounts(const std::vector<double> &amounts, double rate,
                                     int localDecimals, std::optional<double> localNet);

// The amounts of the current row of DataModule1->fbills (Bl_ntotal, Bl_vatpc, Bl_vatam, Bl_pay
// and their local copies Bl_ntotal2, Bl_vatam2, Bl_pay2), written into the row (left in edit
// when anything changed):
// - Net: the amount before VAT or the VAT percent was typed; computed from the net when it is
//   filled (an empty percent counts as 0), else only the local copies;
// - Total: the total was typed; computed from the total when the net is empty or 0 (an amount
//   below 1 is an amount), else only the local copies;
// - Save: computed from the net when it is above 0, else from the total; a total that already
//   is the net plus its VAT is kept.
// A discount voucher (55, 56) has no VAT: its net is its total (Bl_pay), its VAT 0.
// Refuses a VAT percent outside 0 to 100 ("نسبة الضريبة يجب أن تكون من 0 إلى 100"), nothing
// changed.
enum class AmountTyped { Net, Total, Save };
void ApplyAmountTotals(AmountTyped typed);

// The rounding of the current document of DataModule1->fbills: its VAT percent, currency,
// rate and decimals.
AmountTotalsInput currentAmountInput();

} // namespace Documents

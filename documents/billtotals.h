#pragma once

#include <optional>

namespace Documents {

// The header amounts of a bill computed from its lines: gross, discount, net, service, VAT and
// payable in the bill's currency, and their local copies. Each amount is worked out in full from
// the one before it (the discount from the gross, the service from the net, VAT from both), and
// only the amounts kept are rounded to the currency's decimals, so that a rounded discount
// never moves the VAT or the payable. The discount and the payable are made of the rounded
// parts, so that net = gross - discount and payable = net + service + VAT hold to the last
// unit, in the bill's currency and in local currency alike (the journal entry of the bill then
// balances exactly). A bill whose prices include VAT asks what its lines come to with VAT: its
// payable is that amount rounded, and VAT is what the rounded net and service leave of it (a
// shelf price of 2.50 at 16 % pays 2.50: net 2.16, VAT 0.34).

// What the totals are computed from.
struct BillTotalsInput
{
    double linesTotal = 0;         // the sum of the line totals, not rounded
    // The gross a stored bill keeps while its lines are as stored (see ApplyBillTotals); without
    // it the gross is linesTotal (net of VAT) rounded.
    std::optional<double> keptGross;
    double discountPercent = 0;    // Bl_redpc; above 0 the discount is the gross times it
    double discountAmount = 0;     // Bl_redam as typed, used when there is no percent
    double servicePercent = 0;     // Bl_expnc1
    double vatPercent = 0;         // Bl_vatpc, 0 to 100
    bool vatInLines = false;       // the line totals include VAT that the gross leaves out
    bool pricesIncludeVat = false; // Bl_IncVat 1: the prices typed or taken include VAT
    double rate = 1;               // Bl_CurPrice of a foreign bill; 1 for a local one
    bool foreign = false;          // Bl_cur above 1
    int decimals = 2;              // decimals of the bill's currency
    int localDecimals = 2;         // decimals of the local currency
    bool wholePayable = false;     // the payable is rounded to a whole number
    std::optional<double> typedPayable; // a payable the user typed (kept unless a percent is set)
    double minimumNet = 0;         // a restaurant bill's minimum charge: the net is not below it
};

// The amounts written into the bill (columns in brackets).
struct BillTotals
{
    double gross = 0;       // Bl_total
    double discount = 0;    // Bl_redam
    double net = 0;         // Bl_ntotal
    double service = 0;     // Bl_expnc2
    double vat = 0;         // Bl_vatam
    double payable = 0;     // Bl_pay
    double gross2 = 0;      // Bl_total2
    double discount2 = 0;   // Bl_redam2
    double net2 = 0;        // Bl_ntotal2
    double service2 = 0;    // Bl_expnc3
    double vat2 = 0;        // Bl_vatam2
    double payable2 = 0;    // Bl_pay2
};

// Computes the totals:
// - gross G = the lines' total in full (divided by the VAT factor when the lines include VAT),
//   rounded: lines of 2.155172 each make 6.47 for three, however each line shows;
// - discount D = G x percent / 100 when a percent is set, else the typed amount; a discount not
//   below the gross (or below 0) is cleared; net N = G - D;
// - service S = N x service percent / 100, VAT V = (N + S) x VAT percent / 100; N, S and V
//   are then rounded, the discount kept is G - N rounded and payable = N + S + V (10 % of
//   56.25 with 16 % VAT: N 50.625 -> 50.62, D 5.63, V 8.10, payable 58.72); a net below the
//   minimum charge (minimumNet) is raised to it, before the service and VAT are taken from it;
// - prices that include VAT (pricesIncludeVat, a VAT percent above 0): the payable is what the
//   lines come to with VAT in full, less the discount (a percent taken from the lines' total in
//   full) and with the service, rounded; VAT takes what the net and the service leave of it;
// - a typed payable (no discount percent) sets the discount that brings the bill to it,
//   D = G - payable / ((1 + service%) (1 + VAT%)), and stays as typed: V takes the remainder;
//   a whole-number payable stays whole in the same way (when VAT would go below 0, the
//   discount takes the shortfall and VAT is 0);
// - local copies: G, N, S and V in full times the rate, each rounded to the local decimals;
//   the discount and the payable are made of them as above (the remainder of a kept payable
//   goes to the local VAT too).
// Pure function; refuses nothing (see checkVatPercent).
BillTotals computeBillTotals(const BillTotalsInput &input);

// Whether a VAT percent can be used: from 0 to 100.
bool isValidVatPercent(double percent);

// The minimum charge of the current bill: for a restaurant sales bill (type 1, class 3) of a
// company that charges one, Bl_AdultNo x DataModule1.MinChargeAdult + Bl_ChildNo x
// DataModule1.MinChargeChild; 0 otherwise.
double BillMinimumCharge();

// Recomputes the totals of the current bill of DataModule1->fbills from its lines in
// DataModule1->fborder (read from the dataset's rows, so held lines count) and writes them into
// the bill row, which is left in edit when anything changed (a post or the save writes it).
// The line being edited is posted first. `typedPayable`: the payable the user just typed.
// Every bill, the till's, the restaurant's and one whose prices include VAT alike, takes its
// gross from its lines' totals in full, so that the same lines come to the same amounts
// wherever they are sold. A till sale or a bill whose prices include VAT stored when such a
// bill's gross was the sum of its lines' totals as each showed them keeps that gross while its
// lines are as stored: saved again, it keeps the amounts it was issued with and its entry.
// Both the handlers of the bill window and the save use this one routine. Refuses a VAT
// percent outside 0 to 100 with a RuleError, nothing changed.
void ApplyBillTotals(std::optional<double> typedPayable = std::nullopt);

// The decimals amounts of currency `currency` are kept in: the local decimals for the local
// currency (1), else CurTypes.Cur_Frctn (2 when it is not 2, 3 or 4).
int currencyDecimals(int currency);

} // namespace Documents

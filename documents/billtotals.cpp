#include "billtotals.h"

#include "documentrules_p.h"

#include "core/documentedits.h"
#include "core/tdatamodule1.h"
#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <QString>
#include <QVariant>

#include <cmath>
#include <utility>
#include <vector>

namespace Documents {

using namespace Rules;

namespace {

// The payable kept as it is (typed or whole): VAT takes what the net and the service leave of
// it; when that would be below 0 (a payable rounded down under a small VAT) the discount takes
// the shortfall instead and VAT is 0.
void keepPayable(double payable, double &discount, double &net, double service, double &vat,
                 int decimals)
{
    vat = Platform::roundTo(payable - net - service, decimals);
    if (vat < 0) {
        discount = Platform::roundTo(discount - vat, decimals);
        net = Platform::roundTo(net + vat, decimals);
        vat = 0;
    }
}

} // namespace

bool isValidVatPercent(double percent)
{
    return percent >= 0 && percent <= 100;
}

BillTotals computeBillTotals(const BillTotalsInput &input)
{
    const int n = input.decimals;
    auto round = [n](double value) { return Platform::roundTo(value, n); };
    const double factor = 1 + input.vatPercent / 100;
    BillTotals t;
    const double gross = input.vatInLines ? input.linesTotal / factor : input.linesTotal;
    t.gross = round(input.keptGross.value_or(gross));

    // The discount, net, service and VAT in full, each taken from the one before it; only the
    // amounts kept are rounded, below.
    bool keepTyped = false;
    double discount = 0;
    if (input.discountPercent > 0) {
        discount = t.gross * input.discountPercent / 100;
    } else if (input.typedPayable) {
        const double serviceFactor = 1 + input.servicePercent / 100;
        discount = round(t.gross - *input.typedPayable / (factor * serviceFactor));
        keepTyped = discount >= 0 && discount < t.gross;
    } else {
        discount = round(input.discountAmount);
    }
    if (discount >= t.gross || discount < 0)
        discount = 0;
    double net = t.gross - discount;
    const bool raised = input.minimumNet > 0 && round(net) < round(input.minimumNet);
    if (raised)
        net = round(input.minimumNet);
    auto serviceOf = [&input](double amount) {
        return input.servicePercent != 0 ? amount * input.servicePercent / 100 : 0;
    };
    const double service = serviceOf(net);
    const double vat = (net + service) * input.vatPercent / 100;

    // The net, service and VAT rounded; the discount is what the gross loses to the net, the
    // payable their sum.
    t.net = round(net);
    t.discount = raised ? round(discount) : round(t.gross - t.net);
    t.service = round(service);
    t.vat = round(vat);
    t.payable = round(t.net + t.service + t.vat);
    // Prices with VAT: what the lines come to with VAT, worked out from the lines in full (not
    // from the rounded gross), is what the customer pays.
    const bool included = input.pricesIncludeVat && input.vatPercent > 0 && !keepTyped;
    if (included) {
        const double includedNet = raised                                  ? net
            : input.discountPercent > 0 && discount > 0 ? gross - gross * input.discountPercent / 100
                                                        : gross - discount;
        t.payable = round((includedNet + serviceOf(includedNet)) * factor);
    }
    const bool whole = input.wholePayable && t.payable > 1;
    if (keepTyped)
        t.payable = round(*input.typedPayable);
    else if (whole)
        t.payable = Platform::roundTo(t.payable, 0);
    const bool kept = keepTyped || whole || included;
    if (kept)
        keepPayable(t.payable, t.discount, t.net, t.service, t.vat, n);

    // The local copies of the amounts in full, rounded the same way.
    const int local = input.localDecimals;
    const double rate = input.foreign ? input.rate : 1;
    auto toLocal = [local, rate](double value) { return Platform::roundTo(value * rate, local); };
    t.gross2 = input.keptGross ? toLocal(t.gross) : toLocal(gross);
    t.net2 = keepTyped || whole ? toLocal(t.net) : toLocal(net);
    t.discount2 = raised ? toLocal(discount) : Platform::roundTo(t.gross2 - t.net2, local);
    t.service2 = toLocal(service);
    t.vat2 = toLocal(vat);
    t.payable2 = Platform::roundTo(t.net2 + t.service2 + t.vat2, local);
    if (kept) {
        // The kept payable in local currency (whole again for a whole payable); the local VAT
        // takes the remainder.
        t.payable2 = !input.foreign ? t.payable
            : whole                 ? Platform::roundTo(t.payable * rate, 0)
                                    : toLocal(t.payable);
        keepPayable(t.payable2, t.discount2, t.net2, t.service2, t.vat2, local);
    }
    return t;
}

int currencyDecimals(int currency)
{
    TDataModule1 &dm = module();
    if (currency <= 1)
        return dm.LocalDecimals;
    const QVariant decimals = dm.connection().scalar(
        text("SELECT Cur_Frctn FROM CurTypes WHERE Cur_Code = :c"), {{text("c"), currency}});
    const int value = decimals.isNull() ? 2 : decimals.toInt();
    return value >= 2 && value <= 4 ? value : 2;
}

double BillMinimumCharge()
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    if (!dm.MinCharge || !bill.isActive() || bill.isEmpty()
        || bill.field(text("Bl_type")).asInt() != 1 || bill.field(text("Bl_Class")).asInt() != 3)
        return 0;
    return bill.field(text("Bl_AdultNo")).asFloat() * dm.MinChargeAdult
        + bill.field(text("Bl_ChildNo")).asFloat() * dm.MinChargeChild;
}

void ApplyBillTotals(std::optional<double> typedPayable)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive() || bill.isEmpty())
        return;
    Platform::Dataset &lines = dm.fborder;
    if (!lines.isActive())
        lines.open();
    Platform::storeTypedRow(lines);

    auto number = [&bill](const char *name) { return bill.field(text(name)).asFloat(); };
    const double vatPercent = number("Bl_vatpc");
    if (!isValidVatPercent(vatPercent))
        throw Platform::RuleError(text("نسبة الضريبة يجب أن تكون من 0 إلى 100"));

    BillTotalsInput input;
    input.pricesIncludeVat = bill.field(text("Bl_IncVat")).asInt() == 1;
    input.vatInLines = input.pricesIncludeVat && dm.VatFromTot;
    const int currency = bill.field(text("Bl_cur")).asInt();
    input.foreign = currency > 1;
    input.rate = input.foreign ? number("Bl_CurPrice") : 1;
    input.decimals = currencyDecimals(currency);
    const int total = lines.field(text("Or_total")).index();
    const double lineDivisor = input.vatInLines ? 1 + vatPercent / 100 : 1;
    double shownTotal = 0;   // the lines' totals net of VAT as each shows them
    for (int row = 0; row < lines.recordCount(); ++row) {
        const double line = lines.valueAt(row, total).toDouble();
        input.linesTotal += line;
        shownTotal += Platform::roundTo(line / lineDivisor, input.decimals);
    }
    if ((bill.field(text("Bl_Class")).asInt() == 4 || input.pricesIncludeVat)
        && !Core::DocumentNeverSaved() && !lines.hasHeldEdits()) {
        // Till sales and bills whose prices include VAT were once summed from their lines as
        // each showed them: one stored so keeps its gross while its lines are as stored.
        const double stored = number("Bl_total");
        const double shown = Platform::roundTo(shownTotal, input.decimals);
        if (stored == shown
            && shown != Platform::roundTo(input.linesTotal / lineDivisor, input.decimals))
            input.keptGross = shown;
    }
    input.discountPercent = number("Bl_redpc");
    input.discountAmount = number("Bl_redam");
    input.servicePercent = number("Bl_expnc1");
    input.vatPercent = vatPercent;
    input.localDecimals = dm.LocalDecimals;
    input.wholePayable = bill.field(text("Bl_type")).asInt() == 1 && dm.RoundSalePayment;
    input.typedPayable = typedPayable;
    input.minimumNet = BillMinimumCharge();
    BillTotals t = computeBillTotals(input);
    // A payable typed or kept before stays while what it was made of is unchanged: the same
    // gross, discount and service, and no more than one unit from the payable recomputed. With
    // prices that include VAT a payable without a discount is the lines' own, never kept.
    const double storedPayable = number("Bl_pay");
    if (!typedPayable && input.discountPercent <= 0 && storedPayable != t.payable
        && (!input.pricesIncludeVat || t.discount != 0)
        && number("Bl_total") == t.gross && number("Bl_redam") == t.discount
        && number("Bl_expnc2") == t.service
        && std::abs(storedPayable - t.payable) <= std::pow(10.0, -input.decimals) + 1e-9) {
        input.typedPayable = storedPayable;
        const BillTotals kept = computeBillTotals(input);
        if (kept.discount == t.discount && kept.payable == storedPayable)
            t = kept;
    }

    const std::vector<std::pair<const char *, double>> values = {
        {"Bl_total", t.gross},      {"Bl_redam", t.discount},   {"Bl_ntotal", t.net},
        {"Bl_expnc2", t.service},   {"Bl_vatam", t.vat},        {"Bl_pay", t.payable},
        {"Bl_total2", t.gross2},    {"Bl_redam2", t.discount2}, {"Bl_ntotal2", t.net2},
        {"Bl_expnc3", t.service2},  {"Bl_vatam2", t.vat2},      {"Bl_pay2", t.payable2},
    };
    for (const auto &[name, value] : values) {
        Platform::Field &field = bill.field(text(name));
        if (!field.isNull() && field.asFloat() == value)
            continue;
        if (!bill.isEditing())
            bill.edit();
        field.setValue(value);
    }
}

} // namespace Documents

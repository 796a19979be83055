/*
 * Works out net, VAT and total in the document's currency and in the local one, upwards from the
 * net or downwards from the total. ApplyAmountTotals reads the current row, chooses the direction
 * from what was typed and writes back only the fields that differ, with percent, rate and decimals
 * supplied by currentAmountInput. localLineAmounts does the matching job for lines, spreading a
 * local net over them.
 */
#include "amounttotals.h"

#include "billtotals.h"
#include "documentrules_p.h"

#include "core/tdatamodule1.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <cmath>
#include <utility>

namespace Documents {

namespace {

// Needs t.net and t.vat filled first. With net 10.01, VAT 1.60 and rate 3.555 the parts become
// 35.59 and 5.69 and the total 41.28; converting the total 11.61 directly would give 41.27 and no
// longer match its parts.
void fillLocal(AmountTotals &t, const AmountTotalsInput &input)
{
    const double rate = input.foreign ? input.rate : 1;
    const int local = input.localDecimals;
    t.net2 = Platform::roundTo(t.net * rate, local);
    t.vat2 = Platform::roundTo(t.vat * rate, local);
    t.payable2 = Platform::roundTo(t.net2 + t.vat2, local);
}

} // namespace

AmountTotals amountsFromNet(double net, const AmountTotalsInput &input)
{
    const int n = input.decimals;
    AmountTotals t;
    t.net = Platform::roundTo(net, n);
    // VAT is taken from the rounded net, the figure the document stores: 10.01 at 16 percent is
    // 1.6016, so 1.60, and the total is 11.61.
    t.vat = Platform::roundTo(t.net * input.vatPercent / 100, n);
    t.payable = Platform::roundTo(t.net + t.vat, n);
    fillLocal(t, input);
    return t;
}

AmountTotals amountsFromTotal(double total, const AmountTotalsInput &input)
{
    const int n = input.decimals;
    AmountTotals t;
    t.payable = Platform::roundTo(total, n);
    t.net = Platform::roundTo(t.payable / (1 + input.vatPercent / 100), n);
    // VAT is what remains, so the typed total is kept to the unit. A total of 0.04 at 16 percent
    // gives net 0.03 and VAT 0.01, although 16 percent of 0.03 would round to 0.00.
    t.vat = Platform::roundTo(t.payable - t.net, n);
    fillLocal(t, input);
    return t;
}

std::vector<double> localLineAmounts(const std::vector<double> &amounts, double rate,
                                     int localDecimals, std::optional<double> localNet)
{
    std::vector<double> local;
    local.reserve(amounts.size());
    double sum = 0;
    int largest = -1;
    for (size_t i = 0; i < amounts.size(); ++i) {
        const double value = Platform::roundTo(amounts[i] * rate, localDecimals);
        local.push_back(value);
        sum += value;
        // The strict comparison makes the first of several equal largest lines take the remainder.
        // Lines of zero or less never take it, and -1 means no line qualified.
        if (amounts[i] > 0 && (largest < 0 || std::abs(amounts[i]) > std::abs(amounts[largest])))
            largest = int(i);
    }
    if (largest >= 0 && localNet) {
        // Three lines of 1 at rate 0.333 become 0.33 each, 0.99 together; against a local net of
        // 1.00 the first line takes 0.01 and becomes 0.34. Rounding the difference also removes
        // the binary noise of the sum.
        const double rest = Platform::roundTo(*localNet - sum, localDecimals);
        local[largest] = Platform::roundTo(local[largest] + rest, localDecimals);
    }
    return local;
}

AmountTotalsInput currentAmountInput()
{
    TDataModule1 &dm = Rules::module();
    Platform::Dataset &document = dm.fbills;
    AmountTotalsInput input;
    const int currency = document.field(Rules::text("Bl_cur")).asInt();
    input.foreign = currency > 1;
    input.rate = input.foreign ? document.field(Rules::text("Bl_CurPrice")).asFloat() : 1;
    input.decimals = currencyDecimals(currency);
    input.localDecimals = dm.LocalDecimals;
    const int type = document.field(Rules::text("Bl_type")).asInt();
    // These two types carry no VAT, so a percent left in the row is ignored.
    input.vatPercent = type == 55 || type == 56
        ? 0 : document.field(Rules::text("Bl_vatpc")).asFloat();
    return input;
}

void ApplyAmountTotals(AmountTyped typed)
{
    using Rules::text;
    TDataModule1 &dm = Rules::module();
    Platform::Dataset &document = dm.fbills;
    if (!document.isActive() || document.isEmpty())
        return;
    const AmountTotalsInput input = currentAmountInput();
    // Checked before any field is touched. It also keeps the divisor in amountsFromTotal at 1 or
    // more.
    if (!isValidVatPercent(input.vatPercent))
        throw Platform::RuleError(text("نسبة الضريبة يجب أن تكون من 0 إلى 100"));
    const int type = document.field(text("Bl_type")).asInt();
    const Platform::Field &netField = document.field(text("Bl_ntotal"));
    const double net = netField.asFloat();
    const double payable = document.field(text("Bl_pay")).asFloat();
    const double vat = document.field(text("Bl_vatam")).asFloat();

    AmountTotals t;
    if (type == 55 || type == 56) {
        t = amountsFromNet(payable, input);
    } else if (typed == AmountTyped::Net && !netField.isNull()) {
        // The test is for null, not for zero: a typed net of 0 counts and sets VAT and total to 0
        // as well.
        t = amountsFromNet(net, input);
    } else if (typed == AmountTyped::Total && net == 0) {
        t = amountsFromTotal(payable, input);
    } else if (typed == AmountTyped::Save && net > 0) {
        t = amountsFromNet(net, input);
        // A total typed with VAT taken from it stays when its parts still make it.
        const AmountTotals fromTotal = amountsFromTotal(payable, input);
        // A row with net 0.03, VAT 0.01 and total 0.04 at 16 percent would be saved as 0.03, 0.00
        // and 0.03 if worked out from the net; this test keeps the 0.04 that was typed.
        if (fromTotal.net == t.net && Platform::roundTo(net + vat, input.decimals) == payable)
            t = fromTotal;
    } else if (typed == AmountTyped::Save) {
        t = amountsFromTotal(payable, input);
    } else {
        // Only the local copies follow what is there.
        t.net = net;
        t.vat = vat;
        t.payable = payable;
        const double rate = input.foreign ? input.rate : 1;
        t.net2 = Platform::roundTo(net * rate, input.localDecimals);
        t.vat2 = Platform::roundTo(vat * rate, input.localDecimals);
        t.payable2 = Platform::roundTo(t.net2 + t.vat2, input.localDecimals);
    }
    const std::pair<const char *, double> values[] = {
        {"Bl_ntotal", t.net},   {"Bl_vatam", t.vat},   {"Bl_pay", t.payable},
        {"Bl_ntotal2", t.net2}, {"Bl_vatam2", t.vat2}, {"Bl_pay2", t.payable2}};
    for (const auto &[name, value] : values) {
        Platform::Field &field = document.field(text(name));
        // A null field is written even when the value is 0. A row whose amounts already agree is
        // never put into edit mode.
        if (!field.isNull() && field.asFloat() == value)
            continue;
        if (!document.isEditing())
            document.edit();
        field.setValue(value);
    }
}

} // namespace Documents

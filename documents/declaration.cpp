/*
 * Works out a customs declaration's header amounts and unit costs, checks its lines as the user
 * moves through the grid, and saves or closes it. The arithmetic sits in two functions that see
 * plain values; ApplyDeclarationTotals reads the shared fbills and fborder datasets into them and
 * writes back what differs. The grid rules do not recompute anything themselves: they report
 * through the returned BillLineExit that the totals are due. SaveDeclaration recomputes once more
 * while the document is open for change and then hands over to Core::SaveDocument, and both the
 * re-save and the close are given that same routine.
 */
#include "declaration.h"

#include "billtotals.h"
#include "documentrules_p.h"
#include "documentsave.h"

#include "core/lineprices.h"
#include "core/postings.h"
#include "core/tdatamodule1.h"
#include "platform/dataset.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"

#include <cmath>
#include <utility>

namespace Documents {

using namespace Rules;

// Two passes: the first sums the bases, the second splits by them. Expenses of 100 over local
// totals of 300 and 100 give shares of 75 and 25; with quantities 10 and 5 the unit prices rise by
// 7.5 and 5.
std::vector<double> allocateExpenses(const std::vector<DeclarationLine> &lines, double expenses,
                                     int decimals)
{
    double total = 0;
    double quantity = 0;
    for (const DeclarationLine &line : lines) {
        total += line.localTotal;
        quantity += line.quantity;
    }
    std::vector<double> costs;
    costs.reserve(lines.size());
    for (const DeclarationLine &line : lines) {
        double share = 0;
        // When both bases sum to 0 the share stays 0 and the lines end with their local price.
        if (expenses != 0 && total != 0)
            share = expenses * line.localTotal / total;
        else if (expenses != 0 && quantity != 0)
            share = expenses * line.quantity / quantity;
        // Rounding happens once, on the finished unit cost, so quantity times cost need not give
        // the expenses back: 100 over 3 units adds 33.33 to a whole price at 2 decimals, which
        // returns 99.99.
        costs.push_back(Platform::roundTo(line.quantity != 0 ? share / line.quantity
                                                                 + line.localPrice
                                                           : line.localPrice,
                                          decimals));
    }
    return costs;
}

// Unlike computeBillTotals, each step starts from the amount already rounded. Lines of 100 with 5
// % discount and 16 % VAT give discount 5.00, net 95.00, VAT 15.20, payable 110.20. The local side
// starts from its own line sum and is not the first side times a rate.
DeclarationTotals computeDeclarationTotals(const DeclarationTotalsInput &input)
{
    auto side = [&input](double lines, int n, double &total, double &discount, double &net,
                         double &vat, double &payable) {
        total = Platform::roundTo(lines, n);
        discount = Platform::roundTo(total * input.discountPercent / 100, n);
        // Both operands are already rounded; rounding the difference again removes the binary
        // residue of the subtraction, which the exact comparison in ApplyDeclarationTotals would
        // take for a change.
        net = Platform::roundTo(total - discount, n);
        vat = Platform::roundTo(net * input.vatPercent / 100, n);
        payable = Platform::roundTo(net + vat, n);
    };
    DeclarationTotals t;
    side(input.linesTotal, input.decimals, t.total, t.discount, t.net, t.vat, t.payable);
    side(input.linesTotal2, input.localDecimals, t.total2, t.discount2, t.net2, t.vat2,
         t.payable2);
    return t;
}

void ApplyDeclarationTotals()
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive() || bill.isEmpty())
        return;
    Platform::Dataset &lines = dm.fborder;
    if (!lines.isActive())
        lines.open();
    if (lines.isEditing())
        lines.checkBrowseMode();
    auto number = [&bill](const char *name) { return bill.field(text(name)).asFloat(); };
    DeclarationTotalsInput input;
    input.vatPercent = number("Bl_vatpc");
    // Checked before the first write to the bill or to a cost, so a refusal leaves the amounts as
    // they were.
    if (!isValidVatPercent(input.vatPercent))
        throw Platform::RuleError(text("نسبة الضريبة يجب أن تكون من 0 إلى 100"));
    input.discountPercent = number("Bl_redpc");
    input.decimals = currencyDecimals(bill.field(text("Bl_cur")).asInt());
    input.localDecimals = dm.LocalDecimals;

    const int total = lines.field(text("Or_total")).index();
    const int total2 = lines.field(text("Or_total2")).index();
    const int quantity = lines.field(text("Or_qnt")).index();
    const int price = lines.field(text("Or_prc11")).index();
    const int cost = lines.field(text("Or_qnt3")).index();
    std::vector<DeclarationLine> rows;
    for (int row = 0; row < lines.recordCount(); ++row) {
        input.linesTotal += lines.valueAt(row, total).toDouble();
        input.linesTotal2 += lines.valueAt(row, total2).toDouble();
        // Filled by position in the order of DeclarationLine: quantity, local price, local total.
        // The three are doubles, so a swapped pair would still compile.
        rows.push_back({lines.valueAt(row, quantity).toDouble(),
                        lines.valueAt(row, price).toDouble(),
                        lines.valueAt(row, total2).toDouble()});
    }
    const DeclarationTotals t = computeDeclarationTotals(input);
    const std::pair<const char *, double> values[] = {
        {"Bl_total", t.total},   {"Bl_redam", t.discount},   {"Bl_ntotal", t.net},
        {"Bl_vatam", t.vat},     {"Bl_pay", t.payable},      {"Bl_total2", t.total2},
        {"Bl_redam2", t.discount2}, {"Bl_ntotal2", t.net2},  {"Bl_vatam2", t.vat2},
        {"Bl_pay2", t.payable2}};
    for (const auto &[name, value] : values) {
        Platform::Field &field = bill.field(text(name));
        // A null field is written even when its amount is 0. An equal amount is skipped, so a bill
        // whose totals have not moved is not put into edit.
        if (!field.isNull() && field.asFloat() == value)
            continue;
        if (!bill.isEditing())
            bill.edit();
        field.setValue(value);
    }

    const double expenses = number("Bl_expnc1") + number("Bl_expnc2") + number("Bl_expnc3")
        + number("Bl_expnc4");
    const std::vector<double> costs = allocateExpenses(rows, expenses, dm.shownPriceDecimals());
    // The loop below moves the current line to write costs, so the user's position is kept and
    // restored afterwards.
    const int current = lines.recNo();
    for (int row = 0; row < int(costs.size()); ++row) {
        const QVariant stored = lines.valueAt(row, cost);
        if (!stored.isNull() && stored.toDouble() == costs[size_t(row)])
            continue;
        // Record numbers start at 1 while valueAt and the costs count from 0.
        lines.setRecNo(row + 1);
        lines.edit();
        lines.field(text("Or_qnt3")).setValue(costs[size_t(row)]);
        lines.post();
    }
    if (current > 0 && current <= lines.recordCount())
        lines.setRecNo(current);
}

void DeclarationLines::cellEntered()
{
    Platform::Dataset &line = module().fborder;
    // A first line still being typed counts, although the dataset may have no rows yet.
    if (line.isActive() && (!line.isEmpty() || line.isEditing()))
        m_price = line.field(text("Or_prc")).asFloat();
}

BillLineExit DeclarationLines::leave(const QString &field)
{
    TDataModule1 &dm = module();
    Platform::Dataset &line = dm.fborder;
    BillLineExit exit;
    if (!line.isActive() || (line.isEmpty() && !line.isEditing()))
        return exit;
    auto is = [&field](const char *name) {
        return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    auto edit = [&line] {
        if (!line.isEditing())
            line.edit();
    };
    auto refuse = [&exit](const char *focus) {
        exit.allowed = false;
        exit.focusField = text(focus);
        return exit;
    };
    const double item = line.field(text("Or_InvNum")).asFloat();
    if (is("Or_InvNum")) {
        if (item == 0) {
            // Set before refuse is called, because refuse returns a copy of the exit as it stands
            // then.
            exit.searchItem = true;
            return refuse("Or_InvNum");
        }
        if (!dm.connection().scalar(text("SELECT 1 FROM Finmast WHERE M_NUM = :i"),
                                    {{text("i"), item}}).isValid()) {
            Platform::messages().showMessage(text("رقم الصنف غير موجود"));
            // A line not yet posted has no row to delete, so its insert is cancelled instead.
            if (line.state() == Platform::DatasetState::Insert)
                line.cancel();
            else
                line.deleteRecord();
            return refuse("Or_InvNum");
        }
    }
    // Runs on leaving whichever column, and tests for null rather than 0, so a typed 0 stays as a
    // line without customs. A remembered 0 means there is nothing to fill in.
    if (line.field(text("Or_descnt")).isNull() && m_customs != 0) {
        edit();
        line.field(text("Or_descnt")).setValue(m_customs);
    }
    if (is("Or_qnt") && line.field(text("Or_qnt")).asFloat() == 0) {
        Platform::messages().showMessage(text("يجب تسجيل الكمية"));
        return refuse("Or_qnt");
    }
    if (is("Or_descnt")) {
        // A percent of 5 is remembered for later lines; 5.5 and 0 leave the remembered one as it
        // is.
        const double percent = line.field(text("Or_descnt")).asFloat();
        if (percent != 0 && percent == std::floor(percent))
            m_customs = percent;
    }
    if (is("Or_prc")) {
        const double price = line.field(text("Or_prc")).asFloat();
        // The comparison with m_price keeps an untouched price, which is already net, from having
        // VAT taken off again. The second test avoids an edit that would change nothing.
        if (price != m_price && Core::NetOfIncludedVat(price) != price) {
            edit();
            line.field(text("Or_prc")).setValue(Core::NetOfIncludedVat(price));
        }
        // The net price becomes the new baseline, so leaving the column again does not count as a
        // new typed price.
        cellEntered();
    }
    // The cost is itself a result of the recomputation and the expiry date enters no amount, so
    // neither calls for another run.
    exit.totals = !is("Or_qnt3") && !is("Or_ExpDate");
    return exit;
}

void SaveDeclaration(Core::TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive() || bill.isEmpty())
        throw Platform::DatabaseError(QString(), QStringLiteral("SaveDeclaration needs a row"));
    dm.DocType = bill.field(text("Bl_type")).asInt();
    if (!DocumentNeedsSave())
        return;
    RequireDocumentMayChange();
    // In browse mode the amounts go to the save as they are held, without a recomputation.
    if (!dm.BrowseMode)
        ApplyDeclarationTotals();
    Core::SaveDocument(kaed);
    // The flags change only after the save has returned; when it throws, the declaration is still
    // in its adding or editing state.
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
}

std::optional<QString> ResaveDeclaration(qint64 serial)
{
    return Core::ResaveDocument(serial, {130}, SaveDeclaration);
}

BillCloseResult CloseDeclaration(Core::TAcntKaed &kaed)
{
    return CloseDocument(
        kaed,
        [] {
            // An empty text raises no objection. The account is tested first, so a declaration
            // lacking both account and amount is reported for its account.
            Platform::Dataset &bill = module().fbills;
            if (bill.field(text("Bl_acno")).asFloat() == 0)
                return text("رقم الحساب غير مسجل");
            if (bill.field(text("Bl_pay")).asFloat() == 0)
                return text("مبلغ الفاتورة صفر لا يمكن تسجيلها");
            return QString();
        },
        SaveDeclaration);
}

} // namespace Documents

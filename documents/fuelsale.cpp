/*
 * Applies the rules of leaving a cell in a fuel-station sale's two grids, recomputes the bill's
 * amounts from their rows, and saves, closes and prints the bill. FuelLines and FuelCredits work
 * on the current row of their dataset and set totals in the FuelExit they return; the caller then
 * runs ApplyFuelTotals, which reads the rows and writes the bill's columns. The state is shared
 * through the data module: fbills holds the bill, fborder the fuel lines, BlAcNext the credit
 * sales. SaveFuelSale runs the totals again before Core::SaveDocument, so the stored amounts
 * follow the rows even if the window did not ask for them.
 */
#include "fuelsale.h"

#include "billlist.h"
#include "billprint.h"
#include "billtotals.h"
#include "documentrules_p.h"
#include "documentsave.h"

#include "core/documentedits.h"
#include "core/lineprices.h"
#include "core/substores.h"
#include "core/postings.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"

#include <QHash>
#include <QVariant>

#include <cmath>

namespace Documents {

using namespace Rules;

namespace {

// Ignores case, so a rule still applies when a caller spells InVNum as INVNUM.
bool is(const QString &field, const char *name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Whether `value` reads as a whole number other than 0.
bool isWholeNumber(const QVariant &value)
{
    // The text is parsed, so an empty or null cell leaves ok false and fails just as 0 does. 12.5
    // fails the floor test; 12 passes.
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok && number != 0 && number == std::floor(number);
}

// The decimals of a credit sale's amount (quantity x price), whatever the currency's.
constexpr int fuelCreditDecimals = 2;

// Reads the currency from the current row of fbills, so the bill must be current when this is
// called.
int billDecimals()
{
    return currencyDecimals(module().fbills.field(text("Bl_cur")).asInt());
}

// Builds the answer that keeps the cursor from leaving. An empty message refuses silently, for
// callers that open a search instead or have already shown their text.
FuelExit refused(const QString &message, const char *focus)
{
    if (!message.isEmpty())
        Platform::messages().showMessage(message);
    FuelExit exit;
    exit.allowed = false;
    exit.focusField = text(focus);
    return exit;
}

} // namespace

// ---------------------------------------------------------------- fuel lines

FuelLines::FuelLines(TDataModule1 &dataModule)
    : m_dm(dataModule)
{
}

// Takes the values that leave() later compares with. The item goes to the data module's LineItemNo
// rather than a member, so it is shared state; without a current line the former values stay.
void FuelLines::cellEntered()
{
    Platform::Dataset &line = m_dm.fborder;
    // An empty dataset that is editing holds a first line still being typed; only empty and idle
    // means there is no line to read.
    if (!line.isActive() || (line.isEmpty() && !line.isEditing()))
        return;
    m_dm.LineItemNo = line.field(text("Or_InvNum")).asFloat();
    m_previous = line.field(text("Or_Height")).asFloat();
    m_current = line.field(text("Or_Width")).asFloat();
    m_price = line.field(text("Or_prc")).asFloat();
}

void FuelLines::editLine()
{
    if (!m_dm.fborder.isEditing())
        m_dm.fborder.edit();
}

// Or_descnt is an amount per unit here, not a percentage: 40 units at 2.5 less 0.1 give a net
// price of 2.4 and a total of 96. The net price is stored unrounded; only the total is rounded.
void FuelLines::lineTotal()
{
    Platform::Dataset &line = m_dm.fborder;
    editLine();
    const double net = line.field(text("Or_prc")).asFloat()
        - line.field(text("Or_descnt")).asFloat();
    line.field(text("Or_prc2")).setValue(net);
    line.field(text("Or_total"))
        .setValue(Platform::roundTo(line.field(text("Or_qnt")).asFloat() * net,
                                    m_dm.PriceDecimals));
}

// The checks run in a fixed order: item, pump, quantity and readings, price. Each needs the ones
// before it, since the pump is looked up by item. A refusal returns before the closing
// cellEntered(), so the remembered values stay and the change is still seen at the next attempt.
FuelExit FuelLines::leave(const QString &field)
{
    Platform::Dataset &line = m_dm.fborder;
    FuelExit exit;
    if (!line.isActive() || (line.isEmpty() && !line.isEditing()))
        return exit;
    Platform::Connection &db = m_dm.connection();
    const QVariant itemValue = line.field(text("Or_InvNum")).value();
    const double item = itemValue.toDouble();

    if (is(field, "Or_InvNum")) {
        // An empty or zero item gets no message; the window is asked to open the item search
        // instead.
        if (!isWholeNumber(itemValue)) {
            exit = refused(QString(), "Or_InvNum");
            exit.search = FuelExit::SearchItem;
            return exit;
        }
        const QVariant known = db.scalar(text("SELECT M_NUM FROM Finmast WHERE M_NUM = :i"),
                                         {{text("i"), item}});
        if (!known.isValid() || known.isNull()) {
            Platform::messages().showMessage(text("رقم الصنف غير موجود"));
            // A line still being inserted was never posted, so it is cancelled; one already among
            // the rows has to be deleted.
            if (line.state() == Platform::DatasetState::Insert)
                line.cancel();
            else
                line.deleteRecord();
            return refused(QString(), "Or_InvNum");
        }
        // The sale price is fetched only for a changed item or a missing price, so passing through
        // the item column again keeps a price the user typed.
        if (item != m_dm.LineItemNo || line.field(text("Or_prc")).isNull()) {
            // A price taken from the item is kept like a typed one: net of VAT once.
            Core::SetLineSalePrice();
            lineTotal();
            exit.totals = true;
        }
    }

    // Not tied to one column: whichever cell is left, a line without a pump (null or 0) is given
    // the item's lowest sub-store number.
    const QVariant store = line.field(text("Or_InvNo")).value();
    if (store.isNull() || store.toDouble() == 0) {
        const QVariant first = db.scalar(
            text("SELECT INV_NO FROM INVMAST WHERE INV_NUM = :i ORDER BY INV_NO LIMIT 1"),
            {{text("i"), item}});
        if (!first.isValid() || first.isNull())
            return refused(Core::ItemWithoutStoresMessage(), "Or_InvNum");
        editLine();
        // The data module's rule of the store brings the pump's last reading.
        line.field(text("Or_InvNo")).setValue(first);
    }
    // The line has a pump by now, so its two readings can be opened for typing.
    line.field(text("Or_Height")).setReadOnly(false);
    line.field(text("Or_Width")).setReadOnly(false);

    // Store and item are looked up together, so a pump that exists but belongs to another item is
    // refused.
    if (is(field, "Or_InvNo")) {
        const QVariant known = db.scalar(
            text("SELECT 1 FROM INVMAST WHERE INV_NO = :s AND INV_NUM = :i"),
            {{text("s"), line.field(text("Or_InvNo")).asFloat()}, {text("i"), item}});
        if (!known.isValid())
            return refused(text("رقم المخزن الفرعي غير صحيح"), "Or_InvNo");
    }
    if (is(field, "Or_qnt") && line.field(text("Or_qnt")).asFloat() == 0)
        return refused(text("يجب تسجيل الكمية"), "Or_InvNo");

    // Read only after the pump rule, because setting Or_InvNo above can bring in a new previous
    // reading.
    const double previous = line.field(text("Or_Height")).asFloat();
    const double current = line.field(text("Or_Width")).asFloat();
    // Leaving the quantity recomputes every time; leaving a reading does so only when it differs
    // from the value remembered on entry.
    if (is(field, "Or_qnt") || (is(field, "Or_Height") && previous != m_previous)
        || (is(field, "Or_Width") && current != m_current)) {
        editLine();
        // Readings 1200 and 1250 give 50, which also replaces a quantity typed by hand. When the
        // current reading is not the greater, the quantity stays and only the total is renewed.
        if (previous < current)
            line.field(text("Or_qnt")).setValue(current - previous);
        lineTotal();
        exit.totals = true;
    }
    // Only a price that differs from the remembered one is taken net of VAT; merely passing
    // through the cell must not reduce it again.
    if (is(field, "Or_prc") && line.field(text("Or_prc")).asFloat() != m_price) {
        editLine();
        line.field(text("Or_prc"))
            .setValue(Core::NetOfIncludedVat(line.field(text("Or_prc")).asFloat()));
        lineTotal();
        exit.totals = true;
    }
    // The settled values become the new basis for comparison. Without this, the net price just
    // stored would look like a fresh change and lose VAT a second time.
    cellEntered();
    return exit;
}

// ---------------------------------------------------------------- credit sales

FuelCredits::FuelCredits(TDataModule1 &dataModule)
    : m_dm(dataModule)
{
}

// Keeps no earlier values, unlike FuelLines: the amount is worked out afresh whenever a column
// that feeds it is left, and written only when it differs.
FuelExit FuelCredits::leave(const QString &field)
{
    Platform::Dataset &row = m_dm.BlAcNext;
    FuelExit exit;
    if (!row.isActive() || (row.isEmpty() && !row.isEditing()))
        return exit;
    Platform::Connection &db = m_dm.connection();
    auto edit = [&row] {
        if (!row.isEditing())
            row.edit();
    };

    if (is(field, "Be_Next")) {
        const QVariant account = row.field(text("Be_Next")).value();
        // As for an item, an empty or zero account is refused silently and the account search is
        // requested.
        if (!isWholeNumber(account)) {
            exit = refused(QString(), "Be_Next");
            exit.search = FuelExit::SearchAccount;
            return exit;
        }
        const QVariant known = db.scalar(text("SELECT 1 FROM Facmast WHERE MS_NUM = :a"),
                                         {{text("a"), account.toDouble()}});
        if (!known.isValid())
            return refused(text("رقم الحساب غير مسجل .. نقر مزدوج للبحث"), "Be_Next");
    }
    if (is(field, "Be_Amnt2") && row.field(text("Be_Amnt2")).asFloat() == 0)
        return refused(text("يجب تسجيل الكمية"), "InVNum");
    if (is(field, "InVNum")) {
        const double item = row.field(text("InVNum")).asFloat();
        Platform::Dataset &lines = m_dm.fborder;
        const int itemColumn = lines.field(text("Or_InvNum")).index();
        const int priceColumn = lines.field(text("Or_prc")).index();
        bool found = false;
        // Reads the rows by index, so the current fuel line does not move. The first line of the
        // item gives the price; later lines at another price are ignored.
        for (int line = 0; lines.isActive() && line < lines.recordCount() && !found; ++line) {
            if (lines.valueAt(line, itemColumn).toDouble() == item) {
                edit();
                row.field(text("Be_Amnt22")).setValue(lines.valueAt(line, priceColumn));
                found = true;
            }
        }
        // An item without a fuel line is only reported: the row keeps its price and the amount
        // below is still computed.
        if (!found)
            Platform::messages().showMessage(text("خطأ: الصنف غير مسجل في المبيعات 2"));
    }
    if (is(field, "Be_Amnt2") || is(field, "Be_Amnt22") || is(field, "Be_Amnt1")
        || is(field, "InVNum")) {
        // Always to 2 decimals: an amount typed (whose quantity the data module took to 3
        // decimals) comes back as typed, also where the currency has 3.
        const double amount = Platform::roundTo(
            row.field(text("Be_Amnt2")).asFloat() * row.field(text("Be_Amnt22")).asFloat(),
            fuelCreditDecimals);
        // Null is tested apart from the value, so an amount of 0 is also written to an empty
        // column. An unchanged amount does not put the row in edit.
        if (row.field(text("Be_Amnt1")).isNull()
            || row.field(text("Be_Amnt1")).asFloat() != amount) {
            edit();
            row.field(text("Be_Amnt1")).setValue(amount);
        }
        exit.totals = true;
    }
    // The note is allowed to be left, but the cursor is sent to the account column.
    if (is(field, "Be_note"))
        exit.focusField = text("Be_Next");
    return exit;
}

// ---------------------------------------------------------------- amounts

double FuelPriceDifference()
{
    // Changes nothing, and gives 0 while either dataset is closed.
    TDataModule1 &dm = module();
    Platform::Dataset &lines = dm.fborder;
    Platform::Dataset &credits = dm.BlAcNext;
    if (!lines.isActive() || !credits.isActive())
        return 0;
    // The price of each item's first fuel line.
    QHash<double, double> linePrice;
    const int itemColumn = lines.field(text("Or_InvNum")).index();
    const int priceColumn = lines.field(text("Or_prc")).index();
    for (int row = 0; row < lines.recordCount(); ++row) {
        const double item = lines.valueAt(row, itemColumn).toDouble();
        // Lines are read in row order and later ones of the same item skipped, which matches the
        // price FuelCredits::leave proposes.
        if (!linePrice.contains(item))
            linePrice.insert(item, lines.valueAt(row, priceColumn).toDouble());
    }
    const int account = credits.field(text("Be_Next")).index();
    const int item = credits.field(text("InVNum")).index();
    const int quantity = credits.field(text("Be_Amnt2")).index();
    const int price = credits.field(text("Be_Amnt22")).index();
    const int amount = credits.field(text("Be_Amnt1")).index();
    double difference = 0;
    for (int row = 0; row < credits.recordCount(); ++row) {
        const auto found = linePrice.constFind(credits.valueAt(row, item).toDouble());
        // Rows without an account, or whose item has no fuel line, do not count. Equal prices are
        // skipped rather than subtracted, because the amount is rounded: 52.632 at 1.90 is
        // 100.0008 against 100, and such remainders would add up.
        if (credits.valueAt(row, account).toDouble() <= 0 || found == linePrice.constEnd()
            || *found == credits.valueAt(row, price).toDouble())
            continue;
        // Ten units at a line price of 2.5, sold on credit at 2.4, add 25 - 24 = 1; sold at 2.6
        // they add -1.
        difference += credits.valueAt(row, quantity).toDouble() * *found
            - credits.valueAt(row, amount).toDouble();
    }
    // Rounded once on the sum, so roundings of single rows do not pile up.
    return Platform::roundTo(difference, billDecimals());
}

void ApplyFuelTotals()
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive() || bill.isEmpty())
        return;
    // Both details are opened and their typed rows stored first, because the sums below read rows
    // by index and must include the one being typed.
    for (Platform::Dataset *detail : {&dm.fborder, &dm.BlAcNext}) {
        if (!detail->isActive())
            detail->open();
        Platform::storeTypedRow(*detail);
    }
    auto number = [&bill](const char *name) { return bill.field(text(name)).asFloat(); };
    const double vatPercent = number("Bl_vatpc");
    // Tested before the first column of the bill is written, so a refusal leaves its amounts as
    // they were.
    if (!isValidVatPercent(vatPercent))
        throw Platform::RuleError(text("نسبة الضريبة يجب أن تكون من 0 إلى 100"));

    Platform::Dataset &lines = dm.fborder;
    BillTotalsInput input;
    const int total = lines.field(text("Or_total")).index();
    for (int row = 0; row < lines.recordCount(); ++row)
        input.linesTotal += lines.valueAt(row, total).toDouble();
    input.vatPercent = vatPercent;
    // Both conditions are needed: when VAT is not taken from the total, FuelLines has already made
    // the typed prices net, and taking it out here would do so twice.
    input.vatInLines = bill.field(text("Bl_IncVat")).asInt() == 1 && dm.VatFromTot;
    const int currency = bill.field(text("Bl_cur")).asInt();
    // A currency number of 1 or less counts as local, and its rate is 1 whatever Bl_CurPrice
    // holds.
    input.foreign = currency > 1;
    input.rate = input.foreign ? number("Bl_CurPrice") : 1;
    input.decimals = currencyDecimals(currency);
    input.localDecimals = dm.LocalDecimals;
    const BillTotals t = computeBillTotals(input);

    Platform::Dataset &credits = dm.BlAcNext;
    const int account = credits.field(text("Be_Next")).index();
    const int amount = credits.field(text("Be_Amnt1")).index();
    double creditTotal = 0;
    // Uses the same account test as FuelPriceDifference, so a row enters both figures or neither.
    for (int row = 0; row < credits.recordCount(); ++row)
        if (credits.valueAt(row, account).toDouble() > 0)
            creditTotal += credits.valueAt(row, amount).toDouble();
    creditTotal = Platform::roundTo(creditTotal, input.decimals);
    const double difference = FuelPriceDifference();

    // The cash part is what remains: a payable of 1000 with credit sales of 240 and a difference
    // of 10 leaves 750. A negative difference raises it.
    const std::vector<std::pair<const char *, double>> values = {
        {"Bl_total", t.gross},     {"Bl_redpc", 0},           {"Bl_ntotal", t.net},
        {"Bl_vatam", t.vat},       {"Bl_pay", t.payable},     {"Bl_total2", t.gross2},
        {"Bl_ntotal2", t.net2},    {"Bl_vatam2", t.vat2},     {"Bl_pay2", t.payable2},
        {"Bl_expnc1", creditTotal}, {"Bl_redam", difference},
        {"Bl_CashAm", Platform::roundTo(t.payable - difference - creditTotal, input.decimals)},
    };
    for (const auto &[name, value] : values)
        setColumn(bill, name, value);
    // Comes after the loop: the function takes no arguments and works from the shared bill, so the
    // new amounts must be in place.
    const Core::FuelSaleParts parts = Core::FuelSaleLocalParts();
    setColumn(bill, "Bl_redam2", parts.discount);
    setColumn(bill, "Bl_CashAm2", parts.cash);
}

// ---------------------------------------------------------------- save and closing

void SaveFuelSale(Core::TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive() || bill.isEmpty())
        throw Platform::DatabaseError(QString(), QStringLiteral("SaveFuelSale needs a bill"));
    dm.DocType = bill.field(text("Bl_type")).asInt();
    // All three must hold to skip the save: browsing, the bill row not in edit, and no pending
    // edits in the document.
    if (dm.BrowseMode && !bill.isEditing() && !Core::HasDocumentEdits())
        return;
    // The lock and the account are checked before ApplyFuelTotals, which already changes the bill
    // row.
    RequireDocumentMayChange();
    if (bill.field(text("Bl_acno")).asFloat() <= 0)
        throw Platform::RuleError(text("يجب تسجيل رقم الحساب"));
    ApplyFuelTotals();
    setColumn(bill, "Bl_flag", 0);
    setColumn(bill, "Bl_Class", 1);
    // The profit is taken after the totals because BillProfit reads the shared document, not
    // arguments.
    setColumn(bill, "Bl_offer", BillProfit());
    Core::SaveDocument(kaed);
    // Reached only when SaveDocument returns; if it throws, both flags stay and the bill is still
    // open for correction.
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
}

// Passes SaveFuelSale as the saving routine, so a stored bill has its amounts computed by the same
// code as a typed one.
std::optional<QString> ResaveFuelSale(qint64 serial)
{
    return Core::ResaveDocument(serial, {1}, SaveFuelSale);
}

BillCloseResult CloseFuelSale(Core::TAcntKaed &kaed)
{
    return CloseDocument(
        kaed,
        [] {
            // The checks stop at the first failure, whose message is returned; an empty string
            // means the bill can be kept and SaveFuelSale may run.
            Platform::Dataset &bill = module().fbills;
            if (bill.field(text("Bl_num")).asFloat() == 0)
                return text("رقم الفاتورة غير مسجل");
            if (!isWholeNumber(bill.field(text("Bl_acno")).value()))
                return text("رقم الحساب غير مسجل");
            if (bill.field(text("Bl_pay")).asFloat() == 0)
                return text("مبلغ الفاتورة صفر لا يمكن تسجيلها");
            return QString();
        },
        SaveFuelSale);
}

FuelSalePrint FuelSaleReport()
{
    TDataModule1 &dm = module();
    FuelSalePrint print{billReport(nullptr, BillLayout{text("BillPrintPetrol"), true, false})};
    // Drops the report's printed step, so the mark that SaveFuelSale clears is not set by
    // printing.
    print.report.printed = nullptr;
    // Only the existence of the row matters: scalar gives an invalid value when no Counters row
    // has the bill's type.
    const QVariant counter =
        dm.connection().scalar(text("SELECT 1 FROM Counters WHERE Counter_No = :t"),
                               {{text("t"), dm.fbills.field(text("Bl_type")).asInt()}});
    print.titlesFound = counter.isValid();
    return print;
}

QString FuelSaleFilter()
{
    return BillList::windowFilter(1, 1);
}

} // namespace Documents

/*
 * Runs a point-of-sale document on the current rows of fbills and fborder, from its starting
 * header through its lines to saving, closing, erasing and printing. A scanned or chosen item
 * becomes a line priced by the document's type; each change to a line is settled, posted and
 * followed by ApplyBillTotals, which brings the header up to date. Closing goes through
 * SavePointOfSale, which recomputes the totals and checks the user's rights before it stores
 * anything. BrowseMode and NewRecordMode in the data module are shared state: they tell the save
 * whether the document is being edited, and saving or erasing resets them.
 */
#include "pointofsale.h"

#include "billprint.h"
#include "billtotals.h"
#include "documentrules_p.h"
#include "documentsave.h"

#include "core/docrights.h"
#include "core/documentedits.h"
#include "core/documentlinks.h"
#include "core/fixedaccounts.h"
#include "core/lineprices.h"
#include "core/postings.h"
#include "core/reportoptions.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/devices/scannedtext.h"
#include "platform/messageservice.h"
#include "platform/report/reportprinter.h"
#include "platform/rounding.h"

#include <QHash>
#include <QScopeGuard>
#include <QVariant>

#include <cmath>

namespace Documents {

using namespace Rules;

namespace {

// Throws instead of handing back an empty dataset, so the functions here can read header fields
// without testing for a row themselves.
Platform::Dataset &document()
{
    Platform::Dataset &bills = module().fbills;
    if (!bills.isActive() || bills.isEmpty())
        throw Platform::DatabaseError(QString(), QStringLiteral("no point-of-sale document"));
    return bills;
}

double header(const char *column)
{
    return document().field(text(column)).asFloat();
}

void setHeader(const char *column, const QVariant &value)
{
    setColumn(document(), column, value);
}

Platform::Dataset &openLines()
{
    Platform::Dataset &lines = module().fborder;
    if (!lines.isActive())
        lines.open();
    return lines;
}

// A first line still being inserted counts as a line although no row has been posted yet, hence
// the test for editing.
bool lineIsEmpty(const Platform::Dataset &lines)
{
    return lines.isEmpty() && !lines.isEditing();
}

// The net price and total of the current line from its price, discount and quantity.
void settleLine(Platform::Dataset &lines)
{
    // Only the total is rounded; the net price keeps its digits. With 2 decimals, a price of
    // 3.333, no discount and a quantity of 2 give a net of 3.333 and a total of 6.67.
    const int decimals = module().PriceDecimals;
    const double net = lines.field(text("Or_prc")).asFloat()
        - lines.field(text("Or_descnt")).asFloat();
    lines.field(text("Or_prc2")).setValue(net);
    lines.field(text("Or_total"))
        .setValue(Platform::roundTo(net * lines.field(text("Or_qnt")).asFloat(), decimals));
}

// readItem takes these columns by position to fill PointOfSaleItem, so their order here and there
// must change together.
const char *ItemColumns = "SELECT M_NUM, M_name, M_orgn, M_slpr1, M_lprpr, M_LBAL FROM Finmast ";

std::optional<PointOfSaleItem> readItem(const QString &where, const Platform::Params &params)
{
    Platform::Statement row(module().connection(), text(ItemColumns) + where);
    row.bind(params);
    if (!row.next())
        return std::nullopt;
    return PointOfSaleItem{row.value(0).toDouble(), row.value(1).toString(),
                           row.value(2).toString(), row.value(3).toDouble(),
                           row.value(4).toDouble(), row.value(5).toDouble()};
}

bool mayChangePrices(int type)
{
    return Core::MayChangePrices(type);
}

QString discountRefused()
{
    return text("ليس لديك صلاحية الخصم");
}

} // namespace

bool IsPointOfSaleType(int type)
{
    return type >= 1 && type <= 4;
}

void StartPointOfSaleDocument()
{
    TDataModule1 &dm = module();
    const int type = int(header("Bl_type"));
    // An unset retail account (0 or less) falls back to the cash account. When that is not above 0
    // either, the account already in the header is left alone, and SavePointOfSale refuses the
    // document if it is 0.
    const double account = dm.RetailSalesAccount > 0 ? dm.RetailSalesAccount
                                                     : Core::GetCashAccount();
    if (account > 0)
        setHeader("Bl_acno", account);
    setHeader("Bl_IncVat", 1);
    setHeader("Bl_Class", 4);
    // The point of sale charges no service, whatever a new sales bill takes from the options.
    setHeader("Bl_expnc1", 0);
    const QVariant vat = dm.connection().scalar(
        text("SELECT VatPc FROM Counters WHERE Counter_No = :t"), {{text("t"), type}});
    // A type without a row in Counters gets a VAT rate of 0.
    setHeader("Bl_vatpc", vat.isValid() ? vat.toDouble() : 0.0);
}

std::optional<PointOfSaleItem> PointOfSaleItemByNumber(double number)
{
    return readItem(text("WHERE M_NUM = :n"), {{text("n"), number}});
}

std::optional<PointOfSaleItem> PointOfSaleItemByBarcode(const QString &code)
{
    const QString read = Platform::Devices::scannedText(code);
    // An empty code finds nothing, rather than an item whose own barcode is blank.
    if (read.isEmpty())
        return std::nullopt;
    // When several items carry the same barcode, the one with the lowest number is taken.
    return readItem(text("WHERE M_orgn = :c ORDER BY M_NUM LIMIT 1"), {{text("c"), read}});
}

namespace {

// The VAT factor of the current bill when its prices include VAT; 1 otherwise.
double includedVatFactor()
{
    Platform::Dataset &bill = document();
    if (bill.field(text("Bl_IncVat")).asInt() != 1)
        return 1;
    const double factor =
        Core::VatFactorText(bill.field(text("Bl_vatpc")).asString()).toDouble();
    // The factor multiplies a price, so one of 0 or less is replaced by 1, which leaves the price
    // as it is.
    return factor > 0 ? factor : 1;
}

} // namespace

double PointOfSaleLinePrice(double price)
{
    return Core::NetOfIncludedVat(price);
}

// Sales (type 1) start from the item's sale price, the other types from its last purchase price.
// Under VatFromTot the purchase price is raised by the bill's factor: with a factor of 1.15, 100
// becomes 115. RequirePointOfSaleRights compares lines with this same result, so a change here
// also changes which prices it accepts.
double PointOfSaleItemPrice(const PointOfSaleItem &item, int type)
{
    if (type == 1)
        return PointOfSaleLinePrice(item.salePrice);
    return module().VatFromTot ? item.lastPurchase * includedVatFactor() : item.lastPurchase;
}

void AddPointOfSaleItem(const PointOfSaleItem &item)
{
    const int type = int(header("Bl_type"));
    Platform::Dataset &lines = openLines();
    // A line already waiting for an item is filled in place. Otherwise the line being edited is
    // posted first, and the item gets a new line of its own, even when it is on the bill already.
    if (!IsWaitingPointOfSaleLine()) {
        if (lines.isEditing())
            lines.post();
        lines.append();
    }
    // The item-number rules of the lines table run first (name, unit, direction, store).
    lines.field(text("Or_InvNum")).setValue(qint64(item.number));
    if (!lines.isEditing())
        lines.edit();
    // Written after the item number, so these values stand over what the item-number rules put in
    // the line.
    lines.field(text("Or_OrigNo")).setValue(item.barcode);
    lines.field(text("Or_desc")).setValue(item.name);
    lines.field(text("Or_qnt")).setValue(1);
    // On a purchase, SavePointOfSale writes this back to the item as its sale price when it is
    // above 0.
    lines.field(text("Or_offer")).setValue(item.salePrice);
    lines.field(text("Or_descnt")).setValue(0);
    lines.field(text("Or_prc")).setValue(PointOfSaleItemPrice(item, type));
    settleLine(lines);
    lines.post();
    ApplyBillTotals();
}

bool ScanPointOfSaleCode(const QString &code)
{
    const std::optional<PointOfSaleItem> item = PointOfSaleItemByBarcode(code);
    if (!item)
        return false;
    AddPointOfSaleItem(*item);
    return true;
}

void TypePointOfSalePrice(double typed, double previous)
{
    Platform::Dataset &lines = openLines();
    // An unchanged price leaves the line alone: it is not put through PointOfSaleLinePrice again,
    // and nothing is posted.
    if (lineIsEmpty(lines) || typed == previous)
        return;
    if (!lines.isEditing())
        lines.edit();
    lines.field(text("Or_prc")).setValue(PointOfSaleLinePrice(typed));
    settleLine(lines);
    lines.post();
    ApplyBillTotals();
}

// Both conditions matter: a stored line without an item is not in the Insert state, and an
// inserted line with an item already belongs to the sale.
bool IsWaitingPointOfSaleLine()
{
    Platform::Dataset &lines = module().fborder;
    return lines.isActive() && lines.state() == Platform::DatasetState::Insert
        && lines.field(text("Or_InvNum")).asFloat() == 0;
}

bool StepPointOfSaleQuantity(int step)
{
    Platform::Dataset &lines = openLines();
    // The empty line waiting for the next scan is no line of the sale: the step is the line's
    // the cashier sees last, the one above it.
    if (IsWaitingPointOfSaleLine())
        lines.cancel();
    if (lineIsEmpty(lines) || step == 0)
        return false;
    // A fractional quantity is rounded before the step: 1.6 counts as 2 and steps down to 1, while
    // 1.4 counts as 1 and cannot step down. A step down therefore never brings a line to 0.
    const double rounded = std::nearbyint(lines.field(text("Or_qnt")).asFloat());
    if (step < 0 && rounded < 2)
        return false;
    if (!lines.isEditing())
        lines.edit();
    lines.field(text("Or_qnt")).setValue(rounded + (step > 0 ? 1 : -1));
    settleLine(lines);
    lines.post();
    ApplyBillTotals();
    return true;
}

void TypePointOfSalePayable(double payable)
{
    Platform::Dataset &bill = document();
    const int type = int(header("Bl_type"));
    // What the typed amount makes of the bill, computed before anything changes.
    if (header("Bl_redpc") <= 0 && !mayChangePrices(type)) {
        ApplyBillTotals();
        if (std::abs(payable - header("Bl_pay")) > 1e-9)
            throw Platform::RuleError(discountRefused());
        return;
    }
    ApplyBillTotals(payable);
    if (bill.isEditing())
        bill.post();
}

// Checks the finished bill rather than single edits: without the right to change prices, it must
// carry no discount in the header or on a line, and each line with an item must have the price
// PointOfSaleItemPrice gives now. The first line that differs is named in the message.
void RequirePointOfSaleRights()
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = document();
    const int type = bill.field(text("Bl_type")).asInt();
    if (mayChangePrices(type))
        return;
    if (header("Bl_redam") != 0 || header("Bl_redpc") != 0)
        throw Platform::RuleError(discountRefused());
    Platform::Dataset &lines = openLines();
    const int item = lines.field(text("Or_InvNum")).index();
    const int price = lines.field(text("Or_prc")).index();
    const int discount = lines.field(text("Or_descnt")).index();
    const int name = lines.field(text("Or_desc")).index();
    // Half a unit of the last price decimal, with at least 2 decimals: 0.005 for 0 to 2 decimals,
    // 0.0005 for 3. At 2 decimals, 10.004 passes against 10 and 10.01 does not.
    const double tolerance = 0.5 * std::pow(10.0, -std::max(dm.PriceDecimals, 2));
    // Each item is read once however many lines repeat it; a number that finds no item is
    // remembered too.
    QHash<double, std::optional<PointOfSaleItem>> items;
    for (int row = 0; row < lines.recordCount(); ++row) {
        const double number = lines.valueAt(row, item).toDouble();
        if (number == 0)
            continue;
        if (!items.contains(number))
            items.insert(number, PointOfSaleItemByNumber(number));
        const std::optional<PointOfSaleItem> &known = items.value(number);
        // An item no longer in Finmast is expected at price 0, so a line still carrying a real
        // price for it is refused.
        const double expected = known ? PointOfSaleItemPrice(*known, type) : 0;
        if (std::abs(lines.valueAt(row, price).toDouble() - expected) > tolerance
            || lines.valueAt(row, discount).toDouble() != 0)
            throw Platform::RuleError(text("ليس لديك صلاحية تعديل الأسعار") + QLatin1Char('\n')
                                      + lines.valueAt(row, name).toString());
    }
}

void SavePointOfSale(Core::TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = document();
    const int type = int(header("Bl_type"));
    dm.DocType = type;
    Platform::Dataset &lines = openLines();
    // The empty line the cursor waits on for the next scan is no line of the bill.
    if (IsWaitingPointOfSaleLine())
        lines.cancel();
    if (lines.isEditing())
        lines.checkBrowseMode();
    // A document only browsed has nothing to save.
    if (dm.BrowseMode && !bill.isEditing() && !Core::HasDocumentEdits())
        return;
    if (header("Bl_acno") == 0)
        throw Platform::RuleError(text("يجب تسجيل رقم الحساب"));
    RequireDocumentMayChange();
    if (!dm.BrowseMode) {
        // The totals from the lines as they will be stored, whatever a handler left.
        ApplyBillTotals();
        // Only sales need a payable amount above 0; the other types pass this point with 0.
        if (type == 1 && header("Bl_pay") <= 0)
            throw Platform::RuleError(text("مبلغ الفاتورة غير صحيح"));
        // Comes after ApplyBillTotals, so the discount it reads from the header belongs to the
        // totals about to be stored.
        RequirePointOfSaleRights();
        setHeader("Bl_flag", 0);
        setHeader("Bl_Class", 4);
        if (type == 1) {
            // A BillCashAccount of 0 or less means none is set, and the header then keeps its cash
            // fields.
            if (dm.BillCashAccount > 0 && header("Bl_acno") == dm.BillCashAccount) {
                setHeader("Bl_HPay", 1);
                for (const char *column : {"Bl_CashAc", "Bl_CashAm", "Bl_CashAm2"})
                    setHeader(column, 0);
            }
            setHeader("Bl_offer", BillProfit());
        }
    }
    Platform::Connection &db = dm.connection();
    // Taken before SaveDocument, so the purchase step below does not depend on what that call
    // leaves in BrowseMode.
    const bool editing = !dm.BrowseMode;
    // Holds the document and the item updates together: when one of the updates throws, commit is
    // not reached and the purchase is not stored without its prices.
    Platform::TransactionGuard tx(db);
    Core::SaveDocument(kaed);
    if (type == 3 && editing) {
        // A purchase sets its items' sale price (when given), cost and date of last purchase.
        const qint64 serial = bill.field(text("Bl_SerNo")).asLongLong();
        const QDate date = bill.field(text("Bl_date")).asDate();
        // The order decides when an item is on the bill twice, as later lines overwrite earlier
        // ones. With offers of 12 and then 0, the sale price stays 12 from the first line, while
        // the cost comes from the second.
        Platform::Statement stored(db, text("SELECT Or_InvNum, Or_offer, Or_prc11 FROM Fborder "
                                            "WHERE Or_BlSerNo = :s AND ifnull(Or_InvNum, 0) <> 0 "
                                            "ORDER BY Or_SerNo"));
        stored.bind({{text("s"), serial}});
        while (stored.next())
            db.execute(text("UPDATE Finmast SET M_slpr1 = CASE WHEN :offer > 0 THEN :offer "
                            "ELSE M_slpr1 END, M_lprpr = :cost, M_lprdt = :date "
                            "WHERE M_NUM = :item"),
                       {{text("offer"), stored.value(1).toDouble()},
                        {text("cost"), stored.value(2).toDouble()}, {text("date"), date},
                        {text("item"), stored.value(0).toDouble()}});
    }
    tx.commit();
    // Left until after the commit, so a failed save keeps the document in its editing state.
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
}

BillCloseResult ClosePointOfSale(Core::TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bills = dm.fbills;
    const QString incomplete = text("بيانات الفاتورة غير كاملة");
    bool silent = false;
    BillCloseResult result = CloseDocument(
        kaed,
        [&]() -> QString {
            Platform::Dataset &bill = bills;
            const QString number = bill.field(text("Bl_num")).asString().trimmed();
            const double total = bill.field(text("Bl_total")).asFloat();
            if (number.isEmpty() || number == QLatin1String("0") || total == 0)
                return incomplete;
            const double account = bill.field(text("Bl_acno")).asFloat();
            // An account number with a fraction, such as 1201.5, is treated like a missing
            // account.
            if (bill.field(text("Bl_pay")).asFloat() == 0 || account == 0
                || account != std::floor(account)) {
                // The check reports a refusal by returning a text that is not empty. The dash only
                // fills that role; the flag makes sure it is dropped from the result below.
                silent = true;
                return text("-");
            }
            return QString();
        },
        [](Core::TAcntKaed &entry) { SavePointOfSale(entry); });
    // Replaces the check's text with what the cashier should see: a discarded bill is announced
    // unless it was given up silently, and a kept one says nothing. Other outcomes keep the
    // message CloseDocument gave.
    if (result.outcome == BillCloseResult::Discarded)
        result.message = silent ? QString() : incomplete + QLatin1Char('\n') + text("تم إلغائها");
    else if (result.outcome == BillCloseResult::Kept)
        result.message.clear();
    return result;
}

void ErasePointOfSale()
{
    TDataModule1 &dm = module();
    // Called for its check alone: it throws when there is no document to erase.
    document();
    Core::EraseDocument();   // a sale never saved is given up, a saved one erased
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
}

QList<PointOfSaleGroupItem> PointOfSaleGroups()
{
    QList<PointOfSaleGroupItem> groups;
    Platform::Statement statement(module().connection(),
                                  text("SELECT M_NUM, M_name FROM Finmast "
                                       "WHERE ifnull(M_FLW, 0) = 0 AND M_ShowInMenu "
                                       "ORDER BY M_NUM"));
    // Balance and price are 0 because these rows are groups; PointOfSaleGroupItems fills both for
    // the items under them.
    while (statement.next())
        groups.append({statement.value(0).toDouble(), statement.value(1).toString(), 0, 0});
    return groups;
}

QList<PointOfSaleGroupItem> PointOfSaleGroupItems(double group, const QString &search)
{
    QList<PointOfSaleGroupItem> items;
    // An empty search lists the whole group. Otherwise the text may stand anywhere in the name,
    // and instr takes % and _ as ordinary characters, unlike LIKE.
    Platform::Statement statement(module().connection(),
                                  text("SELECT M_NUM, M_name, M_LBAL, M_slpr1 FROM Finmast "
                                       "WHERE M_FLW = :g AND (:s = '' OR instr(M_name, :s) > 0) "
                                       "ORDER BY M_NUM"));
    statement.bind({{text("g"), group}, {text("s"), search}});
    while (statement.next())
        items.append({statement.value(0).toDouble(), statement.value(1).toString(),
                      statement.value(2).toDouble(), statement.value(3).toDouble()});
    return items;
}

Platform::Report PointOfSaleReport()
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = document();
    Platform::Connection &db = dm.connection();
    const int type = bill.field(text("Bl_type")).asInt();
    Platform::Statement counter(db, text("SELECT BillPrintSmall FROM Counters "
                                         "WHERE Counter_No = :t"));
    counter.bind({{text("t"), type}});
    if (!counter.next())
        throw Platform::RuleError(text("لم أستطيع قراءة عداد الفاتورة"));
    const bool small = counter.value(0).toBool();
    const BillLayout layout{text(small ? "frBillPrintSmall" : "BillPrintA5M"), true, false};
    // The lines print their prices as the point of sale shows them, in the price decimals,
    // also when a list of its bills is printed without the window's grid.
    const bool shownBefore = dm.linePricesInPriceDecimals();
    dm.showLinePricesInPriceDecimals(true);
    // Puts the former setting back on every way out, also when building the report throws.
    const auto restore =
        qScopeGuard([&dm, shownBefore] { dm.showLinePricesInPriceDecimals(shownBefore); });
    Platform::Report report = billReport(nullptr, layout);
    const int count = dm.fborder.isActive() ? dm.fborder.recordCount() : 0;
    report.setVariable(text("ItemsCount"), count);
    report.setVariable(text("MinCharge"), 0);
    if (Dm1F)
        Core::set_report_optn(report, Dm1F->TGroupOptions);
    return report;
}

bool PrintPointOfSaleReceipt(Platform::Report &report, const QString &queue)
{
    QString name = queue.trimmed();
    // An empty queue name means the default printer and goes on without a message; a name that is
    // not installed is reported first and then printed there too.
    if (!name.isEmpty() && !Platform::ReportPrinter::printerNames().contains(name)) {
        Platform::messages().showMessage(text("الطابعة غير موجودة: ") + name + QLatin1Char('\n')
                                         + text("ستطبع على الطابعة الافتراضية"));
        name.clear();
    }
    Platform::PreparedReport pages = report.prepare();
    if (!Platform::ReportPrinter::printDirect(pages, name))
        return false;
    // Run only after printDirect has succeeded, so a failed print does not count as printed; a
    // report may have no such callback.
    if (report.printed)
        report.printed();
    return true;
}

} // namespace Documents

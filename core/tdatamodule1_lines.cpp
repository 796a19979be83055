// Line rules of the main data module: the events of fborder (document lines) and FBordSNo
// (their serial numbers), the size and weight rules and the line sums.

#include "tdatamodule1.h"

#include "businessrules_p.h"
#include "currencyrates.h"
#include "datasettransaction.h"
#include "lineprices.h"
#include "priceformat.h"
#include "storableamount.h"

#include "platform/messageservice.h"
#include "platform/rounding.h"

#include <algorithm>
#include <optional>

using namespace Core::Rules;

namespace {

// Set while the item rule clears the size columns of a line, so that clearing them one by one
// does not derive a quantity from the sizes left half cleared.
bool clearingSizes = false;

class ClearingSizesScope
{
public:
    ClearingSizesScope() { clearingSizes = true; }
    ~ClearingSizesScope() { clearingSizes = false; }
    ClearingSizesScope(const ClearingSizesScope &) = delete;
    ClearingSizesScope &operator=(const ClearingSizesScope &) = delete;
};

// The item columns the line rules read while a line is posted.
struct LineItem
{
    int currency = 0;                   // M_CUR
    bool quantityFollowsTotal = false;  // M_QntEqTotOnPrc
    bool priceFollowsTotal = false;     // M_PrcEqTotOnQnt
    double unitsPerWholesale = 0;       // UnitInJmlh
};

std::optional<LineItem> lineItem(Platform::Connection &db, double item)
{
    Platform::Statement row(db, text("SELECT M_CUR, M_QntEqTotOnPrc, M_PrcEqTotOnQnt, UnitInJmlh "
                                     "FROM Finmast WHERE M_NUM = :item"));
    row.bind({{text("item"), item}});
    if (!row.next())
        return std::nullopt;
    return LineItem{row.value(0).toInt(), row.value(1).toInt() != 0, row.value(2).toInt() != 0,
                    row.value(3).toDouble()};
}

// A store number that is missing or 0.
bool noStore(const Platform::Field &field)
{
    return field.isNull() || field.asFloat() == 0;
}

// The line's price after its discount. The discount is a percent, except on lines whose
// discount came from the customer's price list (Or_order 1) and on items whose quantity follows
// the total at a fixed price: there it is an amount per unit, as the price list and the line
// grids give it.
double discountedPrice(Platform::Dataset &line, double price, bool amountDiscount)
{
    const double discount = line.field(text("Or_descnt")).asFloat();
    const bool amount = amountDiscount || line.field(text("Or_order")).asInt() == 1;
    if (amount)
        return price > 0 ? price - discount : price;
    return price - price / 100 * discount;
}

} // namespace

void TDataModule1::bindLineRules()
{
    fborder.onNewRecord = [this](Platform::Dataset &d) { fborderNewRecord(d); };
    fborder.beforePost = [this](Platform::Dataset &d) { fborderBeforePost(d); };
    fborder.afterPost = [this](Platform::Dataset &d) { fborderAfterPost(d); };
    // Serials of a line need its key: a line still being added is saved before the first one.
    FBordSNo.beforeInsert = [this](Platform::Dataset &) { fborder.checkBrowseMode(); };
    FBordSNo.onNewRecord = [this](Platform::Dataset &d) { FBordSNoNewRecord(d); };

    registerDataset(QSumOrdQnt, text("QSumOrdQnt"));
    QSumOrdQnt.setConnection(&m_connection);
    // The sums are taken from the lines the datasets show (held until the save), not from the
    // file: the query only presents them.
    QSumOrdQnt.setSql(text("SELECT :SOrdQnt AS SOrdQnt, :SOrdcntr AS SOrdcntr, "
                           ":SOrdWidth AS SOrdWidth, :SOrdTotal AS SOrdTotal, "
                           ":SOrdHeight AS SOrdHeight"));
    for (const char *name : {"SOrdQnt", "SOrdcntr", "SOrdWidth", "SOrdTotal", "SOrdHeight"})
        QSumOrdQnt.setParam(text(name), QVariant());

    registerDataset(QSanfBills, text("QSanfBills"));
    QSanfBills.setConnection(&m_connection);
    QSanfBills.setSql(text(
        "SELECT Fbills.Bl_Type, Fbills.Bl_Num, Fbills.Bl_acno, Fbills.Bl_date, "
        "Fborder.Or_InvNum, Fborder.Or_qnt, Fborder.Or_prc, Fborder.Or_descnt, Fborder.Or_prc2, "
        "Fborder.Or_qnt2 FROM Fbills INNER JOIN Fborder ON Fborder.Or_BlSerNo = Fbills.Bl_SerNo "
        "WHERE Fbills.Bl_acno = :Account AND Fbills.Bl_Type = :Type "
        "AND Fborder.Or_InvNum = :Item AND Fbills.Bl_SerNo <> :SerNo "
        "ORDER BY Fbills.Bl_date DESC, Fbills.Bl_SerNo DESC, Fborder.Or_SerNo"));
    for (const char *name : {"Account", "Type", "Item", "SerNo"})
        QSanfBills.setParam(text(name), QVariant());
    QSanfBills.beforeOpen = [this](Platform::Dataset &d) {
        setDisplayFormats(d, {text("Or_prc"), text("Or_descnt"), text("Or_prc2")}, priceFormat());
        setDisplayFormats(d, {text("Or_qnt"), text("Or_qnt2")}, text("#####0.000"));
    };

    connect(&m_connection, &Platform::Connection::opened, this, [this] { bindLineFieldRules(); });
    if (m_connection.isOpen())
        bindLineFieldRules();
}

void TDataModule1::bindLineFieldRules()
{
    auto bind = [this](const char *name, void (TDataModule1::*handler)(Platform::Field &)) {
        if (Platform::Field *field = fborder.findField(text(name)))
            field->onChange = [this, handler](Platform::Field &f) { (this->*handler)(f); };
    };
    bind("Or_InvNum", &TDataModule1::fborderOr_InvNumChange);
    bind("Or_InvNo", &TDataModule1::fborderOr_InvNoChange);
    bind("Or_JmlhQnt", &TDataModule1::fborderOr_JmlhQntChange);
    bind("Or_Lenght", &TDataModule1::fborderOr_LenghtChange);
    bind("Or_Width", &TDataModule1::fborderOr_WidthChange);
    bind("Or_Height", &TDataModule1::fborderOr_HeightChange);
    bind("Or_Cntr", &TDataModule1::fborderOr_CntrChange);
}

// ---------------------------------------------------------------- new line

void TDataModule1::fborderNewRecord(Platform::Dataset &dataset)
{
    const bool hasDocument = fbills.isActive() && !fbills.isEmpty();
    auto document = [this, hasDocument](const char *name) {
        return hasDocument ? fbills.field(text(name)).value() : QVariant();
    };
    dataset.field(text("Or_BlSerNo")).setValue(document("Bl_SerNo"));
    const int type = document("Bl_type").toInt();
    ensureOpen(Counters);
    if (Counters.locate(text("Counter_No"), type)) {
        dataset.field(text("Or_Flag")).setValue(Counters.field(text("Flag")).value());
    } else {
        // Without its type's row a line gets no direction rather than another type's.
        Platform::messages().showMessage(text("خطأ : قراءة نوع المستند ") + QString::number(type));
        dataset.field(text("Or_Flag")).setValue(0);
    }
    if (type == 30 || type == 31)
        dataset.field(text("Or_InvNo")).setValue(document("Bl_InvNo2"));
    Core::SetSizeFieldsReadOnly();
    if (type < 200) {
        dataset.field(text("Or_prc")).setValue(0);
        dataset.field(text("Or_qnt")).setValue(1);
        // A bill made from a dispatch or an order: the source document moved the stock. A
        // restaurant bill (class 3) marks the lines it pulls from its orders itself; what is
        // added to it directly moves the stock.
        if ((DocType == 1 || DocType == 3) && document("Bl_order").toLongLong() != 0
            && document("Bl_Class").toInt() != 3)
            dataset.field(text("Or_Flag")).setValue(0);
    }
}

// ---------------------------------------------------------------- field changes

void TDataModule1::fborderOr_InvNumChange(Platform::Field &field)
{
    if (isEmptyValue(field.value()))
        return;
    if (!locateRow(finmast, "M_NUM", field.asFloat()))
        return;
    Platform::Dataset &line = field.dataset();
    line.edit();
    auto item = [this](const char *name) -> Platform::Field & {
        return finmast.field(text(name));
    };
    auto set = [&line](const char *name, const QVariant &value) {
        line.field(text(name)).setValue(value);
    };
    set("Or_desc", item("M_name").value());
    set("Or_unit", item("M_unit").value());

    // The prices need the document (its account and currency).
    const bool hasDocument = fbills.isActive() && !fbills.isEmpty();
    const int type = hasDocument ? fbills.field(text("Bl_type")).asInt() : 0;
    if (type == 1 || type == 20 || type == 60) {
        if (!Core::SetLinePriceListPrice(fbills.field(text("Bl_acno")).asFloat()))
            Core::SetLineSalePrice();
    }

    set("Or_SnfSize", item("M_UseSize").asBool());
    set("Or_SizeCode", item("M_SizeType").value());
    if (ShowCntr)
        line.field(text("Or_Cntr")).setReadOnly(false);
    if (SnfUseSize) {
        if (line.field(text("Or_SnfSize")).asBool()) {
            line.field(text("Or_Height")).setReadOnly(false);
            if (WorkType == 5 || WorkType == 7)
                set("Or_Height", item("M_Weight").value());
        } else {
            ClearingSizesScope clearing;
            for (const char *name : {"Or_Lenght", "Or_Width", "Or_Height", "Or_Cntr"}) {
                line.field(text(name)).setReadOnly(false);
                line.field(text(name)).clear();
            }
        }
    }
    set("Or_OrigNo", item("M_orgn").value());
    if (item("M_type").asInt() == 1)
        set("Or_Flag", 0);

    if (type == 3 || type == 4 || type == 21) {
        const int currency = fbills.field(text("Bl_cur")).asInt();
        const int itemCurrency = item("M_CUR").asInt();
        double local = item("M_DefPurPrice").asFloat();
        double foreign = item("M_DefPurPrice2").asFloat();
        // Goods returned to the supplier go back at what they cost when the item has no default
        // purchase price: its last purchase price, net of VAT as it is kept, with VAT again
        // where the lines keep their VAT (VAT taken from the total).
        if (type == 4) {
            const double withVat = fbills.field(text("Bl_IncVat")).asInt() == 1 && VatFromTot
                ? Core::VatFactorText(fbills.field(text("Bl_vatpc")).asString()).toDouble()
                : 1;
            if (local <= 0)
                local = item("M_lprpr").asFloat() * withVat;
            if (foreign <= 0)
                foreign = item("M_Lprpr2").asFloat() * withVat;
        }
        if (local > 0 && currency == 1) {
            set("Or_prc", local);
            set("Or_prc2", local);
        } else if (itemCurrency > 1 && currency == itemCurrency && foreign > 0) {
            set("Or_prc", foreign);
            set("Or_prc2", foreign);
        } else {
            set("Or_prc", 0);
        }
    }
}

bool TDataModule1::RestartRefusedNewLine()
{
    if (fborder.state() != Platform::DatasetState::Insert)
        return false;
    fborder.cancel();
    fborder.append();
    return true;
}

void TDataModule1::fborderOr_InvNoChange(Platform::Field &field)
{
    if (!PetrSaleBilFOpen)
        return;
    Platform::Dataset &line = field.dataset();
    line.field(text("Or_Height")).setReadOnly(false);
    line.field(text("Or_Width")).setReadOnly(false);
    // The latest current reading of the pump for the item on an earlier fuel-station bill:
    // one dated before this bill, or on its day under a smaller number; never this bill or a
    // later one, so that an older bill edited keeps the reading of its own time.
    const QVariant reading = m_connection.scalar(
        text("SELECT o.Or_Width FROM Fbills b "
             "INNER JOIN Fborder o ON b.Bl_SerNo = o.Or_BlSerNo "
             "WHERE b.Bl_type = 1 AND b.Bl_Class = 1 AND o.Or_InvNum = :item "
             "AND o.Or_InvNo = :store AND o.Or_Width > 0 AND b.Bl_SerNo <> :bill "
             "AND (b.Bl_date < :date OR (b.Bl_date = :date AND b.Bl_num < :number)) "
             "ORDER BY b.Bl_date DESC, b.Bl_num DESC, b.Bl_SerNo DESC, o.Or_SerNo DESC "
             "LIMIT 1"),
        {{text("item"), line.field(text("Or_InvNum")).asFloat()},
         {text("store"), field.asFloat()},
         {text("bill"), fbills.field(text("Bl_SerNo")).asLongLong()},
         {text("date"), fbills.field(text("Bl_date")).asDate()},
         {text("number"), fbills.field(text("Bl_num")).asFloat()}});
    if (reading.isValid() && !reading.isNull()) {
        line.edit();
        line.field(text("Or_Height")).setValue(reading);
    }
}

void TDataModule1::fborderOr_JmlhQntChange(Platform::Field &field)
{
    const double wholesale = field.asFloat();
    if (wholesale <= 0)
        return;
    Platform::Dataset &line = field.dataset();
    const std::optional<LineItem> item = lineItem(m_connection,
                                                  line.field(text("Or_InvNum")).asFloat());
    if (!item || item->unitsPerWholesale <= 0)
        return;
    line.field(text("Or_qnt")).setValue(item->unitsPerWholesale * wholesale);
}

void TDataModule1::fborderOr_LenghtChange(Platform::Field &)
{
    // Poultry lines write their total tare here themselves.
    if (WorkType != 7)
        CalcFborderQnt();
}

void TDataModule1::fborderOr_WidthChange(Platform::Field &)
{
    CalcFborderQnt();
}

void TDataModule1::fborderOr_HeightChange(Platform::Field &)
{
    CalcFborderQnt();
}

void TDataModule1::fborderOr_CntrChange(Platform::Field &)
{
    CalcFborderQnt();
}

// ---------------------------------------------------------------- sizes and weights

void TDataModule1::CalcFborderQnt()
{
    if (clearingSizes || !fborder.isActive())
        return;
    Platform::Dataset &line = fborder;
    line.edit();
    auto size = [&line](const char *name) -> const Platform::Field & {
        return line.field(text(name));
    };
    const int rule = size("Or_SizeCode").asInt();
    enum class Kind { Volume, Poultry, Area, VolumeIn10000 };
    Kind kind = Kind::Volume;
    QList<const char *> needed;
    if (WorkType == 2 || rule == 1) {
        kind = Kind::Volume;
        needed = {"Or_Lenght", "Or_Width", "Or_Height"};
    } else if (WorkType == 7) {
        kind = Kind::Poultry;
        needed = {"Or_Width", "Or_Height"};
    } else if (rule == 2) {
        kind = Kind::Area;
        needed = {"Or_Lenght", "Or_Width"};
    } else if (rule == 3) {
        kind = Kind::VolumeIn10000;
        needed = {"Or_Lenght", "Or_Width", "Or_Height"};
    } else {
        return;
    }
    for (const char *name : std::as_const(needed))
        if (size(name).isNull())
            return;
    if (size("Or_Cntr").isNull()) {
        line.field(text("Or_qnt")).setValue(0);
        return;
    }
    const double length = size("Or_Lenght").asFloat();
    const double width = size("Or_Width").asFloat();
    const double height = size("Or_Height").asFloat();
    const double count = size("Or_Cntr").asFloat();
    double quantity = 0;
    switch (kind) {
    case Kind::Volume:
        quantity = length * width * height * count;
        break;
    case Kind::Poultry:
        quantity = width - count * height;
        line.field(text("Or_Lenght")).setValue(Platform::roundTo(count * height, 3));
        break;
    case Kind::Area:
        quantity = length * width * count;
        break;
    case Kind::VolumeIn10000:
        quantity = length * width * height * count / 10000;
        break;
    }
    quantity = Platform::roundTo(quantity, 3);
    line.field(text("Or_qnt")).setValue(quantity);

    const double price = line.field(text("Or_prc")).asFloat();
    const std::optional<LineItem> item = lineItem(m_connection,
                                                  line.field(text("Or_InvNum")).asFloat());
    double net = price;
    if (line.field(text("Or_descnt")).asFloat() != 0)
        net = Platform::roundTo(discountedPrice(line, price, item && item->quantityFollowsTotal),
                                PriceDecimals);
    line.field(text("Or_prc2")).setValue(net);
    line.field(text("Or_total")).setValue(Platform::roundTo(net * quantity, PriceDecimals));
}

// ---------------------------------------------------------------- posting a line

void TDataModule1::fborderBeforePost(Platform::Dataset &dataset)
{
    auto field = [&dataset](const char *name) -> Platform::Field & {
        return dataset.field(text(name));
    };
    auto number = [&dataset](const char *name) { return dataset.field(text(name)).asFloat(); };

    // 1. Empty lines never reach the table.
    if ((PetrSaleBilFOpen && noStore(field("Or_InvNo"))) || field("Or_InvNum").isNull()
        || number("Or_InvNum") == 0 || field("Or_qnt").isNull()) {
        if (dataset.state() == Platform::DatasetState::Insert)
            dataset.cancel();
        else
            dataset.deleteRecord();
        throw Platform::Abort();
    }

    const bool hasDocument = fbills.isActive() && !fbills.isEmpty();
    auto document = [this, hasDocument](const char *name) {
        return hasDocument ? fbills.field(text(name)).value() : QVariant();
    };
    const std::optional<LineItem> item = lineItem(m_connection, number("Or_InvNum"));
    // An item sold by value takes its discount as an amount per unit, except in the stock
    // documents (41, 42, 59), whose discount is a percent like any other line's.
    const int documentType = document("Bl_type").toInt();
    const bool amountDiscount = item && item->quantityFollowsTotal && documentType != 41
        && documentType != 42 && documentType != 59;

    // 2. Items sold by value: the quantity or the price follows a typed total.
    if (dataset.isModified() && item) {
        const double total = number("Or_total");
        if (item->quantityFollowsTotal) {
            const double price = number("Or_prc");
            const double net = price > 0 ? discountedPrice(dataset, price, amountDiscount)
                                         : number("Or_prc2");
            if (total > 0 && total != LineTotal && net > 0)
                field("Or_qnt").setValue(Platform::roundTo(total / net, 3));
        } else if (item->priceFollowsTotal && total > 0 && total != LineTotal
                   && number("Or_qnt") > 0) {
            field("Or_prc").setValue(total / number("Or_qnt"));
        }
    }

    // 3. Discounted price and line total in the document's currency.
    const double price = number("Or_prc");
    const double quantity = number("Or_qnt");
    double net = 0;
    if (document("Bl_type").toInt() == 130) {
        net = price + price / 100 * number("Or_descnt");
        field("Or_total").setValue(price * quantity);
    } else {
        net = discountedPrice(dataset, price, amountDiscount);
        // The price after a discount is kept as it shows, in the price decimals, so that a
        // printed line's quantity times its net price makes its total.
        if (number("Or_descnt") != 0)
            net = Platform::roundTo(net, shownPriceDecimals());
        // An item sold by value under the customer's price list loses its evaporation
        // percent Or_offer from the total.
        const double offer = item && item->quantityFollowsTotal
                && field("Or_order").asInt() == 1 ? number("Or_offer") : 0;
        field("Or_total").setValue(offer > 0 ? net * quantity * (1 - offer / 100)
                                             : net * quantity);
    }
    field("Or_prc2").setValue(net);

    const int currency = document("Bl_cur").toInt();
    const bool local = currency <= 1;
    const double documentRate = document("Bl_CurPrice").toDouble();
    const double vat = Core::VatFactorText(document("Bl_vatpc").toString()).toDouble();
    const int includesVat = document("Bl_IncVat").toInt();
    const bool vatIncluded = includesVat >= 2 || (includesVat == 1 && VatFromTot);
    const int n = LocalDecimals;
    // Unit prices keep the price decimals where they are more than the amounts' (a purchase
    // at 0.245 costs 0.245, not 0.24); totals stay in the amount decimals.
    const int unit = std::max(n, shownPriceDecimals());

    // 4. Unit price in local currency and in the item's own currency.
    if (DocType < 200) {
        const int itemCurrency = item ? item->currency : 0;
        double rate = 1;
        if (itemCurrency > 1 && currency == itemCurrency) {
            rate = documentRate;
        } else if (itemCurrency > 1) {
            const QDate date = hasDocument ? fbills.field(text("Bl_date")).asDate() : QDate();
            rate = Core::GetCurrencyRate(itemCurrency, date);
            if (rate <= 0)
                throw Platform::RuleError(text("يجب أدخال سعر العملة") + QLatin1Char('\n')
                                          + Core::CurrencyName(itemCurrency));
        }
        double localPrice = local ? net : documentRate * net;
        if (vatIncluded)
            localPrice /= vat;
        field("Or_prc11").setValue(Platform::roundTo(localPrice, local ? unit : 5));
        if (itemCurrency > 1) {
            double itemPrice = 0;
            if (local)
                itemPrice = Platform::roundTo(vatIncluded ? net / rate / vat : net / rate, unit);
            else if (currency == itemCurrency)
                itemPrice = vatIncluded ? Platform::roundTo(net / vat, unit) : net;
            else
                itemPrice = Platform::roundTo(vatIncluded ? net * documentRate / rate / vat
                                                          : net * documentRate / rate, unit);
            field("Or_prc22").setValue(itemPrice);
        }
    }

    // 5. Line total in local currency, net of VAT under the VAT-inclusive rule: the line's
    //    total at the document's rate. A declaration's total leaves out its customs percent
    //    (a cost of the goods, not owed to the supplier) in every currency.
    const double lineTotal = number("Or_total");
    double localTotal = local ? lineTotal : lineTotal * documentRate;
    if (vatIncluded)
        localTotal /= vat;
    field("Or_total2").setValue(Platform::roundTo(localTotal, n));

    zeroIfEmpty(dataset, "Or_qnt2");
    if (UseSubStores && noStore(field("Or_InvNo")))
        field("Or_InvNo").setValue(MainInvNum);
    // 6. Quantities, prices and totals the books cannot hold refuse the line.
    Core::RequireStorableAmounts(dataset, n);
}

void TDataModule1::fborderAfterPost(Platform::Dataset &dataset)
{
    // A line the user typed is held: the save adds its expiry date (Core::ApplyDocumentEdits).
    if (dataset.field(text("Or_Flag")).asInt() != 1 || !ExpDate || dataset.isHolding())
        return;
    const Platform::Field &expiry = dataset.field(text("Or_ExpDate"));
    if (expiry.isNull() || !expiry.asDate().isValid())
        return;
    const double item = dataset.field(text("Or_InvNum")).asFloat();
    const QDate date = expiry.asDate();
    if (!positionOn(finmast, "M_NUM", item))
        return;
    ensureOpen(INVExpDate);
    if (INVExpDate.locate(text("INV_NUM;ExpDate"), QVariantList{item, date}))
        return;
    Core::DatasetTransaction tx(m_connection, {&INVExpDate});
    const double quantity = dataset.field(text("Or_qnt")).asFloat();
    INVExpDate.append();
    INVExpDate.field(text("INV_NUM")).setValue(item);
    INVExpDate.field(text("ExpDate")).setValue(date);
    INVExpDate.field(text("BBalQnt")).setValue(0);
    INVExpDate.field(text("WardQnt")).setValue(quantity);
    INVExpDate.field(text("SadrQnt")).setValue(0);
    INVExpDate.field(text("LBalQnt")).setValue(quantity);
    INVExpDate.post();
    tx.commit();
}

// ---------------------------------------------------------------- serial numbers and sums

void TDataModule1::FBordSNoNewRecord(Platform::Dataset &dataset)
{
    if (fborder.isActive() && !fborder.isEmpty())
        dataset.field(text("Ord_SerNo")).setValue(fborder.field(text("Or_SerNo")).value());
}

void TDataModule1::OpenQSumOrdQnt()
{
    QSumOrdQnt.close();
    // Sums over no line are empty, as SQL's Sum gives them.
    double quantity = 0, count = 0, width = 0, total = 0, height = 0;
    const bool onDocument = fbills.isActive() && !fbills.isEmpty();
    if (onDocument && !fborder.isActive())
        fborder.open();
    const int rows = onDocument ? fborder.recordCount() : 0;
    auto column = [this](const char *name) { return fborder.field(text(name)).index(); };
    for (int row = 0; row < rows; ++row) {
        auto number = [&](const char *name) { return fborder.valueAt(row, column(name)).toDouble(); };
        quantity += number("Or_qnt");
        count += number("Or_Cntr");
        width += number("Or_Width");
        total += number("Or_total");
        height += number("Or_Height") * number("Or_Cntr");
    }
    auto sum = [rows](double value) { return rows > 0 ? QVariant(value) : QVariant(); };
    QSumOrdQnt.setParam(text("SOrdQnt"), sum(quantity));
    QSumOrdQnt.setParam(text("SOrdcntr"), sum(count));
    QSumOrdQnt.setParam(text("SOrdWidth"), sum(width));
    QSumOrdQnt.setParam(text("SOrdTotal"), sum(total));
    QSumOrdQnt.setParam(text("SOrdHeight"), sum(height));
    QSumOrdQnt.open();
}

// ---------------------------------------------------------------- earlier prices, item figures

void TDataModule1::ShowAccntPrices(double account, double item, qint64 serial)
{
    int type = DocType;
    if (type == 2)
        type = 1;
    else if (type == 4)
        type = 3;
    QSanfBills.close();
    QSanfBills.setParam(text("Account"), account);
    QSanfBills.setParam(text("Type"), type);
    QSanfBills.setParam(text("Item"), item);
    QSanfBills.setParam(text("SerNo"), serial);
    QSanfBills.open();
}

std::optional<TDataModule1::InvPrices> TDataModule1::ShowInvPrices(double item) const
{
    if (item == 0)
        return std::nullopt;
    Platform::Statement figures(m_connection,
                                text("SELECT M_LBAL, M_lprpr, M_Lprpr2, M_slpr1, M_slpr11 "
                                     "FROM Finmast WHERE M_NUM = :Item"));
    figures.bind({{text("Item"), item}});
    if (!figures.next())
        return std::nullopt;
    const QString priceFormat = this->priceFormat();
    auto shown = [&figures](int column, const QString &format) {
        return Platform::Field::displayTextOf(figures.value(column), Platform::FieldType::Float,
                                              format);
    };
    return InvPrices{shown(0, text("#####0.000")), shown(1, priceFormat), shown(2, priceFormat),
                     shown(3, priceFormat), shown(4, priceFormat)};
}

/*
 * Prices the current fborder line from the customer's price list or, failing that, from one of the
 * item's five sale prices. Both pass through NetOfIncludedVat, which takes VAT out when the fbills
 * document has it included. The routines share the data module's current rows: pricing moves
 * finmast and may move facmast, and its edits to the line are not posted here.
 */
#include "lineprices.h"

#include "businessrules_p.h"

#include "platform/clock.h"
#include "platform/typednumber.h"

#include <QDate>

#include <algorithm>
#include <array>

namespace Core {

using namespace Rules;

namespace {

bool takesDefaultPrice(int docType)
{
    static constexpr std::array types{1, 2, 11, 20, 30, 32, 33, 42, 60, 62};
    return std::find(types.begin(), types.end(), docType) != types.end();
}

// Item columns of the five sale-price levels, in local currency and in the item's currency.
constexpr std::array<const char *, 5> LocalLevelPrices{"M_slpr1", "M_slpr2", "M_slpr4", "M_slpr5",
                                                      "M_slpr6"};
constexpr std::array<const char *, 5> ItemCurrencyLevelPrices{"M_slpr11", "M_slpr22", "M_slpr44",
                                                             "M_slpr55", "M_slpr66"};

// An item's sale price as a line of the current document keeps it; an empty price stays empty.
QVariant keptPrice(const Platform::Field &price)
{
    return price.isNull() ? QVariant() : QVariant(NetOfIncludedVat(price.asFloat()));
}

} // namespace

// Or_order must already be set, as SetLineSalePrice does, because it decides whether the discount
// is filled. Returns false with the line untouched when no list row or item is found.
bool SetLinePriceListPrice(double account)
{
    TDataModule1 &dm = module();
    Platform::Dataset &line = dm.fborder;
    const double item = line.field(text("Or_InvNum")).asFloat();
    // The customer's price list: the row in force on the document's date, the latest dated
    // on or before it (the last entered on the same date); a row dated later applies later.
    QDate day = Platform::Clock::today();
    if (dm.fbills.isActive() && !dm.fbills.isEmpty()) {
        const QVariant date = dm.fbills.field(text("Bl_date")).value();
        if (date.typeId() == QMetaType::QDateTime)
            day = date.toDateTime().date();
        else if (date.toDate().isValid())
            day = date.toDate();
    }
    Platform::Statement list(dm.connection(),
                             text("SELECT SPrice, RAmnt, AirLosePc FROM SalePrice "
                                  "WHERE (AcNum = :pac) and (InNum = :pin) "
                                  "and (SDate IS NULL or SDate < :after) "
                                  "ORDER BY SDate DESC, SerNo DESC LIMIT 1"));
    // The bound is the next day with a strict comparison, so a row stamped 14:30 on the document's
    // own day still applies.
    list.bind({{text("pac"), account}, {text("pin"), item}, {text("after"), day.addDays(1)}});
    if (!list.next() || !positionOn(dm.finmast, "M_NUM", item))
        return false;
    line.edit();
    const double listPrice = list.value(0).toDouble();
    if (listPrice != 0) {
        line.field(text("Or_prc")).setValue(NetOfIncludedVat(listPrice));
    } else {
        // A list row priced 0 still counts as found but takes the item's first price, whatever the
        // customer's level.
        const QVariant first = keptPrice(dm.finmast.field(text("M_slpr1")));
        line.field(text("Or_prc")).setValue(first);
        line.field(text("Or_prc2")).setValue(first);
    }
    if (line.field(text("Or_order")).asInt() == 1) {
        // The discount is an amount per unit, given with the price it comes off.
        line.field(text("Or_descnt")).setValue(NetOfIncludedVat(list.value(1).toDouble()));
        line.field(text("Or_offer")).setValue(list.value(2));
        // Read back already net: with 15 percent VAT included, a list price of 115 and a discount
        // of 11.5 give 100, 10 and an Or_prc2 of 90.
        const double price = line.field(text("Or_prc")).asFloat();
        if (price > 0)
            line.field(text("Or_prc2")).setValue(price - line.field(text("Or_descnt")).asFloat());
    }
    return true;
}

void SetLineSalePrice()
{
    TDataModule1 &dm = module();
    Platform::Dataset &line = dm.fborder;
    Platform::Dataset &document = dm.fbills;
    Platform::Connection &db = dm.connection();
    line.edit();
    const double item = line.field(text("Or_InvNum")).asFloat();

    // Any customer's row for the item counts, and the flag is set before the returns below,
    // whatever the document type.
    const bool evaporation = db.scalar(text("SELECT 1 FROM SalePrice WHERE (AirLosePc > 0) and "
                                            "(InNum = :item) LIMIT 1"),
                                       {{text("item"), item}}).isValid();
    setIfDifferent(line.field(text("Or_order")), evaporation ? 1 : 0);

    if (!takesDefaultPrice(document.field(text("Bl_type")).asInt()))
        return;
    // While the item is still LineItemNo, a nonzero price on the line is kept.
    if (item == dm.LineItemNo && line.field(text("Or_prc")).asFloat() != 0)
        return;
    const double account = document.field(text("Bl_acno")).asFloat();
    if (!positionOn(dm.finmast, "M_NUM", item))
        return;
    Platform::Dataset &items = dm.finmast;

    if (SetLinePriceListPrice(account))
        return;

    // The account's level comes first, then DefSalePrice, then 1: an account at 0 with a default
    // of 7 ends at level 1.
    int level = 0;
    if (positionOn(dm.facmast, "MS_NUM", account))
        level = dm.facmast.field(text("Ms_SPrice")).asInt();
    if (level < 1 || level > 5)
        level = dm.DefSalePrice;
    if (level < 1 || level > 5)
        level = 1;
    const int currency = document.field(text("Bl_cur")).asInt();
    const char *column = nullptr;
    if (currency == 1)
        column = LocalLevelPrices[size_t(level - 1)];
    else if (currency == items.field(text("M_CUR")).asInt())
        column = ItemCurrencyLevelPrices[size_t(level - 1)];
    // A document in neither currency 1 nor the item's own has no matching column, so the line
    // keeps its prices.
    if (!column)
        return;
    const QVariant price = keptPrice(items.field(text(column)));
    line.field(text("Or_prc")).setValue(price);
    line.field(text("Or_prc2")).setValue(price);
}

void SetSizeFieldsReadOnly()
{
    // With no current row the size fields are locked too.
    Platform::Dataset &line = module().fborder;
    const bool sized = line.isActive() && !line.isEmpty() && line.field(text("Or_SnfSize")).asBool();
    for (const char *name : {"Or_Lenght", "Or_Width", "Or_Height", "Or_Cntr"})
        line.field(text(name)).setReadOnly(!sized);
}

double NetOfIncludedVat(double price)
{
    TDataModule1 &dm = module();
    Platform::Dataset &document = dm.fbills;
    if (dm.VatFromTot || !document.isActive() || document.isEmpty()
        || document.field(text("Bl_IncVat")).asInt() != 1)
        return price;
    // 115 at 15 percent gives 115 / 1.15 = 100; a percentage of -100 or less would make the factor
    // 0 or negative, so the price is then returned unchanged.
    const double factor =
        VatFactorText(document.field(text("Bl_vatpc")).asString()).toDouble();
    return factor > 0 ? price / factor : price;
}

// Must run once per copied line: a second run would divide again, taking 115 to 100 and then to
// about 86.96.
void KeepCopiedLinePrices()
{
    TDataModule1 &dm = module();
    Platform::Dataset &line = dm.fborder;
    // Converting 1 is a probe: it comes back as 1 when there is no VAT to take out, a 0 percent
    // rate included.
    if (NetOfIncludedVat(1) == 1)
        return;
    const bool soldByValue =
        dm.connection()
            .scalar(text("SELECT M_QntEqTotOnPrc FROM Finmast WHERE M_NUM = :i"),
                    {{text("i"), line.field(text("Or_InvNum")).asFloat()}})
            .toBool();
    QList<const char *> prices{"Or_prc", "Or_prc2"};
    if (soldByValue || line.field(text("Or_order")).asInt() == 1)
        prices.append("Or_descnt");
    line.edit();
    for (const char *name : std::as_const(prices)) {
        Platform::Field &price = line.field(text(name));
        if (!price.isNull())
            price.setValue(NetOfIncludedVat(price.asFloat()));
    }
}

QString VatFactorText(const QString &percentText)
{
    bool ok = false;
    double percent = Platform::typedNumber(percentText, &ok);
    if (!ok)
        percent = 0;
    // Unreadable text counts as 0 percent and gives "1"; 15 significant digits hide binary
    // rounding noise, so "15" gives "1.15".
    return QString::number(1 + percent / 100, 'g', 15);
}

} // namespace Core

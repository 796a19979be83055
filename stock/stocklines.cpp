/*
 * Applies the rules of one grid line when the user leaves a cell, working on the current record of
 * the data module's fborder. leave() drives the work: it passes one StockLineExit through the item
 * and store steps, lets the column left decide what is recalculated, posts the line and then
 * checks its store. A refusal is recorded in that struct, and most refusals end the run at once,
 * before the post. What counts as changed is decided against LineItemNo, LineQty, LinePrice and
 * LineTotal in the data module, so cellEntered() has to run when a cell is entered; leave()
 * repeats it when it reaches its end.
 */
#include "stocklines.h"

#include "stockdocument.h"

#include "core/lineprices.h"
#include "core/substores.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"

#include <QVariant>

namespace Stock {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

bool is(const QString &field, const char *name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A cell text that names an item or an account: a whole number other than 0.
bool isNumberOtherThanZero(const QVariant &value)
{
    // The text is parsed as a double and then compared with its whole part, so "12" and "12.0"
    // pass while "12.5", "0" and a text that is no number fail.
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok && number != 0 && number == double(qint64(number));
}

} // namespace

StockLines::StockLines(TDataModule1 &dataModule, Kind kind)
    : m_dm(dataModule)
    , m_kind(kind)
    , m_remembered(dataModule)
{
}

void StockLines::cellEntered()
{
    m_remembered.cellEntered();
}

double StockLines::netPrice(double price, double percent, int decimals)
{
    // A price of 200 less 15 per cent gives 200 - 30 = 170. With a percent of 0 the price comes
    // back unrounded, whatever `decimals` says.
    return percent != 0 ? Platform::roundTo(price - price * percent / 100, decimals) : price;
}

void StockLines::editLine()
{
    // The test lets several rules call this in a row before they write, without asking again for
    // an edit that is already open.
    if (!m_dm.fborder.isEditing())
        m_dm.fborder.edit();
}

double StockLines::storeBalance(double item)
{
    Platform::Dataset &line = m_dm.fborder;
    // The balance is that of the item in the line's own store only when sub-stores are on and the
    // line has a store; otherwise it is the item's balance in Finmast. A null or absent balance
    // turns into 0, so a positive outgoing quantity then exceeds it.
    if (m_dm.UseSubStores && !line.field(s("Or_InvNo")).isNull())
        return m_dm.connection()
            .scalar(s("SELECT INV_LBAL FROM INVMAST WHERE INV_NO = :s AND INV_NUM = :i"),
                    {{s("s"), line.field(s("Or_InvNo")).asInt()}, {s("i"), item}})
            .toDouble();
    return m_dm.connection()
        .scalar(s("SELECT M_LBAL FROM Finmast WHERE M_NUM = :i"), {{s("i"), item}})
        .toDouble();
}

// Steps 1 and 2: a text that is no item number opens the search; an unknown item is refused.
// Returns false when the rules stop here.
bool StockLines::itemExit(StockLineExit &exit)
{
    Platform::Dataset &line = m_dm.fborder;
    if (!isNumberOtherThanZero(line.field(s("Or_InvNum")).value())) {
        exit.searchItem = true;
        exit.allowed = false;
        exit.focusField = s("Or_InvNum");
        return false;
    }
    // Material issues need only a whole number here: the lookup in Finmast and the default sale
    // price below are for stock documents.
    if (m_kind == Kind::MaterialIssue)
        return true;
    const double item = line.field(s("Or_InvNum")).asFloat();
    const QVariant known = m_dm.connection().scalar(
        s("SELECT M_NUM FROM Finmast WHERE M_NUM = :i"), {{s("i"), item}});
    if (!known.isValid() || known.isNull()) {
        Platform::messages().showMessage(s("رقم الصنف غير موجود"));
        // A line that had an item keeps it; a new line without one starts again empty.
        if (m_dm.LineItemNo != 0 && m_dm.LineItemNo != item) {
            editLine();
            // With item 15 remembered and an unknown 99 typed, 15 is written back. When the
            // remembered number is itself the unknown one there is nothing to go back to, and the
            // other branch is taken.
            line.field(s("Or_InvNum")).setValue(m_dm.LineItemNo);
        } else if (!m_dm.RestartRefusedNewLine()) {
            line.deleteRecord();
        }
        exit.allowed = false;
        exit.focusField = s("Or_InvNum");
        return false;
    }
    editLine();
    // The number as Finmast holds it replaces the typed one before the price is set, because
    // SetLineSalePrice() is not passed the item.
    line.field(s("Or_InvNum")).setValue(known);
    Core::SetLineSalePrice();
    return true;
}

// Step 4: a line without a store takes the main store or the item's first sub-store. Returns
// false when a stock document's rules stop here (the item has no sub-store).
bool StockLines::storeDefault(StockLineExit &exit)
{
    Platform::Dataset &line = m_dm.fborder;
    // A store already on the line is kept; only an empty one is filled.
    if (!m_dm.UseSubStores || !line.field(s("Or_InvNo")).isNull())
        return true;
    const double item = line.field(s("Or_InvNum")).asFloat();
    const QVariant first = m_dm.connection().scalar(
        s("SELECT min(INV_NO) FROM INVMAST WHERE INV_NUM = :i"), {{s("i"), item}});
    // min() over no rows still returns one row holding NULL, so the null test is what finds an
    // item without a sub-store.
    if (first.isNull() || !first.isValid()) {
        Platform::messages().showMessage(Core::ItemWithoutStoresMessage());
        exit.allowed = false;
        exit.focusField = s("Or_InvNum");
        // A material issue gets true here and runs its remaining rules, yet the exit stays
        // refused, since no later step sets `allowed` back to true. A stock document gets false
        // and leave() returns at once.
        return m_kind == Kind::MaterialIssue;
    }
    if (item != 0) {
        editLine();
        // The main store wins when one is set; with MainInvNum 0 and the item in stores 3 and 7,
        // the line takes 3.
        line.field(s("Or_InvNo")).setValue(m_dm.MainInvNum != 0 ? QVariant(m_dm.MainInvNum)
                                                                : first);
    }
    return true;
}

// Step 5: a sized line's quantity, net price and total follow its sizes and count.
void StockLines::sizesExit(const QString &field)
{
    Platform::Dataset &line = m_dm.fborder;
    if (!m_dm.SnfUseSize || !line.field(s("Or_SnfSize")).asBool()
        || !(is(field, "Or_Cntr") || is(field, "Or_Lenght") || is(field, "Or_Width")
             || is(field, "Or_Height")))
        return;
    auto value = [&line](const char *name) { return line.field(s(name)).asFloat(); };
    // One missing dimension leaves quantity and total as they were, whereas a missing count below
    // makes the quantity 0.
    if (line.field(s("Or_Lenght")).isNull() || line.field(s("Or_Width")).isNull()
        || line.field(s("Or_Height")).isNull())
        return;
    editLine();
    // Sizes 2, 1.5 and 0.5 with a count of 4 give a quantity of 6. At a price of 10 less 10 per
    // cent the net price is 9 and the total 54.
    const double quantity = line.field(s("Or_Cntr")).isNull()
        ? 0
        : Platform::roundTo(value("Or_Lenght") * value("Or_Width") * value("Or_Height")
                                * value("Or_Cntr"), 3);
    line.field(s("Or_qnt")).setValue(quantity);
    const double net = netPrice(value("Or_prc"), value("Or_descnt"), m_dm.PriceDecimals);
    line.field(s("Or_prc2")).setValue(net);
    line.field(s("Or_total")).setValue(Platform::roundTo(net * quantity, m_dm.PriceDecimals));
}

StockLineExit StockLines::leave(const QString &leftField)
{
    Platform::Dataset &line = m_dm.fborder;
    StockLineExit exit;
    // With no line to check, the default exit lets the cursor go. An empty dataset still goes on
    // when a first line is being typed.
    if (!line.isActive() || (line.isEmpty() && !line.isEditing()))
        return exit;
    const bool issue = m_kind == Kind::MaterialIssue;
    QString field = leftField;
    // Leaving the store's description counts as leaving its number, so the check of item and store
    // at the end runs for both columns.
    if (is(field, "InvDesc"))
        field = s("Or_InvNo");
    auto number = [&line](const char *name) { return line.field(s(name)).asFloat(); };

    // In a material issue Or_offer holds an account number, which the printed voucher joins to
    // Facmast. In a stock document the total rule further down reads the same column as a
    // fraction.
    if (issue && is(field, "Or_offer") && !isNumberOtherThanZero(line.field(s("Or_offer")).value())) {
        exit.searchAccount = true;
        exit.allowed = false;
        exit.focusField = s("Or_offer");
        return exit;
    }
    // Taken before `field` may be changed to the quantity below, so later steps can still tell
    // that the item column was left.
    const bool firstColumn = is(field, "Or_InvNum");
    if (firstColumn && !itemExit(exit))
        return exit;
    if (!issue && m_dm.SnfUseSize)
        Core::SetSizeFieldsReadOnly();
    if (!storeDefault(exit))
        return exit;
    if (!issue)
        sizesExit(field);
    if (!issue && firstColumn && m_dm.SkipNameUnit) {
        // The cursor goes on to the quantity, and the rules treat the cell as the quantity.
        field = s("Or_qnt");
        exit.focusField = field;
    }

    const double item = number("Or_InvNum");
    const bool outgoing = line.field(s("Or_Flag")).asInt() == 2;
    if (is(field, "Or_qnt")) {
        const double quantity = number("Or_qnt");
        // This refusal returns before the post and before the values are remembered again, so the
        // next try is still compared with what the cell held on entry.
        if (quantity == 0) {
            Platform::messages().showMessage(s("يجب تسجيل الكمية"));
            exit.allowed = false;
            exit.focusField = s("Or_InvNum");
            return exit;
        }
        // This only warns, and the quantity stays. With a balance of 10, a quantity of 10 passes
        // silently and 11 brings the message.
        if (!m_dm.DoNotChkQnt && outgoing && quantity > storeBalance(item))
            Platform::messages().showMessage(s("الكمية أكبر من الرصيد"));
        // An unchanged quantity leaves the total alone, so an amount entered by hand is not
        // overwritten by just passing through the cell. For a new quantity of 3 at 50 less 10 per
        // cent, the net price is 45 and the total 135.
        if (quantity != m_dm.LineQty) {
            editLine();
            const double net = netPrice(number("Or_prc"), number("Or_descnt"), m_dm.PriceDecimals);
            line.field(s("Or_prc2")).setValue(net);
            line.field(s("Or_total")).setValue(Platform::roundTo(net * quantity, m_dm.PriceDecimals));
            if (m_dm.WorkType == 5 && line.field(s("Or_SnfSize")).asBool()
                && number("Or_Height") > 0)
                line.field(s("Or_qnt3")).setValue(Platform::roundTo(number("Or_Height") * quantity, 3));
        }
    }
    if (is(field, "Or_prc")) {
        double price = number("Or_prc");
        // The remembered price is put back without a message, and the cost check below then uses
        // that restored price.
        if (price != m_dm.LinePrice && !m_dm.CanEditPrices) {
            editLine();
            line.field(s("Or_prc")).setValue(m_dm.LinePrice);
            price = m_dm.LinePrice;
        }
        if (outgoing) {
            // A bill currency of 1 or lower compares with M_lprpr, a higher one with M_Lprpr2. A
            // missing cost reads as 0 and gives no warning for a price of 0 or more.
            const bool local = m_dm.fbills.field(s("Bl_cur")).asInt() <= 1;
            const double cost = m_dm.connection()
                                    .scalar(local ? s("SELECT M_lprpr FROM Finmast WHERE M_NUM = :i")
                                                  : s("SELECT M_Lprpr2 FROM Finmast WHERE M_NUM = :i"),
                                            {{s("i"), item}})
                                    .toDouble();
            if (cost > price)
                Platform::messages().showMessage(s("سعر البيع أقل من سعر الشراء"));
        }
    }
    if (is(field, "Or_total")) {
        editLine();
        Platform::Statement kind(m_dm.connection(),
                                 s("SELECT M_QntEqTotOnPrc, M_PrcEqTotOnQnt FROM Finmast "
                                   "WHERE M_NUM = :i"));
        kind.bind({{s("i"), item}});
        const bool known = kind.next();
        const double total = number("Or_total");
        // This flag is tested first, so it decides when an item has both set. An item with no row
        // in Finmast takes neither branch.
        if (known && kind.value(0).toBool()) {
            const double price = number("Or_prc");
            double net = number("Or_prc2");
            if (price > 0) {
                net = netPrice(price, number("Or_descnt"), m_dm.PriceDecimals);
                line.field(s("Or_prc2")).setValue(net);
            }
            double newTotal = total;
            // When the price differs from the remembered one, the total is first rebuilt from the
            // net price and the present quantity, replacing the total typed.
            if (price != m_dm.LinePrice && net > 0) {
                newTotal = Platform::roundTo(net * number("Or_qnt"), m_dm.PriceDecimals);
                line.field(s("Or_total")).setValue(newTotal);
            }
            // With a net price of 9 and a total changed from 36 to 45, the quantity becomes 5. An
            // offer of 0.1 is taken off only afterwards, leaving a total of 40.5 while the
            // quantity still rests on 45.
            if (newTotal > 0 && newTotal != m_dm.LineTotal && net > 0) {
                line.field(s("Or_qnt")).setValue(Platform::roundTo(newTotal / net, 3));
                const double offer = issue ? 0 : number("Or_offer");
                if (offer > 0)
                    line.field(s("Or_total")).setValue(newTotal - newTotal * offer);
            }
        } else if (known && kind.value(1).toBool() && total > 0 && total != m_dm.LineTotal
                   && number("Or_qnt") > 0) {
            // Both prices take the same unrounded quotient, for example 100 / 3, because rounding
            // it could make price times quantity miss the total typed.
            line.field(s("Or_prc")).setValue(total / number("Or_qnt"));
            line.field(s("Or_prc2")).setValue(total / number("Or_qnt"));
        }
    }
    exit.totals = issue
        && (firstColumn || is(field, "Or_desc") || is(field, "Or_unit") || is(field, "Or_qnt")
            || is(field, "Or_prc"));
    if (exit.totals)
        ApplyIssueTotal();
    // An Abort raised by post() is not caught here, unlike in dropEmptyLastLine(), so it reaches
    // the caller and skips the steps below.
    if (line.isEditing() && line.isModified())
        line.post();
    if (m_dm.UseSubStores && is(field, "Or_InvNo")) {
        // A line without a store counts as not paired and is refused without a query; otherwise a
        // row in INVMAST must link this store with this item.
        const bool paired = !line.field(s("Or_InvNo")).isNull()
            && m_dm.connection()
                   .scalar(s("SELECT 1 FROM INVMAST WHERE INV_NO = :s AND INV_NUM = :i"),
                           {{s("s"), line.field(s("Or_InvNo")).asInt()}, {s("i"), item}})
                   .isValid();
        if (!paired) {
            Platform::messages().showMessage(s("رقم المخزن الفرعي غير صحيح"));
            exit.allowed = false;
            exit.focusField = s("Or_InvNum");
        }
    }
    // The next column is compared with the values as they stand now. The early returns above skip
    // this and keep those remembered on entry.
    cellEntered();
    return exit;
}

bool StockLines::dropEmptyLastLine()
{
    Platform::Dataset &line = m_dm.fborder;
    // A document's only line is kept even when it is empty.
    if (!line.isActive() || line.recordCount() < 2)
        return false;
    if (line.isEditing()) {
        try {
            // A pending edit is settled before the cursor moves to the last line and that line is
            // judged.
            line.post();
        } catch (const Platform::Abort &) {
            return true;   // the empty line being typed was discarded by its own rule
        }
    }
    line.last();
    // Both values must be present for the line to stay: item 15 with quantity 0 is deleted.
    if (line.field(s("Or_InvNum")).asFloat() != 0 && line.field(s("Or_qnt")).asFloat() != 0)
        return false;
    line.deleteRecord();
    return true;
}

} // namespace Stock

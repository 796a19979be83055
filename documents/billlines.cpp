/*
 * Checks and completes the current line of fborder as the user moves between its columns.
 * cellEntered() stores the line's figures in the data module as a baseline, and leave() compares
 * the fields with it to tell a typed value from an untouched one. So cellEntered() has to run
 * before the user types; leave() takes a fresh baseline itself when its rules end without a
 * refusal. Derived values are written straight into the line's fields, in edit mode, and posting
 * the line is left to others. A refusal travels back in BillLineExit with the column to select,
 * while a warning is shown and the exit goes on.
 */
#include "billlines.h"

#include "documentrules_p.h"

#include "core/lineprices.h"
#include "core/substores.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"

#include <QVariant>

namespace Documents {

using namespace Rules;

namespace {

// Column names match whatever their case, so "or_qnt" and "Or_qnt" reach the same rule.
bool is(const QString &field, const char *name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The item whose barcode (its original number) was typed as item number `code`: the original
// number of its digits, or of them after leading zeros, which a typed number loses. Null when
// no item has it.
QVariant itemOfBarcode(TDataModule1 &dm, double code)
{
    // The number is written without decimals or an exponent, so that it compares with the stored
    // text digit for digit. Typed 123 finds M_orgn "123" as well as "00123"; the exact match sorts
    // first, because the comparison in ORDER BY gives 1 for it, and the lowest M_NUM settles a
    // tie. The LIKE '0%' test keeps ltrim to codes that do start with a zero.
    return dm.connection().scalar(
        text("SELECT M_NUM FROM Finmast WHERE M_orgn = :c OR (M_orgn LIKE '0%' AND "
             "ltrim(M_orgn, '0') = :c) ORDER BY M_orgn = :c DESC, M_NUM LIMIT 1"),
        {{text("c"), QString::number(code, 'f', 0)}});
}

// Why a typed line total is not kept, and where a total that leads is chosen.
QString totalNotTyped()
{
    return text("لا يسجل مجموع الصنف مباشرة: المجموع هو السعر بعد الخصم × الكمية، ولم يتغير.\n"
                "عدل الكمية أو السعر أو الخصم، أو اختر في بطاقة الصنف ← «أخرى» ← "
                "«خيارات إحتساب السعر والكمية» «السعر = مجموع الصنف / الكمية» أو "
                "«الكمية = مجموع الصنف / السعر».");
}

} // namespace

BillLines::BillLines(TDataModule1 &dataModule, bool dispatchRules)
    : m_dm(dataModule)
    , m_dispatch(dispatchRules)
{
}

void BillLines::cellEntered()
{
    Platform::Dataset &line = m_dm.fborder;
    // A first line still being typed may leave the dataset empty while it is editing, so that case
    // goes on. With no current line the four kept values stay as they were.
    if (!line.isActive() || (line.isEmpty() && !line.isEditing()))
        return;
    m_dm.LineItemNo = line.field(text("Or_InvNum")).asFloat();
    m_dm.LineQty = line.field(text("Or_qnt")).asFloat();
    m_dm.LinePrice = line.field(text("Or_prc")).asFloat();
    m_dm.LineTotal = line.field(text("Or_total")).asFloat();
}

// Goes before a write to a field. An edit or insert already under way is continued, not started
// again.
void BillLines::editLine()
{
    if (!m_dm.fborder.isEditing())
        m_dm.fborder.edit();
}

// Works on the live fields, one column per call. A refusal returns before the closing
// cellEntered(), so the next attempt is still compared with the figures from when the cell was
// entered. The item column has its own exit and leaves `totals` false.
BillLineExit BillLines::leave(const QString &field)
{
    Platform::Dataset &line = m_dm.fborder;
    Platform::Dataset &bill = m_dm.fbills;
    BillLineExit exit;
    if (!line.isActive() || (line.isEmpty() && !line.isEditing()))
        return exit;
    auto number = [&line](const char *name) { return line.field(text(name)).asFloat(); };
    // Read once, before a barcode may replace the field. The code that uses it after that
    // replacement is the dispatch store lookup, and barcodes are not read under dispatch rules.
    const double item = number("Or_InvNum");

    if (is(field, "Or_InvNum")) {
        // No message here: the window is asked to open the item search, and the cursor stays in
        // the item column.
        if (item == 0) {
            exit.searchItem = true;
            exit.allowed = false;
            exit.focusField = text("Or_InvNum");
            return exit;
        }
        QVariant known = m_dm.connection().scalar(
            text("SELECT M_NUM FROM Finmast WHERE M_NUM = :i"), {{text("i"), item}});
        // A bill's item may be scanned: a code no item is numbered by is read as a barcode.
        if ((!known.isValid() || known.isNull()) && !m_dispatch) {
            known = itemOfBarcode(m_dm, item);
            if (known.isValid() && !known.isNull()) {
                editLine();
                line.field(text("Or_InvNum")).setValue(known);
            }
        }
        if (!known.isValid() || known.isNull()) {
            Platform::messages().showMessage(m_dispatch ? text("رقم الصنف غيرمسجل")
                                                        : text("رقم الصنف غير موجود"));
            // The line is deleted when RestartRefusedNewLine() returns false. The current line may
            // then be another one, so nothing after this point reads its fields.
            if (!m_dm.RestartRefusedNewLine())
                line.deleteRecord();
            exit.allowed = false;
            exit.focusField = text("Or_InvNum");
            return exit;
        }
        // Comes after the barcode has become an item number and before cellEntered(), so that the
        // proposed price is part of the baseline. Otherwise leaving the price column untouched
        // would look like a typed price and would go through the VAT step.
        Core::SetLineSalePrice();
        if (m_dispatch && m_dm.UseSubStores && line.field(text("Or_InvNo")).asInt() == 0) {
            // The line's store: the main store, else the item's first store.
            const QVariant store = m_dm.connection().scalar(
                text("SELECT INV_NO FROM INVMAST WHERE INV_NUM = :i ORDER BY INV_NO LIMIT 1"),
                {{text("i"), item}});
            // The item needs a row in INVMAST even when MainInvNum will supply the store, so an
            // item held in no store is refused here.
            if (!store.isValid()) {
                Platform::messages().showMessage(Core::ItemWithoutStoresMessage());
                exit.allowed = false;
                exit.focusField = text("Or_InvNum");
                return exit;
            }
            editLine();
            line.field(text("Or_InvNo")).setValue(m_dm.MainInvNum != 0 ? QVariant(m_dm.MainInvNum)
                                                                       : store);
        }
        cellEntered();
        return exit;
    }

    if (is(field, "Or_ExpDate") && m_dm.CountersFlag == 2
        && !line.field(text("Or_ExpDate")).isNull()) {
        // The typed day is matched as a range from its start to the start of the next day: 31
        // March finds an expiry stored as 31 March 14:00. An empty date does not get here and is
        // accepted.
        const QVariant known = m_dm.connection().scalar(
            text("SELECT 1 FROM INVExpDate WHERE INV_NUM = :i AND ExpDate >= :d "
                 "AND ExpDate < :after"),
            {{text("i"), item}, {text("d"), line.field(text("Or_ExpDate")).asDate()},
             {text("after"), line.field(text("Or_ExpDate")).asDate().addDays(1)}});
        if (!known.isValid()) {
            Platform::messages().showMessage(text("تاريخ الصلاحية غير صحيح"));
            exit.allowed = false;
            exit.focusField = text("Or_ExpDate");
            return exit;
        }
    }
    if (m_dispatch && is(field, "Or_InvNo") && m_dm.UseSubStores) {
        const QVariant known = m_dm.connection().scalar(
            text("SELECT 1 FROM INVMAST WHERE INV_NO = :s AND INV_NUM = :i"),
            {{text("s"), line.field(text("Or_InvNo")).value()}, {text("i"), item}});
        if (!known.isValid()) {
            Platform::messages().showMessage(text("رقم المخزن الفرعي غير صحيح"));
            exit.allowed = false;
            exit.focusField = text("Or_InvNo");
            return exit;
        }
    }

    if (is(field, "Or_qnt")) {
        const double quantity = number("Or_qnt");
        if (quantity == 0) {
            Platform::messages().showMessage(text("يجب تسجيل الكمية"));
            exit.allowed = false;
            exit.focusField = text("Or_InvNum");
            return exit;
        }
        // This warns and does not refuse. An item with no balance on file reads as 0, so a
        // quantity above 0 then brings the warning.
        if (!m_dm.DoNotChkQnt && line.field(text("Or_Flag")).asInt() == 2) {
            const double balance = m_dm.connection()
                                       .scalar(text("SELECT M_LBAL FROM Finmast WHERE M_NUM = :i"),
                                               {{text("i"), item}})
                                       .toDouble();
            if (quantity > balance)
                Platform::messages().showMessage(text("الكمية أكبر من الرصيد"));
        }
        // The net price is rounded before it is multiplied, so the total agrees with the net price
        // the line shows. With 2 decimals, price 9.99 less 10% is 8.991, kept as 8.99, and 10
        // units total 89.90 rather than 89.91. An unchanged quantity leaves both fields alone.
        if (quantity != m_dm.LineQty) {
            editLine();
            const double price = number("Or_prc");
            const double discount = number("Or_descnt");
            const double net = discount != 0
                ? Platform::roundTo(price - price * discount / 100, m_dm.PriceDecimals) : price;
            line.field(text("Or_prc2")).setValue(net);
            line.field(text("Or_total"))
                .setValue(Platform::roundTo(net * quantity, m_dm.PriceDecimals));
        }
    } else if (is(field, "Or_prc") && m_dispatch) {
        const double price = number("Or_prc");
        if (price != m_dm.LinePrice && price > 0) {
            editLine();
            const double discount = number("Or_descnt");
            // For price 50 and discount 5, a line with Or_order 1 nets 45 (an amount off) and
            // another line nets 47.5 (a percent off). The net price is stored unrounded here; the
            // total is rounded.
            const double net = line.field(text("Or_order")).asInt() == 1
                ? price - discount : price - price / 100 * discount;
            line.field(text("Or_prc2")).setValue(net);
            line.field(text("Or_total"))
                .setValue(Platform::roundTo(net * number("Or_qnt"), m_dm.PriceDecimals));
        }
    } else if (is(field, "Or_prc")) {
        double price = number("Or_prc");
        // Without the right to edit prices the baseline price comes back with no message. `price`
        // follows it, since the cost check below uses that variable and not the typed figure.
        if (price != m_dm.LinePrice && !m_dm.CanEditPrices) {
            editLine();
            line.field(text("Or_prc")).setValue(m_dm.LinePrice);
            price = m_dm.LinePrice;
        } else if (price != m_dm.LinePrice) {
            // A typed price includes VAT as a proposed one does: kept net of it once.
            const double kept = Core::NetOfIncludedVat(price);
            // A price equal to the baseline does not get here. As the net price becomes the new
            // baseline at the end of leave(), passing through the column again does not take VAT
            // off twice.
            if (kept != price) {
                editLine();
                price = kept;
                line.field(text("Or_prc")).setValue(price);
            }
        }
        if (line.field(text("Or_Flag")).asInt() == 2) {
            // A currency code of 1 or less counts as local and is compared with M_lprpr, a higher
            // one with M_Lprpr2. The check runs even when the price was not changed.
            const bool local = bill.field(text("Bl_cur")).asInt() <= 1;
            const double cost = m_dm.connection()
                                    .scalar(local ? text("SELECT M_lprpr FROM Finmast WHERE M_NUM = :i")
                                                  : text("SELECT M_Lprpr2 FROM Finmast WHERE M_NUM = :i"),
                                            {{text("i"), item}})
                                    .toDouble();
            if (cost > price)
                Platform::messages().showMessage(text("سعر البيع أقل من سعر الشراء"));
        }
    } else if (is(field, "Or_total")) {
        // The writes to the quantity, net price and total below rely on this edit mode.
        editLine();
        const double total = number("Or_total");
        Platform::Statement kind(m_dm.connection(),
                                 text("SELECT M_QntEqTotOnPrc, M_PrcEqTotOnQnt FROM Finmast "
                                      "WHERE M_NUM = :i"));
        kind.bind({{text("i"), item}});
        // An item without a row in Finmast has both flags false, so it is handled like an ordinary
        // item. When both flags are set, the quantity follows.
        const bool known = kind.next();
        const bool quantityFollows = known && kind.value(0).toBool();
        const bool priceFollows = known && kind.value(1).toBool();
        if (quantityFollows) {
            // Sold by value at a fixed price: the discount is an amount per unit, the quantity
            // follows a typed total (only at a net price above 0), and the evaporation percent
            // of the customer's price list comes off the total.
            const double price = number("Or_prc");
            double net = number("Or_prc2");
            if (price > 0) {
                net = price - number("Or_descnt");
                line.field(text("Or_prc2")).setValue(net);
            }
            double newTotal = total;
            // A price that differs from the baseline outranks the typed total: the total is worked
            // out from the present quantity, and the quantity is then worked back from it.
            if (price != m_dm.LinePrice && net > 0) {
                newTotal = Platform::roundTo(net * number("Or_qnt"), m_dm.PriceDecimals);
                line.field(text("Or_total")).setValue(newTotal);
            }
            // Price 5 less 0.5 nets 4.5, so a typed total of 90 gives 20 units; an Or_offer of 2
            // on an Or_order 1 line then leaves a total of 88.2. The quantity comes from the total
            // before that percent. The comparison with LineTotal stops a second pass from taking
            // the percent off 88.2 again.
            if (newTotal > 0 && newTotal != m_dm.LineTotal && net > 0) {
                line.field(text("Or_qnt")).setValue(Platform::roundTo(newTotal / net, 3));
                const double offer = line.field(text("Or_order")).asInt() == 1
                    ? number("Or_offer") : 0;
                if (offer > 0)
                    line.field(text("Or_total")).setValue(newTotal * (1 - offer / 100));
            }
        } else if (priceFollows && total > 0 && total != m_dm.LineTotal
                   && number("Or_qnt") > 0) {
            editLine();
            // Left unrounded so that price times quantity returns to the total: 10 for 3 units
            // stays 3.333..., where 3.33 would give 9.99.
            line.field(text("Or_prc")).setValue(total / number("Or_qnt"));
            line.field(text("Or_prc2")).setValue(total / number("Or_qnt"));
        } else if (!priceFollows && total != m_dm.LineTotal) {
            // Any other item's total is its price after discount times its quantity, worked
            // out again when the line is kept: a typed total would be lost without a word.
            line.field(text("Or_total")).setValue(m_dm.LineTotal);
            Platform::messages().showMessage(totalNotTyped());
        }
    }
    // Depends on the column left, not on a change of value. Or_descnt and Or_prc2 have no rule
    // above but still ask for the totals.
    exit.totals = is(field, "Or_qnt") || is(field, "Or_prc") || is(field, "Or_descnt")
        || is(field, "Or_total") || is(field, "Or_prc2");
    cellEntered();
    return exit;
}

} // namespace Documents

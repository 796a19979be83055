#include "balances.h"

#include "businessrules_p.h"
#include "datasettransaction.h"

#include "platform/sqlvalue.h"

#include <QHash>

namespace Core {

using namespace Rules;

namespace {

QVariant storedValue(const QVariant &value)
{
    return Platform::SqlValue::dateFromStorage(value);
}

QDate toDate(const QVariant &stored)
{
    const QVariant value = storedValue(stored);
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// The latest not cancelled bill of `type` on `account`: latest date, then highest number.
bool lastBill(int type, double account, QVariant *date, QVariant *number)
{
    Platform::Statement statement(module().connection(),
                                  text("SELECT Bl_date, Bl_num FROM Fbills WHERE Bl_acno = :acc "
                                       "AND Bl_type = :type AND Deleted = 0 "
                                       "ORDER BY Bl_date DESC, Bl_num DESC LIMIT 1"));
    statement.bind({{text("acc"), account}, {text("type"), type}});
    if (!statement.next())
        return false;
    *date = storedValue(statement.value(0));
    *number = statement.value(1);
    return true;
}

// Line quantities count the bonus; an empty quantity counts 0.
const char *const LineQuantity = "(ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0))";
const char *const LinesOfItem = " FROM Fborder o JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo "
                                "WHERE o.Or_InvNum = :item AND b.Deleted = 0";

QString inOutSums()
{
    return QStringLiteral("total(CASE WHEN o.Or_Flag = 1 THEN %1 END), "
                          "total(CASE WHEN o.Or_Flag = 2 THEN %1 END)")
        .arg(QLatin1String(LineQuantity));
}

struct InOut
{
    double in = 0;
    double out = 0;
};

// In and out quantities of the item's lines grouped by `column` (store or expiry date).
QHash<QString, InOut> quantitiesBy(const char *column, double item)
{
    QHash<QString, InOut> result;
    Platform::Statement statement(
        module().connection(),
        QStringLiteral("SELECT %1, ").arg(QLatin1String(column)) + inOutSums()
            + QLatin1String(LinesOfItem) + QStringLiteral(" GROUP BY %1").arg(QLatin1String(column)));
    statement.bind({{text("item"), item}});
    while (statement.next()) {
        const QVariant key = statement.value(0);
        if (isNull(key))
            continue;
        const QString name = key.typeId() == QMetaType::QString
            ? Platform::SqlValue::dateText(toDate(key)) : QString::number(key.toLongLong());
        InOut &sums = result[name];
        sums.in += statement.value(1).toDouble();
        sums.out += statement.value(2).toDouble();
    }
    return result;
}

// Returns true when stray lines were moved to the item's first store.
bool rebalanceStores(TDataModule1 &dm, double item)
{
    Platform::Connection &db = dm.connection();
    Platform::Field &opening = dm.finmast.field(text("M_BBAL"));
    const double openingQuantity = db.scalar(text("SELECT total(INV_BBAL) FROM INVMAST "
                                                  "WHERE INV_NUM = :item"),
                                             {{text("item"), item}}).toDouble();
    setIfDifferent(opening, openingQuantity);
    setIfDifferent(dm.finmast.field(text("M_LBAL")), openingQuantity);

    const QVariant firstStore = db.scalar(text("SELECT min(INV_NO) FROM INVMAST WHERE INV_NUM = :item"),
                                          {{text("item"), item}});
    int moved = 0;
    if (!isNull(firstStore))
        moved = db.execute(text("UPDATE Fborder SET Or_InvNo = :store WHERE Or_InvNum = :item "
                                "AND (Or_InvNo IS NULL OR Or_InvNo NOT IN "
                                "(SELECT INV_NO FROM INVMAST WHERE INV_NUM = :item))"),
                           {{text("store"), firstStore}, {text("item"), item}});

    const QHash<QString, InOut> byStore = quantitiesBy("o.Or_InvNo", item);
    Platform::Dataset &stores = dm.INVMAST;
    ensureOpen(stores);
    for (stores.first(); !stores.eof(); stores.next()) {
        const InOut sums = byStore.value(QString::number(stores.field(text("INV_NO")).asLongLong()));
        stores.edit();
        Platform::Field &storeOpening = stores.field(text("INV_BBAL"));
        if (storeOpening.isNull())
            storeOpening.setValue(0);
        const bool changed = setIfDifferent(stores.field(text("INV_LBAL")),
                                            storeOpening.asFloat() + sums.in - sums.out);
        if (changed || stores.isModified())
            stores.post();
        else
            stores.cancel();
    }
    return moved > 0;
}

void rebalanceExpiryDates(TDataModule1 &dm, double item)
{
    const QHash<QString, InOut> byDate = quantitiesBy("o.Or_ExpDate", item);
    Platform::Dataset &dates = dm.INVExpDate;
    ensureOpen(dates);
    for (dates.first(); !dates.eof(); dates.next()) {
        const InOut sums = byDate.value(Platform::SqlValue::dateText(dates.field(text("ExpDate")).asDate()));
        dates.edit();
        bool changed = setIfDifferent(dates.field(text("WardQnt")), sums.in);
        changed |= setIfDifferent(dates.field(text("SadrQnt")), sums.out);
        changed |= setIfDifferent(dates.field(text("LBalQnt")),
                                  dates.field(text("BBalQnt")).asFloat() + sums.in - sums.out);
        if (changed)
            dates.post();
        else
            dates.cancel();
    }
}

} // namespace

AccountTotals accountTotals(double account)
{
    AccountTotals totals;
    Platform::Statement statement(
        module().connection(),
        text("SELECT total(CASE WHEN Tr_type = 1 THEN Tr_Amnt1 END), "
             "total(CASE WHEN Tr_type = 1 THEN Tr_Amnt2 END), "
             "total(CASE WHEN Tr_type = 2 THEN Tr_Amnt1 END), "
             "total(CASE WHEN Tr_type = 2 THEN Tr_Amnt2 END), max(Tr_Date) "
             "FROM AcTran WHERE Tr_Num = :acc AND Tr_Deleted = 0"));
    statement.bind({{text("acc"), account}});
    if (statement.next()) {
        totals.debit = statement.value(0).toDouble();
        totals.debit2 = statement.value(1).toDouble();
        totals.credit = statement.value(2).toDouble();
        totals.credit2 = statement.value(3).toDouble();
        totals.lastDate = statement.value(4);
    }
    return totals;
}

void RecalcAccountBalance()
{
    TDataModule1 &dm = module();
    Platform::Dataset &chart = dm.facmast;
    if (!chart.isActive() || chart.isEmpty())
        return;
    // Read and written in one transaction, so that no line written meanwhile is missed.
    DatasetTransaction tx(dm.connection(), {&chart});
    const double account = chart.field(text("MS_NUM")).asFloat();
    const AccountTotals totals = accountTotals(account);
    QVariant saleDate, saleNumber, purchaseDate, purchaseNumber, lastEntry;
    const bool sold = lastBill(1, account, &saleDate, &saleNumber);
    const bool bought = lastBill(3, account, &purchaseDate, &purchaseNumber);
    if (!isNull(totals.lastDate)) {
        // Among the entries of the latest date, the highest entry number.
        lastEntry = dm.connection().scalar(
            text("SELECT max(d.Dl_rcrd) FROM AcTran t JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
                 "WHERE t.Tr_Num = :acc AND t.Tr_Deleted = 0 AND t.Tr_Date = :date"),
            {{text("acc"), account}, {text("date"), totals.lastDate}});
    }

    const bool wasEditing = chart.isEditing();
    chart.edit();
    auto set = [&chart](const char *name, const QVariant &value) {
        setIfDifferent(chart.field(text(name)), value);
    };
    const bool local = chart.field(text("MS_CUR")).asInt() < 2;
    set("MS_DBBAL", totals.debit);
    set("MS_CRBAL", totals.credit);
    set("MS_DBBAL2", local ? 0.0 : totals.debit2);
    set("MS_CRBAL2", local ? 0.0 : totals.credit2);
    set("MS_LBAL", chart.field(text("MS_BBAL")).asFloat() + totals.debit - totals.credit);
    set("MS_LBAL2", local ? 0.0
                          : chart.field(text("MS_BBAL2")).asFloat() + totals.debit2 - totals.credit2);
    if (sold) {
        set("MS_LDSALE", saleDate);
        set("MS_LRSALE", saleNumber);
    }
    if (bought) {
        set("MS_LDPURE", purchaseDate);
        set("MS_LRPURE", purchaseNumber);
    }
    if (!isNull(totals.lastDate)) {
        set("MS_LDATE", toDate(totals.lastDate));
        set("MS_LRCRD", lastEntry);
    }
    if (chart.isModified())
        chart.post();
    else if (!wasEditing)
        chart.cancel();
    tx.commit();
}

void RecalcItemBalance()
{
    TDataModule1 &dm = module();
    Platform::Dataset &items = dm.finmast;
    if (!items.isActive() || items.isEmpty())
        return;
    Platform::Connection &db = dm.connection();
    DatasetTransaction tx(db, {&items, &dm.INVMAST, &dm.INVExpDate});
    const double item = items.field(text("M_NUM")).asFloat();
    const Platform::Params itemParam{{text("item"), item}};
    const bool wasEditing = items.isEditing();
    items.edit();
    auto set = [&items](const char *name, const QVariant &value) {
        setIfDifferent(items.field(text(name)), value);
    };

    const bool linesMoved = dm.UseSubStores && rebalanceStores(dm, item);
    rebalanceExpiryDates(dm, item);

    {
        Platform::Statement sums(
            db, QStringLiteral("SELECT ") + inOutSums()
                    + QStringLiteral(", total(CASE WHEN o.Or_Flag = 1 THEN o.Or_prc11 * o.Or_qnt END), "
                                     "total(CASE WHEN o.Or_Flag = 1 THEN o.Or_prc22 * o.Or_qnt END), "
                                     "total(CASE WHEN o.Or_Flag = 2 THEN o.Or_prc11 * o.Or_qnt END), "
                                     "total(CASE WHEN o.Or_Flag = 2 THEN o.Or_prc22 * o.Or_qnt END), "
                                     "total(CASE WHEN o.Or_Flag = 1 THEN o.Or_Cntr END), "
                                     "total(CASE WHEN o.Or_Flag = 2 THEN o.Or_Cntr END)")
                    + QLatin1String(LinesOfItem));
        sums.bind(itemParam);
        sums.next();
        set("M_wtot", sums.value(0).toDouble());
        set("M_stot", sums.value(1).toDouble());
        set("M_putot", sums.value(2).toDouble());
        set("M_Putot2", sums.value(3).toDouble());
        set("M_satot", sums.value(4).toDouble());
        set("M_Satot2", sums.value(5).toDouble());
        set("M_INCNTR", sums.value(6).toDouble());
        set("M_OUTCNTR", sums.value(7).toDouble());
    }
    {
        // The last purchase: latest date, then highest document number, then latest line.
        Platform::Statement purchase(
            db, text("SELECT b.Bl_date, b.Bl_type, b.Bl_num, o.Or_prc11, o.Or_prc22, o.Or_qnt3")
                    + QLatin1String(LinesOfItem)
                    + text(" AND b.Bl_type IN (3, 13, 130) "
                           "ORDER BY b.Bl_date DESC, b.Bl_num DESC, o.Or_SerNo DESC LIMIT 1"));
        purchase.bind(itemParam);
        if (purchase.next()) {
            set("M_lprdt", storedValue(purchase.value(0)));
            if (purchase.value(1).toInt() == 130) {
                if (!isNull(purchase.value(5)))
                    set("M_lprpr", purchase.value(5));
            } else if (!isNull(purchase.value(3))) {
                set("M_lprpr", purchase.value(3));
                if (!isNull(purchase.value(4)))
                    set("M_Lprpr2", purchase.value(4));
            }
            if (!isNull(purchase.value(2)))
                set("M_PBILL", purchase.value(2));
        } else {
            set("M_lprdt", QVariant());
        }
    }
    {
        // The last sale: latest date, then highest number, then highest prices.
        Platform::Statement sale(
            db, text("SELECT b.Bl_date, b.Bl_num, o.Or_prc11, o.Or_prc22") + QLatin1String(LinesOfItem)
                    + text(" AND b.Bl_type = 1 ORDER BY b.Bl_date DESC, b.Bl_num DESC, "
                           "o.Or_prc11 DESC, o.Or_prc22 DESC LIMIT 1"));
        sale.bind(itemParam);
        const bool found = sale.next();
        set("M_ldate", found ? storedValue(sale.value(0)) : QVariant());
        set("M_SBILL", found ? sale.value(1) : QVariant());
        set("M_SALPRS", found ? sale.value(2) : QVariant());
        set("M_Salpr2", found ? sale.value(3) : QVariant());
    }
    if (items.field(text("M_type")).asInt() == 1) {
        // Services move no stock: their totals come from sales and purchase bills.
        Platform::Statement bills(
            db, QStringLiteral("SELECT sum(CASE WHEN b.Bl_type = 1 THEN %1 END), "
                               "sum(CASE WHEN b.Bl_type = 1 THEN o.Or_qnt * o.Or_prc11 END), "
                               "sum(CASE WHEN b.Bl_type = 1 THEN o.Or_qnt * o.Or_prc22 END), "
                               "sum(CASE WHEN b.Bl_type = 3 THEN %1 END), "
                               "sum(CASE WHEN b.Bl_type = 3 THEN o.Or_qnt * o.Or_prc11 END), "
                               "sum(CASE WHEN b.Bl_type = 3 THEN o.Or_qnt * o.Or_prc22 END)")
                    .arg(QLatin1String(LineQuantity))
                    + QLatin1String(LinesOfItem) + text(" AND b.Bl_type IN (1, 3)"));
        bills.bind(itemParam);
        bills.next();
        set("M_stot", bills.value(0));
        set("M_satot", bills.value(1));
        set("M_Satot2", bills.value(2));
        set("M_wtot", bills.value(3));
        set("M_putot", bills.value(4));
        set("M_Putot2", bills.value(5));
    }
    dm.finmastCalcFields(items);
    if (items.isModified())
        items.post();
    else if (!wasEditing)
        items.cancel();
    tx.commit();
    if (linesMoved && dm.fborder.isActive() && !dm.fborder.isEditing())
        dm.fborder.requery();
}

void OpenBillItems()
{
    TDataModule1 &dm = module();
    Platform::Dataset &query = dm.QBillItems;
    query.close();
    query.setParam(text("p0"), dm.fbills.isActive() && !dm.fbills.isEmpty()
                                   ? dm.fbills.field(text("Bl_SerNo")).value() : QVariant(0));
    query.open();
}

void RecalcBillItemsBalances()
{
    TDataModule1 &dm = module();
    Platform::Dataset &query = dm.QBillItems;
    if (!query.isActive() || query.isEmpty())
        return;
    DatasetTransaction tx(dm.connection(), {&dm.finmast, &dm.INVMAST, &dm.INVExpDate});
    for (query.first(); !query.eof(); query.next()) {
        const QVariant item = query.field(text("InvNum")).value();
        if (!isEmptyValue(item) && locateRow(dm.finmast, "M_NUM", item.toDouble()))
            RecalcItemBalance();
    }
    tx.commit();
}

} // namespace Core

// The items' balances: the moves of their document lines, and the rebuild of their stored stock
// figures (one item, a list of items, every item of another company file).

#include "balances.h"
#include "balances_p.h"

#include "businessrules_p.h"
#include "datasettransaction.h"

#include "platform/clock.h"
#include "platform/datasetrow.h"
#include "platform/rounding.h"
#include "platform/sqlvalue.h"
#include "platform/storednumber.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace Core {

using namespace Rules;
using namespace Balancing;

namespace {

// Line quantities count the bonus; an empty quantity counts 0.
const char *const LineQuantity = "(ifnull(o.Or_qnt, 0) + ifnull(o.Or_qnt2, 0))";

// The lines, of documents not cancelled, of the items of a bound list.
QString linesOfItems(const QString &list)
{
    return text(" FROM Fborder o JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo WHERE o.Or_InvNum IN (")
        + list + text(") AND b.Deleted = 0");
}

struct InOut
{
    double in = 0;
    double out = 0;
};

// A line of a document with the values its item keeps from it: the document's date, type and
// number, the line's prices and landed cost.
struct LastLine
{
    QVariant date, type, number, price, price2, landedCost;
};

// What an item's lines, of documents not cancelled, add up to: in and out quantities (the
// bonus included), values (local and second currency) and counts; quantities and values of its
// sales and purchase bills (empty without a line to count), for services; in and out
// quantities by store and by expiry date (as storeOrDate names them); its last purchase line
// (latest date, highest number, latest line) and last sale line (latest date, highest number,
// highest prices). The lines are added in one order (date, number, line), so that a list of
// items adds up to what each item alone does.
struct ItemMoves
{
    double in = 0, out = 0;
    double valueIn = 0, valueIn2 = 0, valueOut = 0, valueOut2 = 0;
    double countIn = 0, countOut = 0;
    QVariant sold, soldValue, soldValue2, bought, boughtValue, boughtValue2;
    QHash<QString, InOut> byStore, byDate;
    std::optional<LastLine> purchase, sale;
};

QString storeOrDate(const QVariant &key)
{
    return key.typeId() == QMetaType::QString ? Platform::SqlValue::dateText(toDate(key))
                                              : QString::number(key.toLongLong());
}

// Adds `value` to a sum that stays empty until a value is added (SQL's sum).
void addTo(QVariant &sum, std::optional<double> value)
{
    if (value)
        sum = sum.toDouble() + *value;
}

// An item's line as read for its last purchase or sale: the values as stored, made QVariants
// (a LastLine) only for the line that is kept.
struct StoredLine
{
    Platform::StoredValue date, type, number, price, price2, landedCost;

    LastLine values() const
    {
        return {date.value(), type.value(), number.value(), price.value(), price2.value(),
                landedCost.value()};
    }
};

// QVariant(value).toInt(), without the variant for a whole number in range.
int wholeNumber(double value)
{
    if (value == std::trunc(value) && value >= std::numeric_limits<int>::min()
        && value <= std::numeric_limits<int>::max())
        return int(value);
    return QVariant(value).toInt();
}

// A line of an item as read for its moves: its figures as numbers, its store and expiry keys
// (read for lines in or out only) and, as stored, its document's date and number and (for a
// line of a sale or purchase) the values the item keeps from it.
struct ReadLine
{
    double item = 0;
    std::optional<double> quantity, bonus, price, price2, count;
    int flag = 0, type = 0;
    QVariant store, expiry;
    StoredLine stored;
};

// The order of two lines' documents (date, then number) as SQLite orders them: negative, 0 or
// positive; nothing when it cannot be told exactly.
std::optional<int> documentOrder(const ReadLine &a, const ReadLine &b)
{
    using Platform::StoredValue;
    const std::optional<int> date = StoredValue::storedOrder(a.stored.date, b.stored.date);
    if (!date || *date != 0)
        return date;
    return StoredValue::storedOrder(a.stored.number, b.stored.number);
}

// The last purchase and sale line of an item, as stored, while its lines are added.
struct LastLines
{
    std::optional<StoredLine> purchase, sale;
};

// Adds `line` to its item's `moves` and `last` lines; the lines of an item come in the order of
// their documents' dates and numbers, then their own. The store sums only when `byStore`.
void addLine(const ReadLine &line, bool byStore, ItemMoves &moves, LastLines &last)
{
    const std::optional<double> &quantity = line.quantity;
    const double moved = quantity.value_or(0) + line.bonus.value_or(0);
    auto times = [&](const std::optional<double> &price) -> std::optional<double> {
        if (!price || !quantity)
            return std::nullopt;
        return *price * *quantity;
    };
    const std::optional<double> value = times(line.price);
    const std::optional<double> value2 = times(line.price2);
    if (line.flag == 1 || line.flag == 2) {
        const bool in = line.flag == 1;
        (in ? moves.in : moves.out) += moved;
        if (value)
            (in ? moves.valueIn : moves.valueOut) += *value;
        if (value2)
            (in ? moves.valueIn2 : moves.valueOut2) += *value2;
        if (line.count)
            (in ? moves.countIn : moves.countOut) += *line.count;
        // The store sums serve the store rows, kept only with sub-stores.
        if (byStore && !isNull(line.store)) {
            InOut &inOut = moves.byStore[storeOrDate(line.store)];
            (in ? inOut.in : inOut.out) += moved;
        }
        if (!isNull(line.expiry)) {
            InOut &inOut = moves.byDate[storeOrDate(line.expiry)];
            (in ? inOut.in : inOut.out) += moved;
        }
    }
    const int type = line.type;
    if (type == 1 || type == 3) {
        const bool sale = type == 1;
        addTo(sale ? moves.sold : moves.bought, moved);
        addTo(sale ? moves.soldValue : moves.boughtValue, value);
        addTo(sale ? moves.soldValue2 : moves.boughtValue2, value2);
    }
    if (type == 1 || type == 3 || type == 13 || type == 130) {
        const StoredLine &stored = line.stored;
        if (type != 1) {
            last.purchase = stored;   // the lines come in order: the last one is the latest
        } else {
            // Of the sales of the latest date and number, the highest prices.
            using Platform::StoredValue;
            const std::optional<StoredLine> &sale = last.sale;
            const bool later = !sale || StoredValue::compare(stored.date, sale->date) != 0
                || StoredValue::compare(stored.number, sale->number) != 0;
            const int price = sale ? StoredValue::compare(stored.price, sale->price) : 0;
            if (later || price > 0
                || (price == 0 && StoredValue::compare(stored.price2, sale->price2) > 0))
                last.sale = stored;
        }
    }
}

// Walks the lines, of documents not cancelled, of the items bound from `at` on into `result`
// (see itemMoves). With `sorted` the statement gives each item's lines in the order of their
// documents' dates and numbers, then their own; otherwise they are read as the lines index
// holds them (by item, then line), which spares the statement a sort as costly as its reading,
// and each item's lines are put in that order here (lines entered day by day are in it
// already). Returns the items whose lines' order could not be told exactly (documents' dates
// or numbers that are whole numbers beyond a double's precision beside reals): they are left
// out of `result`, for a sorted walk (none when `sorted`).
QSet<double> walkItemLines(Platform::Connection &db, const std::vector<double> &items,
                           size_t at, size_t width, bool byStore, bool sorted,
                           QHash<double, ItemMoves> &result)
{
    Platform::Statement lines(db, text("SELECT o.Or_InvNum, o.Or_Flag, o.Or_qnt, o.Or_qnt2, "
                                       "o.Or_prc11, o.Or_prc22, o.Or_Cntr, o.Or_InvNo, "
                                       "o.Or_ExpDate, b.Bl_type, b.Bl_date, b.Bl_num, o.Or_qnt3")
                                      + linesOfItems(boundList(width))
                                      + (sorted ? text(" ORDER BY o.Or_InvNum, b.Bl_date, "
                                                       "b.Bl_num, o.Or_SerNo")
                                                : text(" ORDER BY o.Or_InvNum, o.Or_SerNo")));
    bindItems(lines, items, at, width);
    enum { Item, Flag, Quantity, Bonus, Price, Price2, Count, Store, Expiry, Type, Date, Number,
           LandedCost };
    // The figures are read as numbers straight from the file (an empty one stays empty).
    auto number = [&lines](int column) { return Platform::numberAt(lines, column); };
    auto whole = [&number](int column) {
        const std::optional<double> value = number(column);
        return value ? wholeNumber(*value) : 0;
    };
    auto read = [&](ReadLine &line) {
        line.item = number(Item).value_or(0);
        line.quantity = number(Quantity);
        line.bonus = number(Bonus);
        line.price = number(Price);
        line.price2 = number(Price2);
        line.count = number(Count);
        line.flag = whole(Flag);
        line.type = whole(Type);
        const bool moves = line.flag == 1 || line.flag == 2;
        line.store = moves && byStore ? lines.value(Store) : QVariant();
        line.expiry = moves ? lines.value(Expiry) : QVariant();
        StoredLine &stored = line.stored;
        stored.date.read(lines, Date);
        stored.number.read(lines, Number);
        if (line.type == 1 || line.type == 3 || line.type == 13 || line.type == 130) {
            stored.type.read(lines, Type);
            stored.price.read(lines, Price);
            stored.price2.read(lines, Price2);
            stored.landedCost.read(lines, LandedCost);
        }
    };
    QHash<double, LastLines> lastLines;
    QSet<double> unordered;
    // The lines of the item being read (kept from item to item, with their buffers), in the
    // order read, and the order they are added in.
    std::vector<ReadLine> held;
    size_t heldCount = 0;
    std::vector<size_t> order;
    auto addHeld = [&] {
        if (heldCount == 0)
            return;
        const double item = held.front().item;
        order.resize(heldCount);
        for (size_t i = 0; i < heldCount; ++i)
            order[i] = i;
        bool inOrder = true;
        bool known = true;
        for (size_t i = 1; i < heldCount && known; ++i) {
            const std::optional<int> step = documentOrder(held[i - 1], held[i]);
            known = step.has_value();
            inOrder = inOrder && known && *step <= 0;
        }
        if (known && !inOrder) {
            // Lines of one document's date and number keep their own order.
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                const std::optional<int> step = documentOrder(held[a], held[b]);
                known = known && step.has_value();
                return step.value_or(0) < 0;
            });
        }
        heldCount = 0;
        if (!known) {
            unordered.insert(item);
            return;
        }
        ItemMoves &moves = result[item];
        LastLines &last = lastLines[item];
        for (size_t i : order)
            addLine(held[i], byStore, moves, last);
    };
    ReadLine line;
    while (lines.next()) {
        if (sorted) {
            read(line);
            addLine(line, byStore, result[line.item], lastLines[line.item]);
            continue;
        }
        if (heldCount == held.size())
            held.emplace_back();
        ReadLine &next = held[heldCount];
        read(next);
        if (heldCount > 0 && next.item != held.front().item) {
            // The first line of the next item: the item before is complete.
            std::swap(next, line);
            addHeld();
            std::swap(held.front(), line);
        }
        ++heldCount;
    }
    addHeld();
    for (auto it = lastLines.cbegin(); it != lastLines.cend(); ++it) {
        ItemMoves &moves = result[it.key()];
        if (it->purchase)
            moves.purchase = it->purchase->values();
        if (it->sale)
            moves.sale = it->sale->values();
    }
    return unordered;
}

// The moves of the items bound from `at` on, by item: their lines added in the order of their
// documents' dates and numbers (then their own), so that a list of items adds up to what each
// item alone does; their sums by store only when `byStore`. One statement over their lines;
// the few items whose lines' order cannot be told here have them read again, sorted.
QHash<double, ItemMoves> itemMoves(Platform::Connection &db, const std::vector<double> &items,
                                   size_t at, size_t width, bool byStore)
{
    QHash<double, ItemMoves> result;
    const QSet<double> unordered = walkItemLines(db, items, at, width, byStore, false, result);
    if (!unordered.isEmpty()) {
        std::vector<double> again(unordered.cbegin(), unordered.cend());
        std::sort(again.begin(), again.end());
        walkItemLines(db, again, 0, std::bit_ceil(again.size()), byStore, true, result);
    }
    return result;
}

// Moves the lines of the items bound from `at` on that are on no store of their item to the
// item's first store (lowest store number); an item without stores keeps its lines as they are.
// Returns the number of lines moved.
int moveStrayLines(Platform::Connection &db, const std::vector<double> &items, size_t at,
                   size_t width)
{
    Platform::Statement move(
        db, text("UPDATE Fborder SET Or_InvNo = (SELECT min(INV_NO) FROM INVMAST "
                 "WHERE INV_NUM = Fborder.Or_InvNum) WHERE Or_InvNum IN (")
                + boundList(width)
                + text(") AND EXISTS (SELECT 1 FROM INVMAST WHERE INV_NUM = Fborder.Or_InvNum) "
                       "AND (Or_InvNo IS NULL OR Or_InvNo NOT IN "
                       "(SELECT INV_NO FROM INVMAST WHERE INV_NUM = Fborder.Or_InvNum))"));
    bindItems(move, items, at, width);
    return move.execute();
}

// The opening quantity of an item from its store rows (an SQL expression over `item`).
QString storesOpeningSql(const QString &item)
{
    return text("(SELECT total(INV_BBAL) FROM INVMAST WHERE INV_NUM = ") + item + text(")");
}

using ColumnValues = QList<QPair<const char *, QVariant>>;

// What RecalcItemBalance sets on an item from its moves, in order, as (column, value), each
// written only where it differs: with sub-stores the opening (and final) quantity from the
// store rows (`storesOpening`); the in and out quantities, values and counts; the last purchase
// (its price is the cost; a customs declaration gives its landed cost, in the price decimals)
// and the last sale; a service's totals from its sales and purchase bills.
ColumnValues itemFigures(const ItemMoves &moves, std::optional<double> storesOpening,
                         bool service)
{
    ColumnValues figures;
    figures.reserve(24);   // the most set: one allocation a row
    if (storesOpening)
        figures += {{"M_BBAL", *storesOpening}, {"M_LBAL", *storesOpening}};
    figures += {{"M_wtot", moves.in},         {"M_stot", moves.out},
                {"M_putot", moves.valueIn},   {"M_Putot2", moves.valueIn2},
                {"M_satot", moves.valueOut},  {"M_Satot2", moves.valueOut2},
                {"M_INCNTR", moves.countIn},  {"M_OUTCNTR", moves.countOut}};
    if (const std::optional<LastLine> &purchase = moves.purchase) {
        figures += {"M_lprdt", storedValue(purchase->date)};
        if (purchase->type.toInt() == 130) {
            // The cost as the declaration's line shows it, also for a line stored finer.
            if (!isNull(purchase->landedCost))
                figures += {"M_lprpr", Platform::roundTo(purchase->landedCost.toDouble(),
                                                         module().shownPriceDecimals())};
        } else if (!isNull(purchase->price)) {
            figures += {"M_lprpr", purchase->price};
            if (!isNull(purchase->price2))
                figures += {"M_Lprpr2", purchase->price2};
        }
        if (!isNull(purchase->number))
            figures += {"M_PBILL", purchase->number};
    } else {
        figures += {"M_lprdt", QVariant()};
    }
    const std::optional<LastLine> &sale = moves.sale;
    figures += {{"M_ldate", sale ? storedValue(sale->date) : QVariant()},
                {"M_SBILL", sale ? sale->number : QVariant()},
                {"M_SALPRS", sale ? sale->price : QVariant()},
                {"M_Salpr2", sale ? sale->price2 : QVariant()}};
    if (service)
        // Services move no stock: their totals come from sales and purchase bills.
        figures += {{"M_stot", moves.sold},       {"M_satot", moves.soldValue},
                    {"M_Satot2", moves.soldValue2}, {"M_wtot", moves.bought},
                    {"M_putot", moves.boughtValue}, {"M_Putot2", moves.boughtValue2}};
    return figures;
}

// The store rows of the current finmast row (dm.INVMAST): each row's balance from its opening
// (an empty one becomes 0) and the item's lines on that store, `byStore`.
void rebalanceStores(TDataModule1 &dm, const QHash<QString, InOut> &byStore)
{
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
}

// The expiry rows of the current finmast row (dm.INVExpDate): in, out and balance from the
// item's lines of that date, `byDate`.
void rebalanceExpiryDates(TDataModule1 &dm, const QHash<QString, InOut> &byDate)
{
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

int RebalanceItemsOf(Platform::Connection &db)
{
    Platform::TransactionGuard tx(db);
    db.execute(text("DROP TABLE IF EXISTS temp.RebalanceMoves"));
    db.execute(text("CREATE TEMP TABLE RebalanceMoves AS SELECT o.Or_InvNum AS Item, "
                    "o.Or_InvNo AS Store, ")
               + QStringLiteral("total(CASE WHEN o.Or_Flag = 1 THEN %1 END) AS MoveIn, "
                                "total(CASE WHEN o.Or_Flag = 2 THEN %1 END) AS MoveOut, ")
                     .arg(QLatin1String(LineQuantity))
               + text("total(CASE WHEN o.Or_Flag = 1 THEN o.Or_prc11 * o.Or_qnt END) AS ValueIn, "
                      "total(CASE WHEN o.Or_Flag = 2 THEN o.Or_prc11 * o.Or_qnt END) AS ValueOut "
                      "FROM Fborder o JOIN Fbills b ON b.Bl_SerNo = o.Or_BlSerNo "
                      "WHERE b.Deleted = 0 AND o.Or_InvNum IS NOT NULL "
                      "GROUP BY o.Or_InvNum, o.Or_InvNo"));
    db.execute(text("CREATE INDEX temp.RebalanceMoves_Item ON RebalanceMoves (Item, Store)"));
    const QString sum = text("ifnull((SELECT total(%1) FROM temp.RebalanceMoves "
                             "WHERE Item = Finmast.M_NUM), 0)");
    int changed = db.execute(
        text("UPDATE Finmast SET M_wtot = ") + sum.arg(text("MoveIn")) + text(", M_stot = ")
        + sum.arg(text("MoveOut")) + text(", M_putot = ") + sum.arg(text("ValueIn"))
        + text(", M_satot = ") + sum.arg(text("ValueOut"))
        + text(", M_LBAL = RoundTo(ifnull(M_BBAL, 0) + ") + sum.arg(text("MoveIn - MoveOut"))
        + text(", 3) WHERE ifnull(M_type, 0) <> 1"));
    changed += db.execute(
        text("UPDATE INVMAST SET INV_LBAL = ifnull(INV_BBAL, 0) + ifnull((SELECT total(MoveIn - "
             "MoveOut) FROM temp.RebalanceMoves WHERE Item = INVMAST.INV_NUM "
             "AND Store = INVMAST.INV_NO), 0)"));
    db.execute(text("DROP TABLE temp.RebalanceMoves"));
    tx.commit();
    return changed;
}

namespace {

// The items whose re-balance waits for the outermost DeferredItemRebalance, while one exists.
std::optional<QSet<double>> deferredItems;

// The columns of an item the figures and the post rules read or write.
const char *const ItemColumnsRead[] = {
    "M_NUM", "M_type", "M_BBAL", "M_LBAL", "M_wtot", "M_stot", "M_putot", "M_Putot2", "M_satot",
    "M_Satot2", "M_INCNTR", "M_OUTCNTR", "M_lprdt", "M_lprpr", "M_Lprpr2", "M_PBILL", "M_ldate",
    "M_SBILL", "M_SALPRS", "M_Salpr2", "M_BCNTR", "M_LCNTR", "M_USER", "M_DefPurPrice",
    "M_DefPurPrice2", "M_slpr1", "M_slpr2", "M_slpr3", "M_slpr4", "M_slpr5", "M_slpr6",
    "M_slpr11", "M_slpr22", "M_slpr33", "M_slpr44", "M_slpr55", "M_slpr66", "SMNesbah1",
    "SMNesbah2", "SMNesbah3", "SMNesbah4", "SMNesbah5"};

// TDataModule1::finmastCalcFields on an item row of values; true when it changed a column.
bool itemCalcFields(Platform::DatasetRow &row, WrittenColumns &columns)
{
    bool changed = false;
    for (const auto &[name, value] : itemCalculatedColumns(
             [&](const char *column) { return row.asFloatAt(columns.index(row, column)); }))
        changed = columns.set(row, name, value) || changed;
    return changed;
}

// TDataModule1::finmastBeforePost on an item row of values being edited.
void itemPostRules(Platform::DatasetRow &row, WrittenColumns &columns, const QString &user)
{
    for (const char *name : ItemColumnsZeroWhenEmpty) {
        const int index = columns.index(row, name);
        if (isEmptyValue(row.valueAt(index)))
            row.setValueAt(index, 0);
    }
    row.setValueAt(columns.index(row, "M_USER"), user);
    itemCalcFields(row, columns);
}

// Walks the rows of `table` (INVMAST, INVExpDate) of the items bound from `at` on as rows of
// values: visit(row, types) with the table's column types. Nothing is read for items without
// rows there.
template <typename Visit>
void walkItemRows(Platform::Connection &db, const char *table, const std::vector<double> &items,
                  size_t at, size_t width, const Visit &visit)
{
    Platform::Statement rows(db, text("SELECT rowid, * FROM ") + text(table)
                                     + text(" WHERE INV_NUM IN (") + boundList(width) + text(")"));
    bindItems(rows, items, at, width);
    std::optional<Platform::DatasetRow> row;
    QHash<QString, Platform::FieldType> types;
    while (rows.next()) {
        if (!row) {
            row.emplace(db, text(table));
            types = columnTypes(db, text(table));
        }
        row->assignStored(rows, 1, rows.value(0).toLongLong());
        visit(*row, types);
    }
}

// The store rows of the listed items (bound from `at` on) as RecalcItemBalance walks them, as
// rows of values: an empty opening becomes 0 (INVMAST's post rule) and the balance is the
// opening plus the lines in, less the lines out, of that store.
void rebalanceListedStores(Platform::Connection &db, const std::vector<double> &items, size_t at,
                           size_t width, const QHash<double, ItemMoves> &moves)
{
    const QString opening = text("INV_BBAL");
    const QString balance = text("INV_LBAL");
    walkItemRows(db, "INVMAST", items, at, width,
                 [&](Platform::DatasetRow &store, const QHash<QString, Platform::FieldType> &types) {
        const InOut sums = moves.value(store.asFloat(text("INV_NUM")))
                               .byStore.value(QString::number(store.asLongLong(text("INV_NO"))));
        bool modified = false;
        if (store.isNull(opening)) {
            store.setValue(opening, 0);
            modified = true;
        }
        modified = setIfDifferent(store, balance, types.value(balance),
                                  store.asFloat(opening) + sums.in - sums.out)
            || modified;
        if (!modified)
            return;
        if (isEmptyValue(store.value(opening)))
            store.setValue(opening, 0);
        store.update();
    });
}

// The expiry rows of the listed items (bound from `at` on; of those in `only` when given) as
// RecalcItemBalance walks them, as rows of values: in, out and balance from the item's lines of
// that date.
void rebalanceListedExpiryDates(Platform::Connection &db, const std::vector<double> &items,
                                size_t at, size_t width, const QHash<double, ItemMoves> &moves,
                                const QSet<double> *only)
{
    walkItemRows(db, "INVExpDate", items, at, width,
                 [&](Platform::DatasetRow &date, const QHash<QString, Platform::FieldType> &types) {
        if (only && !only->contains(date.asFloat(text("INV_NUM"))))
            return;
        const InOut sums = moves.value(date.asFloat(text("INV_NUM")))
                               .byDate.value(Platform::SqlValue::dateText(date.asDate(text("ExpDate"))));
        bool changed = false;
        for (const auto &[name, value] :
             {std::pair{"WardQnt", sums.in}, std::pair{"SadrQnt", sums.out},
              std::pair{"LBalQnt", date.asFloat(text("BBalQnt")) + sums.in - sums.out}})
            changed = setIfDifferent(date, text(name), types.value(text(name)), value) || changed;
        if (changed)
            date.update();
    });
}

} // namespace

DeferredItemRebalance::DeferredItemRebalance()
    : m_outermost(!deferredItems)
{
    if (m_outermost)
        deferredItems.emplace();
}

DeferredItemRebalance::~DeferredItemRebalance()
{
    if (m_outermost)
        deferredItems.reset();
}

void DeferredItemRebalance::finish()
{
    if (!m_outermost || !deferredItems)
        return;
    const QSet<double> items = std::move(*deferredItems);
    deferredItems.reset();
    std::vector<double> list(items.begin(), items.end());
    std::sort(list.begin(), list.end());
    RebalanceListedItems(list);
}

void RecalcItemBalance()
{
    TDataModule1 &dm = module();
    Platform::Dataset &items = dm.finmast;
    if (!items.isActive() || items.isEmpty())
        return;
    if (deferredItems) {
        deferredItems->insert(items.field(text("M_NUM")).asFloat());
        return;
    }
    Platform::Connection &db = dm.connection();
    DatasetTransaction tx(db, {&items, &dm.INVMAST, &dm.INVExpDate});
    const std::vector<double> item{items.field(text("M_NUM")).asFloat()};
    const bool wasEditing = items.isEditing();
    items.edit();

    const bool linesMoved = dm.UseSubStores && moveStrayLines(db, item, 0, 1) > 0;
    const ItemMoves moves = itemMoves(db, item, 0, 1, dm.UseSubStores).value(item[0]);
    if (dm.UseSubStores)
        rebalanceStores(dm, moves.byStore);
    rebalanceExpiryDates(dm, moves.byDate);
    std::optional<double> storesOpening;
    if (dm.UseSubStores)
        storesOpening = db.scalar(text("SELECT ") + storesOpeningSql(text(":item")),
                                  {{text("item"), item[0]}})
                            .toDouble();
    for (const auto &[name, value] :
         itemFigures(moves, storesOpening, items.field(text("M_type")).asInt() == 1))
        setIfDifferent(items.field(text(name)), value);
    dm.finmastCalcFields(items);
    if (items.isModified())
        items.post();
    else if (!wasEditing)
        items.cancel();
    tx.commit();
    if (linesMoved && dm.fborder.isActive() && !dm.fborder.isEditing())
        dm.fborder.requery();
}

std::vector<double> RebalanceListedItems(const std::vector<double> &listed)
{
    TDataModule1 &dm = module();
    Platform::Dataset &finmast = dm.finmast;
    // Each item once, in the order given.
    std::vector<double> items;
    QSet<double> seen;
    for (double item : listed)
        if (!seen.contains(item)) {
            seen.insert(item);
            items.push_back(item);
        }
    if (deferredItems) {
        for (double item : items)
            deferredItems->insert(item);
        return {};
    }
    std::vector<double> missing;
    if (items.empty())
        return missing;
    Platform::Connection &db = dm.connection();
    DatasetTransaction tx(db, {&finmast, &dm.INVMAST, &dm.INVExpDate});
    if (finmast.isEditing()) {
        // An item card being edited: each item through finmast, as it always was.
        for (double item : items)
            if (locateRow(finmast, "M_NUM", item))
                RecalcItemBalance();
            else
                missing.push_back(item);
        tx.commit();
        return missing;
    }
    // A few hundred bound items a statement, always as many for lists of a size (the last one
    // repeated up to the next power of two), so that the connection prepares each statement
    // once and a short list binds no more than twice its items.
    const size_t Chunk = std::min<size_t>(500, std::bit_ceil(items.size()));
    const QString list = boundList(Chunk);
    // The items of the chart; with sub-stores an item without a store row takes finmast's way:
    // posting it gives it its stores. Without sub-stores the items the chart holds are those
    // whose rows the re-balance reads below.
    std::vector<double> together;
    std::vector<double> oneByOne;
    QSet<double> found;
    if (dm.UseSubStores) {
        QSet<double> storeless;
        const QString sql = text("SELECT M_NUM, EXISTS (SELECT 1 FROM INVMAST "
                                 "WHERE INV_NUM = M_NUM) FROM Finmast WHERE M_NUM IN (")
            + list + text(")");
        for (size_t at = 0; at < items.size(); at += Chunk) {
            Platform::Statement rows(db, sql);
            bindItems(rows, items, at, Chunk);
            while (rows.next()) {
                found.insert(rows.value(0).toDouble());
                if (!rows.value(1).toBool())
                    storeless.insert(rows.value(0).toDouble());
            }
        }
        for (double item : items)
            (!found.contains(item) ? missing : storeless.contains(item) ? oneByOne : together)
                .push_back(item);
    } else {
        together = items;
    }

    Platform::DatasetRow row(db, text("Finmast"));
    WrittenColumns columns(db, text("Finmast"));
    QVector<int> readColumns;
    QStringList readNames;
    for (const char *name : ItemColumnsRead) {
        readColumns.append(row.columnIndex(text(name)));
        readNames.append(text("Finmast.") + Platform::quoteName(text(name)));
    }
    // The item's columns, its key and (with sub-stores) the opening of its store rows.
    const QString itemsSql = text("SELECT ") + readNames.join(text(", "))
        + text(", Finmast.rowid, ")
        + (dm.UseSubStores ? storesOpeningSql(text("Finmast.M_NUM")) : text("NULL"))
        + text(" FROM Finmast WHERE Finmast.M_NUM IN (") + list + text(")");
    const int keyColumn = int(readNames.size());
    const QString type = text("M_type");
    const QString number = text("M_NUM");
    bool linesMoved = false;
    for (size_t at = 0; at < together.size(); at += Chunk) {
        if (dm.UseSubStores)
            linesMoved = moveStrayLines(db, together, at, Chunk) > 0 || linesMoved;
        const QHash<double, ItemMoves> moves = itemMoves(db, together, at, Chunk,
                                                         dm.UseSubStores);
        // Without sub-stores the expiry rows re-balanced are those of the items whose rows are
        // read, so they come after them (the two are written apart).
        QSet<double> read;
        if (dm.UseSubStores) {
            rebalanceListedStores(db, together, at, Chunk, moves);
            rebalanceListedExpiryDates(db, together, at, Chunk, moves, nullptr);
        }
        Platform::Statement rows(db, itemsSql);
        bindItems(rows, together, at, Chunk);
        while (rows.next()) {
            row.assignStored(rows, 0, rows.value(keyColumn).toLongLong(), readColumns);
            if (!dm.UseSubStores)
                read.insert(row.asFloat(number));
            std::optional<double> storesOpening;
            if (dm.UseSubStores)
                storesOpening = rows.value(keyColumn + 1).toDouble();
            bool modified = false;
            static const ItemMoves noMoves;
            const auto itemMoved = moves.constFind(row.asFloat(number));
            for (const auto &[name, value] :
                 itemFigures(itemMoved == moves.cend() ? noMoves : itemMoved.value(),
                             storesOpening, row.asLongLong(type) == 1))
                modified = columns.set(row, name, value) || modified;
            modified = itemCalcFields(row, columns) || modified;
            if (!modified)
                continue;
            itemPostRules(row, columns, dm.CurUserCode);
            row.update();
        }
        if (!dm.UseSubStores) {
            rebalanceListedExpiryDates(db, together, at, Chunk, moves, &read);
            found.unite(read);
        }
    }
    if (!dm.UseSubStores)
        for (double item : items)
            if (!found.contains(item))
                missing.push_back(item);
    for (double item : oneByOne)
        if (locateRow(finmast, "M_NUM", item))
            RecalcItemBalance();
    tx.commit();
    if (linesMoved && dm.fborder.isActive() && !dm.fborder.isEditing())
        dm.fborder.requery();
    return missing;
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
    Platform::Dataset &query = module().QBillItems;
    if (!query.isActive() || query.isEmpty())
        return;
    std::vector<double> items;
    for (query.first(); !query.eof(); query.next()) {
        const QVariant item = query.field(text("InvNum")).value();
        if (!isEmptyValue(item))
            items.push_back(item.toDouble());
    }
    RebalanceListedItems(items);
}

} // namespace Core

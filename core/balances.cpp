#include "balances.h"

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

// The decimals of the account-currency sums.
constexpr int SecondDecimals = 2;

// How far from the unit of `decimals` places a sum may lie and still be stored on it.
double unitTolerance(int decimals)
{
    return std::pow(10.0, -decimals) / 1000;
}

// A sum of an account's lines as it is stored: on the unit of `decimals` places when it lies
// within a thousandth of a unit of it (lines of whole units add up to whole units, but for what
// adding doubles in one order or another leaves), else as it is. Whether the lines are summed
// again or the stored sum is moved by some of them, the figure stored is then the same.
double onUnit(double sum, int decimals)
{
    const double unit = Platform::roundTo(sum, decimals);
    return std::abs(sum - unit) <= unitTolerance(decimals) ? unit : sum;
}

// onUnit in SQL, of the number `sum` (an expression read more than once), with the decimals and
// tolerance as the expressions `decimals` and `tolerance`.
QString onUnitSql(const QString &sum, const QString &decimals, const QString &tolerance)
{
    const QString unit = text("RoundTo(") + sum + text(", ") + decimals + text(")");
    return text("(CASE WHEN abs(") + sum + text(" - ") + unit + text(") <= ") + tolerance
        + text(" THEN ") + unit + text(" ELSE ") + sum + text(" END)");
}

// onUnitSql with the decimals and tolerance written in.
QString onUnitSql(const QString &sum, int decimals)
{
    return onUnitSql(sum, QString::number(decimals),
                     QString::number(unitTolerance(decimals), 'g', 17));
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

// The items' figures are read by one statement per part of a list of items: "?1, ..., ?width".
QString boundList(size_t width)
{
    // Made once for each width: every re-balance of a list of items asks for the same ones.
    thread_local QHash<size_t, QString> lists;
    QString &list = lists[width];
    if (list.isEmpty())
        for (size_t i = 0; i < width; ++i)
            list += (i > 0 ? text(", ?") : text("?")) + QString::number(i + 1);
    return list;
}

// Binds the items from `at` on to the `width` parameters of a bound list, the last item repeated
// where fewer are left, so that every part of a list reads through one prepared statement.
void bindItems(Platform::Statement &statement, const std::vector<double> &items, size_t at,
               size_t width)
{
    const size_t count = std::min(width, items.size() - at);
    for (size_t i = 0; i < width; ++i)
        statement.bindAt(int(i) + 1, items[at + std::min(i, count - 1)]);
}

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

namespace {

// The sums and last date of accountTotals over `where` (lines not cancelled, in `dates`).
QString totalsColumns()
{
    return text("total(CASE WHEN Tr_type = 1 THEN Tr_Amnt1 END), "
                "total(CASE WHEN Tr_type = 1 THEN Tr_Amnt2 END), "
                "total(CASE WHEN Tr_type = 2 THEN Tr_Amnt1 END), "
                "total(CASE WHEN Tr_type = 2 THEN Tr_Amnt2 END), max(Tr_Date)");
}

// Lines not cancelled within `dates`; a date-time on the last day counts.
QString linesWithin(const LineDates &dates, Platform::Params &params)
{
    QString where = text(" WHERE Tr_Deleted = 0");
    if (dates.from.isValid()) {
        where += text(" AND Tr_Date >= :fromDate");
        params.set(text("fromDate"), dates.from);
    }
    if (dates.to.isValid()) {
        where += text(" AND Tr_Date < :afterDate");
        params.set(text("afterDate"), dates.to.addDays(1));
    }
    return where;
}

AccountTotals totalsFrom(const Platform::Statement &statement, int first)
{
    AccountTotals totals;
    totals.debit = statement.value(first).toDouble();
    totals.debit2 = statement.value(first + 1).toDouble();
    totals.credit = statement.value(first + 2).toDouble();
    totals.credit2 = statement.value(first + 3).toDouble();
    totals.lastDate = statement.value(first + 4);
    return totals;
}

// accountTotals of an account in local currency, without the account-currency sums.
AccountTotals localTotals(double account)
{
    Platform::Statement statement(
        module().connection(),
        text("SELECT total(CASE WHEN Tr_type = 1 THEN Tr_Amnt1 END), "
             "total(CASE WHEN Tr_type = 2 THEN Tr_Amnt1 END), max(Tr_Date) FROM AcTran "
             "WHERE Tr_Deleted = 0 AND Tr_Num = :acc"));
    statement.bind({{text("acc"), account}});
    AccountTotals totals;
    if (statement.next()) {
        totals.debit = statement.value(0).toDouble();
        totals.credit = statement.value(1).toDouble();
        totals.lastDate = statement.value(2);
    }
    return totals;
}

// What RecalcAccountBalance finds for one account besides its totals.
struct AccountMarks
{
    bool sold = false;
    QVariant saleDate, saleNumber;
    bool bought = false;
    QVariant purchaseDate, purchaseNumber;
    QVariant lastEntry;   // entry number of the last movement
};

// The stored figures of an account that follow from its totals and marks, as (column, value):
// written only where they differ, the sums as onUnit stores them. `local` for an account in
// local currency; `opening` and `opening2` its opening balances.
QList<QPair<const char *, QVariant>> accountFigures(const AccountTotals &totals,
                                                  const AccountMarks &marks, bool local,
                                                  double opening, double opening2)
{
    const int decimals = module().LocalDecimals;
    const double debit = onUnit(totals.debit, decimals);
    const double credit = onUnit(totals.credit, decimals);
    const double debit2 = onUnit(totals.debit2, SecondDecimals);
    const double credit2 = onUnit(totals.credit2, SecondDecimals);
    QList<QPair<const char *, QVariant>> figures{
        {"MS_DBBAL", debit},
        {"MS_CRBAL", credit},
        {"MS_DBBAL2", local ? 0.0 : debit2},
        {"MS_CRBAL2", local ? 0.0 : credit2},
        {"MS_LBAL", opening + debit - credit},
        {"MS_LBAL2", local ? 0.0 : opening2 + debit2 - credit2},
    };
    if (marks.sold)
        figures += {{"MS_LDSALE", marks.saleDate}, {"MS_LRSALE", marks.saleNumber}};
    if (marks.bought)
        figures += {{"MS_LDPURE", marks.purchaseDate}, {"MS_LRPURE", marks.purchaseNumber}};
    if (!isNull(totals.lastDate))
        figures += {{"MS_LDATE", toDate(totals.lastDate)}, {"MS_LRCRD", marks.lastEntry}};
    return figures;
}

// Whether setIfDifferent would write `value` over the column of `type` holding `stored`; a
// stored value it cannot read counts as different (the row is then looked at through the chart).
bool differs(const QVariant &stored, const QVariant &value, Platform::FieldType type)
{
    try {
        const QVariant now = Platform::Field::convert(stored, type);
        const bool nowNull = isNull(now);
        const bool newNull = isNull(value);
        if (nowNull && newNull)
            return false;
        return nowNull || newNull || Platform::Field::convert(value, type) != now;
    } catch (const Platform::RuleError &) {
        return true;
    }
}

// Applies the figures to the current facmast row (being edited).
void setFigures(Platform::Dataset &chart, const QList<QPair<const char *, QVariant>> &figures)
{
    for (const auto &[name, value] : figures)
        setIfDifferent(chart.field(text(name)), value);
}

} // namespace

AccountTotals accountTotals(double account)
{
    return accountTotals(account, LineDates{});
}

AccountTotals accountTotals(double account, const LineDates &dates)
{
    Platform::Params params{{text("acc"), account}};
    const QString where = linesWithin(dates, params);
    Platform::Statement statement(module().connection(),
                                  text("SELECT ") + totalsColumns() + text(" FROM AcTran") + where
                                      + text(" AND Tr_Num = :acc"));
    statement.bind(params);
    return statement.next() ? totalsFrom(statement, 0) : AccountTotals{};
}

AccountTotals accountsTotals(const QString &accountsSql, const Platform::Params &params,
                             const LineDates &dates)
{
    Platform::Params all = params;
    const QString where = linesWithin(dates, all);
    Platform::Statement statement(module().connection(),
                                  text("SELECT ") + totalsColumns() + text(" FROM AcTran") + where
                                      + text(" AND Tr_Num IN (") + accountsSql + text(")"));
    statement.bind(all);
    return statement.next() ? totalsFrom(statement, 0) : AccountTotals{};
}

QHash<double, AccountTotals> accountsTotals(const LineDates &dates)
{
    Platform::Params params;
    const QString where = linesWithin(dates, params);
    Platform::Statement statement(module().connection(),
                                  text("SELECT Tr_Num, ") + totalsColumns() + text(" FROM AcTran")
                                      + where + text(" AND Tr_Num IS NOT NULL GROUP BY Tr_Num"));
    statement.bind(params);
    QHash<double, AccountTotals> result;
    while (statement.next())
        result.insert(statement.value(0).toDouble(), totalsFrom(statement, 1));
    return result;
}

QHash<double, PeriodTotals> accountsPeriodTotals(const LineDates &dates)
{
    Platform::Params params;
    const QString where = linesWithin({QDate(), dates.to}, params);
    QString inPeriod = text("1");
    if (dates.from.isValid()) {
        // Compared as stored: the column's affinity would convert the bound date on every line.
        inPeriod = text("+Tr_Date >= :periodFrom");
        params.set(text("periodFrom"), dates.from);
    }
    Platform::Statement statement(
        module().connection(),
        text("SELECT Tr_Num, total(CASE WHEN Tr_type = 1 THEN Tr_Amnt1 END), "
             "total(CASE WHEN Tr_type = 2 THEN Tr_Amnt1 END), "
             "total(CASE WHEN Tr_type = 1 AND %1 THEN Tr_Amnt1 END), "
             "total(CASE WHEN Tr_type = 2 AND %1 THEN Tr_Amnt1 END) FROM AcTran").arg(inPeriod)
            + where + text(" AND Tr_Num IS NOT NULL GROUP BY Tr_Num"));
    statement.bind(params);
    QHash<double, PeriodTotals> result;
    while (statement.next())
        result.insert(statement.value(0).toDouble(),
                      {statement.value(1).toDouble(), statement.value(2).toDouble(),
                       statement.value(3).toDouble(), statement.value(4).toDouble()});
    return result;
}

namespace {

// The totals of accountsTotalsSql: the local-currency debit and credit sums of every account,
// the only figures every line of an account is read for.
QString totalsSql()
{
    // Each line steps the one sum its side filters it into.
    return text("SELECT Tr_Num AS TotNum, "
                "total(Tr_Amnt1) FILTER (WHERE Tr_type = 1) AS TotDebit, "
                "total(Tr_Amnt1) FILTER (WHERE Tr_type = 2) AS TotCredit "
                "FROM AcTran WHERE Tr_Deleted = 0 AND Tr_Num IS NOT NULL GROUP BY Tr_Num");
}

// The lines not cancelled of the account of the chart row `chart`, as the end of a subquery.
QString linesOfChartRow(const QString &chart)
{
    return text(" FROM AcTran WHERE Tr_Num = ") + chart + text(".MS_NUM AND Tr_Deleted = 0");
}

// The latest date of the lines of the chart row `chart`: one look-up in the AcTran_Balance
// index, where max() over every line would compare the dates of them all. Read as the first of
// the lines in the index's order backwards, the same date as max() (a line without a date sorts
// last, so it is empty only when every line is) with less work per account than max()'s
// one-row aggregate.
QString lastDateOfChartRow(const QString &chart)
{
    return text("(SELECT Tr_Date") + linesOfChartRow(chart)
        + text(" ORDER BY Tr_Date DESC LIMIT 1)");
}

// Of the lines not cancelled of the chart row Facmast on the date `date`, with their entries
// (an entry gone leaves its lines' values empty), the `columns`: max(d.Dl_rcrd) the entry
// number of the account's last movement when `date` is its latest date, as RecalcAccountBalance
// finds it.
QString lastEntry(const QString &columns, const QString &date)
{
    return text("(SELECT ") + columns
        + text(" FROM AcTran t LEFT JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
               "WHERE t.Tr_Num = Facmast.MS_NUM AND t.Tr_Deleted = 0 AND t.Tr_Date = ")
        + date + text(")");
}

// accountsTotalsColumns with `lastDate` as the account's latest date.
QString totalsColumns(const QString &chart, const QString &lastDate)
{
    // The second-currency sums of an account kept in the local currency are never used.
    const QString foreign = text("CASE WHEN ifnull(") + chart
        + text(".MS_CUR, 0) >= 2 THEN (SELECT total(Tr_Amnt2) FILTER (WHERE Tr_type = %1)")
        + linesOfChartRow(chart) + text(") END");
    return text("Tot.TotDebit, ") + foreign.arg(1) + text(" AS TotDebit2, Tot.TotCredit, ")
        + foreign.arg(2) + text(" AS TotCredit2, ") + lastDate + text(" AS TotLastDate");
}

// The latest not cancelled bill of a type on the account `account` (latest date, then highest
// number), as lastBill finds it: its `columns` (its key, date or number, or date and number
// together), read from the Fbills_AccountBills index alone.
QString latestBill(const char *columns, int type, const char *account)
{
    return text("(SELECT %1 FROM Fbills WHERE Bl_acno = %3 AND Bl_type = %2 "
                "AND Deleted = 0 ORDER BY Bl_date DESC, Bl_num DESC LIMIT 1)")
        .arg(text(columns))
        .arg(type)
        .arg(text(account));
}

// accountsFiguresSql, in account order.
QString figuresSql();

} // namespace

QString accountsTotalsColumns(const QString &chart)
{
    return totalsColumns(chart, lastDateOfChartRow(chart));
}

namespace {

// The stored figures the balances set, and the chart's columns they follow from with them.
const char *const StoredFigures[] = {"MS_DBBAL", "MS_CRBAL", "MS_DBBAL2", "MS_CRBAL2", "MS_LBAL",
                                     "MS_LBAL2", "MS_LDSALE", "MS_LRSALE", "MS_LDPURE", "MS_LRPURE",
                                     "MS_LDATE", "MS_LRCRD"};

QString outOfStepColumns()
{
    QStringList columns{text("Facmast.MS_NUM"), text("Facmast.MS_CUR"), text("Facmast.MS_BBAL"),
                        text("Facmast.MS_BBAL2")};
    for (const char *name : StoredFigures)
        columns.append(text("Facmast.") + text(name));
    return columns.join(text(", "));
}

// Of the chart row Facmast joined to the grouped totals as Tot, whether its stored figures may
// differ from those of its lines and bills (what RebalanceAllAccounts then compares as the
// chart's fields do): compared as stored, so that a figure the fields would read as the same
// value in another form is kept too. The figures found together (a bill's date and number, the
// last movement's date and entry, the second-currency sums) are compared at once with the one
// look-up that finds them; what keeps a figure as stored (no bill of the type, no dated line)
// is looked up only where the stored figures differ.
QString outOfStepCondition()
{
    const QString lines = linesOfChartRow(text("Facmast"));
    const QString lastDate = lastDateOfChartRow(text("Facmast"));
    const int decimals = module().LocalDecimals;
    const QString debit = onUnitSql(text("ifnull(Tot.TotDebit, 0)"), decimals);
    const QString credit = onUnitSql(text("ifnull(Tot.TotCredit, 0)"), decimals);
    const QString debit2 = onUnitSql(text("total(Tr_Amnt2) FILTER (WHERE Tr_type = 1)"),
                                     SecondDecimals);
    const QString credit2 = onUnitSql(text("total(Tr_Amnt2) FILTER (WHERE Tr_type = 2)"),
                                      SecondDecimals);
    auto billDiffers = [](int type, const char *date, const char *number) -> QString {
        return text("((Facmast.%1, Facmast.%2) IS NOT ").arg(text(date), text(number))
            + latestBill("Bl_date, Bl_num", type, "Facmast.MS_NUM") + text(" AND ")
            + latestBill("rowid", type, "Facmast.MS_NUM") + text(" IS NOT NULL)");
    };
    return text("Facmast.MS_DBBAL IS NOT ") + debit + text(" OR Facmast.MS_CRBAL IS NOT ")
        + credit + text(" OR Facmast.MS_LBAL IS NOT ifnull(Facmast.MS_BBAL, 0) + ") + debit
        + text(" - ") + credit
        + text(" OR (CASE WHEN ifnull(Facmast.MS_CUR, 0) < 2 THEN Facmast.MS_DBBAL2 IS NOT 0 "
                "OR Facmast.MS_CRBAL2 IS NOT 0 OR Facmast.MS_LBAL2 IS NOT 0 "
                "ELSE (Facmast.MS_DBBAL2, Facmast.MS_CRBAL2, Facmast.MS_LBAL2) IS NOT (SELECT ")
        + debit2 + text(", ") + credit2 + text(", ifnull(Facmast.MS_BBAL2, 0) + ") + debit2
        + text(" - ") + credit2 + lines + text(") END) OR ")
        + billDiffers(1, "MS_LDSALE", "MS_LRSALE") + text(" OR ")
        + billDiffers(3, "MS_LDPURE", "MS_LRPURE")
        + text(" OR ((Facmast.MS_LDATE, Facmast.MS_LRCRD) IS NOT ")
        + lastEntry(text("max(t.Tr_Date), max(d.Dl_rcrd)"), lastDate) + text(" AND ") + lastDate
        + text(" IS NOT NULL)");
}

QString figuresSql()
{
    // Every figure of an account worked out once.
    auto bill = [](const char *column, int type, const char *name) -> QString {
        return latestBill(column, type, "Facmast.MS_NUM") + text(" AS ") + text(name) + text(", ");
    };
    const QString sql = text("SELECT Facmast.*, ") + accountsTotalsColumns(text("Facmast"))
        + text(", ") + bill("Bl_date", 1, "SaleDate") + bill("Bl_num", 1, "SaleNum")
        + bill("Bl_date", 3, "PurchaseDate") + bill("Bl_num", 3, "PurchaseNum")
        + latestBill("rowid", 1, "Facmast.MS_NUM") + text(" AS SaleKey, ")
        + latestBill("rowid", 3, "Facmast.MS_NUM")
        + text(" AS PurchaseKey, Facmast.rowid AS ChartKey FROM Facmast LEFT JOIN (")
        + totalsSql() + text(") AS Tot ON Tot.TotNum = Facmast.MS_NUM");
    // Then, from its latest date, among the entries of that date the highest entry number, as
    // RecalcAccountBalance finds it.
    return text("WITH Figures AS MATERIALIZED (") + sql
        + text(") SELECT *, (SELECT max(d.Dl_rcrd) FROM AcTran t JOIN AcDaly d "
               "ON d.Dl_SerNo = t.Tr_DlSerNo WHERE t.Tr_Num = Figures.MS_NUM "
               "AND t.Tr_Deleted = 0 AND t.Tr_Date = Figures.TotLastDate) AS LastEntry "
               "FROM Figures ORDER BY MS_NUM");
}

} // namespace

QString accountsFiguresSql()
{
    return figuresSql();
}

QString accountsOutOfStepSql()
{
    // Every figure is read for the accounts found out of step alone; in step, an account costs
    // the look-ups of outOfStepCondition.
    const QString billFigures[] = {
        latestBill("Bl_date", 1, "Facmast.MS_NUM") + text(" AS SaleDate"),
        latestBill("Bl_num", 1, "Facmast.MS_NUM") + text(" AS SaleNum"),
        latestBill("Bl_date", 3, "Facmast.MS_NUM") + text(" AS PurchaseDate"),
        latestBill("Bl_num", 3, "Facmast.MS_NUM") + text(" AS PurchaseNum"),
        latestBill("rowid", 1, "Facmast.MS_NUM") + text(" AS SaleKey"),
        latestBill("rowid", 3, "Facmast.MS_NUM") + text(" AS PurchaseKey")};
    QStringList columns{outOfStepColumns(), accountsTotalsColumns(text("Facmast"))};
    for (const QString &bill : billFigures)
        columns.append(bill);
    columns.append(text("Facmast.rowid AS ChartKey"));
    columns.append(lastEntry(text("max(d.Dl_rcrd)"), lastDateOfChartRow(text("Facmast")))
                   + text(" AS LastEntry"));
    return text("SELECT ") + columns.join(text(", ")) + text(" FROM Facmast LEFT JOIN (")
        + totalsSql() + text(") AS Tot ON Tot.TotNum = Facmast.MS_NUM WHERE ")
        + outOfStepCondition() + text(" ORDER BY Facmast.MS_NUM");
}

QString accountsTotalsSql()
{
    return totalsSql();
}

namespace {

// Whether the company file keeps the list of accounts in step with their lines: the AcBalanced
// table with each of the triggers that take an account off it when its lines, its entries or its
// figures change by any other statement. Without one of them the list is not trusted (a file made
// before the list, until its opening has made it whole).
bool keepsBalancedList(Platform::Connection &db)
{
    static const QString triggers = text(
        "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN "
        "('AcBalanced_LineAdded', 'AcBalanced_LineRemoved', 'AcBalanced_LineChanged', "
        "'AcBalanced_EntryAdded', 'AcBalanced_EntryRemoved', 'AcBalanced_EntryNumbered', "
        "'AcBalanced_AccountChanged', 'AcBalanced_AccountRemoved')");
    return db.hasTable(text("AcBalanced")) && db.scalar(triggers).toInt() == 8;
}

// Lists the accounts of the chart among `accounts` (a bound list of `width`, bindItems) as in
// step with their lines.
void markListedBalanced(Platform::Connection &db, const std::vector<double> &accounts, size_t at,
                        size_t width)
{
    Platform::Statement mark(db, text("INSERT OR IGNORE INTO AcBalanced (Account) SELECT MS_NUM "
                                      "FROM Facmast WHERE MS_NUM IN (")
                                     + boundList(width) + text(")"));
    bindItems(mark, accounts, at, width);
    mark.execute();
}

} // namespace

void RecalcAccountBalance()
{
    TDataModule1 &dm = module();
    Platform::Dataset &chart = dm.facmast;
    if (!chart.isActive() || chart.isEmpty())
        return;
    // Read and written in one transaction, so that no line written meanwhile is missed.
    DatasetTransaction tx(dm.connection(), {&chart});
    const double account = chart.field(text("MS_NUM")).asFloat();
    const bool local = chart.field(text("MS_CUR")).asInt() < 2;
    // An account in local currency stores no account-currency figures: its lines are summed
    // for the local amounts alone (half the work on an account of many lines).
    const AccountTotals totals = local ? localTotals(account) : accountTotals(account);
    AccountMarks marks;
    marks.sold = lastBill(1, account, &marks.saleDate, &marks.saleNumber);
    marks.bought = lastBill(3, account, &marks.purchaseDate, &marks.purchaseNumber);
    if (!isNull(totals.lastDate)) {
        // Among the entries of the latest date, the highest entry number.
        marks.lastEntry = dm.connection().scalar(
            text("SELECT max(d.Dl_rcrd) FROM AcTran t JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
                 "WHERE t.Tr_Num = :acc AND t.Tr_Deleted = 0 AND t.Tr_Date = :date"),
            {{text("acc"), account}, {text("date"), totals.lastDate}});
    }

    const bool wasEditing = chart.isEditing();
    chart.edit();
    setFigures(chart, accountFigures(totals, marks, local,
                                     chart.field(text("MS_BBAL")).asFloat(),
                                     chart.field(text("MS_BBAL2")).asFloat()));
    if (chart.isModified())
        chart.post();
    else if (!wasEditing)
        chart.cancel();
    if (keepsBalancedList(dm.connection()))
        markListedBalanced(dm.connection(), {account}, 0, 1);
    tx.commit();
}

int RebalanceAllAccounts(const std::function<void(int done, int total)> &progress)
{
    TDataModule1 &dm = module();
    Platform::Connection &db = dm.connection();
    Platform::Dataset &chart = dm.facmast;
    ensureOpen(chart);
    chart.checkBrowseMode();
    const Platform::Bookmark place = chart.bookmark();
    DatasetTransaction tx(db, {&chart});

    // The stored figures of every account beside what they should be: the statement keeps the
    // accounts whose stored figures differ as stored, which are then compared as the chart's
    // fields read them.
    QHash<QString, Platform::FieldType> typeOf;
    for (const char *name : StoredFigures)
        typeOf.insert(text(name), chart.field(text(name)).type());
    const int total = db.scalar(text("SELECT count(*) FROM Facmast")).toInt();
    if (progress)
        progress(0, total);
    std::vector<double> changed;
    QHash<double, std::pair<AccountTotals, AccountMarks>> figuresOf;
    {
        Platform::Statement accounts(db, accountsOutOfStepSql());
        QHash<QString, int> columnOf;
        for (int i = 0; i < accounts.columnCount(); ++i)
            columnOf.insert(accounts.columnName(i).toUpper(), i);
        auto at = [&](const char *name) { return accounts.value(columnOf.value(text(name).toUpper())); };
        while (accounts.next()) {
            const double account = at("MS_NUM").toDouble();
            AccountTotals totals;
            totals.debit = at("TotDebit").toDouble();
            totals.debit2 = at("TotDebit2").toDouble();
            totals.credit = at("TotCredit").toDouble();
            totals.credit2 = at("TotCredit2").toDouble();
            totals.lastDate = at("TotLastDate");
            AccountMarks marks;
            marks.sold = !isNull(at("SaleKey"));
            marks.saleDate = storedValue(at("SaleDate"));
            marks.saleNumber = at("SaleNum");
            marks.bought = !isNull(at("PurchaseKey"));
            marks.purchaseDate = storedValue(at("PurchaseDate"));
            marks.purchaseNumber = at("PurchaseNum");
            marks.lastEntry = at("LastEntry");
            const auto figures = accountFigures(totals, marks, at("MS_CUR").toInt() < 2,
                                                at("MS_BBAL").toDouble(), at("MS_BBAL2").toDouble());
            for (const auto &[name, value] : figures) {
                if (differs(storedValue(at(name)), value, typeOf.value(text(name)))) {
                    changed.push_back(account);
                    figuresOf.insert(account, {totals, marks});
                    break;
                }
            }
        }
    }
    // Only the accounts that differ are written, through the chart and its rules.
    int written = 0;
    bool readAgain = false;
    std::vector<double> passedOver;
    for (double account : changed) {
        // An account added since the chart was opened (by another user, or by a routine's SQL)
        // is found once the chart has read its rows again.
        if (!chart.locate(text("MS_NUM"), account)) {
            passedOver.push_back(account);
            if (readAgain)
                continue;
            readAgain = true;
            chart.requery();
            if (!chart.locate(text("MS_NUM"), account))
                continue;
            passedOver.pop_back();
        }
        chart.edit();
        const auto &[totals, marks] = figuresOf[account];
        setFigures(chart, accountFigures(totals, marks, chart.field(text("MS_CUR")).asInt() < 2,
                                         chart.field(text("MS_BBAL")).asFloat(),
                                         chart.field(text("MS_BBAL2")).asFloat()));
        if (chart.isModified()) {
            chart.post();
            ++written;
        } else {
            chart.cancel();
        }
    }
    // Every account of the chart now holds what its lines and bills give, but those passed over.
    if (keepsBalancedList(db)) {
        db.execute(text("INSERT OR IGNORE INTO AcBalanced (Account) SELECT MS_NUM FROM Facmast"));
        for (double account : passedOver)
            db.execute(text("DELETE FROM AcBalanced WHERE Account = :acc"),
                       {{text("acc"), account}});
    }
    tx.commit();
    chart.gotoBookmark(place);
    if (progress)
        progress(total, total);
    return written;
}

namespace {

// setIfDifferent on column `index` of a row of values.
bool setIfDifferentAt(Platform::DatasetRow &row, int index, Platform::FieldType type,
                      const QVariant &value)
{
    const QVariant &now = row.valueAt(index);
    // An amount into a real column holding one, what most of these are, compared as held.
    if (type == Platform::FieldType::Float && value.typeId() == QMetaType::Double
        && now.typeId() == QMetaType::Double) {
        if (*static_cast<const double *>(now.constData())
            == *static_cast<const double *>(value.constData()))
            return false;
        row.setValueAt(index, value);
        return true;
    }
    const bool nowNull = !now.isValid() || now.isNull();
    const bool newNull = !value.isValid() || value.isNull();
    if (nowNull && newNull)
        return false;
    if (!nowNull && !newNull && Platform::Field::convert(value, type) == now)
        return false;
    row.setValueAt(index, value);
    return true;
}

// setIfDifferent on a column of a row of values.
bool setIfDifferent(Platform::DatasetRow &row, const QString &column, Platform::FieldType type,
                    const QVariant &value)
{
    return setIfDifferentAt(row, row.columnIndex(column), type, value);
}

// A table's column types by name.
QHash<QString, Platform::FieldType> columnTypes(Platform::Connection &db, const QString &table)
{
    QHash<QString, Platform::FieldType> types;
    for (const Platform::ColumnInfo &column : db.columns(table))
        types.insert(column.name, column.type);
    return types;
}

// The columns of a table written as rows of values, by the literal naming each: its name as a
// text, its type and its place in the rows (found once).
class WrittenColumns
{
public:
    WrittenColumns(Platform::Connection &db, const QString &table)
        : m_types(columnTypes(db, table))
    {
    }
    // The column's name as a text.
    const QString &name(const char *column)
    {
        auto it = m_names.constFind(column);
        if (it == m_names.cend())
            it = m_names.insert(column, text(column));
        return *it;
    }
    // The place of the column in `row` (a row of the table).
    int index(const Platform::DatasetRow &row, const char *column)
    {
        return find(row, column).index;
    }
    // setIfDifferent on the column of `row`.
    bool set(Platform::DatasetRow &row, const char *column, const QVariant &value)
    {
        const Column found = find(row, column);
        return setIfDifferentAt(row, found.index, found.type, value);
    }

private:
    struct Column
    {
        Platform::FieldType type;
        int index;
    };
    // Rows are written column after column in one order: the search starts after the column
    // found last.
    Column find(const Platform::DatasetRow &row, const char *column)
    {
        const size_t count = m_columns.size();
        for (size_t k = 0; k < count; ++k) {
            const size_t i = (m_next + k) % count;
            if (m_columns[i].first == column) {
                m_next = i + 1;
                return m_columns[i].second;
            }
        }
        const QString &named = name(column);
        m_columns.push_back({column, {m_types.value(named), row.columnIndex(named)}});
        m_next = 0;
        return m_columns.back().second;
    }

    QHash<QString, Platform::FieldType> m_types;
    QHash<const char *, QString> m_names;
    std::vector<std::pair<const char *, Column>> m_columns;
    size_t m_next = 0;
};

// The post rules' empty code (isEmptyValue: null, or a text of blanks) of `name`.
QString emptySql(const char *name)
{
    const QString column = text("Facmast.") + text(name);
    return text("(") + column + text(" IS NULL OR (typeof(") + column + text(") = 'text' AND trim(")
        + column + text(", ' ' || char(9, 10, 11, 12, 13, 160)) = ''))");
}

// The post rules' empty code made 0 on `name`, as "name = ...".
QString zeroIfEmptySql(const char *name)
{
    return text(name) + text(" = CASE WHEN ") + emptySql(name) + text(" THEN 0 ELSE Facmast.")
        + text(name) + text(" END");
}

// A section that is no final-account section, the section as a whole number (a field's
// asLongLong: a fraction rounded, a text 0).
QString strangeSectionSql()
{
    QStringList sections;
    for (int section : FinalAccountSections)
        sections.append(QString::number(section));
    return text("(Facmast.MS_TYPE IS NOT NULL AND (CASE typeof(Facmast.MS_TYPE) "
                "WHEN 'integer' THEN Facmast.MS_TYPE WHEN 'real' "
                "THEN round(Facmast.MS_TYPE) ELSE 0 END) NOT IN (")
        + sections.join(text(", ")) + text("))");
}

// The figures of the accounts of the chart in `accountList` (a bound list), one row each: the
// row's key (ChartKey), the local-currency sums TotDebit and TotCredit (0 without lines), the
// second-currency sums TotDebit2 and TotCredit2 of an account kept in another currency (MS_CUR
// 2 or more; empty for the others), the latest date TotLastDate with its day LastDay and, among
// the entries of that date, the highest entry number LastEntry, and the keys SaleKey and
// PurchaseKey of the latest sales and purchase bill, as RecalcAccountBalance finds them. The
// lines of each account are read in one pass over the AcTran_Balance index, in account order.
QString listedFiguresSql(const QString &accountList)
{
    const QString lastDate = text("max(t.Tr_Date)");
    const QString foreign = text("CASE WHEN ifnull(c.MS_CUR, 0) >= 2 THEN (SELECT total(Tr_Amnt2) "
                                 "FILTER (WHERE Tr_type = %1)")
        + linesOfChartRow(text("c")) + text(") END");
    return text("SELECT c.rowid AS ChartKey, "
                "total(t.Tr_Amnt1) FILTER (WHERE t.Tr_type = 1) AS TotDebit, "
                "total(t.Tr_Amnt1) FILTER (WHERE t.Tr_type = 2) AS TotCredit, ")
        + foreign.arg(1) + text(" AS TotDebit2, ") + foreign.arg(2) + text(" AS TotCredit2, ")
        + lastDate + text(" AS TotLastDate, date(") + lastDate + text(") AS LastDay, ")
        + latestBill("rowid", 1, "c.MS_NUM") + text(" AS SaleKey, ")
        + latestBill("rowid", 3, "c.MS_NUM")
        + text(" AS PurchaseKey, (SELECT max(d.Dl_rcrd) FROM AcTran l JOIN AcDaly d "
               "ON d.Dl_SerNo = l.Tr_DlSerNo WHERE l.Tr_Num = c.MS_NUM AND l.Tr_Deleted = 0 "
               "AND l.Tr_Date = ")
        + lastDate
        + text(") AS LastEntry FROM Facmast c LEFT JOIN AcTran t ON t.Tr_Num = c.MS_NUM "
               "AND t.Tr_Deleted = 0 WHERE c.MS_NUM IN (")
        + accountList + text(") GROUP BY c.MS_NUM");
}

// The statement of RebalanceListedAccounts over the accounts of a bound list (`width`
// parameters, boundList; the user and today's date the two after them). It writes each listed
// account whose stored figures differ from its figures (accountFigures, compared as
// setIfDifferent compares them) with those figures and the chart's post rules
// (TDataModule1::facmastBeforePost with facmastCalcFields: empty opening balances and codes 0,
// the user, the final balances and the days from the last movement to today); a column keeps
// what it holds where the figure or rule gives the same value (a figure of a REAL or INTEGER
// column is stored as it would be kept, and is simply set). Of the columns the chart is indexed
// by, only those of `indexedRules` (IndexedRule flags) are written (every written row's index
// entries on them are then rewritten): their empty codes 0, a section that is no final-account
// section cleared.
QString indexedRulesSets(int indexedRules);

// The parameters of the statements of figuresRebalanceSql past those of their figures: the user,
// today's date, the local decimals and their unitTolerance.
struct RebalanceParameters
{
    QString user, today, decimals, tolerance;
};

QString figuresRebalanceSql(const QString &figures, const RebalanceParameters &parameters,
                            int indexedRules);

QString listedRebalanceSql(size_t width, int indexedRules)
{
    auto parameter = [width](size_t after) -> QString {
        return text("?") + QString::number(width + after);
    };
    return figuresRebalanceSql(listedFiguresSql(boundList(width)),
                               {parameter(1), parameter(2), parameter(3), parameter(4)},
                               indexedRules);
}

// listedRebalanceSql with the accounts' figures from `figures` (a statement of one row per
// account with the columns of listedFiguresSql, its sums as summed or moved: written as onUnit
// stores them), the user, today's date and the local decimals from `parameters`.
QString figuresRebalanceSql(const QString &figures, const RebalanceParameters &parameters,
                            int indexedRules)
{
    const QString &user = parameters.user;
    const QString &today = parameters.today;
    const QString local = text("(round(ifnull(Facmast.MS_CUR, 0)) < 2)");
    const QString debit = onUnitSql(text("ifnull(F.TotDebit, 0)"), parameters.decimals,
                                    parameters.tolerance);
    const QString credit = onUnitSql(text("ifnull(F.TotCredit, 0)"), parameters.decimals,
                                     parameters.tolerance);
    const QString figureDebit2 = onUnitSql(text("ifnull(F.TotDebit2, 0)"), SecondDecimals);
    const QString figureCredit2 = onUnitSql(text("ifnull(F.TotCredit2, 0)"), SecondDecimals);
    const QString debit2 = text("(CASE WHEN ") + local + text(" THEN 0.0 ELSE ") + figureDebit2
        + text(" END)");
    const QString credit2 = text("(CASE WHEN ") + local + text(" THEN 0.0 ELSE ") + figureCredit2
        + text(" END)");
    const QString balance = text("(ifnull(Facmast.MS_BBAL, 0) + ") + debit + text(" - ") + credit
        + text(")");
    // The figure's second-currency balance (none for a local account), and the post rule's.
    const QString figureBalance2 = text("(CASE WHEN ") + local
        + text(" THEN 0.0 ELSE ifnull(Facmast.MS_BBAL2, 0) + ") + figureDebit2 + text(" - ")
        + figureCredit2 + text(" END)");
    const QString postedBalance2 = text("(ifnull(Facmast.MS_BBAL2, 0) + ") + debit2
        + text(" - ") + credit2 + text(")");
    const QString sold = text("F.SaleKey IS NOT NULL");
    const QString bought = text("F.PurchaseKey IS NOT NULL");
    const QString moved = text("F.TotLastDate IS NOT NULL");
    // The date or number of the latest bill, read by its key (only where there is one).
    auto bill = [](const char *column, const char *key) -> QString {
        return text("(SELECT %1 FROM Fbills WHERE rowid = F.%2)").arg(text(column), text(key));
    };
    const QString saleDate = bill("Bl_date", "SaleKey");
    const QString saleNumber = bill("Bl_num", "SaleKey");
    const QString purchaseDate = bill("Bl_date", "PurchaseKey");
    const QString purchaseNumber = bill("Bl_num", "PurchaseKey");
    const QString lastDate = text("F.LastDay");
    auto differs = [](const char *column, const QString &value) -> QString {
        return text("Facmast.") + text(column) + text(" IS NOT ") + value;
    };
    // The column set to `value` where `when` holds and the value differs.
    auto setIf = [&differs](const char *column, const QString &value,
                            const QString &when = QString()) -> QString {
        return text(column) + text(" = CASE WHEN ") + (when.isEmpty() ? QString() : when + text(" AND "))
            + differs(column, value) + text(" THEN ") + value + text(" ELSE Facmast.") + text(column)
            + text(" END");
    };
    const QString outOfStep = differs("MS_DBBAL", debit) + text(" OR ") + differs("MS_CRBAL", credit)
        + text(" OR ") + differs("MS_DBBAL2", debit2) + text(" OR ") + differs("MS_CRBAL2", credit2)
        + text(" OR ") + differs("MS_LBAL", balance) + text(" OR ")
        + differs("MS_LBAL2", figureBalance2) + text(" OR (") + sold + text(" AND (")
        + differs("MS_LDSALE", saleDate) + text(" OR ") + differs("MS_LRSALE", saleNumber)
        + text(")) OR (") + bought + text(" AND (") + differs("MS_LDPURE", purchaseDate)
        + text(" OR ") + differs("MS_LRPURE", purchaseNumber) + text(")) OR (") + moved
        + text(" AND (") + differs("MS_LDATE", lastDate) + text(" OR ")
        + differs("MS_LRCRD", text("F.LastEntry")) + text("))");
    // A number stored in a REAL or INTEGER column reads back the same whether it is kept or
    // written again.
    auto setTo = [](const char *column, const QString &value) -> QString {
        return text(column) + text(" = ") + value;
    };
    QStringList sets{setTo("MS_DBBAL", debit), setTo("MS_CRBAL", credit),
                     setTo("MS_DBBAL2", debit2), setTo("MS_CRBAL2", credit2),
                     setTo("MS_LBAL", balance), setTo("MS_LBAL2", postedBalance2),
                     setIf("MS_LDSALE", saleDate, sold), setIf("MS_LRSALE", saleNumber, sold),
                     setIf("MS_LDPURE", purchaseDate, bought),
                     setIf("MS_LRPURE", purchaseNumber, bought),
                     setIf("MS_LDATE", lastDate, moved), setIf("MS_LRCRD", text("F.LastEntry"), moved)};
    for (const char *name : {"MS_BBAL", "MS_BBAL2", "MS_MASAC", "Ms_SPrice", "Ms_Classif"})
        sets.append(zeroIfEmptySql(name));
    sets.append(text("MS_USER = ") + user);
    // The days from the last movement as the row then holds it (a day of text is its own date).
    auto daysTo = [&today](const QString &day) -> QString {
        return text("CAST(julianday(") + today + text(") - julianday(") + day
            + text(") AS INTEGER)");
    };
    sets.append(setTo("Days", text("(CASE WHEN ") + moved + text(" THEN ") + daysTo(lastDate)
                                  + text(" ELSE ") + daysTo(text("date(Facmast.MS_LDATE)"))
                                  + text(" END)")));
    if (indexedRules != 0)
        sets.append(indexedRulesSets(indexedRules));
    // Each account's figures worked out once (a figure is named several times).
    return text("WITH F AS MATERIALIZED (") + figures + text(") UPDATE Facmast SET ") + sets.join(text(", "))
        + text(" FROM F WHERE Facmast.rowid = F.ChartKey AND (") + outOfStep + text(")");
}

// Where the post rules change a column the chart is indexed by: an empty code (MS_FLW,
// MS_BLNG) or a section that is no final-account section (MS_TYPE).
QString indexedRulesCondition()
{
    return text("(") + emptySql("MS_FLW") + text(" OR ") + emptySql("MS_BLNG") + text(" OR ")
        + strangeSectionSql() + text(")");
}

// The columns the chart is indexed by that the post rules change, as flags.
enum IndexedRule { FollowedAccountRule = 1, LinkedAccountRule = 2, SectionRule = 4, AllRules = 7 };

// The IndexedRule flags of the chart row Facmast's columns the post rules change (0 for none).
QString indexedRulesOfRowSql()
{
    return text("(") + emptySql("MS_FLW") + text(" + 2 * ") + emptySql("MS_BLNG") + text(" + 4 * ")
        + strangeSectionSql() + text(")");
}

// The accounts of the chart whose indexed columns the post rules change (indexedRulesCondition),
// with the columns they change (indexedRulesOfRowSql), found through those columns' indexes: a
// code that is empty or a text, a section between or beyond the final-account sections; at most
// as many rows as the parameter ?1, an account named once for each of its odd columns.
QString oddIndexedCodesSql()
{
    QStringList odd;
    for (const char *code : {"MS_FLW", "MS_BLNG"})
        odd << text(code) + text(" IS NULL") << text(code) + text(" >= ''");
    int below = 0;
    for (int section : FinalAccountSections) {
        odd << (below == 0 ? text("MS_TYPE < %1").arg(section)
                           : text("MS_TYPE > %1 AND MS_TYPE < %2").arg(below).arg(section));
        below = section;
    }
    odd << text("MS_TYPE > %1").arg(below);
    QStringList each;
    for (const QString &condition : odd)
        each << text("SELECT MS_NUM, ") + indexedRulesOfRowSql()
                + text(" FROM Facmast WHERE ") + condition + text(" AND ")
                + indexedRulesCondition();
    return each.join(text(" UNION ALL ")) + text(" LIMIT ?1");
}

// The post rules on the columns the chart is indexed by of `indexedRules` (IndexedRule flags),
// as "column = ..." each.
QString indexedRulesSets(int indexedRules)
{
    QStringList sets;
    if (indexedRules & FollowedAccountRule)
        sets.append(zeroIfEmptySql("MS_FLW"));
    if (indexedRules & LinkedAccountRule)
        sets.append(zeroIfEmptySql("MS_BLNG"));
    if (indexedRules & SectionRule)
        sets.append(text("MS_TYPE = CASE WHEN ") + strangeSectionSql()
                    + text(" THEN NULL ELSE Facmast.MS_TYPE END"));
    return sets.join(text(", "));
}

} // namespace

std::vector<double> RebalanceListedAccounts(const std::vector<double> &accounts)
{
    TDataModule1 &dm = module();
    Platform::Connection &db = dm.connection();
    DatasetTransaction tx(db, {&dm.facmast});
    // A hundred bound accounts a statement, always as many (the last one repeated), so that the
    // connection prepares the one statement once: a short list (one entry's accounts) binds and
    // reads no more than that, a long one goes in parts.
    constexpr size_t Chunk = 100;
    const QString list = boundList(Chunk);
    // The re-balance with the post rules on those of the columns the chart is indexed by that
    // they change in the part (by IndexedRule flags): such a column is written (and every
    // written row's index entry on it with it) only in a part with an account the rules change
    // it on (rarely). Each made when first needed.
    static QString rebalance[AllRules + 1];
    // The accounts of the chart the rules would change (mostly none) with the columns they
    // change, when no more than a part: asked of the indexes at once rather than of each
    // listed row.
    static const QString oddSql = oddIndexedCodesSql();
    const size_t oddLimit = Chunk;
    std::optional<QHash<double, int>> odd{std::in_place};
    if (!accounts.empty()) {
        Platform::Statement chart(db, oddSql);
        chart.bindAt(1, qint64(oddLimit) + 1);
        size_t rows = 0;
        for (; chart.next(); ++rows)
            odd->insert(chart.value(0).toDouble(), chart.value(1).toInt());
        if (rows > oddLimit)
            odd.reset();
    }
    // Where the odd accounts are too many to read, the columns the rules would change on the
    // accounts of the part, asked of their rows with the number of them the chart has.
    static const QString present = text("SELECT count(*), max(") + emptySql("MS_FLW")
        + text(") + 2 * max(") + emptySql("MS_BLNG") + text(") + 4 * max(") + strangeSectionSql()
        + text(") FROM Facmast WHERE MS_NUM IN (") + list + text(")");
    static const QString presentAccounts = text("SELECT MS_NUM FROM Facmast WHERE MS_NUM IN (")
        + list + text(")");
    const QDate today = Platform::Clock::today();
    const bool keptList = !accounts.empty() && keepsBalancedList(db);
    QSet<double> absent;
    for (size_t at = 0; at < accounts.size(); at += Chunk) {
        std::vector<double> part(accounts.begin() + qsizetype(at),
                                 accounts.begin() + qsizetype(std::min(at + Chunk, accounts.size())));
        std::sort(part.begin(), part.end());
        part.erase(std::unique(part.begin(), part.end()), part.end());
        int rules = 0;
        std::optional<qint64> found;
        if (odd) {
            for (double account : part)
                rules |= odd->value(account);
        } else {
            Platform::Statement count(db, present);
            bindItems(count, accounts, at, Chunk);
            count.next();
            found = count.value(0).toLongLong();
            rules = count.value(1).toInt();
        }
        QString &rebalanceSql = rebalance[rules];
        if (rebalanceSql.isEmpty())
            rebalanceSql = listedRebalanceSql(Chunk, rules);
        Platform::Statement write(db, rebalanceSql);
        bindItems(write, accounts, at, Chunk);
        write.bindAt(int(Chunk) + 1, dm.CurUserCode);
        write.bindAt(int(Chunk) + 2, today);
        write.bindAt(int(Chunk) + 3, dm.LocalDecimals);
        write.bindAt(int(Chunk) + 4, unitTolerance(dm.LocalDecimals));
        // Every account of the part written: the chart has them all (what a save that posts
        // them mostly finds). Otherwise the accounts are read one by one where some are absent.
        const qint64 written = write.execute();
        if (keptList)
            markListedBalanced(db, accounts, at, Chunk);
        if (written != qint64(part.size()) && found.value_or(0) != qint64(part.size())) {
            QSet<double> inChart;
            Platform::Statement chart(db, presentAccounts);
            bindItems(chart, accounts, at, Chunk);
            while (chart.next())
                inChart.insert(chart.value(0).toDouble());
            for (double account : part)
                if (!inChart.contains(account))
                    absent.insert(account);
        }
    }
    tx.commit();
    std::vector<double> missing;
    for (double account : accounts)
        if (absent.remove(account))   // named once
            missing.push_back(account);
    return missing;
}

namespace {

// A number as SQL's sums and comparisons take it: a value stored as an integer or a real; an
// empty one is nothing; a text or blob cannot be added here.
struct Figure
{
    bool known = true;
    std::optional<double> value;
};

Figure figureOf(const QVariant &stored)
{
    if (isNull(stored))
        return {};
    const int type = stored.typeId();
    if (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int)
        return {true, stored.toDouble()};
    return {false, std::nullopt};
}

// Whether two stored values are equal as SQL's = finds them between values of one column.
bool sameStored(const QVariant &a, const QVariant &b)
{
    if (isNull(a) || isNull(b))
        return false;
    const Figure x = figureOf(a);
    const Figure y = figureOf(b);
    if (x.value && y.value)
        return *x.value == *y.value;
    return a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString
        && a.toString() == b.toString();
}

} // namespace

struct JournalChange::Private
{
    // A line of an entry as the re-balance counts it.
    struct Line
    {
        double account = 0;
        int side = 0;   // 1 debit, 2 credit, 0 neither
        std::optional<double> amount, amount2;
        bool counted = false;   // not cancelled
        bool known = true;      // every value one the re-balance's sums take as read here
        QVariant date, number;  // the line's date and its entry's number, as stored
    };
    // What an account was before the change: in step, and the latest date of its lines.
    struct Watched
    {
        bool balanced = false;
        QVariant lastDate;
    };

    explicit Private(TDataModule1 &module)
        : dm(module)
        , db(module.connection())
        , kept(keepsBalancedList(db))
    {
    }

    std::vector<Line> readLines(qint64 serial)
    {
        Platform::Statement statement(
            db, text("SELECT t.Tr_Num, t.Tr_type, t.Tr_Amnt1, t.Tr_Amnt2, t.Tr_Deleted, t.Tr_Date, "
                     "d.Dl_rcrd FROM AcTran t LEFT JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
                     "WHERE t.Tr_DlSerNo = ?1 AND t.Tr_Num IS NOT NULL"));
        statement.bindAt(1, serial);
        std::vector<Line> lines;
        while (statement.next()) {
            Line line;
            const Figure account = figureOf(statement.value(0));
            const Figure side = figureOf(statement.value(1));
            const Figure amount = figureOf(statement.value(2));
            const Figure amount2 = figureOf(statement.value(3));
            const Figure cancelled = figureOf(statement.value(4));
            line.known = account.known && account.value && side.known && amount.known
                && amount2.known && cancelled.known && cancelled.value;
            line.account = account.value.value_or(0);
            line.side = side.value == 1.0 ? 1 : side.value == 2.0 ? 2 : 0;
            line.amount = amount.value;
            line.amount2 = amount2.value;
            line.counted = cancelled.value == 0.0;
            line.date = statement.value(5);
            line.number = statement.value(6);
            lines.push_back(line);
        }
        return lines;
    }

    // The latest date of the account's lines not cancelled, as stored (empty without lines).
    QVariant lastDateOf(double account)
    {
        Platform::Statement statement(db, text("SELECT +Tr_Date FROM AcTran WHERE Tr_Num = ?1 "
                                               "AND Tr_Deleted = 0 ORDER BY Tr_Date DESC LIMIT 1"));
        statement.bindAt(1, account);
        return statement.next() ? statement.value(0) : QVariant();
    }

    void watch(double account)
    {
        if (accounts.contains(account))
            return;
        Watched &watched = accounts[account];
        order.push_back(account);
        if (!kept)
            return;
        Platform::Statement listed(db, text("SELECT 1 FROM AcBalanced WHERE Account = ?1"));
        listed.bindAt(1, account);
        watched.balanced = listed.next();
        if (watched.balanced)
            watched.lastDate = lastDateOf(account);
    }

    // Moves the figures of `account`, in step before the change; false when they cannot be
    // moved (the account is then re-balanced).
    bool move(double account, const Watched &watched, const std::vector<Line> &after);

    TDataModule1 &dm;
    Platform::Connection &db;
    bool kept;
    std::vector<qint64> entries;
    std::vector<Line> before;
    QHash<double, Watched> accounts;
    std::vector<double> order;   // the accounts in the order met
};

bool JournalChange::Private::move(double account, const Watched &watched,
                                  const std::vector<Line> &after)
{
    Platform::Statement chart(db, text("SELECT MS_DBBAL, MS_CRBAL, MS_DBBAL2, MS_CRBAL2, MS_LRCRD, "
                                       "round(ifnull(MS_CUR, 0)) < 2, ")
                                      + indexedRulesOfRowSql()
                                      + text(" FROM Facmast WHERE MS_NUM = ?1"));
    chart.bindAt(1, account);
    if (!chart.next())
        return false;
    Figure stored[4];
    for (int i = 0; i < 4; ++i) {
        stored[i] = figureOf(chart.value(i));
        if (!stored[i].known || !stored[i].value)
            return false;
    }
    const Figure lastEntry = figureOf(chart.value(4));
    const bool local = chart.value(5).toInt() != 0;
    const int rules = chart.value(6).toInt();
    if (!lastEntry.known)
        return false;

    // The sums moved by the lines not cancelled: added now, taken away before (stored as onUnit
    // stores them, so with no error building up from move to move).
    double sums[4] = {*stored[0].value, *stored[1].value, *stored[2].value, *stored[3].value};
    auto add = [&](const Line &line, double sign) {
        if (line.account != account || !line.counted || line.side == 0)
            return true;
        if (!line.known)
            return false;
        const int at = line.side == 1 ? 0 : 1;
        if (line.amount)
            sums[at] += sign * *line.amount;
        if (line.amount2)
            sums[at + 2] += sign * *line.amount2;
        return true;
    };
    for (const Line &line : before)
        if (!add(line, -1))
            return false;
    for (const Line &line : after)
        if (!add(line, 1))
            return false;

    // The last movement: the latest date of the lines, and among the entries of that date the
    // highest number.
    const QVariant lastDate = lastDateOf(account);
    QVariant entry;
    if (!isNull(lastDate)) {
        // The highest entry number of `lines` on the latest date; false when one cannot be read.
        auto highest = [&](const std::vector<Line> &lines, std::optional<double> &top) {
            for (const Line &line : lines) {
                if (line.account != account || !line.counted || !sameStored(line.date, lastDate))
                    continue;
                const Figure number = figureOf(line.number);
                if (!number.known)
                    return false;
                if (number.value && (!top || *number.value > *top))
                    top = number.value;
            }
            return true;
        };
        std::optional<double> added;
        std::optional<double> removed;
        bool readAgain = !highest(after, added) || !highest(before, removed);
        if (!readAgain) {
            if (sameStored(watched.lastDate, lastDate)) {
                // The lines of that date before the change gave the stored number; a line taken
                // away held it only when its number is not below it.
                if (removed && lastEntry.value && *removed >= *lastEntry.value)
                    readAgain = !(added && *added >= *lastEntry.value);
                std::optional<double> top = lastEntry.value;
                if (added && (!top || *added > *top))
                    top = added;
                if (!readAgain && top)
                    entry = *top;
            } else {
                // A later date than every line before has only the lines added on it.
                Platform::Statement later(db, text("SELECT ?1 IS NULL OR ?2 > ?1"));
                later.bindAt(1, watched.lastDate);
                later.bindAt(2, lastDate);
                later.next();
                bool addedOnIt = false;
                for (const Line &line : after)
                    addedOnIt = addedOnIt
                        || (line.account == account && line.counted
                            && sameStored(line.date, lastDate));
                readAgain = later.value(0).toInt() == 0 || !addedOnIt;
                if (!readAgain && added)
                    entry = *added;
            }
        }
        if (readAgain)
            entry = db.scalar(text("SELECT max(d.Dl_rcrd) FROM AcTran t JOIN AcDaly d "
                                   "ON d.Dl_SerNo = t.Tr_DlSerNo WHERE t.Tr_Num = :acc "
                                   "AND t.Tr_Deleted = 0 AND t.Tr_Date = :date"),
                              {{text("acc"), account}, {text("date"), lastDate}});
    }

    // Written as RebalanceListedAccounts writes an account, from these figures.
    static QString write[AllRules + 1];
    QString &sql = write[rules & AllRules];
    if (sql.isEmpty()) {
        const QString figures =
            text("SELECT c.rowid AS ChartKey, ?2 AS TotDebit, ?3 AS TotCredit, ?4 AS TotDebit2, "
                 "?5 AS TotCredit2, ?6 AS TotLastDate, date(?6) AS LastDay, ?7 AS LastEntry, ")
            + latestBill("rowid", 1, "c.MS_NUM") + text(" AS SaleKey, ")
            + latestBill("rowid", 3, "c.MS_NUM")
            + text(" AS PurchaseKey FROM Facmast c WHERE c.MS_NUM = ?1");
        sql = figuresRebalanceSql(figures, {text("?8"), text("?9"), text("?10"), text("?11")},
                                  rules & AllRules);
    }
    Platform::Statement update(db, sql);
    update.bindAt(1, account);
    for (int i = 0; i < 4; ++i)
        update.bindAt(i + 2, i >= 2 && local ? QVariant() : QVariant(sums[i]));
    update.bindAt(6, lastDate);
    update.bindAt(7, entry);
    update.bindAt(8, dm.CurUserCode);
    update.bindAt(9, Platform::Clock::today());
    update.bindAt(10, dm.LocalDecimals);
    update.bindAt(11, unitTolerance(dm.LocalDecimals));
    update.execute();
    Platform::Statement mark(db, text("INSERT OR IGNORE INTO AcBalanced (Account) VALUES (?1)"));
    mark.bindAt(1, account);
    mark.execute();
    return true;
}

JournalChange::JournalChange()
    : d(std::make_unique<Private>(module()))
{
}

JournalChange::~JournalChange() = default;

void JournalChange::addEntry(qint64 serial)
{
    // An entry told twice is counted once.
    if (std::find(d->entries.begin(), d->entries.end(), serial) != d->entries.end())
        return;
    d->entries.push_back(serial);
    for (const Private::Line &line : d->readLines(serial)) {
        d->watch(line.account);
        d->before.push_back(line);
    }
}

void JournalChange::watch(const std::vector<double> &accounts)
{
    for (double account : accounts)
        d->watch(account);
}

void JournalChange::watch(double account)
{
    d->watch(account);
}

std::vector<double> JournalChange::apply()
{
    std::vector<Private::Line> after;
    for (qint64 serial : d->entries)
        for (const Private::Line &line : d->readLines(serial)) {
            after.push_back(line);
            // A line for an account not watched: its figures are summed again.
            if (!d->accounts.contains(line.account)) {
                d->accounts.insert(line.account, {});
                d->order.push_back(line.account);
            }
        }
    std::vector<double> others;
    for (double account : d->order) {
        const Private::Watched &watched = d->accounts[account];
        if (!watched.balanced || !d->move(account, watched, after))
            others.push_back(account);
    }
    d->entries.clear();
    d->before.clear();
    d->accounts.clear();
    d->order.clear();
    return others;
}

int RebalanceAccountsOf(Platform::Connection &db)
{
    Platform::TransactionGuard tx(db);
    db.execute(text("DROP TABLE IF EXISTS temp.RebalanceTotals"));
    db.execute(text("CREATE TEMP TABLE RebalanceTotals AS ") + accountsTotalsSql());
    db.execute(text("CREATE INDEX temp.RebalanceTotals_Num ON RebalanceTotals (TotNum)"));
    // The figures of accountFigures: a local-currency account keeps no second-currency sums.
    // The sums are stored on the unit as the company's own rebuild stores them: the local ones
    // on the decimals of that file's local currency.
    const QVariant fraction =
        db.hasTable(text("CurTypes"))
            ? db.scalar(text("SELECT Cur_Frctn FROM CurTypes WHERE Cur_Code = 1"))
            : QVariant();
    const int decimals = fraction.isValid() && !fraction.isNull() ? fraction.toInt() : 2;
    const QString total = text("ifnull((SELECT %1 FROM temp.RebalanceTotals "
                               "WHERE TotNum = Facmast.MS_NUM), 0)");
    const QString debit = onUnitSql(total.arg(text("TotDebit")), decimals);
    const QString credit = onUnitSql(total.arg(text("TotCredit")), decimals);
    const QString local = text("(ifnull(MS_CUR, 1) < 2)");
    const QString total2 = text("(SELECT total(CASE WHEN Tr_type = %1 THEN Tr_Amnt2 END) "
                                "FROM AcTran WHERE Tr_Num = Facmast.MS_NUM AND Tr_Deleted = 0)");
    const QString debit2 = onUnitSql(total2.arg(1), SecondDecimals);
    const QString credit2 = onUnitSql(total2.arg(2), SecondDecimals);
    const int changed = db.execute(
        text("UPDATE Facmast SET MS_DBBAL = ") + debit + text(", MS_CRBAL = ") + credit
        + text(", MS_DBBAL2 = CASE WHEN ") + local + text(" THEN 0 ELSE ") + debit2
        + text(" END, MS_CRBAL2 = CASE WHEN ") + local + text(" THEN 0 ELSE ") + credit2
        + text(" END, MS_LBAL = ifnull(MS_BBAL, 0) + ") + debit + text(" - ") + credit
        + text(", MS_LBAL2 = CASE WHEN ") + local + text(" THEN 0 ELSE ifnull(MS_BBAL2, 0) + ")
        + debit2 + text(" - ") + credit2 + text(" END"));
    db.execute(text("DROP TABLE temp.RebalanceTotals"));
    tx.commit();
    return changed;
}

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

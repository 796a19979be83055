/*
 * Runs restaurant orders (type 20) and the bills (type 1) that consume them, and keeps the table
 * flags in HalesTables in step with both. The functions work on the current row of fbills and its
 * lines in fborder, reached through module(), so a document must be current before the document
 * functions are called. A bill's usual path is start, choose a table, pull that table's open
 * orders into merged lines, set the payment, then save. The SourcePicks filled while pulling must
 * reach the save unchanged, because they name the order lines the bill was made from. Saving and
 * erasing change the document and the table flags in one transaction, and kitchen tickets are
 * printed from the stored order.
 */
#include "restaurant.h"

#include "billprint.h"
#include "billtotals.h"
#include "dispatchsave.h"
#include "documentrules_p.h"
#include "documentsave.h"

#include "core/currencyrates.h"
#include "core/documentedits.h"
#include "core/documentlinks.h"
#include "core/fixedaccounts.h"
#include "core/postings.h"
#include "core/reportoptions.h"
#include "core/lineprices.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/report/reportprinter.h"

#include <QMap>
#include <QVariant>

namespace Documents {

using namespace Rules;

namespace {

// Guards every access to the header: it throws when fbills is closed or has no row. Some functions
// call it only for this check, before they touch the lines.
Platform::Dataset &bill()
{
    Platform::Dataset &bills = module().fbills;
    if (!bills.isActive() || bills.isEmpty())
        throw Platform::DatabaseError(QString(), QStringLiteral("no restaurant document"));
    return bills;
}

// Reads a header column as a floating-point number, whatever its kind. Callers cast the result to
// int for types, halls and tables, and to qint64 for serials.
double header(const char *column)
{
    return bill().field(text(column)).asFloat();
}

void setHeader(const char *column, const QVariant &value)
{
    setColumn(bill(), column, value);
}

// The open restaurant orders of table :t in hall :h: type 20, class 3, not consumed, not
// cancelled; `b` names the table (or is empty).
QString openOrders(const char *b = "")
{
    // The ifnull calls make an empty BL_bill or Deleted count as 0. Without them the comparison
    // with NULL would drop such orders from the result. One arg() is enough because it replaces
    // every %1 in the text.
    return QString::fromLatin1("%1Bl_type = 20 AND %1Bl_Class = 3 AND ifnull(%1BL_bill, 0) = 0 "
                               "AND NOT ifnull(%1Deleted, 0) AND %1Bl_HaleNo = :h "
                               "AND %1Bl_TableeNo = :t")
        .arg(QLatin1String(b));
}

// Writes the flag only. Hall and table number together select the row, and the Name column, which
// holds the host's number for a merged table, is left as it was.
void setTableState(int hall, int table, TableState state)
{
    module().connection().execute(
        text("UPDATE HalesTables SET Flag = :f WHERE HNum = :h AND TNum = :t"),
        {{text("f"), int(state)}, {text("h"), hall}, {text("t"), table}});
}

// After a document of table `table` in hall `hall` was saved or erased: occupied while open
// orders remain, else free with the tables of the hall merged with it.
void settleTable(int hall, int table)
{
    // Inside a save this runs after the document is written and before the commit, so the orders
    // just consumed no longer count as open.
    if (TableHasOpenOrders(hall, table)) {
        setTableState(hall, table, TableOccupied);
        return;
    }
    setTableState(hall, table, TableFree);
    // A merged table has flag 3 and the number of its host table in Name. Freeing table 5
    // therefore also frees the rows of the same hall whose trimmed Name is "5", and empties their
    // Name.
    module().connection().execute(
        text("UPDATE HalesTables SET Flag = 0, Name = NULL "
             "WHERE Flag = 3 AND trim(Name) = :n AND HNum = :h"),
        {{text("n"), QString::number(table)}, {text("h"), hall}});
}

// Requeries the open hall and table datasets so that they show flags written by direct SQL. A
// dataset being edited is skipped, so the user's unfinished change is not disturbed.
void refreshTables()
{
    TDataModule1 &dm = module();
    for (Platform::Dataset *tables : {&dm.Hales, &dm.HalesTables})
        if (tables->isActive() && !tables->isEditing())
            tables->requery();
}

} // namespace

// ---------------------------------------------------------------- halls and tables

QList<Hall> RestaurantHalls()
{
    QList<Hall> halls;
    Platform::Statement statement(module().connection(),
                                  text("SELECT Num, Name FROM Hales ORDER BY Num"));
    while (statement.next())
        halls.append({statement.value(0).toInt(), statement.value(1).toString()});
    return halls;
}

// Returns the tables of a hall by number, at most MapTableCount of them, each with the state to
// draw. The drawn state can differ from the stored flag, and nothing is written back.
QList<MapTable> HallMap(int hall)
{
    QList<MapTable> tables;
    Platform::Statement statement(module().connection(),
                                  text("SELECT TNum, ifnull(Flag, 0), Name FROM HalesTables "
                                       "WHERE HNum = :h ORDER BY TNum LIMIT :n"));
    statement.bind({{text("h"), hall}, {text("n"), MapTableCount}});
    while (statement.next()) {
        MapTable table;
        table.number = statement.value(0).toInt();
        table.caption = QString::number(table.number);
        switch (statement.value(1).toInt()) {
        case TableBooked:
            table.drawn = TableBooked;
            break;
        case TableOccupied:
            // The occupied flag alone is not enough: a table without an open order is drawn free.
            // This costs one more query for each table flagged occupied.
            table.drawn = TableHasOpenOrders(hall, table.number) ? TableOccupied : TableFree;
            break;
        case TableMerged:
            table.drawn = TableMerged;
            // A merged table shows its host's number instead of its own, so table 7 merged with
            // table 5 is captioned 5.
            table.caption = statement.value(2).toString().trimmed();
            break;
        default:
            table.drawn = TableFree;
        }
        tables.append(table);
    }
    return tables;
}

// Looks for one open order of the table other than the one with serial `except`. The query returns
// a row or nothing, so a valid scalar means that an order was found.
bool TableHasOpenOrders(int hall, int table, qint64 except)
{
    return module().connection().scalar(text("SELECT 1 FROM Fbills WHERE ") + openOrders()
                                            + text(" AND Bl_SerNo <> :x LIMIT 1"),
                                        {{text("h"), hall}, {text("t"), table},
                                         {text("x"), except}}).isValid();
}

QString FreeTableMessage()
{
    return text("خطأ:الطاولة غير مشغولة") + QLatin1Char('\n')
        + text("لا طلبيات مفتوحة على هذه الطاولة لتسحب إلى الفاتورة: اختر طاولة مشغولة (زرقاء "
               "في الخريطة)، أو سجل طلبيتها أولاً من «تسجيل طلبية مطعم»، أو اكتب أصناف الفاتورة "
               "في جدولها");
}

// Checks the table number typed in the current document and tells the window what to say and do.
// The unknown and merged cases are settled first because they apply to orders and bills alike;
// after them the two types part ways.
TableEntry EnterTable(int table)
{
    TDataModule1 &dm = module();
    Platform::Connection &db = dm.connection();
    TableEntry entry;
    const int hall = int(header("Bl_HaleNo"));
    const int type = int(header("Bl_type"));
    Platform::Statement row(db, text("SELECT TNum, Name, ifnull(Flag, 0) FROM HalesTables "
                                     "WHERE TNum = :t AND HNum = :h"));
    row.bind({{text("t"), table}, {text("h"), hall}});
    if (!row.next()) {
        entry.message = text("خطأ: رقم الطاولة غير موجود في الصالة");
        return entry;
    }
    const QString name = row.value(1).toString();
    const int state = row.value(2).toInt();
    // Nothing may be recorded on a merged table itself. The second line of the message is its
    // Name, the number of the table to use instead.
    if (state == TableMerged) {
        entry.accepted = false;
        entry.message = text("خطأ: الطاولة مدموجة سجل على الطاولة المدموجة معها")
            + QLatin1Char('\n') + name;
        return entry;
    }
    if (type == 1) {
        // The number is kept: the message says how the bill gets its lines.
        if (state != TableOccupied)
            entry.message = FreeTableMessage();
        Platform::Dataset &lines = dm.fborder;
        // Orders are pulled only into a bill that has no lines yet, so lines already typed are not
        // mixed with pulled ones. PullTableOrders repeats this check.
        entry.pullOrders = state == TableOccupied && lines.isActive() && lines.isEmpty();
        return entry;
    }
    // A booking only warns: the function goes on, and the order can still be taken on the table.
    if (state == TableBooked)
        entry.message = text("الطاولة محجوزة") + QLatin1Char('\n') + name;
    Platform::Statement merged(db, text("SELECT TNum FROM HalesTables "
                                        "WHERE trim(Name) = :n AND Flag = 3 ORDER BY HNum, TNum"));
    merged.bind({{text("n"), QString::number(table)}});
    // Collects the numbers of the tables merged with this one. With tables 7 and 8 merged, the
    // list "7,8," follows the fixed words in Bl_note; with none, the note is left alone.
    QString note;
    while (merged.next())
        note += merged.value(0).toString() + QLatin1Char(',');
    if (!note.isEmpty())
        setHeader("Bl_note", QString(text("مدموج معها ") + note));
    return entry;
}

// Sets the defaults of a new restaurant document. Bl_type must already be set, since it selects
// the Counters row and decides whether the service percent applies.
void StartRestaurantDocument()
{
    TDataModule1 &dm = module();
    const int type = int(header("Bl_type"));
    setHeader("Bl_Class", 3);
    // The retail sales account is preferred and the cash account is the fallback. When neither is
    // above 0, Bl_acno keeps its value, and saving a bill is refused until an account is given.
    const double account = dm.RetailSalesAccount > 0 ? dm.RetailSalesAccount
                                                     : Core::GetCashAccount();
    if (account > 0)
        setHeader("Bl_acno", account);
    Platform::Statement counter(dm.connection(), text("SELECT IncVat, VatPc FROM Counters "
                                                      "WHERE Counter_No = :t"));
    counter.bind({{text("t"), type}});
    // Without a Counters row for the type, the two VAT columns stay as they are.
    if (counter.next()) {
        setHeader("Bl_IncVat", counter.value(0).toBool() ? 1 : 0);
        setHeader("Bl_vatpc", counter.value(1).toDouble());
    }
    setHeader("Bl_HPay", 0);
    // Only a bill takes the company's service percent, and only when that option is on; an order
    // does not.
    if (type == 1 && dm.UseServicePC)
        setHeader("Bl_expnc1", dm.ServicePercent);
}

// ---------------------------------------------------------------- pulling the orders

int PullTableOrders(SourcePicks &picks)
{
    // Fills an empty bill from the open orders of its table. It reads the orders and their lines
    // in one query, copies the header from the first order, adds one line per item, then records
    // the sources in `picks`. The result is the number of lines added, which can be 0 even though
    // the header was filled, when the orders hold no items.
    TDataModule1 &dm = module();
    Platform::Dataset &bills = bill();
    Platform::Dataset &lines = dm.fborder;
    if (!lines.isActive())
        lines.open();
    // A second call on a filled bill does nothing, so quantities cannot be added twice.
    if (!lines.isEmpty() || header("Bl_type") != 1)
        return 0;
    const int hall = int(header("Bl_HaleNo"));
    const int table = int(header("Bl_TableeNo"));

    struct OrderLine
    {
        qint64 order = 0;
        qint64 line = 0;
        double item = 0;
        double quantity = 0;
        QVariantMap values;
    };
    QList<OrderLine> orderLines;
    QList<QPair<qint64, QString>> orders;   // serial and number, lowest number first
    struct FirstOrder { double account = 0; QVariant name, address, waiter; } first;
    // The left join keeps an order that has no lines, so it still appears in the note. Sorting by
    // order number and serial keeps the rows of one order together, which the loop needs to notice
    // where a new order begins.
    Platform::Statement statement(
        dm.connection(),
        text("SELECT b.Bl_SerNo, b.Bl_num, b.Bl_acno, b.Bl_name, b.Bl_adrs, b.Bl_AcNext, "
             "o.Or_SerNo, o.Or_InvNum, o.Or_qnt, o.Or_desc, o.Or_unit, o.Or_prc, o.Or_descnt, "
             "o.Or_prc2, o.Or_order, o.Or_offer FROM Fbills AS b "
             "LEFT JOIN Fborder AS o ON o.Or_BlSerNo = b.Bl_SerNo WHERE ")
            + openOrders("b.")
            + text(" ORDER BY b.Bl_num, b.Bl_SerNo, o.Or_SerNo"));
    statement.bind({{text("h"), hall}, {text("t"), table}});
    while (statement.next()) {
        const qint64 order = statement.value(0).toLongLong();
        // A changed serial marks the next order. The first one met, with the lowest number,
        // supplies the account, name, address and waiter of the bill.
        if (orders.isEmpty() || orders.last().first != order) {
            orders.append({order, QString::number(statement.value(1).toDouble(), 'f', 0)});
            if (orders.size() == 1)
                first = {statement.value(2).toDouble(), statement.value(3), statement.value(4),
                         statement.value(5)};
        }
        // An order without lines gives a single row whose line columns are null; it has been
        // listed above but adds no line.
        if (statement.value(6).isNull())
            continue;
        OrderLine line;
        line.order = order;
        line.line = statement.value(6).toLongLong();
        line.item = statement.value(7).toDouble();
        line.quantity = statement.value(8).toDouble();
        const char *names[] = {"Or_desc", "Or_unit", "Or_prc", "Or_descnt", "Or_prc2",
                               "Or_order", "Or_offer"};
        for (int i = 0; i < 7; ++i)
            line.values.insert(text(names[i]), statement.value(9 + i));
        orderLines.append(line);
    }
    if (orders.isEmpty())
        return 0;

    setHeader("Bl_order", orders.first().first);
    setHeader("Bl_acno", first.account);
    setHeader("Bl_name", first.name);
    setHeader("Bl_adrs", first.address);
    setHeader("Bl_AcNext", first.waiter);
    // The discount percent comes from the account of the first order. If the look-up finds no
    // value, Bl_redpc is not changed.
    const QVariant discount = dm.connection().scalar(
        text("SELECT Ms_DescPC FROM Facmast WHERE MS_NUM = :a"), {{text("a"), first.account}});
    if (discount.isValid())
        setHeader("Bl_redpc", discount.toDouble());
    // Adds one note line per order below any text already there, so the numbers of all the pulled
    // orders can be read on the bill.
    QString notes = bills.field(text("Bl_note")).asString();
    for (const auto &order : std::as_const(orders)) {
        if (!notes.isEmpty())
            notes += QLatin1Char('\n');
        notes += text("طلبية ") + order.second;
    }
    setHeader("Bl_note", notes);
    // Posts the header before lines are appended to the bill.
    if (bills.isEditing())
        bills.post();

    // One line per item (by item number), from its line in the earliest order.
    QMap<double, double> quantities;
    // Holds, for each item, the index of its first line in orderLines. Since those are sorted by
    // order number, the description, unit and prices come from the earliest order.
    QMap<double, int> firstLine;
    for (int i = 0; i < orderLines.size(); ++i) {
        const OrderLine &line = orderLines.at(i);
        if (line.item <= 0)
            continue;
        // Quantities of the same item are summed across orders: 2 in the first order and 1 in the
        // second give one bill line of 3, at the first order's price.
        quantities[line.item] += line.quantity;
        if (!firstLine.contains(line.item))
            firstLine.insert(line.item, i);
    }
    int added = 0;
    // QMap iterates by key, so the bill's lines come out in ascending item number, not in the
    // order they were taken at the table.
    for (auto it = quantities.constBegin(); it != quantities.constEnd(); ++it) {
        const OrderLine &source = orderLines.at(firstLine.value(it.key()));
        lines.append();
        lines.field(text("Or_InvNum")).setValue(it.key());
        for (auto value = source.values.constBegin(); value != source.values.constEnd(); ++value)
            lines.field(value.key()).setValue(value.value());
        // The orders keep the menu's prices as shown; the bill keeps them as it keeps a price.
        Core::KeepCopiedLinePrices();
        // The quantity is the sum, not that of the copied line. The total is worked out after the
        // prices were converted, because it reads Or_prc2: a kept price of 10 and a quantity of 3
        // give 30.
        lines.field(text("Or_qnt")).setValue(it.value());
        lines.field(text("Or_total"))
            .setValue(lines.field(text("Or_prc2")).asFloat() * it.value());
        lines.field(text("Or_Flag")).setValue(0);   // the orders moved the stock
        lines.post();
        ++added;
    }
    // Ties the picks to this bill by its key and lists each source line, including repeated items
    // and lines without an item number that gave no bill line of their own. SaveRestaurantDocument
    // passes them on with the save.
    picks.documentKey = bills.currentKey();
    picks.lines.clear();
    for (const OrderLine &line : std::as_const(orderLines))
        picks.lines.append({line.order, line.line});
    ApplyBillTotals();
    return added;
}

// ---------------------------------------------------------------- the menu

namespace {

// Shared reader for the menu queries. The SQL must select number, name and price in that order,
// since the columns are read by position.
QList<MenuItem> menuItems(const QString &sql, const Platform::Params &params)
{
    QList<MenuItem> items;
    Platform::Statement statement(module().connection(), sql);
    statement.bind(params);
    while (statement.next())
        items.append({statement.value(0).toDouble(), statement.value(1).toString(),
                      statement.value(2).toDouble()});
    return items;
}

} // namespace

// Groups are the items without a parent (M_FLW empty or 0) that are marked to be shown in the
// menu.
QList<MenuItem> MenuGroups()
{
    return menuItems(text("SELECT M_NUM, M_name, M_slpr1 FROM Finmast WHERE ifnull(M_FLW, 0) = 0 "
                          "AND M_ShowInMenu ORDER BY M_NUM"), {});
}

// Returns all direct children of the group; the show-in-menu mark is asked of the groups only.
QList<MenuItem> MenuGroupItems(double group)
{
    return menuItems(text("SELECT M_NUM, M_name, M_slpr1 FROM Finmast WHERE M_FLW = :g "
                          "ORDER BY M_NUM"), {{text("g"), group}});
}

// Appends one unit of a menu item to the current document. Each call adds a new line, even when
// the item is already there, and an unknown item number changes nothing.
void AddMenuItem(double item)
{
    TDataModule1 &dm = module();
    bill();
    Platform::Statement row(dm.connection(), text("SELECT M_name, M_slpr1 FROM Finmast "
                                                  "WHERE M_NUM = :i"));
    row.bind({{text("i"), item}});
    if (!row.next())
        return;
    Platform::Dataset &lines = dm.fborder;
    if (!lines.isActive())
        lines.open();
    // A line still being edited is settled first, so that the append starts from a dataset at
    // rest.
    if (lines.isEditing())
        lines.checkBrowseMode();
    lines.append();
    lines.field(text("Or_InvNum")).setValue(qint64(item));
    lines.field(text("Or_desc")).setValue(row.value(0));
    lines.field(text("Or_qnt")).setValue(1);
    // An order keeps the menu's price as shown; a bill keeps it as it keeps a typed price (net
    // of VAT when its prices include VAT).
    const double price = header("Bl_type") == 1 ? Core::NetOfIncludedVat(row.value(1).toDouble())
                                                : row.value(1).toDouble();
    // Both price columns get the same value because the line has no discount, and with a quantity
    // of 1 the total equals the price too.
    lines.field(text("Or_prc")).setValue(price);
    lines.field(text("Or_prc2")).setValue(price);
    lines.field(text("Or_descnt")).setValue(0);
    lines.field(text("Or_total")).setValue(price);
    lines.post();
    // A bill shows its new totals at once. An order's totals are worked out by ApplyDispatchTotals
    // when it is saved.
    if (header("Bl_type") == 1)
        ApplyBillTotals();
}

// ---------------------------------------------------------------- payment and saving

void SetRestaurantPayment(int kind)
{
    // Records how the document is paid: 1 is cash, 2 is card, and any other kind is on credit. The
    // amount is a copy of Bl_pay at this moment, so call it once the totals are up to date.
    TDataModule1 &dm = module();
    bill();
    // Leaves browse mode so that the next save does not return early and does recompute the
    // totals.
    dm.BrowseMode = false;
    setHeader("Bl_HPay", kind);
    const double payable = header("Bl_pay");
    switch (kind) {
    case 1:
        // The card columns are emptied only when the bill is on the retail sales account; on
        // another account they keep their values.
        if (header("Bl_acno") == dm.RetailSalesAccount) {
            setHeader("Bl_CrCard", QVariant());
            setHeader("Bl_CCNum", QVariant());
        }
        setHeader("Bl_CashAc", Core::GetCashAccount());
        setHeader("Bl_CashAm", payable);
        break;
    case 2: {
        setHeader("Bl_CashAm", payable);
        // When fixed account 10 is not set up, Bl_CashAc keeps the account it had.
        const double cards = Core::FixedAccount(10);
        if (cards > 0)
            setHeader("Bl_CashAc", cards);
        break;
    }
    // On credit nothing has been received, so the account, amounts and card details of an earlier
    // choice are cleared.
    default:
        for (const char *column : {"Bl_CashAc", "Bl_CashAm", "Bl_CashAm2", "Bl_CrCard", "Bl_CCNum"})
            setHeader(column, QVariant());
    }
}

// Saves the current order or bill with its table flags. Checks and totals come before the
// transaction, so a refusal there writes nothing to the file; browse mode is restored only after
// the commit, so a failed save leaves the document open for another try.
void SaveRestaurantDocument(Core::TAcntKaed &kaed, SourcePicks &picks)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bills = bill();
    const int type = int(header("Bl_type"));
    dm.DocType = type;
    Platform::Dataset &lines = dm.fborder;
    // Settles the line being edited first, so the check for held edits and the totals below take
    // it into account.
    if (lines.isActive() && lines.isEditing())
        lines.checkBrowseMode();
    // A document only browsed has nothing to save.
    if (dm.BrowseMode && !bills.isEditing() && !Core::HasDocumentEdits())
        return;
    const int currency = int(header("Bl_cur"));
    // Only a bill needs an account, and a rate when its currency number is above 1. Orders pass
    // without either.
    if (type == 1) {
        if (header("Bl_acno") <= 0)
            throw Platform::RuleError(text("يجب تسجيل رقم الحساب"));
        if (currency > 1 && header("Bl_CurPrice") <= 0)
            throw Platform::RuleError(text("يجب ادخال سعر عملة الفاتورة") + QLatin1Char('\n')
                                      + Core::CurrencyName(currency));
    }
    if (!dm.BrowseMode || bills.isEditing() || Core::HasDocumentEdits()) {
        // With browse mode on but edits held, the stored totals and payment columns are kept as
        // they are and only the checks and the save follow.
        if (!dm.BrowseMode) {
            setHeader("Bl_flag", 0);
            setHeader("Bl_Class", 3);
            if (type == 1) {
                ApplyBillTotals();
                // A bill on the configured cash account is stamped as cash, and its separate
                // payment columns are set to 0.
                if (dm.BillCashAccount > 0 && header("Bl_acno") == dm.BillCashAccount) {
                    setHeader("Bl_HPay", 1);
                    for (const char *column : {"Bl_CashAc", "Bl_CashAm", "Bl_CashAm2"})
                        setHeader(column, 0);
                } else if (dm.BilPayAmnt && header("Bl_CashAc") > 0 && header("Bl_CashAm") > 0) {
                    // Bl_CashAm2 is the paid amount times the bill's rate: 100 at a rate of 3.75
                    // gives 375. For currency numbers up to 1 the factor is 1.
                    setHeader("Bl_CashAm2", header("Bl_CashAm")
                                                * (currency > 1 ? header("Bl_CurPrice") : 1));
                }
            } else {
                ApplyDispatchTotals();
            }
        }
        // Checked after the totals, because ApplyBillTotals may just have changed the amount to
        // pay.
        if (type == 1 && header("Bl_pay") <= 0)
            throw Platform::RuleError(text("مبلغ الفاتورة غير صحيح"));
    }
    RequireDocumentMayChange();

    // The table the stored document had, to settle it when the document moved to another.
    Platform::Connection &db = dm.connection();
    const qint64 key = bills.currentKey();
    int storedHall = 0, storedTable = 0;
    // A provisional key belongs to a document not stored yet, so there is no former table and both
    // numbers stay 0.
    if (!Platform::Dataset::isProvisionalKey(key)) {
        Platform::Statement stored(db, text("SELECT ifnull(Bl_HaleNo, 0), ifnull(Bl_TableeNo, 0) "
                                            "FROM Fbills WHERE Bl_SerNo = :s"));
        stored.bind({{text("s"), key}});
        if (stored.next()) {
            storedHall = stored.value(0).toInt();
            storedTable = stored.value(1).toInt();
        }
    }
    // The document, its links to the source lines and the table flags belong to one transaction,
    // so a table cannot change state for a document that was not saved.
    Platform::TransactionGuard tx(db);
    SaveWithSources([&kaed] { Core::SaveDocument(kaed); }, 0, picks);
    const int hall = int(header("Bl_HaleNo"));
    const int table = int(header("Bl_TableeNo"));
    // A saved order makes its table occupied at once. A bill may have consumed only some of the
    // open orders, so its table is settled by what is left. Table 0 means no table.
    if (type == 20 && table > 0)
        setTableState(hall, table, TableOccupied);
    else if (type == 1 && table > 0)
        settleTable(hall, table);
    // When a document moves from table 3 to table 5, table 3 is settled here; it stays occupied if
    // other orders are open on it.
    if ((storedHall != hall || storedTable != table) && storedTable > 0)
        settleTable(storedHall, storedTable);
    tx.commit();
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
    refreshTables();
}

// Erases the current document and corrects its table's flag. A document that was never saved is
// only given up, and an order that has been billed is refused with the number of its bill.
void EraseRestaurantDocument()
{
    TDataModule1 &dm = module();
    Platform::Dataset &bills = bill();
    // A document never saved holds no table and consumed no order: it only goes.
    if (Core::GiveUpNewDocument())
        return;
    const int type = int(header("Bl_type"));
    const qint64 billed = qint64(header("BL_bill"));
    if (type == 20 && billed > 0)
        throw Platform::RuleError(text("صدرت على الطلبية فاتورة رقم ")
                                  + QString::number(BillNumberOfSerial(billed), 'f', 0));
    // Unsaved edits are dropped before the hall and table are read, so the flag changed below is
    // that of the stored table, not of one just typed.
    if (Core::HasDocumentEdits())
        Core::DropDocumentEdits();
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
    const int hall = int(header("Bl_HaleNo"));
    const int table = int(header("Bl_TableeNo"));
    // The serial, hall and table are read before the erase, while the document is still the
    // current row.
    const qint64 serial = bills.currentKey();
    Platform::TransactionGuard tx(dm.connection());
    Core::EraseDocument();   // a bill's entry goes and the orders it consumed reopen
    if (table > 0) {
        // Erasing a bill reopens its orders, so the table becomes occupied again. Erasing an order
        // frees the table only when no other order is open on it; its own serial is left out of
        // that search.
        if (type == 1)
            setTableState(hall, table, TableOccupied);
        else if (!TableHasOpenOrders(hall, table, serial))
            setTableState(hall, table, TableFree);
    }
    tx.commit();
    refreshTables();
}

// Returns 0 for a serial of 0 or less and for one that matches no document.
double BillNumberOfSerial(qint64 serial)
{
    if (serial <= 0)
        return 0;
    return module().connection().scalar(text("SELECT Bl_num FROM Fbills WHERE Bl_SerNo = :s"),
                                        {{text("s"), serial}}).toDouble();
}

// ---------------------------------------------------------------- printing

Platform::Report RestaurantBillReport()
{
    // Builds the report of the current bill and adds the restaurant's variables to it, with hall
    // and waiter names looked up by number. The caller decides whether to preview or print it.
    TDataModule1 &dm = module();
    Platform::Dataset &bills = bill();
    Platform::Connection &db = dm.connection();
    const bool small = db.scalar(text("SELECT BillPrintSmall FROM Counters WHERE Counter_No = 1"))
                           .toBool();
    // The small-paper setting comes first; the English-numbers option matters only when it is off.
    // A missing Counters row reads as off.
    BillLayout layout{text(small ? "frBillP7rariah"
                           : dm.EnglishNoInWords ? "TamkoBill3" : "BillPrintA5M"),
                      true, false};
    Platform::Report report = billReport(nullptr, layout);
    const int kind = bills.field(text("Bl_HPay")).asInt();
    report.setVariable(text("pay"), kind == 1 ? text("نقدا") : kind == 2 ? text("بطاقة")
                                                                        : text("آجل"));
    report.setVariable(text("ItemsCount"), dm.fborder.isActive() ? dm.fborder.recordCount() : 0);
    report.setVariable(text("MinCharge"), dm.MinCharge ? 1 : 0);
    report.setVariable(text("HaleName"),
                       db.scalar(text("SELECT Name FROM Hales WHERE Num = :h"),
                                 {{text("h"), bills.field(text("Bl_HaleNo")).asInt()}}));
    report.setVariable(text("GrsnName"),
                       db.scalar(text("SELECT Name FROM Nadel WHERE Num = :w"),
                                 {{text("w"), bills.field(text("Bl_AcNext")).asFloat()}}));
    return report;
}

namespace {

// The lines of order `order` that the ticket of `kitchen` carries: that kitchen's items, or for
// kitchen 0 the items of no kitchen with a printer.
const char *TicketLines =
    "SELECT b.Bl_type, b.Bl_num, o.Or_InvNum, o.Or_desc, o.Or_qnt, o.Or_Notes "
    "FROM Fborder AS o JOIN Fbills AS b ON b.Bl_SerNo = o.Or_BlSerNo "
    "LEFT JOIN Finmast AS f ON f.M_NUM = o.Or_InvNum "
    "WHERE o.Or_BlSerNo = :order AND ifnull(o.Or_InvNum, 0) > 0 AND (CASE WHEN :kitchen > 0 "
    "THEN f.M_Ktchn = :kitchen ELSE ifnull(f.M_Ktchn, 0) NOT IN (SELECT Num FROM Kitchens "
    "WHERE trim(ifnull(PrinterName, '')) <> '') END) ORDER BY o.Or_SerNo";

} // namespace

QList<KitchenTicket> KitchenTickets(qint64 order)
{
    // Splits an order into tickets: one for each kitchen that has a printer and items in the
    // order, then one for the rest. If kitchen 1 has a printer and kitchen 2 has none, the items
    // of kitchen 2 go on the last ticket, which names no printer.
    Platform::Connection &db = module().connection();
    QList<KitchenTicket> tickets;
    // Counts with the same SQL that later fills the ticket, so the count and the printed lines
    // follow one rule and empty tickets are left out.
    auto count = [&db, order](int kitchen) {
        return db.scalar(text("SELECT count(*) FROM (") + text(TicketLines) + text(")"),
                         {{text("order"), order}, {text("kitchen"), kitchen}}).toInt();
    };
    Platform::Statement kitchens(db, text("SELECT Num, Name, trim(PrinterName) FROM Kitchens "
                                          "WHERE trim(ifnull(PrinterName, '')) <> '' "
                                          "ORDER BY Num"));
    while (kitchens.next()) {
        KitchenTicket ticket{kitchens.value(0).toInt(), kitchens.value(1).toString(),
                             kitchens.value(2).toString(), 0};
        ticket.lines = count(ticket.kitchen);
        if (ticket.lines > 0)
            tickets.append(ticket);
    }
    KitchenTicket rest;
    rest.lines = count(0);
    if (rest.lines > 0)
        tickets.append(rest);
    return tickets;
}

// Prints the tickets of a stored order, or hands each to `preview` when one is given, and returns
// how many were printed. It reads the database by serial, so the order need not be the current
// document, but it must have been saved.
int PrintKitchenTickets(qint64 order, const TicketPreview &preview)
{
    TDataModule1 &dm = module();
    Platform::Connection &db = dm.connection();
    // This local statement hides the header() helper for the whole function, so header.value()
    // below reads the order by `order`, not the current row of fbills.
    Platform::Statement header(db, text("SELECT Bl_num, Bl_date, Bl_Time, Bl_HaleNo, "
                                        "Bl_TableeNo, Bl_AcNext FROM Fbills "
                                        "WHERE Bl_SerNo = :s"));
    header.bind({{text("s"), order}});
    if (!header.next())
        return 0;
    const bool small = db.scalar(text("SELECT BillPrintSmall FROM Counters "
                                      "WHERE Counter_No = 20")).toBool();
    int printed = 0;
    for (const KitchenTicket &ticket : KitchenTickets(order)) {
        // The report is given a pointer to this dataset, so it must live until the ticket has been
        // previewed or printed.
        Platform::Dataset lines(&db);
        lines.setSql(text(TicketLines));
        lines.params() = Platform::Params{{text("order"), order}, {text("kitchen"), ticket.kitchen}};
        lines.open();
        Platform::Report report = Platform::Report::fromTemplate(
            text(small ? "frOrderP7rariah" : "frRQOFItems"));
        report.setVariable(text("OrderNo"), QString::number(header.value(0).toDouble(), 'f', 0));
        // Takes the first ten characters, the date part: "2024-05-01 00:00:00" gives 1 May 2024.
        report.setVariable(text("OrderDate"),
                           QDate::fromString(header.value(1).toString().left(10), Qt::ISODate));
        report.setVariable(text("OrderTime"), header.value(2));
        report.setVariable(text("HaleNo"), header.value(3));
        report.setVariable(text("HaleName"),
                           db.scalar(text("SELECT Name FROM Hales WHERE Num = :h"),
                                     {{text("h"), header.value(3)}}));
        report.setVariable(text("TableNo"), header.value(4));
        report.setVariable(text("GrsnNo"), header.value(5));
        report.setVariable(text("GrsnName"),
                           db.scalar(text("SELECT Name FROM Nadel WHERE Num = :w"),
                                     {{text("w"), header.value(5)}}));
        report.setVariable(text("KitchenName"), ticket.kitchenName);
        report.setDataset(text("QOFItems"), &lines);
        QString queue = ticket.printer;
        // A queue that is not installed is reported, then emptied, which sends the ticket to the
        // default printer instead of losing it.
        if (!queue.isEmpty() && !Platform::ReportPrinter::printerNames().contains(queue)) {
            Platform::messages().showMessage(text("الطابعة غير موجودة: ") + queue
                                             + QLatin1Char('\n')
                                             + text("ستطبع على الطابعة الافتراضية"));
            queue.clear();
        }
        if (preview) {
            bool sent = false;
            // The callback holds a reference to a local flag, so `preview` must finish with the
            // report before it returns. A preview closed without printing is not counted.
            report.printed = [&sent] { sent = true; };
            preview(report, queue);
            printed += sent ? 1 : 0;
            continue;
        }
        Platform::PreparedReport pages = report.prepare();
        // The job's title names the order and the kitchen, so a queue's list tells tickets apart.
        pages.name += QStringLiteral("-%1-%2").arg(order).arg(ticket.kitchen);
        if (Platform::ReportPrinter::printDirect(pages, queue)) {
            ++printed;
        } else {
            // A ticket no printer took never reaches its kitchen: the waiter is told which.
            QString message = text("لا توجد طابعة");
            if (!ticket.kitchenName.isEmpty())
                message += QLatin1Char('\n') + ticket.kitchenName;
            Platform::messages().showMessage(message);
        }
    }
    // One printed ticket is enough to mark the order. The current document is marked through
    // MarkBillPrinted; for another order the flag is written straight to the table in a
    // transaction of its own.
    if (printed > 0) {
        Platform::Dataset &bills = dm.fbills;
        if (bills.isActive() && !bills.isEmpty() && bills.currentKey() == order) {
            MarkBillPrinted();
        } else {
            Platform::TransactionGuard tx(db);
            db.execute(text("UPDATE Fbills SET Bl_flag = 1 WHERE Bl_SerNo = :s"),
                       {{text("s"), order}});
            tx.commit();
        }
    }
    return printed;
}

} // namespace Documents

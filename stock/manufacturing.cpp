/*
 * Carries a manufacturing or sorting operation from its typed header to stored lines. The header
 * is the current row of fbills and the lines are fborder, both reached through the global data
 * module, so each routine works on whatever operation is current there. Saving checks the header,
 * makes or refreshes the lines, completes them with net and by-product quantities when item sizes
 * are in use, and then hands over to Core::SaveDocument. A remembered product and formula decide
 * whether existing lines are kept or made again.
 */
#include "manufacturing.h"

#include "stockdocument.h"

#include "core/docrights.h"
#include "core/documentedits.h"
#include "core/documentlinks.h"
#include "core/formlockrules.h"
#include "core/postings.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <vector>

namespace Stock {

namespace {

constexpr int Manufacturing = 200;
constexpr int Sorting = 203;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Throws while the global module is null, so the routines below use the reference without a check
// of their own.
TDataModule1 &module()
{
    if (!DataModule1)
        throw Platform::DatabaseError(QString(), QStringLiteral("the main data module is missing"));
    return *DataModule1;
}

Platform::Field &header(const char *name)
{
    return module().fbills.field(s(name));
}

double number(const char *name)
{
    return header(name).asFloat();
}

// Enters edit state only when the row is not already in it, so it can be called before each header
// write.
void editHeader()
{
    Platform::Dataset &bill = module().fbills;
    if (!bill.isEditing())
        bill.edit();
}

// Posts only a row with real changes; an edit in which nothing was modified stays open.
void postHeader()
{
    Platform::Dataset &bill = module().fbills;
    if (bill.isEditing() && bill.isModified())
        bill.post();
}

void postLine()
{
    Platform::Dataset &lines = module().fborder;
    if (!lines.isEditing())
        return;
    try {
        lines.post();
    } catch (const Platform::Abort &) {
        // an empty line being typed went
    }
}

// Stored means all three: not a new record, not in insert state, and a key that is not
// provisional.
bool isStored(TDataModule1 &dm)
{
    Platform::Dataset &bill = dm.fbills;
    return !dm.NewRecordMode && bill.state() != Platform::DatasetState::Insert
        && !Platform::Dataset::isProvisionalKey(bill.currentKey());
}

// What the lines of an operation were last made from in this run, so that a changed product
// or formula makes them again.
struct MadeFrom
{
    qint64 serial = 0;
    double product = 0;
    int formula = 0;
};
// Remembers one operation only, the last one made or saved. Its serial tells whether it speaks for
// the current row; for another operation the stored header is consulted instead.
MadeFrom g_madeFrom;

void rememberMadeFrom()
{
    g_madeFrom = {module().fbills.currentKey(), number("Bl_MNum"), header("Bl_Year").asInt()};
}

// Whether the existing lines were made from another product or formula than the header's.
bool madeFromAnotherFormula()
{
    TDataModule1 &dm = module();
    // With the serial remembered, the header is compared with what the lines were made from.
    // Otherwise the stored Fbills row stands in: stored with product 500 and formula 1, a header
    // now showing formula 2 gives true.
    const qint64 serial = dm.fbills.currentKey();
    MadeFrom from = g_madeFrom;
    if (from.serial != serial) {
        Platform::Statement stored(dm.connection(), s("SELECT Bl_MNum, Bl_Year FROM Fbills "
                                                      "WHERE Bl_SerNo = :s"));
        stored.bind({{s("s"), serial}});
        if (!stored.next()) {
            // A new operation whose lines this run did not make: judge by the product line.
            dm.fborder.first();
            return dm.fborder.field(s("Or_InvNum")).asFloat() != number("Bl_MNum");
        }
        from = {serial, stored.value(0).toDouble(), stored.value(1).toInt()};
    }
    return from.product != number("Bl_MNum") || from.formula != header("Bl_Year").asInt();
}

void deleteAllLines()
{
    // A line still being typed is cancelled first, so that the loop deletes posted rows only. It
    // takes the last row each time until none is left.
    Platform::Dataset &lines = module().fborder;
    if (lines.isEditing())
        lines.cancel();
    while (!lines.isEmpty()) {
        lines.last();
        lines.deleteRecord();
    }
}

// The lowest store number with an INVMAST row for the item; without such a row the callers go on
// with no store for the line.
QVariant firstStore(double item)
{
    return module().connection().scalar(
        s("SELECT INV_NO FROM INVMAST WHERE INV_NUM = :i ORDER BY INV_NO LIMIT 1"),
        {{s("i"), item}});
}

// The store of a generated line, or an invalid value when the line keeps its default. The
// product (or sorted-item) line's store becomes the operation's without a main store.
QVariant generatedStore(double item, bool productLine)
{
    TDataModule1 &dm = module();
    if (!dm.UseSubStores)
        return QVariant();
    if (dm.MainInvNum != 0)
        return dm.MainInvNum;
    if (productLine) {
        const QVariant store = firstStore(item);
        if (store.isValid() && !store.isNull()) {
            editHeader();
            header("Bl_InvNo").setValue(store);
        }
        return store;
    }
    const QVariant operationStore = header("Bl_InvNo").value();
    // Only the presence of an INVMAST row counts here, not the balance in it.
    const bool there = dm.connection()
                           .scalar(s("SELECT 1 FROM INVMAST WHERE INV_NUM = :i AND INV_NO = :st"),
                                   {{s("i"), item}, {s("st"), operationStore}})
                           .isValid();
    return there ? operationStore : firstStore(item);
}

// Appends a line of `item` with its name and unit; `direction` 0 keeps the line's default.
void appendLine(double item, double quantity, int direction, const QVariant &store)
{
    TDataModule1 &dm = module();
    Platform::Dataset &lines = dm.fborder;
    lines.append();
    lines.field(s("Or_InvNum")).setValue(item);
    Platform::Statement names(dm.connection(), s("SELECT M_name, M_unit FROM Finmast "
                                                 "WHERE M_NUM = :i"));
    names.bind({{s("i"), item}});
    if (names.next()) {
        lines.field(s("Or_desc")).setValue(names.value(0));
        lines.field(s("Or_unit")).setValue(names.value(1));
    }
    lines.field(s("Or_qnt")).setValue(quantity);
    if (direction != 0)
        lines.field(s("Or_Flag")).setValue(direction);
    if (store.isValid() && !store.isNull())
        lines.field(s("Or_InvNo")).setValue(store);
    lines.post();
}

// Needs at least one line, which both callers check beforehand. Store and direction of the line
// are left as they are.
void setFirstLine(double item, double quantity)
{
    Platform::Dataset &lines = module().fborder;
    lines.first();
    lines.edit();
    if (lines.field(s("Or_InvNum")).asFloat() != item)
        lines.field(s("Or_InvNum")).setValue(item);
    lines.field(s("Or_qnt")).setValue(quantity);
    lines.post();
}

void ensureOpen(Platform::Dataset &dataset)
{
    if (!dataset.isActive())
        dataset.open();
}

double percentages()
{
    return number("Bl_vatpc") + number("Bl_offer") + number("Bl_redpc");
}

// Exactly 100 passes and leaves a net of 0.
void refuseAbove100(double total)
{
    if (total > 100)
        throw Platform::RuleError(s("مجموع نسب الستوك والندف والفاقد يجب ألا يزيد عن 100"));
}

// The line of the operation marked `marker` (Or_qnt3), made current; false when there is none.
bool locateMarked(int marker)
{
    Platform::Dataset &lines = module().fborder;
    // Scans by value without moving the current row until a match is found. valueAt counts rows
    // from 0 and setRecNo from 1, hence the + 1.
    const int column = lines.field(s("Or_qnt3")).index();
    for (int row = 0; row < lines.recordCount(); ++row) {
        if (lines.valueAt(row, column).toInt() == marker) {
            lines.setRecNo(row + 1);
            return true;
        }
    }
    return false;
}

// The marker in Or_qnt3 ties the line to its purpose, so a second save edits the same line instead
// of appending another, even when the item was changed. A missing item or quantity removes the
// marked line, or does nothing when there is none.
void completeByProduct(double item, double quantity, int marker)
{
    Platform::Dataset &lines = module().fborder;
    const bool write = item > 0 && quantity > 0;
    const bool found = locateMarked(marker);
    if (!write) {
        if (found)
            lines.deleteRecord();
        return;
    }
    if (found)
        lines.edit();
    else
        lines.append();
    if (lines.field(s("Or_InvNum")).asFloat() != item)
        lines.field(s("Or_InvNum")).setValue(item);
    lines.field(s("Or_qnt")).setValue(quantity);
    const QVariant store = header("Bl_InvNo").value();
    if (!store.isNull() && store.toInt() != 0)
        lines.field(s("Or_InvNo")).setValue(store);
    lines.field(s("Or_Flag")).setValue(1);
    lines.field(s("Or_qnt3")).setValue(marker);
    lines.post();
}

} // namespace

bool isOperationType(int type)
{
    return type == Manufacturing || type == Sorting;
}

void AddOperationLookups()
{
    TDataModule1 &dm = module();
    AddStockDocumentLookups();
    auto add = [&dm](const char *name, const char *key, const char *result) {
        // The check for an existing field lets this be called repeatedly without adding a lookup
        // twice.
        if (!dm.fbills.findField(s(name)))
            dm.fbills.addLookupField(s(name), s(key), &dm.finmast, s("M_NUM"), s(result));
    };
    add("InvDesc", "Bl_MNum", "M_name");
    add("InvUnit", "Bl_MNum", "M_unit");
    add("StockDesc", "Bl_order", "M_name");
    add("NadfDesc", "BL_bill", "M_name");
}

ProductCheck CheckOperationProduct()
{
    TDataModule1 &dm = module();
    const Platform::Field &product = header("Bl_MNum");
    if (product.isNull() || product.asFloat() == 0)
        return ProductCheck::Empty;
    // No row means an unknown item; ifnull gives a known item without a pressure the value 0.
    const QVariant pressure = dm.connection().scalar(
        s("SELECT ifnull(M_cntr, 0) FROM Finmast WHERE M_NUM = :i"), {{s("i"), product.asFloat()}});
    if (!pressure.isValid())
        return ProductCheck::Unknown;
    // Looks for any formula of the product; whether the number in Bl_Year exists is left to
    // LocateOperationFormula.
    const bool formula = dm.connection()
                             .scalar(s("SELECT 1 FROM MakerMast WHERE MK_SANF = :i"),
                                     {{s("i"), product.asFloat()}})
                             .isValid();
    // Written before the formula check, so a product without a formula still brings its pressure
    // along.
    if (!dm.BrowseMode) {
        editHeader();
        header("Bl_Month").setValue(pressure.toInt());
    }
    if (header("Bl_type").asInt() == Manufacturing && !formula)
        return ProductCheck::NoFormula;
    return ProductCheck::Known;
}

bool LocateOperationFormula()
{
    TDataModule1 &dm = module();
    ensureOpen(dm.MakerMast);
    ensureOpen(dm.MakerDetail);
    // No formula number typed counts as not found, without a search.
    if (header("Bl_Year").isNull())
        return false;
    return dm.MakerMast.locate(s("MK_SANF;MK_TYPE"),
                               {number("Bl_MNum"), header("Bl_Year").asInt()});
}

void MakeOperation()
{
    TDataModule1 &dm = module();
    if (dm.SnfUseSize)
        CalcQnts();
    // Pending header and line edits are posted before the lines are examined or replaced.
    postHeader();
    postLine();
    Platform::Dataset &lines = dm.fborder;
    const double product = number("Bl_MNum");
    const double quantity = number("Bl_total");
    if (!lines.isEmpty()) {
        // Lines made from the same product and formula are kept, so quantities corrected by hand
        // in the raw materials survive a repeated save.
        if (!madeFromAnotherFormula()) {
            setFirstLine(product, quantity);
            rememberMadeFrom();
            return;
        }
    }
    // Checked before anything is deleted, so a missing formula leaves the existing lines in place.
    if (!LocateOperationFormula())
        throw Platform::RuleError(s("رقم التركيبة غير مسجل"));
    struct Component
    {
        double item;
        double share;
    };
    // Read in full before the old lines go. Rowid order gives the lines the order in which the
    // components are kept in the table.
    std::vector<Component> components;
    {
        Platform::Statement statement(dm.connection(),
                                      s("SELECT MK_KHAM, ifnull(MK_SHARE, 0) FROM MakerDetail "
                                        "WHERE MK_SANF = :p AND MK_TYPE = :t ORDER BY rowid"));
        statement.bind({{s("p"), product}, {s("t"), header("Bl_Year").asInt()}});
        while (statement.next())
            components.push_back({statement.value(0).toDouble(), statement.value(1).toDouble()});
    }
    deleteAllLines();
    // The product comes first: setFirstLine relies on that position, and the raw materials need
    // the store this call may put in the header.
    appendLine(product, quantity, 1, generatedStore(product, true));
    postHeader();
    // A share is the amount per unit made: 200 made with a share of 0.25 takes 50. Direction 0
    // leaves Or_Flag at the line's default.
    for (const Component &component : components)
        appendLine(component.item, quantity * component.share, 0,
                   generatedStore(component.item, false));
    lines.first();
    rememberMadeFrom();
}

void MakeOperation203()
{
    TDataModule1 &dm = module();
    if (dm.SnfUseSize)
        CalcQnts();
    postHeader();
    postLine();
    const double item = number("Bl_MNum");
    // Existing lines are never made again here; the first one is given the current item and
    // quantity, whichever item it had.
    if (!dm.fborder.isEmpty()) {
        setFirstLine(item, number("Bl_total"));
    } else {
        appendLine(item, number("Bl_total"), 2, generatedStore(item, true));
        // Posts the store that generatedStore may have written to the header.
        postHeader();
    }
    rememberMadeFrom();
}

void CalcQnts()
{
    TDataModule1 &dm = module();
    if (dm.BrowseMode)
        return;
    // Refuses before the header is touched; LeaveFoamField depends on this when it puts its two
    // fields back.
    refuseAbove100(percentages());
    editHeader();
    // With 200 made and percentages of 5, 3 and 2, the net percentage is 90 and the net quantity
    // 180.
    const double net = 100 - percentages();
    header("Bl_vatam2").setValue(net);
    header("Bl_total2").setValue(Platform::roundTo(number("Bl_total") / 100 * net, 3));
}

void LeaveFoamField(FoamField field, const QVariant &entered)
{
    TDataModule1 &dm = module();
    if (dm.BrowseMode)
        return;
    struct Pair
    {
        const char *percent;
        const char *quantity;
        const char *item;   // nullptr: the loss, which has none
    };
    // The row order must follow FoamField: values 0 to 2 are the percentages, 3 to 5 the
    // quantities in the same order. FlakesQuantity is 4, so 4 % 3 picks row 1.
    static const Pair pairs[] = {{"Bl_redpc", "Bl_expnc1", "Bl_order"},
                                 {"Bl_vatpc", "Bl_expnc2", "BL_bill"},
                                 {"Bl_offer", "Bl_expnc3", nullptr}};
    const bool fromPercent = int(field) < 3;
    const Pair &pair = pairs[int(field) % 3];
    Platform::Field &left = header(fromPercent ? pair.percent : pair.quantity);
    Platform::Field &other = header(fromPercent ? pair.quantity : pair.percent);
    // Kept before any write, to restore the pair if the new total is refused.
    const QVariant otherBefore = other.value();
    // Going from empty to a value, or back, counts as a change even when that value is 0.
    const bool changed = left.isNull() != entered.isNull()
        || (!left.isNull() && left.asFloat() != entered.toDouble());
    if (changed) {
        const bool hasItem = !pair.item || number(pair.item) > 0;
        const double made = number("Bl_total");
        const double pressure = header("Bl_Month").asInt();
        // With 50 made and pressure 20, a percentage of 4 gives 50 / 100 x 4 x 20 = 40; the other
        // way, 40 / 20 x 100 / 50 gives 4 again. The quantity branch divides by both pressure and
        // quantity made, so neither may be 0.
        if (fromPercent && hasItem) {
            editHeader();
            other.setValue(Platform::roundTo(made / 100 * left.asFloat() * pressure, 3));
        } else if (!fromPercent && hasItem && pressure != 0 && made != 0) {
            editHeader();
            other.setValue(Platform::roundTo(left.asFloat() / pressure * 100 / made, 3));
        }
    }
    try {
        CalcQnts();
    } catch (const Platform::RuleError &) {
        // CalcQnts threw before writing, so these two fields are all there is to undo.
        editHeader();
        left.setValue(entered);
        other.setValue(otherBefore);
        throw;
    }
}

void CompleteOperationLines()
{
    TDataModule1 &dm = module();
    postHeader();
    postLine();
    Platform::Dataset &lines = dm.fborder;
    const int type = header("Bl_type").asInt();
    const double product = number("Bl_MNum");
    // Finds the line by item, not by position, and appends one if the product has none. Saving has
    // just put the gross Bl_total on the first line; the net quantity replaces it here.
    if (!lines.locate(s("Or_InvNum"), product)) {
        lines.append();
        lines.field(s("Or_InvNum")).setValue(product);
    } else {
        lines.edit();
    }
    lines.field(s("Or_qnt")).setValue(number("Bl_total2"));
    const QVariant store = header("Bl_InvNo").value();
    if (!store.isNull() && store.toInt() != 0)
        lines.field(s("Or_InvNo")).setValue(store);
    lines.field(s("Or_Flag")).setValue(type == Sorting ? 2 : 1);
    lines.post();
    // Marker 1 is the stock line and marker 2 the flakes line; the loss has no item and so gets no
    // line.
    completeByProduct(number("Bl_order"), number("Bl_expnc1"), 1);
    completeByProduct(number("BL_bill"), number("Bl_expnc2"), 2);
}

void SaveOperation(Core::TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive() || bill.isEmpty())
        throw Platform::DatabaseError(QString(), QStringLiteral("no operation to save"));
    const int type = header("Bl_type").asInt();
    if (!isOperationType(type))
        throw Platform::RuleError(s(" خطأ : لم أجد السجل") + header("Bl_SerNo").asString());
    dm.DocType = type;
    // Browsing with nothing edited leaves nothing to save, so the checks below are skipped.
    if (dm.BrowseMode && !bill.isEditing() && !Core::HasDocumentEdits())
        return;
    // The lock applies to stored operations only; a new one has nothing locked yet.
    if (isStored(dm) && !Core::DocumentMayChange(dm))
        throw Platform::RuleError(s("المستند مقفل ولا يمكن تعديله"));
    const double product = number("Bl_MNum");
    if (product == 0
        || !dm.connection()
                .scalar(s("SELECT 1 FROM Finmast WHERE M_NUM = :i"), {{s("i"), product}})
                .isValid())
        throw Platform::RuleError(s("يجب تسجيل رقم المادة المصنعة"));
    if (type == Manufacturing && !LocateOperationFormula())
        throw Platform::RuleError(s("يجب تسجيل رقم التركيبة"));
    if (!(number("Bl_total") > 0))
        throw Platform::RuleError(s("يجب تسجيل الكمية"));
    // Checked here as well because CalcQnts, which also refuses, runs only with item sizes.
    refuseAbove100(percentages());
    if (type == Manufacturing)
        MakeOperation();
    else
        MakeOperation203();
    // Has to follow the making of the lines, which writes the gross quantity that this step turns
    // into the net one.
    if (dm.SnfUseSize)
        CompleteOperationLines();
    Core::SaveDocument(kaed);
    // Repeated after saving so that the remembered serial is the key the row holds now. A throw
    // above skips the two flags below, and the operation stays in its editing mode.
    rememberMadeFrom();
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
}

void EraseOperation()
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive() || bill.isEmpty())
        return;
    // Unsaved edits go first. If no row is left, or only one with a provisional key, nothing was
    // stored and the work ends there.
    if (Core::HasDocumentEdits() || bill.isEditing())
        Core::DropDocumentEdits();
    if (bill.isEmpty() || Platform::Dataset::isProvisionalKey(bill.currentKey()))
        return;
    // The right to edit the type is required before the lock is looked at; both come before the
    // erase.
    Core::RequireDocAction(header("Bl_type").asInt(), Core::DocAction::Edit);
    if (!Core::DocumentMayChange(dm))
        throw Platform::RuleError(s("المستند مقفل ولا يمكن تعديله"));
    Core::EraseCurrentDocument();
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
}

bool HasPendingOperationChanges()
{
    return HasPendingStockChanges();
}

void CloseOperation(Core::TAcntKaed &kaed, bool save)
{
    TDataModule1 &dm = module();
    if (save) {
        // A RuleError drops the edits and returns to browsing before it goes on to the caller;
        // other exceptions pass through untouched.
        try {
            SaveOperation(kaed);
            return;
        } catch (const Platform::RuleError &) {
            Core::DropDocumentEdits();
            dm.BrowseMode = true;
            dm.NewRecordMode = false;
            throw;
        }
    }
    Core::DropDocumentEdits();
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
}

} // namespace Stock

/*
 * Opens, checks, saves and deletes manufacturing formulas over the shared datasets MakerMast and
 * MakerDetail. BeginFormulaEditing switches holding on and opens both, SaveFormula checks the
 * typed row against the database and then writes what was held, and EndFormulaEditing discards
 * whatever is left. No state is kept here: saving, deleting and pricing act on the current row of
 * MakerMast, so the caller must have the wanted formula current. Rule and rights checks come
 * before the transaction of each operation.
 */
#include "formulas.h"

#include "core/docrights.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"

namespace Stock {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Each access to the data goes through here, so a missing data module ends in a DatabaseError
// instead of a null dereference.
TDataModule1 &module()
{
    if (!DataModule1)
        throw Platform::DatabaseError(QString(), QStringLiteral("the main data module is missing"));
    return *DataModule1;
}

void addLookup(Platform::Dataset &dataset, const char *name, const char *key,
               Platform::Dataset &lookup, const char *lookupKey, const char *result)
{
    // The field's presence marks the lookup as already added, which lets OpenFormulas run any
    // number of times.
    if (dataset.findField(s(name)))
        return;
    // A lookup added to a dataset already open (a manufacturing operation reads the formulas on
    // its save) reads empty until the dataset opens again; OpenFormulas opens it then.
    if (dataset.isActive())
        dataset.close();
    dataset.addLookupField(s(name), s(key), &lookup, s(lookupKey), s(result));
}

// A formula counts as new both while its row is being inserted and after it was posted but only
// held: it then has left the Insert state but still carries a provisional key.
bool isNewFormula(Platform::Dataset &formula)
{
    return formula.state() == Platform::DatasetState::Insert
        || Platform::Dataset::isProvisionalKey(formula.currentKey());
}

bool itemExists(double item)
{
    // SELECT 1 yields a value only when a row matches, so an invalid result means that no item has
    // this number.
    return module().connection()
        .scalar(s("SELECT 1 FROM Finmast WHERE M_NUM = :i"), {{s("i"), item}})
        .isValid();
}

// Posts the component being typed and deletes components without raw material or quantity.
void dropEmptyComponents(Platform::Dataset &components)
{
    if (!components.isActive())
        return;
    // The row being typed is posted first so that the loop below judges it like the others. Only
    // Abort is swallowed; another error from the component's rules leaves the function and stops
    // the save.
    if (components.isEditing()) {
        try {
            components.post();
        } catch (const Platform::Abort &) {
            // an empty row its rules discarded
        }
    }
    const int item = components.field(s("MK_KHAM")).index();
    const int share = components.field(s("MK_SHARE")).index();
    // Runs from the last row to the first because a deletion moves the later rows down. With rows
    // 1 and 2 empty, going forward would delete row 1 and then step past the old row 2, now at 1.
    for (int row = components.recordCount() - 1; row >= 0; --row) {
        if (components.valueAt(row, item).toDouble() != 0
            && components.valueAt(row, share).toDouble() != 0)
            continue;
        // valueAt counts rows from 0 and setRecNo from 1, so row 2 is record 3.
        components.setRecNo(row + 1);
        components.deleteRecord();
    }
}

} // namespace

void OpenFormulas()
{
    TDataModule1 &dm = module();
    // The lookups below read their names, units and prices from finmast, so it is opened before
    // them.
    if (!dm.finmast.isActive())
        dm.finmast.open();
    addLookup(dm.MakerMast, "SanfDesc", "MK_SANF", dm.finmast, "M_NUM", "M_name");
    addLookup(dm.MakerMast, "SanfUnit", "MK_SANF", dm.finmast, "M_NUM", "M_unit");
    addLookup(dm.MakerDetail, "KhamDesc", "MK_KHAM", dm.finmast, "M_NUM", "M_name");
    addLookup(dm.MakerDetail, "KhamUnit", "MK_KHAM", dm.finmast, "M_NUM", "M_unit");
    addLookup(dm.MakerDetail, "Cost1", "MK_KHAM", dm.finmast, "M_NUM", "M_lprpr");
    if (!dm.MakerMast.isActive())
        dm.MakerMast.open();
    if (!dm.MakerDetail.isActive())
        dm.MakerDetail.open();
    // Costs in the price decimals, however finely a declaration's expenses made them.
    dm.showMoney(dm.MakerMast, {}, {s("Mk_CostTot")});
    dm.showMoney(dm.MakerDetail, {}, {s("MK_COST"), s("MK_COSTT"), s("Cost1")});
}

void BeginFormulaEditing()
{
    TDataModule1 &dm = module();
    // Holding is set before the datasets are opened, so no edit to rows opened here can bypass it.
    dm.MakerMast.setHoldEdits(true);
    dm.MakerDetail.setHoldEdits(true);
    OpenFormulas();
}

void EndFormulaEditing()
{
    TDataModule1 &dm = module();
    if (dm.MakerMast.isActive()) {
        // The component is cancelled before its formula, then the edits already held are dropped,
        // and holding ends last, when nothing typed is pending any more.
        if (dm.MakerDetail.isEditing())
            dm.MakerDetail.cancel();
        if (dm.MakerMast.isEditing())
            dm.MakerMast.cancel();
        dm.MakerMast.dropHeldEdits();
    }
    dm.MakerDetail.setHoldEdits(false);
    dm.MakerMast.setHoldEdits(false);
}

bool FormulaExists(double product, int number)
{
    TDataModule1 &dm = module();
    // The current row is left out of the search so that saving an unchanged formula does not find
    // itself. Without a current row the key is 0 and the search covers the stored formulas in
    // general.
    const qint64 current = dm.MakerMast.isActive() && !dm.MakerMast.isEmpty()
        ? dm.MakerMast.currentKey() : 0;
    return dm.connection()
        .scalar(s("SELECT 1 FROM MakerMast WHERE MK_SANF = :p AND MK_TYPE = :t "
                  "AND rowid <> :k"),
                {{s("p"), product}, {s("t"), number}, {s("k"), current}})
        .isValid();
}

// On documents of type 200 the query reads the formula number from Bl_Year. Formula 2 of product
// 57 is used once such a document has Bl_Year 2 and a line whose Or_InvNum is 57.
bool FormulaUsedByOperations(double product, int number)
{
    return module().connection()
        .scalar(s("SELECT 1 FROM Fbills b WHERE b.Bl_type = 200 AND b.Bl_Year = :t "
                  "AND EXISTS (SELECT 1 FROM Fborder o WHERE o.Or_BlSerNo = b.Bl_SerNo "
                  "AND o.Or_InvNum = :p)"),
                {{s("p"), product}, {s("t"), number}})
        .isValid();
}

// With several marked formulas the lowest number is returned: if 1 and 3 are marked, asking for 2
// gives 1 and asking for 1 gives 3.
std::optional<int> OtherAutomaticFormula(double product, int number)
{
    const QVariant other = module().connection().scalar(
        s("SELECT MK_TYPE FROM MakerMast WHERE MK_SANF = :p AND MK_TYPE <> :t "
          "AND MK_AUTO <> 0 ORDER BY MK_TYPE LIMIT 1"),
        {{s("p"), product}, {s("t"), number}});
    if (!other.isValid() || other.isNull())
        return std::nullopt;
    return other.toInt();
}

void SaveFormula()
{
    TDataModule1 &dm = module();
    Platform::Dataset &formula = dm.MakerMast;
    Platform::Dataset &components = dm.MakerDetail;
    if (!formula.isActive() || formula.isEmpty())
        return;
    // The right is chosen before anything is posted, while the row's state and key still tell a
    // new formula from a stored one.
    Core::RequireDocAction(FormulaDocType,
                           isNewFormula(formula) ? Core::DocAction::Add : Core::DocAction::Edit);
    const double product = formula.field(s("MK_SANF")).asFloat();
    if (formula.field(s("MK_SANF")).isNull() || product == 0)
        throw Platform::RuleError(s("يجب تسجيل الرقم"));
    if (!itemExists(product))
        throw Platform::RuleError(s("رقم الصنف غير مسجل"));
    // Only a missing formula number is refused here; 0 passes, whereas a product of 0 counts as
    // missing.
    if (formula.field(s("MK_TYPE")).isNull())
        throw Platform::RuleError(s("يجب تسجيل الرقم"));
    const int number = formula.field(s("MK_TYPE")).asInt();
    if (FormulaExists(product, number))
        throw Platform::RuleError(s("تكرار رقم الصنف"));
    // An unmarked formula skips this check, so a product may have any number of formulas that are
    // not automatic.
    if (formula.field(s("MK_AUTO")).asBool()) {
        if (const std::optional<int> other = OtherAutomaticFormula(product, number))
            throw Platform::RuleError(
                s("لا يمكن تحديد اكثر من تركيبة للتصنيع التلقائي للصنف، التركيبة رقم ")
                + QString::number(*other) + s(" محددة للتصنيع التلقائي"));
    }
    // Must come before the formula is posted: posting or deleting a component changes Mk_CostTot,
    // and the formula has to be written with the final total.
    dropEmptyComponents(components);
    Platform::TransactionGuard tx(dm.connection());
    if (formula.isEditing())
        formula.post();
    // Posting only adds the row to the held edits; this call sends them to the database, inside
    // the transaction. An exception here or above skips the commit.
    formula.applyHeldEdits();
    tx.commit();
}

void DeleteFormula()
{
    TDataModule1 &dm = module();
    Platform::Dataset &formula = dm.MakerMast;
    if (!formula.isActive() || formula.isEmpty())
        return;
    if (isNewFormula(formula)) {
        // Ending and beginning again forgets the new formula and leaves both datasets open and
        // holding, ready for the next one.
        EndFormulaEditing();
        BeginFormulaEditing();
        return;
    }
    // Typed changes are dropped first so that the keys read below are the stored ones. If formula
    // 2 was typed over as 5, it is 2 that must be checked and deleted.
    if (dm.MakerDetail.isEditing())
        dm.MakerDetail.cancel();
    if (formula.isEditing())
        formula.cancel();
    formula.dropHeldEdits();
    // Checked again because dropping the held edits can leave no row.
    if (formula.isEmpty())
        return;
    Core::RequireDocAction(FormulaDocType, Core::DocAction::Edit);
    const double product = formula.field(s("MK_SANF")).asFloat();
    const int number = formula.field(s("MK_TYPE")).asInt();
    if (FormulaUsedByOperations(product, number))
        throw Platform::RuleError(s("يوجد مستندات مسجل فيها الصنف"));
    Platform::TransactionGuard tx(dm.connection());
    dm.connection().execute(s("DELETE FROM MakerDetail WHERE MK_SANF = :p AND MK_TYPE = :t"),
                            {{s("p"), product}, {s("t"), number}});
    formula.deleteRecord();
    tx.commit();
    // The components were deleted by a direct statement, which the open dataset does not notice
    // until it is queried again.
    dm.MakerDetail.requery();
}

bool SaveFormulaCostAsItemPrice()
{
    TDataModule1 &dm = module();
    Platform::Dataset &formula = dm.MakerMast;
    if (!formula.isActive() || formula.isEmpty())
        return false;
    const double product = formula.field(s("MK_SANF")).asFloat();
    const double cost = formula.field(s("Mk_CostTot")).asFloat();
    // An unsuitable formula gives false without an exception, and before the rights are looked at.
    // A cost of 0 therefore never overwrites the item's prices.
    if (product == 0 || cost <= 0 || !itemExists(product))
        return false;
    Core::RequireDocAction(FormulaDocType, Core::DocAction::Edit);
    Platform::TransactionGuard tx(dm.connection());
    dm.connection().execute(s("UPDATE Finmast SET M_slpr3 = :c, M_lprpr = :c WHERE M_NUM = :p"),
                            {{s("c"), cost}, {s("p"), product}});
    tx.commit();
    // Brings the new prices into the open items table, from which Cost1 is looked up. It is
    // skipped while an item is being edited, so that the typed row is not reloaded.
    if (dm.finmast.isActive() && !dm.finmast.isEditing())
        dm.finmast.requery();
    return true;
}

} // namespace Stock

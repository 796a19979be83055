/*
 * Carries out the save, erase and close actions of the stock document windows on the current row
 * of fbills and its lines in fborder. The state is shared through DataModule1: the datasets, the
 * edits held by Core, and the BrowseMode and NewRecordMode flags, which go back to browsing once
 * an action is finished. Checks of type and lock come before Core writes anything. Closing with
 * save goes through SaveStockDocument(), so both paths obey the same rules.
 */
#include "stockdocument.h"

#include "core/docrights.h"
#include "core/documentedits.h"
#include "core/documentlinks.h"
#include "core/formlockrules.h"
#include "core/postings.h"
#include "core/tdatamodule1.h"
#include "platform/currentrow.h"
#include "platform/dataset.h"
#include "platform/errors.h"

namespace Stock {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

TDataModule1 &module()
{
    if (!DataModule1)
        throw Platform::DatabaseError(QString(), QStringLiteral("the main data module is missing"));
    return *DataModule1;
}

// A document counts as stored only if all three signs agree: no new-record mode, no insert state
// and no provisional key.
bool isStoredDocument(TDataModule1 &dm)
{
    Platform::Dataset &bill = dm.fbills;
    return !dm.NewRecordMode && bill.state() != Platform::DatasetState::Insert
        && !Platform::Dataset::isProvisionalKey(bill.currentKey());
}

// A document not yet stored passes without asking Core::DocumentMayChange, so the lock rule
// applies only to stored ones.
void requireUnlocked(TDataModule1 &dm)
{
    if (isStoredDocument(dm) && !Core::DocumentMayChange(dm))
        throw Platform::RuleError(s("المستند مقفل ولا يمكن تعديله"));
}

} // namespace

void AddStockDocumentLookups()
{
    TDataModule1 &dm = module();
    auto add = [](Platform::Dataset &dataset, const char *name, const char *key,
                  Platform::Dataset &lookup, const char *lookupKey, const char *result) {
        // The test by name makes repeated calls harmless: a window opened again does not add the
        // same field twice.
        if (!dataset.findField(s(name)))
            dataset.addLookupField(s(name), s(key), &lookup, s(lookupKey), s(result));
    };
    add(dm.fbills, "ProjectName", "Bl_Project", dm.Projects, "Num", "Name");
    add(dm.fborder, "InvDesc", "Or_InvNo", dm.INVENTORY, "INVN_NO", "INVN_DESC");
    add(dm.fborder, "AcName", "Or_offer", dm.facmast, "MS_NUM", "MS_DESC");
}

bool isStockDocumentType(int type)
{
    return type == 41 || type == 42 || type == 59;
}

void ApplyIssueTotal()
{
    TDataModule1 &dm = module();
    Platform::Dataset &lines = dm.fborder;
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive() || bill.isEmpty() || !lines.isActive())
        return;
    // The typed line is posted first so that its Or_total is in the rows summed below. An Abort
    // from the post is absorbed and the sum goes on; other exceptions reach the caller.
    if (lines.isEditing() && lines.isModified()) {
        try {
            lines.post();
        } catch (const Platform::Abort &) {
            // an empty line being typed went
        }
    }
    const int total = lines.field(s("Or_total")).index();
    double sum = 0;
    for (int row = 0; row < lines.recordCount(); ++row)
        sum += lines.valueAt(row, total).toDouble();
    Platform::Field &field = bill.field(s("Bl_total"));
    // An equal total leaves the header out of edit, so an unchanged document is not marked as
    // edited. A null total is written even when the sum is 0: lines of 12.5 and 7.5 against a
    // stored 20 change nothing, while no lines against null store 0.
    if (!field.isNull() && field.asFloat() == sum)
        return;
    if (!bill.isEditing())
        bill.edit();
    field.setValue(sum);
}

void SaveStockDocument(Core::TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive() || bill.isEmpty())
        throw Platform::DatabaseError(QString(), QStringLiteral("no stock document to save"));
    const int type = bill.field(s("Bl_type")).asInt();
    if (!isStockDocumentType(type))
        throw Platform::RuleError(s(" خطأ : لم أجد السجل")
                                  + bill.field(s("Bl_SerNo")).asString());
    dm.DocType = type;
    // With nothing edited there is nothing to save, and the return comes before the lock test, so
    // saving an unchanged locked document raises no error.
    if (dm.BrowseMode && !bill.isEditing() && !Core::HasDocumentEdits())
        return;
    requireUnlocked(dm);
    if (type == 59) {
        // Total and flag are set before Core::SaveDocument so that they are written with the rest
        // of the document.
        ApplyIssueTotal();
        if (bill.field(s("Bl_flag")).asInt() != 0) {
            if (!bill.isEditing())
                bill.edit();
            bill.field(s("Bl_flag")).setValue(0);
        }
    }
    Core::SaveDocument(kaed);
    // The modes change only after the save has returned; if it throws, they stay as they were and
    // the user can go on editing.
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
}

void EraseStockDocument()
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    // The row test comes first, so GiveUpNewDocument() is not called without a current row. When
    // it returns true the new document has been given up and the erase ends here.
    if (!Platform::hasCurrentRow(bill) || Core::GiveUpNewDocument())
        return;
    // The edits held on the stored document go; it stays the current one.
    if (Core::HasDocumentEdits() || bill.isEditing())
        Core::DropDocumentEdits();
    // Held edits are already dropped at this point, so a refusal by right or lock leaves the
    // document without them.
    Core::RequireDocAction(bill.field(s("Bl_type")).asInt(), Core::DocAction::Edit);
    if (!Core::DocumentMayChange(dm))
        throw Platform::RuleError(s("المستند مقفل ولا يمكن تعديله"));
    Core::EraseCurrentDocument();
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
}

bool HasPendingStockChanges()
{
    // A missing data module means no pending changes here, unlike module(), which throws.
    if (!DataModule1)
        return false;
    TDataModule1 &dm = *DataModule1;
    const bool open = dm.fbills.isActive();
    return open && (Core::HasDocumentEdits() || dm.fbills.isEditing()
                    || (dm.fborder.isActive() && dm.fborder.isEditing()));
}

void CloseStockDocument(Core::TAcntKaed &kaed, bool save)
{
    TDataModule1 &dm = module();
    if (save) {
        try {
            SaveStockDocument(kaed);
            return;
        } catch (const Platform::RuleError &) {
            // After a refused save the edits are dropped and the same error is thrown on, so the
            // caller can show it. Only RuleError is handled this way; an exception of another kind
            // passes through with no drop here.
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

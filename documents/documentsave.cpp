/*
 * Holds the save and closing rules shared by documents whose saves are written elsewhere. A save
 * asks whether there is anything to write and whether the document may change, while closing runs
 * the caller's check and then the caller's save. All of it works on the current row of the data
 * module's fbills and on its BrowseMode and NewRecordMode flags.
 */
#include "documentsave.h"

#include "documentrules_p.h"
#include "expensebill.h"
#include "notesave.h"

#include "admin/rebuilding.h"
#include "core/documentedits.h"
#include "core/formlockrules.h"
#include "core/tdatamodule1.h"
#include "platform/dataset.h"
#include "platform/errors.h"

namespace Documents {

using namespace Rules;

bool DocumentNeedsSave()
{
    TDataModule1 &dm = module();
    return !dm.BrowseMode || dm.fbills.isEditing() || Core::HasDocumentEdits();
}

// The lock is asked about only for a stored document: the new-record mode, a row in insert state
// or a provisional key each let the document pass before Core::DocumentMayChange is called.
void RequireDocumentMayChange()
{
    TDataModule1 &dm = module();
    Platform::Dataset &document = dm.fbills;
    if (!dm.NewRecordMode && document.state() != Platform::DatasetState::Insert
        && !Platform::Dataset::isProvisionalKey(document.currentKey())
        && !Core::DocumentMayChange(dm))
        throw Platform::RuleError(text("المستند مقفل ولا يمكن تعديله"));
}

BillCloseResult CloseDocument(Core::TAcntKaed &kaed, const std::function<QString()> &check,
                              const std::function<void(Core::TAcntKaed &)> &save)
{
    TDataModule1 &dm = module();
    Platform::Dataset &document = dm.fbills;
    BillCloseResult result;
    if (!document.isActive() || document.isEmpty())
        return result;
    // Read before discard can run, because discard clears NewRecordMode and the failure branch
    // still has to tell a new document from a stored one.
    const bool adding = dm.NewRecordMode && !dm.BrowseMode;
    const bool changed = Core::HasDocumentEdits() || document.isEditing();
    // Leaves the data module browsing with no held edits, so the abandoned document is not taken
    // for one still being added.
    auto discard = [&](BillCloseResult::Outcome outcome, const QString &message) {
        Core::DropDocumentEdits();
        dm.BrowseMode = true;
        dm.NewRecordMode = false;
        result.outcome = outcome;
        result.message = message;
        return result;
    };
    if (dm.BrowseMode && !changed)
        return result;
    if (const QString failed = check(); !failed.isEmpty()) {
        if (adding)
            return discard(BillCloseResult::Discarded,
                           failed + QLatin1Char('\n') + text("سيتم إلغائها"));
        // A stored document is never deleted on closing: it stays as it was saved.
        return discard(BillCloseResult::Kept, failed);
    }
    // Only a RuleError counts as a refusal and drops the changes; an exception of another kind
    // goes on to the caller without discard having run.
    try {
        save(kaed);
        result.outcome = BillCloseResult::Saved;
    } catch (const Platform::RuleError &error) {
        return discard(BillCloseResult::Refused, error.userMessage());
    }
    return result;
}

void registerDocumentReposting()
{
    Admin::RegisterDocumentResave({1, 2, 3, 4},
                                  [](qint64 serial, int) { return ResaveBill(serial); });
    Admin::RegisterDocumentResave({50},
                                  [](qint64 serial, int) { return ResaveExpenseBill(serial); });
    Admin::RegisterDocumentResave({51, 52, 53, 54},
                                  [](qint64 serial, int) { return ResaveNote(serial); });
}

} // namespace Documents

#pragma once

#include "core/docrights.h"
#include "core/tdatamodule1.h"

#include <QVariant>

#include <optional>

namespace Accounting {

class KaedTemp;

// The book-keeping of the manual entry window on the journal's header table
// (DataModule1.AcDaly, its current row being the entry shown): new manual entries (type 250),
// saving an entry's lines from the window's KaedTemp, cancelling, restoring and erasing any
// entry of the journal. Every routine that writes does all its work in one transaction and
// leaves the stored account balances right, and checks the logged-in user's rights itself
// (requireRight): the journal entries' right (EntryType), adding or editing to save, editing to
// cancel or restore, being an administrator to erase; and for the entry a document made, the
// right of the document's type as well, so that a clerk with the journal's right alone cannot
// change, cancel or erase the entry of a document he may not touch (RuleError otherwise,
// nothing written).
//
// A new entry's header stays in AcDaly's insert state while its lines are typed; save() stores
// it together with its lines, so that an entry never exists without the lines it was saved
// with, and abandoning a new entry leaves nothing behind.
//
//     Accounting::ManualEntry entry(*DataModule1);
//     Core::FormButtonAction(DataModule1->AcDaly, window, "BNew");
//     entry.fillNewHeader();
//     ...lines typed into KaedTemp...
//     entry.save(lines);
class ManualEntry
{
public:
    static constexpr int EntryType = 250;

    explicit ManualEntry(TDataModule1 &dataModule);

    // Loads the options of the manual entries' Counters row (250): A5Paper and CurDate into
    // DataModule1. Returns the window colours when the row has both; nothing when it has not
    // or the row is missing.
    std::optional<TDataModule1::FormColors> loadOptions();

    // Fills the header that New has just appended to AcDaly: the date (today with the type's
    // CurDate option, else the latest date of the whole journal, or today when it is empty),
    // the document number Dl_Bill (with the type's SerNoMaxNext option: the highest document
    // number of the manual entries + 1), the type 250 and the local currency 1.
    void fillNewHeader();

    // Whether the current entry was made by a document (its type is not 250): changing it here
    // is only allowed after a warning.
    bool isDocumentEntry() const;

    // Refuses with a RuleError ("ليس لديك صلاحيات التعامل مع المستند", Core::RequireDocAction),
    // doing nothing, when the logged-in user may not do `action` on the current entry here:
    // he needs the journal entries' right and, for the entry of a document, the same right on
    // the document's type (its stored Dl_BType). A new entry asks for the journal's right only.
    void requireRight(Core::DocAction action) const;

    // Whether another entry than the current one already has entry number `number`.
    bool numberTaken(const QVariant &number) const;

    // Saves the current entry: its header (a new one is stored now and takes its serial and
    // entry number) and, in place of the lines it had, one AcTran line for every row of `lines`
    // that has an account, whatever rows without an account lie between them; then re-balances
    // the accounts of the old and the new lines. All in one transaction. Refuses with a
    // RuleError, writing nothing, when no row has an account ("لا يوجد أطراف في القيد"), an
    // amount is one the books cannot hold (Core::RequireStorableAmount), every amount is 0 once
    // stored ("لا يمكن حفظ القيد: كل مبالغ أطرافه صفر") or the rows do not balance at the local
    // decimals ("مجموع المدين لا يساوي مجموع الدائن"). Sets
    // DataModule1.OpenKaedSerNo to the entry and leaves AcDaly on it.
    void save(KaedTemp &lines);

    // Cancels (true) or restores (false) the current entry and re-balances its accounts;
    // refused as requireRight(Edit) refuses.
    void setCancelled(bool cancelled);

    // Erases the current entry with its lines and re-balances its accounts. The entry of a
    // bill, note, dispatch, expense bill or customs declaration (or of a cheque operation
    // Dl_note2 100) first releases its document's link (Bl_rcrd 0, found by type and number).
    // Refused as requireRight(Erase) refuses.
    void erase();

private:
    qint64 currentSerial() const;

    TDataModule1 &m_dataModule;
};

} // namespace Accounting

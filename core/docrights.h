#pragma once

#include <QString>

#include <functional>

namespace Core {

// What the logged-in user (Dm1F->CurUserCode) may do with documents of the current type
// (DataModule1->DocType). Rights fail closed: only the user's own UserFinDetail row of exactly
// that type grants anything; an administrator (Users.Admin) has every right.
struct DocRights
{
    bool canAdd = false;
    bool canEdit = false;   // edit and cancel
};

// Applies the user's rights for the current type: DataModule1's CanRenumber and CanEditPrices
// take the row's ReNum and UpdPrices (both on with All or for an administrator, both off
// without a row), and `disableButton` is called with "BNew" when adding is not allowed and with
// "BEdit" and "BDel" when editing is not. Every right starts refused: when the users file cannot
// be read, CanRenumber and CanEditPrices stay off, the three buttons are disabled and the error
// is thrown on. Returns the rights applied.
DocRights ApplyDocRights(const std::function<void(const QString &buttonName)> &disableButton = {});

// The rights of the logged-in user for documents of type `docType`, read without touching the
// program-wide state: both for an administrator or with the row's All right, otherwise the Add
// and Edit of the user's own row of that type, nothing without one. Engine routines that save or
// remove a record check them themselves, so that a disabled button is not the only guard.
DocRights DocRightsOf(int docType);

// Whether the logged-in user may give documents of type `docType` prices and discounts other
// than their items' own: an administrator, the row's All or its UpdPrices right. Read afresh
// each time, without touching the program-wide state, for the saves that check it themselves.
bool MayChangePrices(int docType);

// True when the user may add or edit documents of the current type; otherwise shows "ليس لديك
// صلاحيات التعامل مع المستند" with "راجع الصلاحيات من مدير النظام" on a second line and returns
// false.
bool HasDocRights();

// What an engine routine is about to do with a document (or a master-file row) of a type.
enum class DocAction {
    Add,     // save a new one
    Edit,    // save a change, cancel, restore, delete a master-file row
    Erase,   // erase a document or journal entry for good: administrators only
};

// True when the logged-in user may do `action` on documents of rights code `type` (a document
// type or the code of a master file: 240 accounts, 250 journal entries, 253 currencies, 254
// currency prices). Reads the users database each time; fails closed like ApplyDocRights.
bool MayDoDocAction(int type, DocAction action);

// The check the engine routines (SaveDocument, cancel and restore, erase, the master-file
// saves) make themselves, whatever a window's buttons showed: throws RuleError with "ليس لديك
// صلاحيات التعامل مع المستند" and "راجع الصلاحيات من مدير النظام" on a second line when the
// logged-in user may not do `action` on `type`; nothing is written then.
void RequireDocAction(int type, DocAction action);

} // namespace Core

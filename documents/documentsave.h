#pragma once

#include "documents/billsave.h"

#include "core/tacntkaed.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace Documents {

// What the saves of the documents without a window of their own in the bill engine share: the
// notes, the expense bills and the customs declarations (notesave.h, expensebill.h,
// declaration.h) check the lock of a stored document, are re-saved by the maintenance tools and
// are closed by their windows through these routines, the same way the bill is (billsave.h).

// Whether the current document of DataModule1->fbills needs a save: false while only browsed.
bool DocumentNeedsSave();

// Refuses ("المستند مقفل ولا يمكن تعديله") to save a stored document that may not change
// (Core::DocumentMayChange: locked, printed under a type that forbids changes after printing,
// dated in a closed period). A document being added passes.
void RequireDocumentMayChange();

// Closing a document window: a document being added that fails `check` (the check's message
// when not empty) is discarded after its message with "سيتم إلغائها"; a stored one is never
// deleted (its unsaved changes are dropped: Kept). Otherwise a document still being added or
// edited is saved with `save` (Saved), or, when the save refuses, its changes are dropped
// (Refused, with the refusal).
BillCloseResult CloseDocument(Core::TAcntKaed &kaed, const std::function<QString()> &check,
                              const std::function<void(Core::TAcntKaed &)> &save);

// Hands the maintenance tools' repost (Admin::RegisterDocumentResave) the saves of the bills (1
// to 4, ResaveBill), the expense bill (50, ResaveExpenseBill) and the notes (51 to 54,
// ResaveNote); done when the document windows are registered.
void registerDocumentReposting();

} // namespace Documents

#pragma once

namespace Core {

// The edits of the document being added or changed, held until it is saved.
//
// The document datasets of DataModule1 (fbills with its details fborder and their serials
// FBordSNo, the extra account lines BlAcNext and the cheques Checks) hold what the user types
// (Platform::Dataset::setHoldEdits): a new document, its lines, a changed or deleted line stay
// in memory, shown in the datasets under provisional keys, and reach the file only when
// SaveDocument (or a journal window's own save) applies them inside its one transaction. Until
// then nothing of the document counts in stock, balances, lists or numbering, and leaving
// without saving (DropDocumentEdits, or closing the datasets) gives back the stored document.
// Rules that need the document's own lines read them from the datasets, not from the file.

// Writes the held edits of the current document (its header first, then its lines, serials,
// extra lines and cheques with its real serial) inside the caller's transaction, then adds the
// expiry-date rows its incoming lines need. Throws StaleRowError, naming the document, when
// another user changed or deleted what the user changed since it was read; the caller's
// transaction then rolls back and the held edits come back.
void ApplyDocumentEdits();

// Cancels the row being typed and forgets every held edit of the document datasets; they show
// the stored document again (fbills stays on it when it is stored).
void DropDocumentEdits();

// Whether the document datasets hold edits not yet saved.
bool HasDocumentEdits();

// Whether the current document of DataModule1->fbills has never been saved: the row New
// appended, or that row held under a provisional key until its first save. False without a
// current document.
bool DocumentNeverSaved();

// Deleting the document being typed when it has never been saved: its held edits are dropped
// (DropDocumentEdits), the datasets show the stored documents again and the program browses
// (BrowseMode on, NewRecordMode off); nothing stored is touched. Returns false, doing nothing,
// when the current document is a stored one (or there is none).
bool GiveUpNewDocument();

// The number of lines of the current document, as its line counters show it: the rows of
// DataModule1->fborder, less the new row being typed while it has no item yet (the empty line
// a lines grid offers at its end, which posting drops); 0 while the lines are closed.
int DocumentLineCount();

// After a save refused because another user changed the document: forgets the held edits and
// reads the document again as it is stored now, fbills on the same serial (on the row that
// takes its place when it was erased).
void ReloadDocument();

} // namespace Core

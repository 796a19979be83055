#pragma once

namespace Accounting {

// Registers the journal windows with the accounting menu under the window classes its entries
// name: the manual entry window "TAcKaedF", the multiple entries window "TAcBankKaedF" and the
// entry index "TAcKaedListF"; each menu entry's Tag reaches the window. The document windows'
// "BShowKaed" (Core::setBillShowKaed) shows the document's first entry in the entry window
// (Tag 3). Calling it again does nothing more.
void registerJournalWindows();

} // namespace Accounting

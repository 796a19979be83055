#pragma once

namespace Accounting {

// Registers the journal windows with the accounting menu under the window classes its entries
// name: the manual entry window "TAcKaedF", the multiple entries window "TAcBankKaedF" and the
// entry index "TAcKaedListF"; each menu entry's Tag reaches the window. Calling it again does
// nothing more.
void registerJournalWindows();

} // namespace Accounting

#pragma once

namespace Platform {
class Dataset;
}

namespace Core {

// The lists a data-entry window opened from its list (Tag 2) walks with its navigation buttons.
enum class FormList {
    Bills,        // the documents list (Tbilist.QBillList)
    Dispatches,   // the dispatch list (TIrsListf.QIrsList)
    Accounts,     // the accounts list (DataModule1.QAcMastL)
    Items,        // the item list (TInMastL.QInMastL, or QInMastL2 when the list has Tag 2)
    Entries,      // the journal entry index (TAcKaedListF.QAcKaedL)
};

// Where list windows make their list known to the form button engine: a list window sets the
// dataset it shows when it is shown and clears it (nullptr) when it closes; a dataset that is
// destroyed is forgotten by itself. SyncFormWithList walks the list that is set and does
// nothing for a list that is not.
//
//     Core::FormLists::setList(Core::FormList::Bills, &QBillList);
class FormLists
{
public:
    static void setList(FormList list, Platform::Dataset *dataset);
    // The dataset of that list; nullptr when no list window has set one.
    static Platform::Dataset *list(FormList list);
};

} // namespace Core

#pragma once

#include <QString>

#include <functional>

namespace Core {

// The account search (Taccsearch) and the item search (TSrchInvf) as the pickers reach them.
// Each search window registers how it is shown: the opener creates the window when missing,
// shows it modally, and when the user picks a row sets DataModule1->SearchPicked and leaves the
// picked account or item as the current row of DataModule1->facmast or DataModule1->finmast.
// Until a search is registered the pickers do nothing.
//
//     Core::SearchWindows::setAccountSearch([] { showAccountSearchModally(); });
//
// A document line takes an item, not a group of items: its picker asks for ItemChoice::LineItem
// and the item search, reading itemChoice() while it opens, leaves the group items out.
class SearchWindows
{
public:
    using Opener = std::function<void()>;
    // Which items the item search offers: every item, or those a document line takes.
    enum class ItemChoice { AnyItem, LineItem };

    static void setAccountSearch(Opener opener);
    static void setItemSearch(Opener opener);

    // Shows the search with SearchPicked cleared first; true when a row was picked. False, with
    // nothing shown, when no search is registered.
    static bool pickAccount();
    static bool pickItem(ItemChoice choice = ItemChoice::AnyItem);
    // The choice of the item search being opened by pickItem (AnyItem outside it).
    static ItemChoice itemChoice();
};

// Shows the account search; when an account was picked, puts the current document
// (DataModule1->fbills) in edit state and sets its field `fieldName` to the picked account's
// number (Facmast.MS_NUM). The document's rules for that field run and may refuse (they throw).
void PickAccountIntoBill(const QString &fieldName);

} // namespace Core

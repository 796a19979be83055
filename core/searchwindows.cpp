/*
 * Keeps the two registered search openers and turns a modal search into a yes or no for the
 * caller. An opener has to be registered and DataModule1 has to exist before a pick can show
 * anything. The result comes back through DataModule1: SearchPicked tells whether a row was
 * chosen, and the shared table's current row says which.
 */
#include "searchwindows.h"

#include "tdatamodule1.h"

#include "platform/dataset.h"

#include <QScopedValueRollback>

namespace Core {

namespace {

SearchWindows::Opener &accountSearch()
{
    static SearchWindows::Opener opener;
    return opener;
}

SearchWindows::Opener &itemSearch()
{
    static SearchWindows::Opener opener;
    return opener;
}

SearchWindows::ItemChoice &currentItemChoice()
{
    static SearchWindows::ItemChoice choice = SearchWindows::ItemChoice::AnyItem;
    return choice;
}

bool pick(const SearchWindows::Opener &opener)
{
    if (!opener || !DataModule1)
        return false;
    // Cleared first, so a flag left by an earlier pick cannot count as a choice now.
    DataModule1->SearchPicked = false;
    opener();
    return DataModule1->SearchPicked;
}

} // namespace

void SearchWindows::setAccountSearch(Opener opener)
{
    accountSearch() = std::move(opener);
}

void SearchWindows::setItemSearch(Opener opener)
{
    itemSearch() = std::move(opener);
}

bool SearchWindows::pickAccount()
{
    return pick(accountSearch());
}

bool SearchWindows::pickItem(ItemChoice choice)
{
    // Puts the previous choice back on every way out, an exception from the opener included.
    const QScopedValueRollback<ItemChoice> shown(currentItemChoice(), choice);
    return pick(itemSearch());
}

SearchWindows::ItemChoice SearchWindows::itemChoice()
{
    return currentItemChoice();
}

void PickAccountIntoBill(const QString &fieldName)
{
    if (!SearchWindows::pickAccount())
        return;
    Platform::Dataset &bills = DataModule1->fbills;
    const QVariant account = DataModule1->facmast.field(QStringLiteral("MS_NUM")).value();
    if (!bills.isEditing())
        bills.edit();
    bills.field(fieldName).setValue(account);
}

} // namespace Core

#include "searchwindows.h"

#include "tdatamodule1.h"

#include "platform/dataset.h"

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

bool pick(const SearchWindows::Opener &opener)
{
    if (!opener || !DataModule1)
        return false;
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

bool SearchWindows::pickItem()
{
    return pick(itemSearch());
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

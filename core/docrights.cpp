/*
 * Answers what the logged-in user may do with a type of document, reading the users database at
 * each call. A true Admin flag in Users settles a question at once; otherwise the single
 * UserFinDetail row for that user and type decides, and without one the answer is no.
 * ApplyDocRights also stores two rights in the data module and switches buttons off, HasDocRights
 * shows a message on refusal, and RequireDocAction turns a refusal into an exception.
 */
#include "docrights.h"

#include "businessrules_p.h"
#include "tdm1f.h"

#include "platform/messageservice.h"

namespace Core {

using namespace Rules;

namespace {

// The defaults are the refusal: without a row this struct comes back untouched, so callers test
// the flags directly.
struct RightsRow
{
    bool found = false;
    bool all = false;
    bool add = false;
    bool edit = false;
    bool renumber = false;
    bool updatePrices = false;
};

// Empty when Dm1F does not exist; isAdministrator and rightsRow both take an empty user as one
// without rights.
QString loggedInUser()
{
    return Dm1F ? Dm1F->CurUserCode : QString();
}

// A user without a Users row gives an invalid value, which toBool() turns into false.
bool isAdministrator(const QString &user)
{
    if (!Dm1F || user.isEmpty())
        return false;
    return Dm1F->ADOGroupsUsers.scalar(text("SELECT Admin FROM Users WHERE Code = :user"),
                                       {{text("user"), user}}).toBool();
}

// The user's own row for exactly this code, read by its key.
RightsRow rightsRow(const QString &user, int code)
{
    RightsRow row;
    if (!Dm1F || user.isEmpty())
        return row;
    // All, Add and Edit are quoted because ALL and ADD are SQL keywords.
    Platform::Statement statement(Dm1F->ADOGroupsUsers,
                                  text("SELECT \"All\", \"Add\", \"Edit\", ReNum, UpdPrices "
                                       "FROM UserFinDetail WHERE UCode = :user AND BCode = :code"));
    statement.bind({{text("user"), user}, {text("code"), code}});
    if (!statement.next())
        return row;
    row.found = true;
    row.all = statement.value(0).toBool();
    row.add = statement.value(1).toBool();
    row.edit = statement.value(2).toBool();
    row.renumber = statement.value(3).toBool();
    row.updatePrices = statement.value(4).toBool();
    return row;
}

QString noRightsMessage()
{
    return text("ليس لديك صلاحيات التعامل مع المستند") + QLatin1Char('\n')
        + text("راجع الصلاحيات من مدير النظام");
}

} // namespace

// DocType must already be that of the document shown, as the row is looked up by it.
DocRights ApplyDocRights(const std::function<void(const QString &buttonName)> &disableButton)
{
    TDataModule1 &dm = module();
    // Every right starts refused; only what is read from the users file grants one.
    dm.CanRenumber = false;
    dm.CanEditPrices = false;
    DocRights rights;
    try {
        const QString user = loggedInUser();
        if (isAdministrator(user)) {
            rights = {true, true};
            dm.CanRenumber = dm.CanEditPrices = true;
        } else {
            const RightsRow row = rightsRow(user, dm.DocType);
            // All stands in for the single rights: a row with All on and Add and Edit off still
            // gives {true, true}.
            rights = {row.all || row.add, row.all || row.edit};
            dm.CanRenumber = row.all || row.renumber;
            dm.CanEditPrices = row.all || row.updatePrices;
        }
    } catch (...) {
        // A users file that cannot be read grants nothing: the buttons go off with the error.
        if (disableButton) {
            disableButton(text("BNew"));
            disableButton(text("BEdit"));
            disableButton(text("BDel"));
        }
        throw;
    }
    // The callback may be left out, and calling an empty std::function would throw.
    if (disableButton) {
        if (!rights.canAdd)
            disableButton(text("BNew"));
        if (!rights.canEdit) {
            disableButton(text("BEdit"));
            disableButton(text("BDel"));
        }
    }
    return rights;
}

DocRights DocRightsOf(int docType)
{
    const QString user = loggedInUser();
    if (isAdministrator(user))
        return {true, true};
    const RightsRow row = rightsRow(user, docType);
    if (row.all)
        return {true, true};
    return {row.add, row.edit};
}

bool MayChangePrices(int docType)
{
    const QString user = loggedInUser();
    if (isAdministrator(user))
        return true;
    const RightsRow row = rightsRow(user, docType);
    return row.all || row.updatePrices;
}

bool HasDocRights()
{
    const QString user = loggedInUser();
    if (isAdministrator(user))
        return true;
    const RightsRow row = rightsRow(user, module().DocType);
    if (row.all || row.add || row.edit)
        return true;
    Platform::messages().showMessage(noRightsMessage());
    return false;
}

bool MayDoDocAction(int type, DocAction action)
{
    const QString user = loggedInUser();
    if (isAdministrator(user))
        return true;
    // Decided before the row is read, so even the All right does not let a user erase.
    if (action == DocAction::Erase)
        return false;
    const RightsRow row = rightsRow(user, type);
    // Erase has already returned, so whatever is not Add here is Edit.
    return row.all || (action == DocAction::Add ? row.add : row.edit);
}

// The second text carries the bare numbers: a refused Erase on type 30 reads "no right 2 on type
// 30".
void RequireDocAction(int type, DocAction action)
{
    if (!MayDoDocAction(type, action))
        throw Platform::RuleError(noRightsMessage(),
                                  QStringLiteral("no right %1 on type %2")
                                      .arg(int(action)).arg(type));
}

} // namespace Core

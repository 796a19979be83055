/*
 * Holds the rules for user records and for the pairs of user and company, working on the users
 * database. Pair changes and deletions run as SQL in a transaction and then re-read the open
 * datasets, which would otherwise show old rows. The rule about the last administrator is checked
 * inside deleteUser as well, so it holds for callers that skip mayDelete.
 */
#include "usersfile.h"

#include "core/passwordhash.h"
#include "core/tdm1f.h"

#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"

namespace Admin {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

UsersFile::UsersFile(TDm1F &dm1f)
    : m_dm1f(dm1f)
{
}

// Asks the table and not the dataset, so a record still being inserted does not count as a
// duplicate of itself.
bool UsersFile::codeTaken(const QString &code)
{
    return m_dm1f.ADOGroupsUsers
        .scalar(s("select Code from users where users.Code = :p0"), {{s("p0"), code}})
        .isValid();
}

bool UsersFile::mayDelete(const QString &code)
{
    return m_dm1f.hasOtherAdministrator(code);
}

QString UsersFile::deleteRefusal()
{
    return s("خطأ ...") + QLatin1Char('\n') + s("لا يمكن الحذف لأنه لن يتبقى مدراء للنظام");
}

// Only fills the field: the caller puts the record into editing beforehand and posts it
// afterwards.
void UsersFile::setPassword(Platform::Dataset &users, const QString &password)
{
    if (password.isEmpty())
        return;
    users.field(s("PassW")).setValue(Core::PasswordHash::make(password));
}

void UsersFile::deleteUser(Platform::Dataset &users)
{
    // Read before the deletion, after which the dataset no longer stands on this user.
    const QString code = users.field(s("Code")).asString();
    if (!mayDelete(code))
        throw Platform::RuleError(deleteRefusal());
    Platform::Connection &db = m_dm1f.ADOGroupsUsers;
    Platform::TransactionGuard tx(db);
    // The user's number has a different column name in some tables; the last entry gives DELETE
    // FROM Employees WHERE userno = :code.
    const struct { const char *table; const char *column; } kept[] = {
        {"GroupsUsers", "UCode"}, {"UserFinDetail", "UCode"}, {"UserFinance", "Code"},
        {"Employees", "userno"},
    };
    for (const auto &table : kept)
        db.execute(s("DELETE FROM ") + s(table.table) + s(" WHERE ") + s(table.column)
                       + s(" = :code"),
                   {{s("code"), code}});
    // The user goes last but before the commit, together with his dependent rows.
    users.deleteRecord();
    tx.commit();
    for (Platform::Dataset *detail : {&m_dm1f.TGroupsUsers, &m_dm1f.TUserFinDetail,
                                      &m_dm1f.TUserFinance, &m_dm1f.TEmployees})
        if (detail->isActive())
            detail->requery();
}

void UsersFile::include(const QString &user, const QString &company)
{
    Platform::TransactionGuard tx(m_dm1f.ADOGroupsUsers);
    m_dm1f.ADOGroupsUsers.execute(
        s("INSERT OR IGNORE INTO GroupsUsers (GCode, UCode) VALUES (:company, :user)"),
        {{s("company"), company}, {s("user"), user}});
    tx.commit();
    refreshPairs();
}

// The SELECT yields one pair for each company: for user 3 and companies 1 and 2, these are (1, 3)
// and (2, 3). Pairs that a unique key rejects are passed over.
void UsersFile::includeAll(const QString &user)
{
    Platform::TransactionGuard tx(m_dm1f.ADOGroupsUsers);
    m_dm1f.ADOGroupsUsers.execute(
        s("INSERT OR IGNORE INTO GroupsUsers (GCode, UCode) SELECT GCode, :user FROM Groups"),
        {{s("user"), user}});
    tx.commit();
    refreshPairs();
}

void UsersFile::exclude(const QString &user, const QString &company)
{
    Platform::TransactionGuard tx(m_dm1f.ADOGroupsUsers);
    m_dm1f.ADOGroupsUsers.execute(
        s("DELETE FROM GroupsUsers WHERE UCode = :user AND GCode = :company"),
        {{s("company"), company}, {s("user"), user}});
    tx.commit();
    refreshPairs();
}

void UsersFile::excludeAll(const QString &user)
{
    Platform::TransactionGuard tx(m_dm1f.ADOGroupsUsers);
    m_dm1f.ADOGroupsUsers.execute(s("DELETE FROM GroupsUsers WHERE UCode = :user"),
                                  {{s("user"), user}});
    tx.commit();
    refreshPairs();
}

// A closed dataset is left closed; it reads the current rows when it is opened.
void UsersFile::refreshPairs()
{
    if (m_dm1f.TGroupsUsers.isActive())
        m_dm1f.TGroupsUsers.requery();
}

} // namespace Admin

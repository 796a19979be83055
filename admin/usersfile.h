#pragma once

#include <QString>

class TDm1F;

namespace Platform {
class Dataset;
}

namespace Admin {

// The rules of the users file: user numbers, passwords, deleting a user, and the companies each
// user may open (GroupsUsers). Works on the users-and-options module's tables; the
// administrator guard itself lives in TDm1F's events of TUsers, so that no window can leave the
// program without an administrator.
class UsersFile
{
public:
    explicit UsersFile(TDm1F &dm1f);

    // Whether a user numbered `code` exists (bound query). Throws DatabaseError.
    bool codeTaken(const QString &code);
    // Whether a user other than `code` is an administrator; deleting `code` is refused
    // otherwise ("خطأ ..." / "لا يمكن الحذف لأنه لن يتبقى مدراء للنظام").
    bool mayDelete(const QString &code);
    static QString deleteRefusal();

    // Writes the salted hash of `password` into PassW of the row `users` is editing or adding.
    // An empty password leaves PassW as it is.
    static void setPassword(Platform::Dataset &users, const QString &password);

    // Deletes the current user of `users` with everything kept under his number (his companies,
    // rights rows, module flags and personnel rights), so that a user given the number later
    // inherits nothing. One transaction. Throws RuleError for the last administrator,
    // DatabaseError.
    void deleteUser(Platform::Dataset &users);

    // The companies `user` may open. Each is one transaction and re-reads TGroupsUsers:
    // include pairs him with `company` unless already paired; includeAll with every company he
    // lacks; exclude removes one pairing; excludeAll removes them all. Throw DatabaseError.
    void include(const QString &user, const QString &company);
    void includeAll(const QString &user);
    void exclude(const QString &user, const QString &company);
    void excludeAll(const QString &user);

private:
    void refreshPairs();

    TDm1F &m_dm1f;
};

} // namespace Admin

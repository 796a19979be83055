#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class TDataModule1;
class TDm1F;

namespace Platform {
class Connection;
}

namespace Core {

// Who is logged in. Both login windows check their user number and password here and share
// its one failure count; the launcher follows loggedIn and loggedOut to enable its items from
// the rights of the user who actually logged in. The count is never reset during a run, not
// even by a successful log-in: the third failure over the whole run ends the program.
class UserSession : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxFailures = 3;
    // The program's short date format: dates are shown and typed day, month, year.
    static constexpr const char *ShortDateFormat = "dd/MM/yyyy";

    enum class Result { Incomplete, Accepted, Refused };

    // The launcher rights of the logged-in user, from his Users row.
    struct Rights
    {
        bool admin = false;       // Users.Admin: companies, users, rights and tools
        bool accounting = false;  // Users.Accnt: the accounting program
        bool payroll = false;     // Users.Payroll: the personnel and payroll program
    };

    explicit UserSession(QObject *parent = nullptr);
    ~UserSession() override;

    // The data modules the session reads the users from and writes the logged-in user into.
    // Start-up sets them once they exist; the login windows are created before them. The
    // session given its modules last is the program's session (current()).
    void setDataModules(TDm1F *dm1f, TDataModule1 *dataModule);
    // The program's session; null before start-up has made it.
    static UserSession *current();

    // Checks a user number and password against the Users table (the password against its
    // stored hash). Digits count the same whether typed Latin, Arabic-Indic or Persian, in the
    // number and in the password (PasswordHash). Either text empty: Incomplete, nothing
    // counted. Accepted: the user's code and name go into the users module and his code into
    // the main module, his rights are recorded, TUsers is left on his row and loggedIn is
    // emitted. Refused: the failure count rises, "تأكد من رقم المستخدم و كلمة المرور" is shown,
    // and at the third failure the program is told to end once the message has been dealt
    // with. Throws DatabaseError when the users table cannot be read.
    Result logIn(const QString &userCode, const QString &password);

    // Moves the logged-in user to the users database `usersFile` (the data folder of another
    // drive): his number and password are checked against that file as logIn checks them, a
    // refusal counted, shown and ending the program at the third one in the same way. With
    // `administrator` (the windows only administrators reach), a user who is none there is
    // refused too, with "المستخدم ليس مديراً للنظام على الحاوية المختارة". Accepted: the users
    // connection is moved to that file and the user's code, name and rights are those of its
    // Users row (movedToUsersDatabase is emitted). Refused, incomplete or without a logged-in
    // user: nothing moves. Throws DatabaseError when the file cannot be read (nothing moves
    // either).
    Result logInAt(const QString &usersFile, const QString &userCode, const QString &password,
                   bool administrator = false);

    // Forgets the user and his rights and closes the company: the company connection goes
    // back to the empty company database, read-only, as at start, and the users connection
    // back to the users database of the program's data folder (a user who had moved to another
    // drive leaves it). Emits loggedOut.
    void logOut();

    bool isLoggedIn() const { return m_loggedIn; }
    const Rights &rights() const { return m_rights; }
    int failures() const { return m_failures; }
    int remainingAttempts() const { return MaxFailures - m_failures; }

    // Ends the program through the quit hook.
    void endProgram();

    // What ending the program does; by default it leaves the application's event loop. Tests
    // put their own here to see the end without ending.
    std::function<void()> quit;

signals:
    void loggedIn();
    void loggedOut();
    // The logged-in user logged in on another drive's users database (logInAt): his rights
    // are now those of that file.
    void movedToUsersDatabase();
    void failuresChanged(int failures);

private:
    // A Users row whose number and password matched.
    struct UserRow
    {
        QString code;
        QString name;
        Rights rights;
    };

    // The one check of a number and password, against the Users table of `users`.
    static std::optional<UserRow> findUser(Platform::Connection &users, const QString &userCode,
                                           const QString &password);
    Result refuse();
    void accept(const UserRow &user);
    // Clears the user's rights the last company opening copied into the main module.
    void forgetCompanyRights();

    TDm1F *m_dm1f = nullptr;
    TDataModule1 *m_dataModule = nullptr;
    Rights m_rights;
    int m_failures = 0;
    bool m_loggedIn = false;
};

} // namespace Core

/*
 * Checks a user number and password against a users database and keeps the result both here and in
 * the two data modules. logIn and logInAt share findUser, then end in refuse, which counts the
 * failure, or in accept, which writes the user out. Until setDataModules has supplied a users
 * module, both return Incomplete. logOut clears the user first, then emits loggedOut, and only
 * then puts the company and users connections back.
 */
#include "usersession.h"

#include "databasefiles.h"
#include "passwordhash.h"
#include "tdatamodule1.h"
#include "tdm1f.h"

#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/paths.h"
#include "platform/typeddigits.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

namespace Core {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Not owned: setDataModules points it at a session and that session's destructor clears it.
UserSession *g_current = nullptr;

} // namespace

UserSession::UserSession(QObject *parent)
    : QObject(parent)
    , quit([] {
          // Queued, so that the box or handler that asked for the end finishes first.
          if (QCoreApplication *application = QCoreApplication::instance())
              QMetaObject::invokeMethod(application, &QCoreApplication::quit,
                                        Qt::QueuedConnection);
      })
{
}

UserSession::~UserSession()
{
    if (g_current == this)
        g_current = nullptr;
}

void UserSession::setDataModules(TDm1F *dm1f, TDataModule1 *dataModule)
{
    m_dm1f = dm1f;
    m_dataModule = dataModule;
    // A null users module leaves the current session as it was, even when that is this one.
    if (dm1f)
        g_current = this;
}

UserSession *UserSession::current()
{
    return g_current;
}

std::optional<UserSession::UserRow> UserSession::findUser(Platform::Connection &users,
                                                          const QString &userCode,
                                                          const QString &password)
{
    // User numbers are stored with Latin digits, as the users file reads them.
    const QString code = Platform::latinDigits(userCode);
    // The comparisons with 0 make any nonzero flag count as granted.
    Platform::Statement row(users, s("SELECT Code, Name, PassW, Admin <> 0, Accnt <> 0, "
                                     "Payroll <> 0 FROM Users WHERE Code = :code"));
    row.bind({{s("code"), code}});
    // The code is compared again as text because SQL equality can be looser than string equality.
    // An unknown number and a wrong password give the same empty result, so callers cannot tell
    // them apart.
    if (!row.next() || row.value(0).toString() != code
        || !PasswordHash::verify(row.value(2).toString(), password))
        return std::nullopt;
    UserRow user;
    user.code = row.value(0).toString();
    user.name = row.value(1).toString();
    user.rights.admin = row.value(3).toBool();
    user.rights.accounting = row.value(4).toBool();
    user.rights.payroll = row.value(5).toBool();
    return user;
}

UserSession::Result UserSession::refuse()
{
    ++m_failures;
    emit failuresChanged(m_failures);
    Platform::messages().showMessage(s("تأكد من رقم المستخدم و كلمة المرور"));
    // The end is asked for after the message has been shown, and the comparison also covers
    // refusals beyond the third.
    if (m_failures >= MaxFailures)
        endProgram();
    return Result::Refused;
}

// Needs m_dm1f, which both callers have checked. It emits nothing itself: each caller sends its
// own signal afterwards, so listeners find the rights and user fields already filled.
void UserSession::accept(const UserRow &user)
{
    m_rights = user.rights;
    m_dm1f->CurUserCode = user.code;
    m_dm1f->CurUserName = user.name;
    if (m_dataModule)
        m_dataModule->CurUserCode = user.code;
    m_loggedIn = true;
    Platform::Dataset &users = m_dm1f->TUsers;
    if (!users.isActive())
        users.open();
    users.locate(s("Code"), user.code);
}

UserSession::Result UserSession::logIn(const QString &userCode, const QString &password)
{
    if (userCode.isEmpty() || password.isEmpty() || !m_dm1f)
        return Result::Incomplete;
    const std::optional<UserRow> user = findUser(m_dm1f->ADOGroupsUsers, userCode, password);
    if (!user)
        return refuse();
    accept(*user);
    emit loggedIn();
    return Result::Accepted;
}

UserSession::Result UserSession::logInAt(const QString &usersFile, const QString &userCode,
                                         const QString &password, bool administrator)
{
    if (userCode.isEmpty() || password.isEmpty() || !m_dm1f || !m_loggedIn)
        return Result::Incomplete;
    std::optional<UserRow> user;
    {
        // The second connection lives only in this block, so it is gone before the shared
        // connection is moved to the same file. An exception here leaves the session untouched.
        DatabaseFiles::requireSoundUsersDatabase(usersFile);
        Platform::Connection other(s("users of another drive"));
        other.open(usersFile);
        user = findUser(other, userCode, password);
    }
    if (!user)
        return refuse();
    // This refusal does not go through refuse(): the password was right, so the failure count
    // stays as it is.
    if (administrator && !user->rights.admin) {
        Platform::messages().showMessage(s("المستخدم ليس مديراً للنظام على الحاوية المختارة"));
        return Result::Refused;
    }
    Platform::Connection &users = m_dm1f->ADOGroupsUsers;
    const QString left = users.path();
    try {
        m_dm1f->ConnectUsersDb(users, usersFile);
    } catch (...) {
        // With no earlier path there is nothing to go back to. The first exception is passed on
        // unless reconnecting throws one of its own.
        if (!left.isEmpty())
            m_dm1f->ConnectUsersDb(users, left);   // he stays where he was
        throw;
    }
    accept(*user);
    // Rights copied from the other file at a company opening do not follow him: the next
    // opening copies his rights on this drive.
    forgetCompanyRights();
    emit movedToUsersDatabase();
    return Result::Accepted;
}

void UserSession::logOut()
{
    // The user is cleared before the databases are reopened, so an exception from reopening them
    // still leaves nobody logged in. Listeners of loggedOut run while both connections are still
    // the old ones.
    m_loggedIn = false;
    m_rights = Rights();
    if (m_dm1f) {
        m_dm1f->CurUserCode.clear();
        m_dm1f->CurUserName.clear();
        m_dm1f->CurGroupName.clear();
        m_dm1f->CurGroupCode.clear();
        m_dm1f->CurGroupPath.clear();
    }
    if (m_dataModule) {
        m_dataModule->CurUserCode.clear();
        m_dataModule->CurGroupName.clear();
    }
    forgetCompanyRights();
    emit loggedOut();
    if (!m_dm1f)
        return;
    // No company stays open for whoever sits down next, and he logs in on the program's own
    // users database.
    m_dm1f->ADOAccnt.openReadOnly(DatabaseFiles::referenceFile(DatabaseFiles::EmptyCompanyFile));
    const QString home = Platform::Paths::usersDatabase();
    Platform::Connection &users = m_dm1f->ADOGroupsUsers;
    // Canonical paths resolve links and relative parts, so the same file written two ways does not
    // cause a reconnect.
    if (QFileInfo(users.path()).canonicalFilePath() != QFileInfo(home).canonicalFilePath())
        m_dm1f->ConnectUsersDb(users, home);
    if (m_dataModule) {
        m_dataModule->DataFolder.clear();
        m_dataModule->DataDrive.clear();
    }
}

void UserSession::forgetCompanyRights()
{
    if (!m_dataModule)
        return;
    TDataModule1 &dm = *m_dataModule;
    // Only the main module's copies are cleared and m_rights stays, which is why logInAt can call
    // this after accept().
    dm.IsAdmin = dm.CanRebalAccounts = dm.CanRebalItems = false;
    dm.CanRenumber = dm.CanEditPrices = dm.PurchaseAllRight = false;
}

void UserSession::endProgram()
{
    // Calling an empty std::function throws, so a cleared hook is skipped.
    if (quit)
        quit();
}

} // namespace Core

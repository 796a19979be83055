#include "usersession.h"

#include "databasefiles.h"
#include "passwordhash.h"
#include "tdatamodule1.h"
#include "tdm1f.h"

#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/typeddigits.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace Core {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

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

void UserSession::setDataModules(TDm1F *dm1f, TDataModule1 *dataModule)
{
    m_dm1f = dm1f;
    m_dataModule = dataModule;
}

UserSession::Result UserSession::logIn(const QString &userCode, const QString &password)
{
    if (userCode.isEmpty() || password.isEmpty() || !m_dm1f)
        return Result::Incomplete;
    Platform::Dataset &users = m_dm1f->TUsers;
    if (!users.isActive())
        users.open();
    // User numbers are stored with Latin digits, as the users file reads them.
    const QString code = Platform::latinDigits(userCode);
    const bool found = users.locate(s("Code"), code)
        && users.field(s("Code")).asString() == code
        && PasswordHash::verify(users.field(s("PassW")).asString(), password);
    if (!found) {
        ++m_failures;
        emit failuresChanged(m_failures);
        Platform::messages().showMessage(s("تأكد من رقم المستخدم و كلمة المرور"));
        if (m_failures >= MaxFailures)
            endProgram();
        return Result::Refused;
    }
    m_rights.admin = users.field(s("Admin")).asBool();
    m_rights.accounting = users.field(s("Accnt")).asBool();
    m_rights.payroll = users.field(s("Payroll")).asBool();
    m_dm1f->CurUserCode = users.field(s("Code")).asString();
    m_dm1f->CurUserName = users.field(s("Name")).asString();
    if (m_dataModule)
        m_dataModule->CurUserCode = m_dm1f->CurUserCode;
    m_loggedIn = true;
    emit loggedIn();
    return Result::Accepted;
}

void UserSession::logOut()
{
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
        TDataModule1 &dm = *m_dataModule;
        dm.CurUserCode.clear();
        dm.CurGroupName.clear();
        dm.IsAdmin = dm.CanRebalAccounts = dm.CanRebalItems = false;
        dm.CanRenumber = dm.CanEditPrices = dm.PurchaseAllRight = false;
    }
    emit loggedOut();
    // No company stays open for whoever sits down next.
    if (m_dm1f)
        m_dm1f->ADOAccnt.openReadOnly(
            DatabaseFiles::referenceFile(DatabaseFiles::EmptyCompanyFile));
}

void UserSession::endProgram()
{
    if (quit)
        quit();
}

} // namespace Core

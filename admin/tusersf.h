#pragma once

#include "admin/usersfile.h"

#include "admin/engineformwindow.h"

class QLineEdit;
class QToolButton;
class TDm1F;

namespace Platform {
class DataEdit;
class DataGrid;
} // namespace Platform

// The users file "ملف المستخدمين": users (number, name, password) through the form button
// engine on Dm1F.TUsers, and the companies the current user may open, moved between the list of
// all companies and his own list with ">", ">>", "<" and "<<". A new user's number must be new
// before he can be saved; the password typed is stored as a salted hash and never shown again
// (an empty box keeps the stored one). Deleting the last administrator is refused. The program
// and rights flags are set in the rights window. Shown modally from the launcher; freed on close.
class TUsersF : public Admin::EngineFormWindow
{
    Q_OBJECT

public:
    explicit TUsersF(TDm1F &dm1f, QWidget *parent = nullptr);
    ~TUsersF() override;

    void BNewClick();
    void BsaveClick();
    void BdelClick();
    // Leaving the number; false when it was refused (the focus goes back to it).
    bool DBEdit1Exit();
    void IncludeBtnClick();
    void IncAllBtnClick();
    void ExcludeBtnClick();
    void ExAllBtnClick();

    Platform::DataEdit *DBEdit1 = nullptr;   // Users.Code
    Platform::DataEdit *DBEdit2 = nullptr;   // Users.Name
    QLineEdit *DBEdit3 = nullptr;            // a new password, never the stored one
    Platform::DataGrid *wwDBGrid1 = nullptr; // users
    Platform::DataGrid *DBGrid3 = nullptr;   // all companies
    Platform::DataGrid *DBGrid2 = nullptr;   // the current user's companies
    QToolButton *IncludeBtn = nullptr;
    QToolButton *IncAllBtn = nullptr;
    QToolButton *ExcludeBtn = nullptr;
    QToolButton *ExAllBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setTransferButtons(bool toUser, bool fromUser);
    QString currentUser() const;

    TDm1F &m_dm1f;
    Admin::UsersFile m_users;
    bool m_shown = false;
};

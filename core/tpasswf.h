#pragma once

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Core {
class UserSession;
}

// The login window: a user number and a password, checked by the user session. Two exist
// during a run (the one shown at start and a hidden one the launcher shows after a log-out);
// both check through the same session and so share its failure count, which the status bar
// shows. A successful log-in hides the window; the launcher follows the session and shows
// itself.
class Tpasswf : public QWidget
{
    Q_OBJECT

public:
    explicit Tpasswf(Core::UserSession &session, QWidget *parent = nullptr);
    ~Tpasswf() override;

    // Whether closing the window ends the program, as the window shown at start does; the
    // second one only hides.
    void setClosingEndsProgram(bool ends) { m_closingEndsProgram = ends; }

    // Who may enter another drive's users database from a window.
    enum class Entrant { AnyUser, Administrator };

    // The way to another drive's users database: the logged-in user logs in there in a login
    // window of its own, shown modally over `parent`, before the program moves to the file
    // `usersFile` of drive `driveLetter` (UserSession::logInAt; from the windows of the
    // administrators only as an administrator there); its exit and Esc only leave it. The
    // users database already connected needs no log-in: it is connected again. Returns whether
    // the users connection is on `usersFile`; false leaves everything as it was (also when
    // nobody is logged in). Throws DatabaseError when the file cannot be opened.
    static bool moveToUsersDatabase(const QString &usersFile, const QString &driveLetter,
                                    QWidget *parent = nullptr,
                                    Entrant entrant = Entrant::AnyUser);

    // The log-in: does nothing while a box is empty; a refused pair keeps the window open with
    // the focus on the user number, its text selected. Errors of the users database are shown. The window of
    // moveToUsersDatabase logs in on its users database instead.
    void Button1Click();
    // Ends the program; the window of moveToUsersDatabase only closes.
    void CancelBtnClick();

    QLineEdit *Edit1 = nullptr;   // user number
    QLineEdit *Edit2 = nullptr;   // password
    QPushButton *Button1 = nullptr;
    QPushButton *CancelBtn = nullptr;
    // Status bar: 0 attempts left, 1 its label, 2 failed attempts, 3 its label.
    std::array<QLabel *, 4> StatusBar1{};

signals:
    // The window was hidden or closed.
    void hidden();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFailures(int failures);

    Core::UserSession &m_session;
    bool m_closingEndsProgram = false;
    QString m_usersFile;   // the other drive's users database logged in on; empty: the login
    Entrant m_entrant = Entrant::AnyUser;
    bool m_moved = false;
};

// The login window the launcher shows for the next log-in (the second one created at start).
extern Tpasswf *passwf;

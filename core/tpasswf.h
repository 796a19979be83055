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

    // The log-in: does nothing while a box is empty; a refused pair keeps the window open with
    // the focus on the user number. Errors of the users database are shown.
    void Button1Click();
    // Ends the program.
    void CancelBtnClick();

    QLineEdit *Edit1 = nullptr;   // user number
    QLineEdit *Edit2 = nullptr;   // password
    QPushButton *Button1 = nullptr;
    QPushButton *CancelBtn = nullptr;
    // Status bar: 0 attempts left, 1 its label, 2 failed attempts, 3 its label.
    std::array<QLabel *, 4> StatusBar1{};

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFailures(int failures);

    Core::UserSession &m_session;
    bool m_closingEndsProgram = false;
};

// The login window the launcher shows for the next log-in (the second one created at start).
extern Tpasswf *passwf;

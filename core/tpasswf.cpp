/*
 * Shows a small login window and hands the typed pair to the user session, in one of two roles
 * told apart by m_usersFile: empty for logging in to the program, filled for logging in on another
 * drive's users database. moveToUsersDatabase builds a window of the second kind on the stack,
 * runs a local event loop until hidden() arrives, and returns m_moved, which Button1Click sets on
 * an accepted log-in. Keys pass through eventFilter before the boxes and buttons get them, and the
 * session's failuresChanged signal keeps the counts in the status bar current.
 */
#include "tpasswf.h"

#include "tdm1f.h"
#include "usersession.h"

#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/messageservice.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

Tpasswf *passwf = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

Tpasswf::Tpasswf(Core::UserSession &session, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_session(session)
{
    setObjectName(s("passwf"));
    setWindowTitle(s("الدفاتر"));
    setLayoutDirection(Qt::RightToLeft);
    auto *fields = new QGridLayout;
    fields->setContentsMargins(14, 12, 14, 4);
    fields->setVerticalSpacing(8);
    auto *label1 = new QLabel(s("رقم المستخدم"), this);
    label1->setObjectName(s("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(s("Edit1"));
    label1->setBuddy(Edit1);
    auto *label2 = new QLabel(s("كلمة المرور"), this);
    label2->setObjectName(s("Label2"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(s("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);   // every typed character shows as a bullet
    label2->setBuddy(Edit2);
    fields->addWidget(label1, 0, 0);
    fields->addWidget(Edit1, 0, 1);
    fields->addWidget(label2, 1, 0);
    fields->addWidget(Edit2, 1, 1);

    Button1 = new QPushButton(s("موافق"), this);
    Button1->setObjectName(s("Button1"));
    CancelBtn = new QPushButton(s("خروج"), this);
    CancelBtn->setObjectName(s("CancelBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(14, 0, 14, 6);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();

    // Read from the right: "عدد المحاولات :" failures, "المتبقي :" attempts left.
    auto *statusBar = new QFrame(this);
    statusBar->setObjectName(s("StatusBar1"));
    auto *panels = new QHBoxLayout(statusBar);
    panels->setContentsMargins(2, 0, 2, 2);
    panels->setSpacing(2);
    // Index order is the reverse of the reading order: the loop below adds panel 3 first, so the
    // row reads 3, 2, 1, 0 from the right. Panels 0 and 2 hold the numbers and take the spare
    // width.
    const char *texts[] = {"3", "المتبقي :", "0", "عدد المحاولات :"};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(s(texts[i]), statusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i == 0 || i == 2)
            panel->setAlignment(Qt::AlignCenter);
        StatusBar1[size_t(i)] = panel;
    }
    for (int i = 3; i >= 0; --i)   // the first in a right-to-left row stands at the right
        panels->addWidget(StatusBar1[size_t(i)], i == 0 || i == 2 ? 1 : 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(statusBar);
    // A small window of a fixed size, as tall as its rows need in the screen's font.
    setFixedSize(std::max(261, layout->minimumSize().width()),
                 std::max(157, layout->minimumSize().height()));

    connect(Button1, &QPushButton::clicked, this, &Tpasswf::Button1Click);
    connect(CancelBtn, &QPushButton::clicked, this, &Tpasswf::CancelBtnClick);
    connect(&m_session, &Core::UserSession::failuresChanged, this, &Tpasswf::showFailures);
    // The focused control gets a key before the window does, so the filter sits on each of the
    // four. The casts give the list one element type; boxes and buttons differ, and the loop could
    // not deduce it otherwise.
    for (QWidget *control : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2),
                             static_cast<QWidget *>(Button1), static_cast<QWidget *>(CancelBtn)})
        control->installEventFilter(this);
    // The signal tells only of later changes. Failures counted before this window was made are
    // read here, replacing the texts 3 and 0 set above.
    showFailures(m_session.failures());

    // Comes after setFixedSize, because rect() must already have its final size for the centring.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Tpasswf::~Tpasswf()
{
    // Only the window the pointer names clears it; the end of a moveToUsersDatabase window leaves
    // the launcher's pointer alone.
    if (passwf == this)
        passwf = nullptr;
}

void Tpasswf::showFailures(int failures)
{
    StatusBar1[0]->setText(QString::number(Core::UserSession::MaxFailures - failures));
    StatusBar1[2]->setText(QString::number(failures));
}

bool Tpasswf::moveToUsersDatabase(const QString &usersFile, const QString &driveLetter,
                                  QWidget *parent, Entrant entrant)
{
    if (!Dm1F)
        return false;
    Platform::Connection &users = Dm1F->ADOGroupsUsers;
    // The canonical form resolves links and relative parts, so two spellings of one file compare
    // equal. It is empty for a file that does not exist, hence the isEmpty test: without it, two
    // missing files would count as the same database.
    const QString connected = QFileInfo(users.path()).canonicalFilePath();
    if (!connected.isEmpty() && connected == QFileInfo(usersFile).canonicalFilePath()) {
        Dm1F->ConnectUsersDb(users, usersFile);
        return true;
    }
    Core::UserSession *session = Core::UserSession::current();
    if (!session || !session->isLoggedIn())
        return false;
    if (!QFileInfo::exists(usersFile))   // said before anyone types
        throw Platform::DatabaseError(s("تعذر فتح ملف البيانات: ") + usersFile,
                                      s("users database missing: ") + usersFile);
    // Uses the session of the logged-in user, so failures here count together with those of the
    // other login windows. m_closingEndsProgram stays false, so closing this window does not end
    // the program.
    Tpasswf prompt(*session, parent);
    prompt.m_usersFile = usersFile;
    prompt.m_entrant = entrant;
    prompt.setWindowTitle(s("الدفاتر - الحاوية ") + driveLetter);
    prompt.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(&prompt, &Tpasswf::hidden, &loop, &QEventLoop::quit);
    prompt.show();
    // If the window is already hidden again, hidden() has been sent before the loop began. A
    // quit() then has no effect, and exec() would wait for a signal that does not come again.
    if (prompt.isVisible())
        loop.exec();
    return prompt.m_moved;
}

void Tpasswf::Button1Click()
{
    const bool moving = !m_usersFile.isEmpty();
    // An Abort ends the attempt without a message, other program errors are shown. Either way the
    // window stays open, because hide() is reached only on acceptance.
    try {
        const Core::UserSession::Result result =
            moving ? m_session.logInAt(m_usersFile, Edit1->text(), Edit2->text(),
                                       m_entrant == Entrant::Administrator)
                   : m_session.logIn(Edit1->text(), Edit2->text());
        switch (result) {
        case Core::UserSession::Result::Incomplete:
            break;
        case Core::UserSession::Result::Accepted:
            // Recorded before hide(), whose hidden() signal ends the loop in moveToUsersDatabase.
            // A log-in to the program itself leaves it false.
            m_moved = moving;
            Edit2->clear();   // the hidden window keeps no password
            if (!moving)
                QGuiApplication::setApplicationDisplayName(s("الدفاتر"));
            hide();
            break;
        case Core::UserSession::Result::Refused:
            // The number typed is selected: the next attempt types over it.
            Edit1->setFocus();
            Edit1->selectAll();
            break;
        }
    } catch (const Platform::Abort &) {
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
    }
}

void Tpasswf::CancelBtnClick()
{
    if (m_usersFile.isEmpty())
        m_session.endProgram();
    else
        close();
}

void Tpasswf::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The same window can be shown again after a log-out, so whatever was typed before is removed
    // at each showing.
    Edit1->clear();
    Edit2->clear();
    activateWindow();
    Edit1->setFocus();
    // Opens the users table only when its connection is open. An error is shown, and the window
    // stays usable.
    if (Dm1F && !Dm1F->TUsers.isActive() && Dm1F->ADOGroupsUsers.isOpen()) {
        try {
            Dm1F->TUsers.open();
        } catch (const Platform::AppError &error) {
            Platform::showError(error);
        }
    }
}

void Tpasswf::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Sent whatever hid the window, an accepted log-in or a close, so the waiting loop needs just
    // this one signal.
    emit hidden();
}

void Tpasswf::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_closingEndsProgram)
        m_session.endProgram();
}

bool Tpasswf::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    switch (key) {
    // The button is the timer's context object, so a click still pending when the window is
    // destroyed is dropped.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves on from a box; on a button it presses it, once the key has been
        // handled: a refusal's message box run from inside the key's delivery holds the
        // keyboard but, on X11 without a window manager, is not drawn until the next key, so
        // the person sees only the login window and cannot tell why the keys do nothing.
        if (auto *button = qobject_cast<QPushButton *>(watched))
            QTimer::singleShot(0, button, &QAbstractButton::click);
        else
            focusNextChild();
        return true;
    // The arrows follow the tab order, here the order of creation, and wrap round: Down on
    // CancelBtn goes to Edit1, Up on Edit1 goes to CancelBtn.
    case Qt::Key_Down:
        focusNextChild();
        return true;
    case Qt::Key_Up:
        focusPreviousChild();
        return true;
    case Qt::Key_Escape:
        // Only a fresh press ends the program: the repeats of an Esc held on from skipping
        // the splash do not.
        if (!static_cast<QKeyEvent *>(event)->isAutoRepeat())
            CancelBtn->click();
        // Repeats are swallowed too, so they reach neither the control nor the window.
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

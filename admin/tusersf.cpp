/*
 * Builds the users window and drives it. The bound boxes and the upper grid work on the one
 * dataset TUsers, while the two lower grids show TGroups and TGroupsUsers. Record actions pass
 * through the form button engine; the transfers between the company lists go through m_users,
 * which writes to the database itself. Focus steers the rest: eventFilter enables the transfer
 * buttons for the list that has it and checks a new user's number when its box is left. A typed
 * password stays outside the dataset until saving or closing hashes it into the record.
 */
#include "tusersf.h"

#include "core/formbuttonengine.h"
#include "core/formhelpers.h"
#include "core/tablehelpers.h"
#include "core/tdm1f.h"

#include "platform/dataset.h"
#include "platform/messageservice.h"
#include "platform/widgets/dataedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/leavetobutton.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Decodes the literals as UTF-8, which the Arabic captions need; a Latin-1 conversion would garble
// them.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Creates and binds the widgets but opens no table; showEvent does that on the first show. The
// window keeps dm1f by reference, so dm1f has to outlive it.
TUsersF::TUsersF(TDm1F &dm1f, QWidget *parent)
    : Admin::EngineFormWindow(dm1f.TUsers, parent)
    , m_dm1f(dm1f)
    , m_users(dm1f)
{
    setObjectName(s("UsersF"));
    setWindowTitle(s("ملف المستخدمين"));
    auto *layout = new QVBoxLayout(this);

    auto *fields = new QGroupBox(this);
    auto *form = new QGridLayout(fields);
    DBEdit1 = new Platform::DataEdit(fields);
    DBEdit1->setObjectName(s("DBEdit1"));
    DBEdit1->setDataField(&dm1f.TUsers, s("Code"));
    DBEdit1->setMaxLength(10);
    Core::setNumberInput(DBEdit1, Core::NumberInput::Whole);
    DBEdit2 = new Platform::DataEdit(fields);
    DBEdit2->setObjectName(s("DBEdit2"));
    DBEdit2->setDataField(&dm1f.TUsers, s("Name"));
    // A plain line edit tied to no field: its text reaches the record only through
    // UsersFile::setPassword, and nothing stored is ever loaded into it.
    DBEdit3 = new QLineEdit(fields);
    DBEdit3->setObjectName(s("DBEdit3"));
    DBEdit3->setMaxLength(30);
    form->addWidget(new QLabel(s("رقم المستخدم"), fields), 0, 0);
    form->addWidget(DBEdit1, 0, 1);
    form->addWidget(new QLabel(s("إسم المستخدم "), fields), 0, 2);
    form->addWidget(DBEdit2, 0, 3);
    form->addWidget(new QLabel(s("كلمة المرور"), fields), 0, 4);
    form->addWidget(DBEdit3, 0, 5);
    layout->addWidget(fields);

    wwDBGrid1 = new Platform::DataGrid(this);
    wwDBGrid1->setKeepsColumnsWholeUpToScreen(true);
    wwDBGrid1->setObjectName(s("wwDBGrid1"));
    wwDBGrid1->setDataset(&dm1f.TUsers);
    // Titled before the columns are shown: each column is made wide enough for its title.
    const struct { const char *field; const char *title; } titles[] = {
        {"Code", "رقم المستخدم"}, {"Name", "الاسم"}, {"Accnt", "برنامج المحاسبة"},
        {"Payroll", "برنامج الرواتب"}, {"Admin", "صلاحيات مدير"}, {"lgroup", "اخر مجموعة عمل"},
    };
    for (const auto &title : titles)
        wwDBGrid1->setColumnTitle(s(title.field), s(title.title));
    wwDBGrid1->setColumns({s("Code"), s("Name"), s("Accnt"), s("Payroll"), s("Admin"),
                           s("lgroup")});
    wwDBGrid1->setColumnWidth(s("Name"), 220);
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid1->setLeastVisibleRows(Platform::DataGrid::LeastListRows);
    layout->addWidget(wwDBGrid1, 1);

    // The company assignment of the current user.
    auto *assignment = new QHBoxLayout;
    // Makes a captioned frame with a read-only grid inside and returns both, the frame for the
    // layout and the grid for the member pointer.
    auto grid = [this, assignment](const char *name, const char *caption,
                                   Platform::Dataset *dataset, const QStringList &columns) {
        auto *frame = new QGroupBox(s(caption), this);
        auto *inside = new QVBoxLayout(frame);
        auto *companies = new Platform::DataGrid(frame);
        companies->setKeepsColumnsWholeUpToScreen(true);
        companies->setObjectName(s(name));
        companies->setDataset(dataset);
        companies->setColumns(columns);
        // The codes are short numbers in columns made for twenty characters: every column is
        // as wide as its title, and the company's name, last, takes the rest of the grid.
        const QFontMetrics titleFont = companies->horizontalHeader()->fontMetrics();
        const struct { const char *field; const char *title; } titles[] = {
            {"GCode", "رقم المجموعة"}, {"UCode", "رقم المستخدم"}, {"GDesc", "اسم المجموعة"}};
        // Both grids get all three titles and widths, although only the user's own list shows
        // UCode.
        for (const auto &title : titles) {
            companies->setColumnTitle(s(title.field), s(title.title));
            // The title's width in the header font plus 24 pixels of room: a title 70 pixels wide
            // gives a column of 94.
            companies->setColumnWidth(s(title.field),
                                      titleFont.horizontalAdvance(s(title.title)) + 24);
        }
        companies->setReadOnly(true);
        companies->setSelectionBehavior(QAbstractItemView::SelectRows);
        companies->horizontalHeader()->setStretchLastSection(true);
        inside->addWidget(companies);
        return std::make_pair(frame, companies);
    };
    auto [allFrame, allGrid] = grid("DBGrid3", "جميع المجموعات المسجلة ", &dm1f.TGroups,
                                    {s("GCode"), s("GDesc")});
    auto [userFrame, userGrid] = grid("DBGrid2", "مجموعات المستخدم الحالي", &dm1f.TGroupsUsers,
                                      {s("GCode"), s("UCode"), s("GDesc")});
    DBGrid3 = allGrid;
    DBGrid2 = userGrid;
    auto *transfers = new QVBoxLayout;
    // Each entry holds the address of a member pointer, so the loop can create the button and
    // store it in its member in one pass.
    const struct { QToolButton **button; const char *name; const char *caption; } moves[] = {
        {&IncludeBtn, "IncludeBtn", ">"}, {&IncAllBtn, "IncAllBtn", ">>"},
        {&ExcludeBtn, "ExcludeBtn", "<"}, {&ExAllBtn, "ExAllBtn", "<<"},
    };
    transfers->addStretch();
    for (const auto &move : moves) {
        auto *button = new QToolButton(this);
        button->setObjectName(s(move.name));
        button->setText(s(move.caption));
        button->setFocusPolicy(Qt::NoFocus);   // the grids keep the focus that enables them
        button->setFixedWidth(44);
        transfers->addWidget(button);
        *move.button = button;
    }
    transfers->addStretch();
    assignment->addWidget(allFrame, 1);
    assignment->addLayout(transfers);
    assignment->addWidget(userFrame, 1);
    layout->addLayout(assignment, 1);
    // Neither list has the focus yet, so no transfer is offered. This has to follow the loop
    // above, because it uses the four button pointers.
    setTransferButtons(false, false);

    // Must come before the connections below, which look the buttons up by name.
    layout->addLayout(addButtonRow());

    connect(findButton(s("BNew")), &QAbstractButton::clicked, this, &TUsersF::BNewClick);
    connect(findButton(s("BEdit")), &QAbstractButton::clicked, this,
            [this] { Core::SetFormEditMode(*this, false, s("BEdit")); });
    connect(findButton(s("Bsave")), &QAbstractButton::clicked, this, &TUsersF::BsaveClick);
    connect(findButton(s("BDel")), &QAbstractButton::clicked, this, &TUsersF::BdelClick);
    // The password box belongs to no dataset, so cancelling the record would leave its text
    // behind; it is emptied separately.
    connect(findButton(s("BCancel")), &QAbstractButton::clicked, this, [this] {
        DBEdit3->clear();
        run("BCancel");
    });
    connect(IncludeBtn, &QToolButton::clicked, this, &TUsersF::IncludeBtnClick);
    connect(IncAllBtn, &QToolButton::clicked, this, &TUsersF::IncAllBtnClick);
    connect(ExcludeBtn, &QToolButton::clicked, this, &TUsersF::ExcludeBtnClick);
    connect(ExAllBtn, &QToolButton::clicked, this, &TUsersF::ExAllBtnClick);
    resize(900, 620);
}

TUsersF::~TUsersF() = default;

// Show events can come more than once in a window's life; m_shown limits the opening of the tables
// to the first.
void TUsersF::showEvent(QShowEvent *event)
{
    Admin::EngineFormWindow::showEvent(event);
    if (m_shown)
        return;
    // Set before the work starts, so a failed opening is reported once and not tried again at the
    // next show.
    m_shown = true;
    Platform::runReportingErrors([this] {
        Core::OpenTablesByName(m_dm1f, {s("TGroups"), s("TUsers"), s("TGroupsUsers")});
        setTransferButtons(false, false);
        Core::FormButtonAction(m_dm1f.TUsers, *this, s("Show"));
    });
}

// Gives the number of the stored user on the current row, or an empty string when there is none. A
// record still being inserted counts as none: it is not in the table yet, and company pairs made
// for it would belong to nobody. The four transfer handlers do nothing on an empty result.
QString TUsersF::currentUser() const
{
    Platform::Dataset &users = m_dm1f.TUsers;
    if (!users.isActive() || users.isEmpty() || users.state() == Platform::DatasetState::Insert)
        return QString();
    return users.field(s("Code")).asString();
}

// Switches the buttons in pairs, one pair for each direction. The callers here pass at most one
// true, so the two directions are never enabled together.
void TUsersF::setTransferButtons(bool toUser, bool fromUser)
{
    IncludeBtn->setEnabled(toUser);
    IncAllBtn->setEnabled(toUser);
    ExcludeBtn->setEnabled(fromUser);
    ExAllBtn->setEnabled(fromUser);
}

// Starts a new record with saving locked: Bsave is switched off after the engine has run and comes
// back on in DBEdit1Exit, once the number is found to be unused. The focus goes to the number box
// so that leaving it sets off that check.
void TUsersF::BNewClick()
{
    findButton(s("BNew"))->setEnabled(false);
    run("BNew");
    DBEdit3->clear();
    findButton(s("Bsave"))->setEnabled(false);
    DBEdit1->setFocus();
}

// Checks the number in steps, each of which can refuse it: the box must commit, the trimmed text
// must not be empty, and for a new record the number must not be stored already.
bool TUsersF::DBEdit1Exit()
{
    Platform::Dataset &users = m_dm1f.TUsers;
    if (!DBEdit1->commit())
        return false;
    const QString code = DBEdit1->text().trimmed();
    if (code.isEmpty()) {
        Platform::messages().showMessage(s("يجب تسجيل الرقم"));
        DBEdit1->setFocus();
        return false;
    }
    // A stored user's own number is in the table, so the search for duplicates would refuse him;
    // it is made for new records only.
    if (users.state() != Platform::DatasetState::Insert)
        return true;
    bool taken = false;
    // A query that fails counts as a refusal: the error has been reported, and Bsave is not
    // enabled on an unanswered question.
    if (!Platform::runReportingErrors([&] { taken = m_users.codeTaken(code); }))
        return false;
    // With users 1 and 2 stored, a new record numbered 2 stops here, while 3 goes on and unlocks
    // Bsave.
    if (taken) {
        Platform::messages().showMessage(s("تكرار رقم الحساب"));
        DBEdit1->setFocus();
        return false;
    }
    findButton(s("Bsave"))->setEnabled(true);
    return true;
}

void TUsersF::BsaveClick()
{
    // Noted before commitEdits, so nothing that call does to the focus can change the answer.
    const bool inCode = DBEdit1->hasFocus();
    if (!commitEdits())
        return;
    Platform::Dataset &users = m_dm1f.TUsers;
    // F8 in the number box checks it as leaving it would.
    if (users.state() == Platform::DatasetState::Insert && inCode && !DBEdit1Exit())
        return;
    const QString password = DBEdit3->text();
    const bool saved = Platform::runReportingErrors([&] {
        // An empty box leaves the stored hash as it is. When only the password was typed, no bound
        // field has put the record into editing, so edit() is called before the hash is set. The
        // hash is set ahead of the engine's save so that it goes out with the other fields.
        if (!password.isEmpty()) {
            if (!users.isEditing())
                users.edit();
            Admin::UsersFile::setPassword(users, password);
        }
        Core::FormButtonAction(users, *this, s("BSave"));
    });
    // Once saved, the text must not linger, or the next save would give it to whichever user is
    // current then. After a failure it stays, so the user can try again without retyping.
    if (saved)
        DBEdit3->clear();
}

// Treats three cases apart: a record not stored yet is simply cancelled, the last administrator is
// refused, and anyone else is deleted after a question.
void TUsersF::BdelClick()
{
    Platform::runReportingErrors([this] {
        Platform::Dataset &users = m_dm1f.TUsers;
        if (users.isEmpty())
            return;
        if (users.state() == Platform::DatasetState::Insert) {
            users.cancel();
        } else if (!m_users.mayDelete(users.field(s("Code")).asString())) {
            // Refused before the question is put, so nobody confirms a deletion that deleteUser
            // would then reject.
            Platform::messages().showMessage(Admin::UsersFile::deleteRefusal());
        } else {
            Platform::MessageService::Message question;
            question.title = s("حذف");
            question.text = s("سيتم حذف السجل");
            question.buttons = Platform::MessageService::Buttons::YesNo;
            question.icon = Platform::MessageService::Icon::Warning;
            // No is the default answer, so a stray Enter key does not delete the user.
            question.defaultAnswer = Platform::MessageService::Answer::No;
            question.isQuestion = true;
            if (Platform::messages().ask(question) == Platform::MessageService::Answer::Yes)
                m_users.deleteUser(users);
        }
        // Reached after a deletion, a cancel, a refusal and a No alike; only an empty table or an
        // exception passes it by.
        Core::FormButtonAction(users, *this, s("BDel"));
    });
}

// Pairs the current user with the company on the current row of the list of all companies.
void TUsersF::IncludeBtnClick()
{
    const QString user = currentUser();
    Platform::Dataset &companies = m_dm1f.TGroups;
    if (user.isEmpty() || companies.isEmpty())
        return;
    Platform::runReportingErrors([&] {
        m_users.include(user, companies.field(s("GCode")).asString());
    });
}

// Needs no current company: the pairs are made from the Groups table itself, whatever row is
// selected.
void TUsersF::IncAllBtnClick()
{
    const QString user = currentUser();
    if (user.isEmpty())
        return;
    Platform::runReportingErrors([&] { m_users.includeAll(user); });
}

// The company comes from the user's own list here, not from the list of all companies, so the row
// selected in DBGrid2 is the one removed.
void TUsersF::ExcludeBtnClick()
{
    const QString user = currentUser();
    Platform::Dataset &pairs = m_dm1f.TGroupsUsers;
    if (user.isEmpty() || !pairs.isActive() || pairs.isEmpty())
        return;
    Platform::runReportingErrors([&] {
        m_users.exclude(user, pairs.field(s("GCode")).asString());
    });
}

void TUsersF::ExAllBtnClick()
{
    const QString user = currentUser();
    if (user.isEmpty())
        return;
    Platform::runReportingErrors([&] { m_users.excludeAll(user); });
}

// Settles the record under way, then closes the two company tables. Changed records are posted,
// with a typed password hashed in first; unchanged ones and refused new ones are cancelled.
void TUsersF::closeEvent(QCloseEvent *event)
{
    const bool closed = Platform::runReportingErrors([this] {
        Platform::Dataset &users = m_dm1f.TUsers;
        // A new user whose number was refused (empty or taken) was never ready to be saved:
        // closing drops him rather than storing the refused number.
        const QString code = users.field(s("Code")).asString().trimmed();
        // The database is asked only for a new record that has a number; the earlier conditions
        // settle the other cases.
        const bool refusedNew = users.state() == Platform::DatasetState::Insert
                                && (code.isEmpty() || m_users.codeTaken(code));
        if (users.isEditing() && users.isModified() && !refusedNew) {
            if (!DBEdit3->text().isEmpty())
                Admin::UsersFile::setPassword(users, DBEdit3->text());
            users.post();
        } else if (users.isEditing()) {
            users.cancel();
        }
        // TUsers is not named here, so this call leaves it open.
        Core::CloseTablesByName(m_dm1f, {s("TGroups"), s("TGroupsUsers")}, true);
    });
    // After an error, such as a failed post, the base class never sees the event and the window
    // stays open, so the user can correct the record.
    if (!closed) {
        event->ignore();
        return;
    }
    Admin::EngineFormWindow::closeEvent(event);
}

bool TUsersF::eventFilter(QObject *watched, QEvent *event)
{
    // The window watches the application's events (FormWindow); the fields' and grids' enter
    // and exit are handled here.
    if (event->type() == QEvent::FocusIn && isVisible()) {
        if (watched == DBGrid3)
            setTransferButtons(true, false);
        else if (watched == DBGrid2)
            setTransferButtons(false, true);
    } else if (event->type() == QEvent::FocusOut && isVisible()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another window or opening a popup takes the focus away only for a time.
        // Counted as leaving, it would raise the number check's message in the middle of that
        // switch.
        const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (left && (watched == DBGrid3 || watched == DBGrid2)) {
            // When the focus moves from one list to the other, Qt sends FocusOut first, so the
            // buttons go off here and the following FocusIn enables the other pair.
            setTransferButtons(false, false);
        } else if (left && watched == DBEdit1
                   && m_dm1f.TUsers.state() == Platform::DatasetState::Insert) {
            DBEdit1Exit();
        } else if (watched == DBEdit3) {
            // Not held back by the test on the reason above; the reason is handed on to
            // leaveToButton instead.
            Platform::leaveToButton(DBEdit3, reason, findButton(s("Bsave")));
        }
    }
    // The event goes on to the base class in every case; nothing is swallowed here.
    return Admin::EngineFormWindow::eventFilter(watched, event);
}

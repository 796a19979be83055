/*
 * Runs the main window that starts the other parts of the program and keeps watch on due vehicles.
 * The session's signals drive what is visible: a log-in, a move to another users database or a
 * log-out calls updateItems(), which sets the menu from the rights and from the programs supplied.
 * Most menu items, F4 and the calendar press go through run(), which checks the log-in, shows
 * errors and resets the shared search modes; some pass through the company selection first. A
 * one-second timer refreshes the status bar and decides when the reminder query is run again.
 */
#include "tfirstform.h"

#include "picturepanel.h"
#include "tdatamodule1.h"
#include "tdm1f.h"
#include "tgroupuserself.h"
#include "usersession.h"

#include "help/guideopener.h"

#include "platform/clock.h"
#include "platform/datasetmodel.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/keyboardreturn.h"
#include "platform/messageservice.h"
#include "platform/paths.h"
#include "platform/widgets/menubarkeys.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

TFirstForm *FirstForm = nullptr;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Both captions belong to N14: updateItems() swaps them with the log-in state, and N14Click() acts
// on that same state.
const char *const LogOutCaption = "تسجيل خروج مستخدم...";
const char *const LogInCaption = "تسجيل  دخول مستخدم...";

} // namespace

// The order of the steps matters: the alert panel is placed on the central widget, so the picture
// must be set first, and showClock() writes to the status labels, so they must exist before the
// timer starts or the session signals are connected.
TFirstForm::TFirstForm(Core::UserSession &session, Core::LauncherPrograms programs,
                       QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_programs(std::move(programs))
{
    setObjectName(s("FirstForm"));
    setWindowTitle(s("الدفاتر"));
    setLayoutDirection(Qt::RightToLeft);
    resize(793, 566);

    auto *image = new Core::PicturePanel(Core::Picture::Launcher,
                                         Core::PicturePanel::Fit::Stretch, this);
    image->setObjectName(s("Image1"));
    setCentralWidget(image);
    createMenu();
    createAlertPanel();

    for (size_t i = 0; i < StatusBar1.size(); ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(i == 0 ? 170 : 110);
        // The user panel takes the stretch, so spare width goes to it and the date and weekday
        // stay compact.
        statusBar()->addWidget(panel, i == 2 ? 1 : 0);
        StatusBar1[i] = panel;
    }
    statusBar()->setObjectName(s("StatusBar1"));
    statusBar()->installEventFilter(this);
    Platform::giveMenuBarKeys(*this);
    new Platform::KeyboardReturn(this);
    auto *calculatorKey = new QShortcut(QKeySequence(Qt::Key_F4), this);
    // run() looks at m_programs.calculator at the moment of the key press, and F4 does nothing
    // while nobody is logged in or no calculator is set.
    connect(calculatorKey, &QShortcut::activated, this, [this] { run(m_programs.calculator); });

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        move(desktop.center() - rect().center());
        if (DataModule1)
            DataModule1->ScreenWidth = screen->geometry().width();
    }
    Platform::keyboard().activateLayout(Platform::Keyboard::Layout::Arabic);
    if (Dm1F) {
        try {
            Dm1F->ConnectUsersDb(Dm1F->ADOGroupsUsers, Platform::Paths::usersDatabase());
        } catch (const Platform::AppError &error) {
            // Shown once; the reminders skip the closed connection from now on.
            Platform::showError(error);
        }
    }
    GroupOpened = false;

    Timer1Timer.setInterval(1000);
    connect(&Timer1Timer, &QTimer::timeout, this, &TFirstForm::Timer1TimerTimer);
    // Runs even while the launcher is hidden; clockTick() then refreshes the status bar but leaves
    // the reminders alone.
    Timer1Timer.start();
    connect(&m_session, &Core::UserSession::loggedIn, this, [this] {
        updateItems();
        showClock();
        // Must be read before show(). A hidden window gets a showEvent(), which checks the
        // reminders; a visible one gets none and needs the explicit call below. Read afterwards,
        // it would be true in both cases and the check would run twice.
        const bool shown = isVisible();
        show();
        raise();
        activateWindow();
        if (shown)   // showing checks by itself
            checkReminders();
    });
    // Logged in on another drive: that file's rights hold from now on.
    connect(&m_session, &Core::UserSession::movedToUsersDatabase, this, [this] {
        updateItems();
        showClock();
    });
    connect(&m_session, &Core::UserSession::loggedOut, this, [this] {
        updateItems();
        showClock();
        GroupBox13->hide();   // shown again by the next user's first check
    });
    updateItems();
}

TFirstForm::~TFirstForm()
{
    // Leaves the global alone when it points to another instance.
    if (FirstForm == this)
        FirstForm = nullptr;
}

// Creates the items with their actions but not their final state: visibility and enabling come
// from updateItems(), so a new item needs an entry there as well. The ampersand in a menu caption
// marks its Alt letter.
void TFirstForm::createMenu()
{
    QMenuBar *mainmenu1 = menuBar();
    mainmenu1->setObjectName(s("mainmenu1"));
    auto menu = [mainmenu1](const char *name, const char *caption) {
        QMenu *created = mainmenu1->addMenu(s(caption));
        created->setObjectName(s(name));
        created->menuAction()->setObjectName(s(name));
        return created;
    };
    auto item = [this](QMenu *in, const char *name, const char *caption,
                       const std::function<void()> &action) {
        QAction *created = in->addAction(s(caption));
        created->setObjectName(s(name));
        // The connection keeps its own copy of the action, and `this` as context ends it with the
        // window. The lambdas read m_programs when triggered, not when the menu is built.
        connect(created, &QAction::triggered, this, action);
        return created;
    };

    N1 = menu("N1", "ال&برامج");
    N2 = item(N1, "N2", "برنامج الدفاتر", [this] { N2Click(); });
    N3 = item(N1, "N3", "برنامج الموارد البشرية", [this] { N3Click(); });
    N1->addSeparator();
    N9 = item(N1, "N9", "ملف السيارات", [this] { run(m_programs.carsFile); });
    N16 = item(N1, "N16", "ملف مهام للعمل", [this] { run(m_programs.taskNotebook); });
    N1->addSeparator();
    N14 = item(N1, "N14", LogOutCaption, [this] { N14Click(); });
    N12 = item(N1, "N12", "خروج من النظام", [this] { N12Click(); });

    N13 = menu("N13", "ال&مجموعات");
    N19 = item(N13, "N19", "ملف المجموعات", [this] { run(m_programs.groupsFile); });
    N38 = item(N13, "N38", "تعديل خصائص مجموعة",
               [this] { runAfterCompanySelection(m_programs.groupOptions); });

    N26 = menu("N26", "الم&ستخدمين");
    N27 = item(N26, "N27", "ملف المستخدمين", [this] { run(m_programs.usersFile); });
    N4 = item(N26, "N4", "صلاحيات المستخدمين", [this] { run(m_programs.userRights); });

    N18 = menu("N18", "&عمليات");
    N20 = item(N18, "N20", "نسخ و إرجاع البيانات", [this] { run(m_programs.copyData); });
    N18->addSeparator();
    N36 = item(N18, "N36", "سنة مالية جديدة", [this] { run(m_programs.newYear); });
    N18->addSeparator();
    N7 = item(N18, "N7", "تحديث قاعدة البيانات", [this] { run(m_programs.upgradeDatabase); });
    N18->addSeparator();
    N15 = item(N18, "N15", "استيراد دوام الموظفين من ساعة الدوام",
               [this] { runAfterCompanySelection(m_programs.importAttendance); });

    N23 = menu("N23", "&تعليمات");
    // The guides open directly, without run(), so neither the log-in check nor its error handling
    // applies; updateItems() hides them while nobody is logged in.
    N25 = item(N23, "N25", "دليل خطوات العمل", [] { Help::openGuide(Help::Guide::Steps); });
    N5 = item(N23, "N5", "دليل الدفاتر", [] { Help::openGuide(Help::Guide::UserManual); });
}

// Prepares the panel and its query without opening it. The first check in checkRemindersAt() opens
// the query and shows the panel if it finds rows.
void TFirstForm::createAlertPanel()
{
    GroupBox13 = new QGroupBox(s("سيارات مطلوب تجديد ترخيصها / تأمينها"), centralWidget());
    GroupBox13->setObjectName(s("GroupBox13"));
    GroupBox13->setAutoFillBackground(true);
    wwDBGrid3 = new QTableView(GroupBox13);
    wwDBGrid3->setObjectName(s("wwDBGrid3"));
    wwDBGrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid3->verticalHeader()->hide();
    auto *inside = new QVBoxLayout(GroupBox13);
    inside->addWidget(wwDBGrid3);
    auto *layout = new QVBoxLayout(centralWidget());
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(GroupBox13);
    layout->addStretch();
    GroupBox13->setFixedHeight(190);
    GroupBox13->hide();

    QChkCars.setObjectName(s("QChkCars"));
    if (Dm1F)
        QChkCars.setConnection(&Dm1F->ADOGroupsUsers);
    // The plate-number column is "CarNum " with its trailing blank.
    QChkCars.setSql(s("SELECT SerNo, [CarNum ], CarName, CarModel, CarLicUpDt, InsurUpDt, DrLicUpDt "
                      "FROM Cars "
                      "where  (ShowHint = True) and "
                      "((CarLicUpDt <= :p0) or (InsurUpDt  <= :p2) or (DrLicUpDt  <= :p3)) "
                      "order by SerNo"));
    auto *model = new Platform::DatasetModel(&QChkCars, this);
    wwDBGrid3->setModel(model);
    wwDBGrid3->horizontalHeader()->setMinimumSectionSize(40);
    wwDBGrid3->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The titles are set in the open hook because each check closes and reopens the query. A field
    // that is not found is skipped.
    QChkCars.afterOpen = [](Platform::Dataset &cars) {
        const struct { const char *field; const char *title; } titles[] = {
            {"SerNo", "رقم ~مسلسل"}, {"CarNum ", "رقم ~ السيارة"}, {"CarName", "نوع ~السيارة"},
            {"CarModel", "الموديل"}, {"CarLicUpDt", "ت إنتهاء ~ الترخيص"},
            {"InsurUpDt", "ت إنتهاء ~ التأمين"}, {"DrLicUpDt", "ت إنتهاء ~ رخصة السائق"},
        };
        for (const auto &title : titles)
            if (Platform::Field *field = cars.findField(s(title.field)))
                field->setDisplayLabel(s(title.title));
    };
}

// Hiding follows the log-in, greying follows rights and supplied programs. A logged-in user with
// the accounting right but not payroll sees N2 enabled, if its program is set, and N3 greyed;
// after log-out both are gone.
void TFirstForm::updateItems()
{
    const bool in = m_session.isLoggedIn();
    const Core::UserSession::Rights &rights = m_session.rights();
    N14->setText(s(in ? LogOutCaption : LogInCaption));
    auto set = [in](QAction *action, bool enabled) {
        action->setVisible(in);
        action->setEnabled(in && enabled);
    };
    set(N2, rights.accounting && m_programs.accountingMenu);
    set(N3, rights.payroll && m_programs.personnelWindow);
    set(N9, bool(m_programs.carsFile));
    set(N16, bool(m_programs.taskNotebook));
    set(N19, rights.admin && m_programs.groupsFile);
    set(N38, rights.admin && m_programs.groupOptions);
    set(N27, rights.admin && m_programs.usersFile);
    set(N4, rights.admin && m_programs.userRights);
    set(N20, rights.admin && m_programs.copyData);
    set(N36, rights.admin && m_programs.newYear);
    set(N7, rights.admin && m_programs.upgradeDatabase);
    set(N15, bool(m_programs.importAttendance));
    set(N25, QFileInfo::exists(Help::guidePdf(Help::Guide::Steps)));
    set(N5, QFileInfo::exists(Help::guidePdf(Help::Guide::UserManual)));
    // N1 is left out because it holds the log-in and exit items, which must stay within reach when
    // nobody is logged in.
    for (QMenu *menu : {N13, N26, N18, N23})
        menu->menuAction()->setVisible(in);
    N14->setEnabled(true);
    N12->setEnabled(true);
}

// DataModule1 is shared with the windows opened from here. Resetting on show and after a program
// has run keeps one program's search state from leaking into the next.
void TFirstForm::resetSearchModes()
{
    if (!DataModule1)
        return;
    DataModule1->DocType = 0;
    DataModule1->AcSearchMode = 2;
    DataModule1->InSearchMode = 2;
}

void TFirstForm::showClock()
{
    const QDateTime now = Platform::Clock::now();
    StatusBar1[0]->setText(now.toString(QString::fromLatin1(Core::UserSession::ShortDateFormat)
                                        + QStringLiteral(" HH:mm:ss")));
    if (DataModule1) {
        // Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1, Monday 2 and
        // Saturday 6 + 1 = 7. WeekDayNames is therefore read at 1 to 7, never at 0.
        const int weekday = now.date().dayOfWeek() % 7 + 1;   // Sunday is 1
        StatusBar1[1]->setText(DataModule1->WeekDayNames[size_t(weekday)]);
    }
    StatusBar1[2]->setText(Dm1F ? Dm1F->CurUserName : QString());
}

void TFirstForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Runs at every show, so a launcher that comes back from hiding starts with fresh search
    // modes, clock and reminders.
    resetSearchModes();
    showClock();
    checkReminders();
}

void TFirstForm::Timer1TimerTimer()
{
    clockTick(Platform::Clock::now());
}

void TFirstForm::clockTick(const QDateTime &now)
{
    // Reads the clock itself, so `now` decides only about the reminders and not about the text
    // shown.
    showClock();
    if (!isVisible())
        return;
    // Due if never checked, on a new date, or after 60 seconds. Last checked at 23:59:30, the tick
    // at 00:00:00 is due by its date after only 30 seconds; last checked at 10:00:00, the next is
    // due at 10:01:00.
    const bool due = !m_remindersChecked.isValid() || now.date() != m_remindersChecked.date()
        || m_remindersChecked.secsTo(now) >= 60;
    if (due)
        checkRemindersAt(now);
}

void TFirstForm::checkReminders()
{
    checkRemindersAt(Platform::Clock::now());
}

// Reruns the vehicle query while keeping the user's place: the current serial number and scroll
// position are read first, the query is reopened with a new limit, then both are put back.
void TFirstForm::checkRemindersAt(const QDateTime &now)
{
    // Returning here leaves m_remindersChecked untouched, so while the launcher is visible a check
    // that is due is tried again at the next tick, at little cost.
    if (m_remindersFailed || !m_session.isLoggedIn() || !Dm1F || !Dm1F->ADOGroupsUsers.isOpen())
        return;
    m_remindersChecked = now;
    try {
        // The vehicle the user was on, and how far the list was scrolled.
        const QModelIndex current = wwDBGrid3->currentIndex();
        Platform::Field *serialField = QChkCars.isActive() ? QChkCars.findField(s("SerNo"))
                                                           : nullptr;
        // Has to be read before close(), while the old rows are there. On the first check the
        // query is not active, so serial stays invalid and no row is looked up later.
        const QVariant serial = current.isValid() && serialField
            ? QChkCars.valueAt(current.row(), serialField->index()) : QVariant();
        const int scrolled = wwDBGrid3->verticalScrollBar()->value();

        // The SQL compares with <=, so on 10 March the limit is 25 March: that day counts, and so
        // do dates already past.
        const QDate due = now.date().addDays(15);
        QChkCars.close();
        for (const char *name : {"p0", "p2", "p3"})
            QChkCars.setParam(s(name), due);
        QChkCars.open();
        // Looks the vehicle up by serial number because its row may have moved. If it is no longer
        // in the result, no row is selected again.
        if (serial.isValid() && QChkCars.locate(s("SerNo"), serial))
            wwDBGrid3->setCurrentIndex(
                wwDBGrid3->model()->index(QChkCars.currentRow(), std::max(0, current.column())));
        // Comes after setCurrentIndex(), which can scroll the grid to bring the row into view.
        wwDBGrid3->verticalScrollBar()->setValue(scrolled);
        if (!QChkCars.isEmpty())
            GroupBox13->show();
        // Inside the same try block, so an AppError from the task reminders is also shown once and
        // stops both kinds of check.
        if (m_programs.taskReminders)
            m_programs.taskReminders();
    } catch (const Platform::AppError &error) {
        // Nothing sets this back, so it holds for the life of the window, also across log-outs.
        m_remindersFailed = true;   // told once, not at every check
        Platform::showError(error);
    }
}

// The common gate for starting a program. It tests the log-in itself because F4 and the status bar
// reach it without passing a menu item that could be hidden.
void TFirstForm::run(const std::function<void()> &program)
{
    if (!m_session.isLoggedIn() || !program)
        return;
    // Abort ends the program's action silently, while an AppError is shown. Neither leaves this
    // method, so callers can do their own clean-up after it.
    try {
        program();
    } catch (const Platform::Abort &) {
    } catch (const Platform::AppError &error) {
        Platform::showError(error);
    }
    resetSearchModes();
}

// Opens the company selection modally and runs `program` only if a company was opened. Cancelling
// leaves CurGroupName at the last company.
void TFirstForm::runAfterCompanySelection(const std::function<void()> &program)
{
    if (!m_session.isLoggedIn() || !program || !Dm1F || !DataModule1)
        return;
    {
        // The inner block destroys the selection window before the program starts, which is why
        // its result is copied into members.
        TGroupUserSelF selection(*Dm1F, *DataModule1, this);
        selection.exec();
        if (selection.groupOpened()) {
            GroupOpened = true;
            CurGroupName = selection.groupName();
        }
    }
    if (GroupOpened)
        run(program);
    // Reached after an Abort or AppError too, since run() catches both, so the next item cannot
    // start on an old selection.
    GroupOpened = false;
    // run() resets the modes as well, but it is not called when the selection is cancelled.
    resetSearchModes();
}

void TFirstForm::N2Click()
{
    runAfterCompanySelection(m_programs.accountingMenu);
}

void TFirstForm::N3Click()
{
    runAfterCompanySelection(m_programs.personnelWindow);
}

void TFirstForm::N14Click()
{
    if (m_session.isLoggedIn()) {
        try {
            // Menu, clock and alert panel are not touched here: they change in the loggedOut
            // connection. If logging out fails, the error is shown and the click ends without
            // opening the login window.
            m_session.logOut();
        } catch (const Platform::AppError &error) {
            Platform::showError(error);
        }
        return;
    }
    // The menus come back only when the log-in succeeds, with the rights of that user.
    if (m_loginWindow) {
        // m_loginWindow is a QPointer and turns null when the window is destroyed. raise() and
        // activateWindow() serve the case where it is already open behind another window, which
        // show() would not bring forward.
        m_loginWindow->show();
        m_loginWindow->raise();
        m_loginWindow->activateWindow();
    }
}

void TFirstForm::N12Click()
{
    Platform::MessageService::Message question;
    question.text = s("خروج من النظام");
    question.title = s("خروج");
    question.buttons = Platform::MessageService::Buttons::YesNo;
    question.icon = Platform::MessageService::Icon::Question;
    // No is preset, so confirming by habit does not end the program.
    question.defaultAnswer = Platform::MessageService::Answer::No;
    question.isQuestion = true;
    if (Platform::messages().ask(question) == Platform::MessageService::Answer::Yes)
        m_session.endProgram();
}

bool TFirstForm::eventFilter(QObject *watched, QEvent *event)
{
    // The position is relative to the status bar and counted from its physical left edge, despite
    // the right-to-left layout: x = 199 opens the calendar, 200 does not. Presses on the panels
    // arrive too, because a plain QLabel ignores them and Qt passes them to the parent.
    if (watched == statusBar() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->position().x() < 200)
        run(m_programs.calendar);
    // The press still goes on to its normal handling after the calendar has been run.
    return QMainWindow::eventFilter(watched, event);
}

// Closing the window ends the program without the question that N12Click() asks.
void TFirstForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    m_session.endProgram();
}

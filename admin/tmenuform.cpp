/*
 * Builds the main window of an open company from the table in Admin::menuEntries(), which supplies
 * the menu bar, the popup menu and the strip of buttons. Clicks reach runEntry() with the entry's
 * name, most keys do too, and isAvailable() decides both what is greyed out and what runEntry()
 * lets through. The constructor only builds widgets; the first showEvent() reads the rights, opens
 * the shared tables, fills in the texts and queues the alerts. Closing disconnects the company and
 * payroll databases before the optional backup copy is made. The globals Dm1F and DataModule1 may
 * be null and are tested before use.
 */
#include "tmenuform.h"

#include "admin/autobackup.h"
#include "admin/menuentry.h"
#include "admin/menuwindows.h"
#include "admin/ttanbehatf.h"

#include "core/formsetup.h"
#include "core/picturepanel.h"
#include "core/programversion.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"

#include "platform/clock.h"
#include "platform/widgets/clockpanels.h"
#include "platform/errors.h"
#include "platform/keyboardreturn.h"
#include "platform/messageservice.h"
#include "platform/paths.h"
#include "platform/widgets/menubarkeys.h"
#include "platform/widgets/pathtext.h"
#include "platform/widgets/righttoleftmenu.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

TMenuForm *MenuForm = nullptr;

namespace {

using Admin::MenuEntry;

// The Arabic literals are stored as UTF-8, so they have to be decoded as such; QLatin1String is
// kept for plain ASCII names.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The background picture below the strip: a right click on it opens the popup menu.
class MenuBackground : public Core::PicturePanel
{
public:
    explicit MenuBackground(QWidget *parent)
        : Core::PicturePanel(Core::Picture::Menu, Core::PicturePanel::Fit::Stretch, parent)
    {
        setObjectName(QStringLiteral("Image2"));
    }

    // Receives the click in global coordinates, ready for QMenu::popup(). It may be left empty, in
    // which case a right click does nothing.
    std::function<void(const QPoint &)> onRightClick;

protected:
    // The base class is not called and the event is not ignored, so clicks on the picture end here
    // and do not travel up to the window.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::RightButton && onRightClick)
            onRightClick(event->globalPosition().toPoint());
    }
};

// Standard icon for a strip button, looked up by component name. The table is built on the first
// call and kept. A button missing from it gets the plain file icon, so a new button entry needs a
// line here to have a picture of its own.
QStyle::StandardPixmap pictureOf(const QString &button)
{
    static const QHash<QString, QStyle::StandardPixmap> pictures = {
        {QStringLiteral("SpeedButton1"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("SpeedButton2"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("SpeedButton3"), QStyle::SP_FileIcon},
        {QStringLiteral("SpeedButton11"), QStyle::SP_FileDialogListView},
        {QStringLiteral("SpeedButton12"), QStyle::SP_DirIcon},
        {QStringLiteral("SpeedButton10"), QStyle::SP_DriveHDIcon},
        {QStringLiteral("SpeedButton17"), QStyle::SP_DialogApplyButton},
        {QStringLiteral("SpeedButton15"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("SpeedButton13"), QStyle::SP_BrowserReload},
        {QStringLiteral("SpeedButton9"), QStyle::SP_DriveNetIcon},
        {QStringLiteral("SpeedButton6"), QStyle::SP_ComputerIcon},
        {QStringLiteral("SpeedButton7"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("SpeedButton8"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("SpeedButton4"), QStyle::SP_FileDialogStart},
        {QStringLiteral("SpeedButton5"), QStyle::SP_DirOpenIcon},
    };
    return pictures.value(button, QStyle::SP_FileIcon);
}

// The text of a menu or popup item: its caption and, after a tab, the key it shows.
QString itemText(const MenuEntry &entry)
{
    // Qt draws the text after a tab in the menu's shortcut column without registering a shortcut.
    // The key shown is therefore only a label; the window's function keys are handled in
    // keyPressEvent().
    return entry.keyShown.isEmpty() ? entry.caption
                                    : entry.caption + QLatin1Char('\t') + entry.keyShown;
}

} // namespace

TMenuForm::TMenuForm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MenuForm"));
    // The window frees itself after closing, so a pointer to it must not be kept past that;
    // MenuForm is cleared in closeEvent() for this reason.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(s("برنامج المحاسبة"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_panel = new QWidget(central);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setFixedHeight(63);
    // The strip is not in a layout, so the panel's own resize events are watched to keep it
    // centred.
    m_panel->installEventFilter(this);
    layout->addWidget(m_panel);
    auto *background = new MenuBackground(central);
    // Captures the window rather than the popup, because m_popup is created later, in
    // buildMenus(), and must be read at the time of the click.
    background->onRightClick = [this](const QPoint &point) { m_popup->popup(point); };
    m_background = background;
    layout->addWidget(m_background, 1);
    setCentralWidget(central);

    // The data folder in use, top left on the picture.
    m_folderLabel = new QLabel(m_background);
    m_folderLabel->setObjectName(QStringLiteral("Label3"));
    Platform::showPathLeftToRight(m_folderLabel);
    // White bold text on a shaded strip, readable on any picture.
    m_folderLabel->setStyleSheet(QStringLiteral(
        "color: white; font-weight: bold; background: rgba(0, 0, 0, 90); padding: 2px 6px;"));
    // The folder comes from the first source that has one: the data module's folder, then the
    // folder of the open company file, then the general data root.
    QString folder = DataModule1 ? DataModule1->DataFolder : QString();
    if (folder.isEmpty() && Dm1F && Dm1F->ADOAccnt.isOpen())
        folder = QFileInfo(Dm1F->ADOAccnt.path()).absolutePath();
    if (folder.isEmpty())
        folder = Platform::Paths::dataRoot();
    m_folderLabel->setText(QDir::toNativeSeparators(folder));
    // The label lies on the picture without a layout, so it must be sized to its text by hand.
    m_folderLabel->adjustSize();
    m_folderLabel->move(8, 8);

    buildMenus();
    Platform::giveMenuBarKeys(*this);
    new Platform::KeyboardReturn(this);
    buildStrip(m_panel);
    buildStatusBar();

    // Designed size, centred on the desktop, then sized as every new window is.
    resize(793, 566);
    if (QScreen *desktop = screen()) {
        QRect frame = geometry();
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
    Core::MyOnFormCreate(this);

    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &TMenuForm::tick);
    m_clock.start();
}

TMenuForm::~TMenuForm()
{
    // Deletion comes later than closing, and another menu may have been registered meanwhile; only
    // this window's own pointer is cleared.
    if (MenuForm == this)
        MenuForm = nullptr;
}

void TMenuForm::buildMenus()
{
    // Menus made so far, by name. Children look up their parent here and use the result without a
    // null test, so the table must list a menu before its sub-menus and items.
    QHash<QString, QMenu *> menus;
    // Every menu reads from the right, its columns too when it is taller than the screen.
    m_popup = new Platform::RightToLeftMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    // Registered like the other menus, so that popup items naming it as their parent are added by
    // the same code as menu items.
    menus.insert(m_popup->objectName(), m_popup);

    for (const MenuEntry &entry : Admin::menuEntries()) {
        switch (entry.kind) {
        case MenuEntry::Kind::Menu: {
            QMenu *menu = new Platform::RightToLeftMenu(entry.caption, menuBar());
            menuBar()->addMenu(menu);
            menu->setObjectName(entry.name);
            menu->menuAction()->setObjectName(entry.name);
            menus.insert(entry.name, menu);
            m_actions.insert(entry.name, menu->menuAction());
            break;
        }
        case MenuEntry::Kind::Submenu: {
            QMenu *parent = menus.value(entry.parent);
            QMenu *menu = new Platform::RightToLeftMenu(entry.caption, parent);
            parent->addMenu(menu);
            menu->setObjectName(entry.name);
            menu->menuAction()->setObjectName(entry.name);
            menus.insert(entry.name, menu);
            m_actions.insert(entry.name, menu->menuAction());
            break;
        }
        case MenuEntry::Kind::Item:
        case MenuEntry::Kind::PopupItem: {
            QAction *action = menus.value(entry.parent)->addAction(itemText(entry));
            action->setObjectName(entry.name);
            // A hidden item still gets an action in m_actions, but disableWhenEmpty() does not
            // count it as usable.
            action->setVisible(entry.visible);
            // The name is copied into the connection and the entry looked up again on each click,
            // so the rights in force at that moment decide.
            const QString name = entry.name;
            connect(action, &QAction::triggered, this, [this, name] { runEntry(name); });
            m_actions.insert(entry.name, action);
            break;
        }
        // Buttons have no place in the menus; buildStrip() reads the same table for them.
        case MenuEntry::Kind::Button:
            break;
        }
    }
}

void TMenuForm::buildStrip(QWidget *panel)
{
    auto *strip = new QGroupBox(panel);
    strip->setObjectName(QStringLiteral("GroupBox4"));
    // Fifteen buttons, as many as pictureOf() lists, need 15 * 48 + 14 * 2 + 8 = 756 pixels in the
    // layout and fit. A sixteenth would need 806, so the width has to grow with the number of
    // buttons.
    strip->setFixedSize(763, 53);
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    for (const MenuEntry &entry : Admin::menuEntries()) {
        if (entry.kind != MenuEntry::Kind::Button)
            continue;
        auto *button = new QToolButton(strip);
        button->setObjectName(entry.name);
        button->setToolTip(entry.caption);
        button->setCursor(Qt::PointingHandCursor);
        // Without focus on the buttons, Return and the function keys stay with the window and
        // reach keyPressEvent().
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        button->setFixedSize(48, 40);
        button->setIcon(style()->standardIcon(pictureOf(entry.name)));
        if (!entry.keyShown.isEmpty()) {
            button->setText(entry.keyShown);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            // The smaller icon leaves room for the key's text beneath it in the 40-pixel height.
            button->setIconSize(QSize(16, 16));
            // The key in red while the button can be used; a disabled one greys it out.
            button->setStyleSheet(QStringLiteral("QToolButton { font-weight: bold; }"
                                                 " QToolButton:enabled { color: red; }"));
        } else {
            button->setIconSize(QSize(28, 28));
        }
        const QString name = entry.name;
        connect(button, &QToolButton::clicked, this, [this, name] { runEntry(name); });
        layout->addWidget(button);
        m_buttons.insert(entry.name, button);
    }
    layout->addStretch();
    m_strip = strip;
}

void TMenuForm::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setLayoutDirection(Qt::RightToLeft);
    bar->setSizeGripEnabled(false);
    // A width of 0 means no fixed width: the version panel passes 0 with stretch 1 and takes the
    // room the other panels leave.
    auto panel = [bar](int width, int stretch) {
        auto *label = new QLabel(bar);
        label->setFrameShape(QFrame::StyledPanel);
        if (width > 0)
            label->setFixedWidth(width);
        bar->addWidget(label, stretch);
        return label;
    };
    // The date and time, then the weekday, each as wide as its widest text.
    m_clockPanels = new Platform::ClockPanels(bar);
    m_userPanel = panel(170, 0);
    m_versionPanel = panel(0, 1);
}

void TMenuForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window hidden and shown again gets another show event; the rights, tables, texts and
    // alerts belong to the first one only.
    if (m_shown)
        return;
    m_shown = true;
    // The designed width of 793 nearly fills an 800-pixel screen, so the window is maximized
    // there.
    if (DataModule1 && DataModule1->ScreenWidth == 800)
        setWindowState(windowState() | Qt::WindowMaximized);
    centreStrip();
    applyRights();
    if (Dm1F) {
        // Tables already active, or whose connection is closed, are passed over. A failure ends
        // the loop, leaving the later tables unopened, and is reported while the menu still comes
        // up.
        try {
            for (Platform::Dataset *table : {&Dm1F->TGroupOptions, &Dm1F->TUsers,
                                             &Dm1F->TUserFinance, &Dm1F->TUserFinDetail})
                if (table->connection() && table->connection()->isOpen() && !table->isActive())
                    table->open();
        } catch (const Platform::AppError &error) {
            Platform::messages().showMessage(error.userMessage().isEmpty() ? error.detail()
                                                                           : error.userMessage());
        }
    }
    // CurGroupName is written after construction, so the title can be completed only now.
    setWindowTitle(s("برنامج المحاسبة: [ ") + CurGroupName + s(" ]"));
    m_clockPanels->refresh();
    m_versionPanel->setText(s("الدفاتر إصدار : ") + Core::programVersion());
    m_userPanel->setText(Dm1F ? Dm1F->CurUserName : QString());
    // The user works in the menu once the alerts have been seen.
    QTimer::singleShot(0, this, &TMenuForm::showAlertsOnce);
}

void TMenuForm::applyRights()
{
    // Every entry but closing starts refused; only rights read from the users database grant.
    Admin::MenuRights refused;
    for (const MenuEntry &entry : Admin::menuEntries())
        if (entry.action != MenuEntry::Action::CloseMenu)
            refused.setEnabled(entry.name, false);
    // Set before the rights are read, so that without the data modules everything but closing
    // stays refused. A failed read returns to the same state.
    m_rights = refused;
    if (Dm1F && DataModule1) {
        try {
            m_rights = Admin::applyMenuSecurity(*Dm1F, *DataModule1);
        } catch (const Platform::AppError &error) {
            m_rights = refused;
            Platform::messages().showMessage(error.userMessage().isEmpty() ? error.detail()
                                                                           : error.userMessage());
        }
    }
    updateEnabledStates();
}

void TMenuForm::updateEnabledStates()
{
    // Each action first gets the state its own entry allows. This must come before the sub-menu
    // pass, which skips menus already disabled and could not switch one back on.
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(isEntryEnabled(it.key()));
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setEnabled(isEntryEnabled(it.key()));
    // A sub-menu with nothing usable in it shows disabled, as its items do.
    const auto menus = findChildren<QMenu *>();
    // Menus directly on the menu bar keep the state from their own entry, even when nothing inside
    // can be used.
    for (QMenu *menu : menus)
        if (menu != m_popup && !menuBar()->actions().contains(menu->menuAction()))
            disableWhenEmpty(menu);
}

bool TMenuForm::disableWhenEmpty(QMenu *menu)
{
    // A menu refused by its own entry stays disabled whatever it contains, and counts as unusable
    // for the menu around it.
    if (!menu->menuAction()->isEnabled())
        return false;
    bool usable = false;
    const auto actions = menu->actions();
    for (QAction *action : actions) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        // The recursive call stands before the "or" on purpose: the other way round, one usable
        // item would short-circuit it and leave the inner sub-menus unvisited.
        if (QMenu *inner = action->menu())
            usable = disableWhenEmpty(inner) || usable;
        else
            usable = usable || action->isEnabled();
    }
    menu->menuAction()->setEnabled(usable);
    return usable;
}

bool TMenuForm::isEntryEnabled(const QString &name) const
{
    // A name that is not in the table counts as disabled.
    const MenuEntry *entry = Admin::findMenuEntry(name);
    return entry && isAvailable(*entry);
}

bool TMenuForm::isAvailable(const MenuEntry &entry) const
{
    if (!m_rights.isEnabled(entry.name))
        return false;
    // The gate is tested by this same method, so a gate's own gate counts too, and one refusal
    // along the chain refuses the entry. A gate name missing from the table also refuses. Gates
    // must not form a circle, or the recursion would not end.
    if (!entry.gate.isEmpty()) {
        const MenuEntry *gate = Admin::findMenuEntry(entry.gate);
        if (!gate || !isAvailable(*gate))
            return false;
    }
    switch (entry.action) {
    case MenuEntry::Action::OpenWindow:
        return Admin::MenuWindows::contains(entry.window);
    // Only one step is followed: the target must itself open a registered window. An entry that
    // runs another RunEntry entry is unavailable.
    case MenuEntry::Action::RunEntry: {
        const MenuEntry *target = Admin::findMenuEntry(entry.runs);
        return target && target->action == MenuEntry::Action::OpenWindow
            && Admin::MenuWindows::contains(target->window);
    }
    default:
        return true;
    }
}

void TMenuForm::runEntry(const QString &name)
{
    const MenuEntry *entry = Admin::findMenuEntry(name);
    if (!entry || !isAvailable(*entry))
        return;
    // Platform::Abort ends the action without a message. An AppError is shown by its user message,
    // or by its detail when that is empty.
    try {
        switch (entry->action) {
        case MenuEntry::Action::None:
            return;
        case MenuEntry::Action::CloseMenu:
            if (QWidget *launcher = parentWidget())
                launcher->show();
            // closeEvent() runs inside this call, the backup included; the object itself is
            // deleted later, from the event loop.
            close();
            return;
        case MenuEntry::Action::ShowPopup:
            openPopupAt(entry->popupAt);
            return;
        case MenuEntry::Action::RunEntry:
            // From here on the target's window and requirement apply. It cannot be null, since
            // isAvailable() has already found it.
            entry = Admin::findMenuEntry(entry->runs);
            break;
        case MenuEntry::Action::OpenWindow:
            break;
        }
        // The flag is read from the Users table at each click, separately from the rights loaded
        // when the menu was shown. A user without it gets no message.
        if (entry->requirement == MenuEntry::Requirement::Administrator && !userFlag("Admin"))
            return;
        if (entry->requirement == MenuEntry::Requirement::PayrollFlag && !userFlag("Payroll"))
            return;
        if (DataModule1)
            Admin::openMenuEntry(*entry, this, CurGroupName, *DataModule1);
    } catch (const Platform::Abort &) {
    } catch (const Platform::AppError &error) {
        Platform::messages().showMessage(error.userMessage().isEmpty() ? error.detail()
                                                                       : error.userMessage());
    }
}

bool TMenuForm::userFlag(const char *column) const
{
    if (!Dm1F || !Dm1F->ADOGroupsUsers.isOpen())
        return false;
    // A column name cannot be bound as a parameter, so it is joined into the SQL text; pass only
    // fixed names from the code. The user's code is bound.
    return Dm1F->ADOGroupsUsers
        .scalar(QStringLiteral("SELECT ") + QLatin1String(column)
                    + QStringLiteral(" FROM Users WHERE Code = :user"),
                {{QStringLiteral("user"), Dm1F->CurUserCode}})
        .toBool();
}

void TMenuForm::openPopupAt(const QPoint &point)
{
    // Takes a point in this window's coordinates, unlike the background's right click, which
    // already has a global one.
    m_popup->popup(mapToGlobal(point));
}

void TMenuForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    centreStrip();
}

bool TMenuForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && event->type() == QEvent::Resize)
        centreStrip();
    return QMainWindow::eventFilter(watched, event);
}

void TMenuForm::centreStrip()
{
    // The panel's event filter is installed before the strip exists, so a resize may arrive with
    // m_strip still null.
    if (!m_strip || !m_panel)
        return;
    // With a panel 793 wide, the 763-wide strip starts at 15, and at 5 from the top (63 - 53,
    // halved). On a panel narrower than the strip the result is negative and becomes 0, so it is
    // the right end that gets cut off.
    const int left = qRound((m_panel->width() - m_strip->width()) / 2.0);
    m_strip->move(qMax(0, left), (m_panel->height() - m_strip->height()) / 2);
}

void TMenuForm::tick()
{
    // Written again each second, so a change of the current user shows without further notice.
    m_userPanel->setText(Dm1F ? Dm1F->CurUserName : QString());
}

void TMenuForm::keyPressEvent(QKeyEvent *event)
{
    auto runWhenEnabled = [this](const char *item) {
        if (isEntryEnabled(QLatin1String(item)))
            runEntry(QLatin1String(item));
    };
    switch (event->key()) {
    case Qt::Key_F2:
        runWhenEnabled("N106");
        break;
    case Qt::Key_F3:
        runWhenEnabled("N107");
        break;
    case Qt::Key_F11:
        runWhenEnabled("N121");
        break;
    case Qt::Key_F4:
        // No test is needed beforehand, because runEntry() makes the same availability check
        // itself.
        runEntry(QStringLiteral("SpeedButton6"));
        break;
    case Qt::Key_F5:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        runWhenEnabled("SpeedButton2");
        break;
    case Qt::Key_F8:
        openPopupAt(QPoint(700, 150));
        break;
    default:
        // Other keys go to the base class, which decides whether they are accepted; the return
        // skips the accept() below. The keys handled above count as used even when their entry is
        // disabled.
        QMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TMenuForm::showAlertsOnce()
{
    // This runs from the event loop after the first show, so the window may have been closed in
    // between.
    if (!DataModule1 || m_closed)
        return;
    // One of the four options is enough to bring up the alerts window.
    if (!(DataModule1->DueChequeAlert || DataModule1->GrpInvMinRepShow
          || DataModule1->GrpInvMaxRepShow || DataModule1->GrpExpDateShow))
        return;
    if (!TanbehatF)
        TanbehatF = new TTanbehatF(this);
    TanbehatF->exec();
}

void TMenuForm::closeEvent(QCloseEvent *event)
{
    // A second close event must not disconnect the company or make the backup again.
    if (!m_closed) {
        m_closed = true;
        m_clock.stop();
        closeCompany();
    }
    // Cleared already here, because the destructor runs only later and the closed menu must not be
    // found through MenuForm in the meantime.
    if (MenuForm == this)
        MenuForm = nullptr;
    event->accept();
}

void TMenuForm::closeCompany()
{
    if (!Dm1F)
        return;
    Platform::Connection &company = Dm1F->ADOAccnt;
    // A company opened read-only leaves the path empty and so gets no backup. The path is taken
    // before close(), while the connection is still open.
    const bool ownFile = company.isOpen() && !company.isReadOnly();
    const QString companyFile = ownFile ? company.path() : QString();
    // The connection is closed before the copy is made, so the backup works on a file this
    // connection no longer writes to.
    company.close();
    Dm1F->ADOPAYROLL.close();

    if (!DataModule1 || !DataModule1->AutoBackUp || companyFile.isEmpty())
        return;
    // Without a company code, the file name up to its last dot stands in for it: "12.x" gives
    // "12".
    const QString code = Dm1F->CurGroupCode.isEmpty() ? QFileInfo(companyFile).completeBaseName()
                                                      : Dm1F->CurGroupCode;
    const Admin::AutoBackup::Result result = Admin::AutoBackup::backupCompanyFile(
        companyFile, code, DataModule1->BackUpDrive, Platform::Clock::today());
    // A failed backup is only reported; closeEvent() goes on to accept the closing.
    if (!result.ok)
        Platform::messages().critical(Admin::AutoBackup::failureMessage(result));
}

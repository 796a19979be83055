/*
 * Turns a table of menu entries into menus, a button strip and a popup menu, and runs the chosen
 * entry by its name. buildMenus() and buildButtons() file what they create under the entry names,
 * so updateEnabledStates() can enable or grey each one by asking isEntryEnabled(). The rights are
 * read on the first show; until then isEntryEnabled() answers false and runEntry() does nothing.
 * Closing works from the outside in: the windows opened from here first, then the personnel
 * datasets, then the window itself.
 */
#include "twmain.h"

#include "personnel/personnelrights.h"
#include "personnel/tdm_workers.h"

#include "admin/menuwindows.h"
#include "core/formsetup.h"
#include "core/picturepanel.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/clock.h"
#include "platform/widgets/clockpanels.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/keyboardreturn.h"
#include "platform/messageservice.h"
#include "platform/paths.h"
#include "platform/widgets/menubarkeys.h"
#include "platform/widgets/pathtext.h"
#include "platform/widgets/righttoleftmenu.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Cleared both on closing and in the destructor, each time only if it still points to that window,
// so the late deletion of an old window cannot wipe the pointer to a newer one.
TWmain *Wmain = nullptr;

namespace {

using Admin::MenuEntry;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Qt shows the text after a tab in the shortcut column of a menu without making it a working
// shortcut; the keys themselves are handled in keyPressEvent().
QString itemText(const MenuEntry &entry)
{
    return entry.keyShown.isEmpty() ? entry.caption
                                    : entry.caption + QLatin1Char('\t') + entry.keyShown;
}

// A button missing from the table gets the plain file icon, so a new entry still shows a picture.
QStyle::StandardPixmap pictureOf(const QString &button)
{
    static const QHash<QString, QStyle::StandardPixmap> pictures = {
        {QStringLiteral("CalculatorButton"), QStyle::SP_ComputerIcon},
        {QStringLiteral("CalendarButton"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("LedgerButton"), QStyle::SP_FileIcon},
        {QStringLiteral("ReportsButton"), QStyle::SP_FileDialogStart},
    };
    return pictures.value(button, QStyle::SP_FileIcon);
}

} // namespace

TWmain::TWmain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Wmain"));
    // Qt deletes the window after an accepted close, so it must be created with new, and pointers
    // to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(s("شؤون الموظفين"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *strip = new QWidget(central);
    strip->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(strip);
    auto *background = new Core::PicturePanel(Core::Picture::Personnel,
                                              Core::PicturePanel::Fit::Stretch, central);
    background->setObjectName(QStringLiteral("Image1"));
    background->setContextMenuPolicy(Qt::CustomContextMenu);
    // m_popup is still null here, as buildMenus() creates it further down; the handler reads the
    // member only when the user asks for the menu.
    connect(background, &QWidget::customContextMenuRequested, this,
            [this, background](const QPoint &point) { m_popup->popup(background->mapToGlobal(point)); });
    layout->addWidget(background, 1);
    setCentralWidget(central);

    // The data folder in use, top left on the picture.
    m_folderLabel = new QLabel(background);
    m_folderLabel->setObjectName(QStringLiteral("Label3"));
    Platform::showPathLeftToRight(m_folderLabel);
    m_folderLabel->setStyleSheet(QStringLiteral(
        "color: white; font-weight: bold; background: rgba(0, 0, 0, 90); padding: 2px 6px;"));
    // Three sources in order: the folder the data module holds, the folder of the open accounts
    // database, and the program's data root. For a database at /data/firm/a.db the second one
    // gives /data/firm.
    QString folder = DataModule1 ? DataModule1->DataFolder : QString();
    if (folder.isEmpty() && Dm1F && Dm1F->ADOAccnt.isOpen())
        folder = QFileInfo(Dm1F->ADOAccnt.path()).absolutePath();
    if (folder.isEmpty())
        folder = Platform::Paths::dataRoot();
    m_folderLabel->setText(QDir::toNativeSeparators(folder));
    // The label lies on the picture outside any layout, so it has to be sized and placed by hand
    // after its text is set.
    m_folderLabel->adjustSize();
    m_folderLabel->move(8, 8);

    buildMenus();
    Platform::giveMenuBarKeys(*this);
    new Platform::KeyboardReturn(this);
    buildButtons(strip);
    buildStatusBar();
    resize(793, 566);
    Core::MyOnFormCreate(this);

    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &TWmain::tick);
    m_clock.start();
}

TWmain::~TWmain()
{
    if (Wmain == this)
        Wmain = nullptr;
}

// Walks the table once, so a menu must come before its own submenus and items: menus.value() gives
// null for a parent not yet inserted, and the result is used at once.
void TWmain::buildMenus()
{
    QHash<QString, QMenu *> menus;
    // A window opened from a menu by the keys leaves the keyboard with the menu bar, which keeps
    // it once that window has closed: the window's keys are taken there too.
    menuBar()->installEventFilter(this);
    // Every menu reads from the right and opens its submenus to its left.
    m_popup = new Platform::RightToLeftMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    // Filed like the other menus, so popup items find it through their parent name.
    menus.insert(m_popup->objectName(), m_popup);
    for (const MenuEntry &entry : Personnel::personnelMenuEntries()) {
        switch (entry.kind) {
        case MenuEntry::Kind::Menu:
        case MenuEntry::Kind::Submenu: {
            QWidget *owner = entry.kind == MenuEntry::Kind::Menu
                ? static_cast<QWidget *>(menuBar())
                : menus.value(entry.parent);
            QMenu *menu = new Platform::RightToLeftMenu(entry.caption, owner);
            if (entry.kind == MenuEntry::Kind::Menu)
                menuBar()->addMenu(menu);
            else
                menus.value(entry.parent)->addMenu(menu);
            menu->setObjectName(entry.name);
            menu->menuAction()->setObjectName(entry.name);
            menus.insert(entry.name, menu);
            // A menu's own action is filed too, so the rights can grey a whole menu as well as a
            // single item.
            m_actions.insert(entry.name, menu->menuAction());
            // Opening a menu shows its items as the rights leave them; it never enables an
            // item that its own right disables.
            connect(menu, &QMenu::aboutToShow, this, &TWmain::updateEnabledStates);
            break;
        }
        case MenuEntry::Kind::Item:
        case MenuEntry::Kind::PopupItem: {
            QAction *action = menus.value(entry.parent)->addAction(itemText(entry));
            action->setObjectName(entry.name);
            // The handler keeps a copy of the name, not the entry, and runEntry() looks the entry
            // up again at the click, under the rights that hold then.
            const QString name = entry.name;
            connect(action, &QAction::triggered, this, [this, name] { runEntry(name); });
            m_actions.insert(entry.name, action);
            break;
        }
        // Buttons belong to the strip and are made by buildButtons() from the same table.
        case MenuEntry::Kind::Button:
            break;
        }
    }
}

void TWmain::buildButtons(QWidget *strip)
{
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    for (const MenuEntry &entry : Personnel::personnelMenuEntries()) {
        if (entry.kind != MenuEntry::Kind::Button)
            continue;
        auto *button = new QToolButton(strip);
        button->setObjectName(entry.name);
        button->setToolTip(entry.caption);
        // A click on the strip leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        button->setIcon(style()->standardIcon(pictureOf(entry.name)));
        button->setIconSize(QSize(24, 24));
        button->setFixedSize(48, 40);
        // The button size is fixed at 48 by 40, so an entry that shows its key gets a smaller
        // icon, 16 instead of 24, to leave room for the text below it.
        if (!entry.keyShown.isEmpty()) {
            button->setText(entry.keyShown);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setIconSize(QSize(16, 16));
            button->setStyleSheet(QStringLiteral("QToolButton { color: red; font-weight: bold; }"));
        }
        const QString name = entry.name;
        connect(button, &QToolButton::clicked, this, [this, name] { runEntry(name); });
        layout->addWidget(button);
        m_buttons.insert(entry.name, button);
    }
    layout->addStretch();
}

void TWmain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    // A width of 0 means no fixed width: the version panel is made with width 0 and stretch 1 and
    // takes the space the others leave, while the user panel stays at 170.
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
    panel(60, 0);
    m_versionPanel = panel(0, 1);
}

// The base class sees each show event, but the rest runs on the first one only, so hiding and
// showing the window does not read the rights again.
void TWmain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Adds the maximized flag to the present state and keeps the other flags. At 793 wide the
    // window nearly fills such a screen anyway.
    if (DataModule1 && DataModule1->ScreenWidth == 800)
        setWindowState(windowState() | Qt::WindowMaximized);
    applyRights();
    m_clockPanels->refresh();
    m_versionPanel->setText(QApplication::applicationDisplayName() + QLatin1Char(' ')
                            + QCoreApplication::applicationVersion());
    // The program's name and version show whole however narrow the window is made.
    m_versionPanel->setMinimumWidth(m_versionPanel->sizeHint().width());
    m_userPanel->setText(Dm1F ? Dm1F->CurUserName : QString());
}

// Without the data module the rights are those of a user with empty lists, not full rights. The
// states are refreshed straight away, because the menus and buttons were built before any rights
// were known.
void TWmain::applyRights()
{
    const Personnel::PersonnelRights rights = Dm1F ? Personnel::PersonnelRights::read(*Dm1F)
                                                   : Personnel::PersonnelRights::user({}, {});
    m_rights = std::make_unique<Personnel::PersonnelMenuRights>(rights);
    updateEnabledStates();
}

// Also runs each time a menu is about to open, so items follow the present answer of
// isEntryEnabled() rather than the one at start-up.
void TWmain::updateEnabledStates()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(isEntryEnabled(it.key()));
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setEnabled(isEntryEnabled(it.key()));
}

// An entry must pass each test in turn, and an unknown name or rights not yet read give false.
bool TWmain::isEntryEnabled(const QString &name) const
{
    const MenuEntry *entry = Personnel::findPersonnelMenuEntry(name);
    if (!entry || !m_rights || !m_rights->isEnabled(name))
        return false;
    // Follows the gate entry by the same tests, including that entry's own gate. If A is gated by
    // B and the rights refuse B, A is off even when its own right is granted. Gates must not form
    // a circle, or the calls would not end.
    if (!entry->gate.isEmpty() && !isEntryEnabled(entry->gate))
        return false;
    if (entry->action == MenuEntry::Action::OpenWindow)
        return Admin::MenuWindows::contains(entry->window);
    // An item without an action would do nothing when chosen, so it is greyed; a menu without one
    // passes, since opening is its purpose.
    if (entry->kind == MenuEntry::Kind::Item && entry->action == MenuEntry::Action::None)
        return false;
    return true;
}

// Tests the entry again instead of relying on a greyed control, because keyPressEvent() calls this
// directly for F2 and F4.
void TWmain::runEntry(const QString &name)
{
    const MenuEntry *entry = Personnel::findPersonnelMenuEntry(name);
    if (!entry || !isEntryEnabled(name))
        return;
    // An Abort ends the action without a message. An AppError is shown with its user message or,
    // when that is empty, with its detail. Other exceptions are not caught here.
    try {
        switch (entry->action) {
        case MenuEntry::Action::None:
        case MenuEntry::Action::RunEntry:
            return;
        case MenuEntry::Action::CloseMenu:
            askToLeave();
            return;
        case MenuEntry::Action::ShowPopup:
            // Opens below the button of that name if there is one, otherwise at half the width and
            // a third of the height: at 793 by 566 that is the point 396, 188.
            if (QToolButton *shown = m_buttons.value(name))
                m_popup->popup(shown->mapToGlobal(QPoint(0, shown->height())));
            else
                m_popup->popup(mapToGlobal(QPoint(width() / 2, height() / 3)));
            return;
        // Leaves the switch for the code below, which opens windows only and needs DataModule1.
        case MenuEntry::Action::OpenWindow:
            break;
        }
        if (!DataModule1)
            return;
        if (entry->window == QLatin1String("TINVBRNCH")) {
            // The code-table window edits the personnel data module's own dataset of the list,
            // so that what it saves is what the employee file's lookups show.
            DataModule1->DocType = entry->docType;
            // The entry's values go to the window by name. When the one called CodeTable names a
            // dataset of DM_WORKERS, a pointer to that dataset is added; otherwise the window
            // receives the plain values alone. The pointer passes no ownership.
            QVariantMap lists;
            for (const MenuEntry::HandOver &value : entry->handOver)
                lists.insert(value.name, value.value);
            if (DM_WORKERS)
                if (Platform::Dataset *list =
                        DM_WORKERS->findDataset(lists.value(QStringLiteral("CodeTable")).toString()))
                    lists.insert(QStringLiteral("CodeDataset"), QVariant::fromValue<QObject *>(list));
            Admin::openRegisteredWindow(entry->window, this, entry->tag.value_or(0),
                                        entry->captionFor(CurGroupName), lists);
            return;
        }
        Admin::openMenuEntry(*entry, this, CurGroupName, *DataModule1);
    } catch (const Platform::Abort &) {
    } catch (const Platform::AppError &error) {
        Platform::messages().showMessage(error.userMessage().isEmpty() ? error.detail()
                                                                       : error.userMessage());
    }
}

void TWmain::askToLeave()
{
    Platform::MessageService::Message question;
    question.text = s("هل تريد الخروج ؟");
    question.title = s("تأكيد الخروج");
    question.buttons = Platform::MessageService::Buttons::YesNo;
    question.icon = Platform::MessageService::Icon::Stop;
    // No is the default, so pressing Enter by habit does not leave the program.
    question.defaultAnswer = Platform::MessageService::Answer::No;
    question.isQuestion = true;
    // A Yes only starts the closing; closeEvent() can still refuse it when another window stays
    // open. Closing from the title bar goes straight there without this question.
    if (Platform::messages().ask(question) == Platform::MessageService::Answer::Yes)
        close();
}

// Runs every second so that a change of the current user shows without reopening the window.
void TWmain::tick()
{
    m_userPanel->setText(Dm1F ? Dm1F->CurUserName : QString());
}

// Acts only when this window becomes the active one, and opens the options only if their
// connection is open and they are closed. A failure is dropped, since merely switching windows
// should not raise a message; the next activation tries again.
void TWmain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !Dm1F)
        return;
    // The report headers of the windows opened from here come from the company's options.
    Platform::Dataset &options = Dm1F->TGroupOptions;
    try {
        if (options.connection() && options.connection()->isOpen() && !options.isActive())
            options.open();
    } catch (const Platform::AppError &) {
    }
}

void TWmain::keyPressEvent(QKeyEvent *event)
{
    // Keys with a modifier are left to Qt, so combinations such as Alt with F4 keep their usual
    // meaning.
    if (event->modifiers() != Qt::NoModifier) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        askToLeave();
        break;
    case Qt::Key_F8:
        m_popup->popup(mapToGlobal(QPoint(width() / 2, height() / 3)));
        break;
    case Qt::Key_F4:
        runEntry(QStringLiteral("PopupCalculator"));
        break;
    case Qt::Key_F2:
        runEntry(QStringLiteral("PopupLedger"));
        break;
    // Returns before the accept() below, so keys not handled here keep the result the base class
    // gave them.
    default:
        QMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Calls keyPressEvent() itself and returns true, so the menu bar does not handle the key a second
// time. The keys listed must match the cases there: one added only there would not work while the
// menu bar has the keyboard.
bool TWmain::eventFilter(QObject *watched, QEvent *event)
{
    // The menu bar with the keyboard but no menu title chosen (Alt not pressed): Esc and the
    // F-keys are the window's, as everywhere else in it.
    if (watched == menuBar() && event->type() == QEvent::KeyPress && !menuBar()->activeAction()) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier
            && (key->key() == Qt::Key_Escape || key->key() == Qt::Key_F8
                || key->key() == Qt::Key_F4 || key->key() == Qt::Key_F2)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Closes the windows opened from here that are still open, each its own way; false when one
// of them stays open (its save was refused).
bool TWmain::closeOwnWindows()
{
    const QList<QWidget *> children = findChildren<QWidget *>();
    for (QWidget *child : children) {
        // The search returns every descendant, down to single labels and buttons; only visible
        // top-level windows are to be closed.
        if (!child->isWindow() || !child->isVisible())
            continue;
        // Closing may delete the window, and QPointer then becomes null. A window that is gone or
        // hidden counts as closed; one still visible has refused, and the remaining ones are not
        // tried.
        QPointer<QWidget> window(child);
        window->close();
        if (window && window->isVisible())
            return false;
    }
    return true;
}

void TWmain::closeEvent(QCloseEvent *event)
{
    // The windows close first because they may still save through the datasets closed after them.
    // On a refusal nothing else has changed: the clock runs on and a later attempt begins again.
    if (!m_closed) {
        if (!closeOwnWindows()) {
            event->ignore();
            return;
        }
        m_closed = true;
        m_clock.stop();
        // An error while closing the datasets is dropped, so it cannot keep the window open.
        if (DM_WORKERS) {
            try {
                DM_WORKERS->closeAll();
            } catch (const Platform::AppError &) {
            }
        }
    }
    // Cleared now and not left to the destructor, which runs only when Qt gets to the deferred
    // deletion; meanwhile nobody should find a closed window through the pointer.
    if (Wmain == this)
        Wmain = nullptr;
    event->accept();
}

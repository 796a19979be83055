/*
 * Opens the windows behind the menu's entries. Window classes are registered by name in one shared
 * table; opening an entry looks its class up, runs the table checks, obtains the window, writes
 * the entry's settings into it and finally shows it. The settings go in before the window is shown
 * because a modal run blocks until it closes, and the window may be gone by then. Other windows
 * can open a registered class directly, without the checks and settings of an entry.
 */
#include "menuwindows.h"

#include "core/tdatamodule1.h"

#include "platform/dataset.h"
#include "platform/keyboardholder.h"
#include "platform/messageservice.h"
#include "platform/widgets/formwindow.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace Admin {

namespace {

// A local static is built on first use, so a registration made while other globals are still being
// initialized finds the table ready, whatever the order of initialization.
QHash<QString, MenuWindow> &registry()
{
    static QHash<QString, MenuWindow> windows;
    return windows;
}

// Ends a modal run when its window is hidden (closed) or destroyed; lives for one run.
class CloseWatcher : public QObject
{
public:
    // `loop` is held by reference and must outlive the watcher, so the caller declares it first.
    CloseWatcher(QWidget *window, QEventLoop &loop)
        : m_window(window)
        , m_loop(loop)
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    }
    ~CloseWatcher() override
    {
        // A window that deletes itself on closing is gone before the watcher; the QPointer is then
        // null and there is no filter to remove.
        if (m_window)
            m_window->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Minimizing can also deliver a Hide event, but the widget still counts as visible then,
        // so the run goes on.
        if (event->type() == QEvent::Hide && !static_cast<QWidget *>(watched)->isVisible())
            m_loop.quit();
        // The event is only observed; the window still has to handle it itself.
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QEventLoop &m_loop;
};

// The main data module's variables an entry may hand over, by name.
int *stateVariable(TDataModule1 &dataModule, const QString &name)
{
    if (name == QLatin1String("AcSearchClassif"))
        return &dataModule.AcSearchClassif;
    if (name == QLatin1String("InSearchTypeAll"))
        return &dataModule.InSearchTypeAll;
    // The caller skips a value whose name is not known here, without a message.
    return nullptr;
}

// Makes `page` the current page of the page control holding it.
void activatePage(QWidget *page)
{
    // A QTabWidget keeps its pages in an inner QStackedWidget, so that stack is the first ancestor
    // met. It is passed over and the walk goes on to the tab widget, which keeps its tab bar in
    // step with the page. Only a stack that stands alone is switched directly.
    for (QWidget *parent = page->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(parent)) {
            tabs->setCurrentWidget(page);
            return;
        }
        auto *stack = qobject_cast<QStackedWidget *>(parent);
        if (stack && stack->indexOf(page) >= 0
            && !qobject_cast<QTabWidget *>(stack->parentWidget())) {
            stack->setCurrentWidget(page);
            return;
        }
    }
}

void applyControl(QWidget *window, const MenuEntry::ControlSetting &setting,
                  const TDataModule1 &dataModule)
{
    using Change = MenuEntry::ControlSetting::Change;
    // Handled before the lookup below, which finds only widgets and would miss a component such as
    // a query.
    if (setting.change == Change::SetTag) {
        // The component may be a query or a button as well as a box.
        if (QObject *component = window->findChild<QObject *>(setting.control))
            component->setProperty("Tag", setting.index);
        else
            qWarning("menu: %s has no component %s", window->metaObject()->className(),
                     qPrintable(setting.control));
        return;
    }
    QWidget *control = window->findChild<QWidget *>(setting.control);
    if (!control) {
        // A missing control is logged and skipped; the entry's other settings are still applied
        // and the window still opens.
        qWarning("menu: %s has no control %s", window->metaObject()->className(),
                 qPrintable(setting.control));
        return;
    }
    switch (setting.change) {
    case Change::Show:
        control->setVisible(true);
        break;
    case Change::Hide:
        control->setVisible(false);
        break;
    case Change::ShowWithSubStores:
        control->setVisible(dataModule.UseSubStores);
        break;
    case Change::SetTitle:
        if (auto *box = qobject_cast<QGroupBox *>(control))
            box->setTitle(setting.text);
        else if (auto *label = qobject_cast<QLabel *>(control))
            label->setText(setting.text);
        else
            control->setWindowTitle(setting.text);
        break;
    case Change::ActivatePage:
        activatePage(control);
        break;
    case Change::PageIndex:
        if (auto *tabs = qobject_cast<QTabWidget *>(control))
            tabs->setCurrentIndex(setting.index);
        else if (auto *stack = qobject_cast<QStackedWidget *>(control))
            stack->setCurrentIndex(setting.index);
        break;
    // Dealt with before the switch, so this case is not reached.
    case Change::SetTag:
        break;
    case Change::FirstEntry:
        // An empty box has no entry 0 to select and is left as it is.
        if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->count() > 0)
            combo->setCurrentIndex(0);
        break;
    }
}

// Opens the entry's tables; false (after the message) when one it checks is empty. Tables
// not kept open are closed again whatever the outcome.
bool passChecks(const MenuEntry &entry, TDataModule1 &dataModule)
{
    bool passed = true;
    QList<std::pair<Platform::Dataset *, bool>> opened;   // with whether it stays open
    for (const MenuEntry::TableCheck &check : entry.checks) {
        // A check with a question runs that query instead of opening a table, and fails when no
        // valid value comes back. The first failure ends the loop, so the user sees one message at
        // most.
        if (!check.question.isEmpty()) {
            if (!dataModule.connection().scalar(check.question).isValid()) {
                Platform::messages().showMessage(check.emptyMessage);
                passed = false;
                break;
            }
            continue;
        }
        Platform::Dataset *table = dataModule.findDataset(check.table);
        if (!table) {
            qWarning("menu: the main data module has no table %s", qPrintable(check.table));
            continue;
        }
        if (!table->isActive())
            table->open();
        opened.append({table, check.keepOpen});
        // Without a message the table is only opened, and being empty does not count as a failure.
        if (!check.emptyMessage.isEmpty() && table->isEmpty()) {
            Platform::messages().showMessage(check.emptyMessage);
            passed = false;
            break;
        }
    }
    // A failure closes the tables marked to stay open too. Example: the first table has keepOpen,
    // the second is empty and has a message; the message appears, both are closed and the entry
    // does not open.
    for (const auto &[table, keepOpen] : opened)
        if (!passed || !keepOpen)
            table->close();
    return passed;
}

// NotWritten leaves the value from earlier use in place.
void writeType(const MenuEntry &entry, TDataModule1 &dataModule)
{
    if (entry.docType != MenuEntry::NotWritten)
        dataModule.DocType = entry.docType;
    if (entry.docSide != MenuEntry::NotWritten)
        dataModule.DocSide = entry.docSide;
}

} // namespace

namespace MenuWindows {

// Registering a name again replaces its earlier window.
void add(const QString &windowClass, MenuWindow window)
{
    registry().insert(windowClass, std::move(window));
}

void remove(const QString &windowClass)
{
    registry().remove(windowClass);
}

bool contains(const QString &windowClass)
{
    return registry().contains(windowClass);
}

// The pointer leads into the table itself and holds only until the next add or remove, so use it
// at once and do not keep it.
const MenuWindow *find(const QString &windowClass)
{
    const auto found = registry().constFind(windowClass);
    return found == registry().cend() ? nullptr : &found.value();
}

} // namespace MenuWindows

bool openMenuEntry(const MenuEntry &entry, QWidget *owner, const QString &companyName,
                   TDataModule1 &dataModule)
{
    const MenuWindow *target = MenuWindows::find(entry.window);
    if (!target || !target->instance)
        return false;
    if (!passChecks(entry, dataModule))
        return false;
    // Written here, the type is already in place when the window's constructor runs; with
    // typeAfterCreation the constructor still sees the old values.
    if (!entry.typeAfterCreation)
        writeType(entry, dataModule);

    QWidget *window = target->instance(owner, entry.newEachTime);
    if (entry.typeAfterCreation)
        writeType(entry, dataModule);
    // The target has shown itself, so this counts as opened, but there is no window to take the
    // remaining settings.
    if (!window)
        return true;

    if (entry.tag)
        window->setProperty("Tag", *entry.tag);
    if (!entry.windowCaption.isEmpty())
        window->setWindowTitle(entry.captionFor(companyName));
    for (const MenuEntry::HandOver &value : entry.handOver) {
        if (value.target == MenuEntry::HandOver::Target::Window) {
            window->setProperty(value.name.toLatin1().constData(), value.value);
        } else if (int *variable = stateVariable(dataModule, value.name)) {
            *variable = value.value.toInt();
        }
    }
    for (const MenuEntry::ControlSetting &setting : entry.controls)
        applyControl(window, setting, dataModule);
    // Runs last so that it can read what was written above; the formWindow registration, for one,
    // copies the "Tag" property into the form here.
    if (target->prepare)
        target->prepare(window, entry);

    showMenuWindow(window, entry.modeless);
    return true;
}

bool openRegisteredWindow(const QString &windowClass, QWidget *owner, int tag,
                          const QString &caption)
{
    return openRegisteredWindow(windowClass, owner, tag, caption, {});
}

// Unlike a menu entry, a null instance counts as not shown here, and an existing single instance
// is always reused.
bool openRegisteredWindow(const QString &windowClass, QWidget *owner, int tag,
                          const QString &caption, const QVariantMap &properties)
{
    const MenuWindow *target = MenuWindows::find(windowClass);
    if (!target || !target->instance)
        return false;
    QWidget *window = target->instance(owner, false);
    if (!window)
        return false;
    window->setProperty("Tag", tag);
    // The registered prepare step needs a menu entry and is not run here, so the form gets its tag
    // directly.
    if (auto *form = qobject_cast<Platform::FormWindow *>(window))
        form->setTag(tag);
    if (!caption.isEmpty())
        window->setWindowTitle(caption);
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        window->setProperty(it.key().toLatin1().constData(), it.value());
    showMenuWindow(window, false);
    return true;
}

void showMenuWindow(QWidget *window, bool modeless)
{
    // A widget with a parent would otherwise appear inside its owner; the flag makes it a window
    // of its own while the owner stays its parent.
    if (!window->isWindow())
        window->setWindowFlag(Qt::Window, true);
    if (modeless) {
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    // The window it was opened from has the keyboard again once it has closed, also where the
    // display gives it no window (X11 without a window manager): the keys the person types next
    // are its keys.
    const Platform::KeyboardHolder opener;
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->exec();
        opener.giveBack();
        return;
    }
    QPointer<QWidget> guard(window);
    // Declared before the watcher, so the watcher is destroyed first and never holds a dead loop.
    QEventLoop loop;
    CloseWatcher watcher(window, loop);
    // Modality has to be set before showing; on a visible window it has no effect until the window
    // is shown again.
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    // The window may close or delete itself while being shown. A quit sent before exec is lost, so
    // starting the loop then would wait for a close that has already happened.
    if (guard && guard->isVisible())
        loop.exec(QEventLoop::DialogExec);
    opener.giveBack();
}

} // namespace Admin

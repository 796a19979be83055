#pragma once

#include "admin/menuentry.h"
#include "platform/widgets/formwindow.h"
#include "platform/widgets/singleinstance.h"

#include <QString>
#include <QVariantMap>

#include <functional>

class QWidget;
class TDataModule1;

namespace Admin {

// A window the accounting menu can open. Each window registers itself under the window
// class name the menu table gives ("Tbillform", "Tbilist", "TINVBRNCH"), usually at program
// start; an entry whose window is not registered is shown disabled.
struct MenuWindow
{
    // The window's single instance, created into it when empty (a new window each time when
    // `newEachTime`), owned by `owner`. The window frees itself and empties its instance when
    // it closes. May return nullptr when the target shows itself (a calculator).
    std::function<QWidget *(QWidget *owner, bool newEachTime)> instance;
    // Optional: takes the row's values once the menu has written them, before showing.
    std::function<void(QWidget *window, const MenuEntry &entry)> prepare;

    // The usual registration of a window class with a global single instance:
    //   MenuWindows::add("Tbillform", MenuWindow::singleInstance<Tbillform>(billform));
    template<class Window>
    static MenuWindow singleInstance(Window *&globalInstance)
    {
        MenuWindow target;
        Window **slot = &globalInstance;
        target.instance = [slot](QWidget *owner, bool newEachTime) -> QWidget * {
            if (newEachTime)
                return new Window(owner);
            if (!*slot)
                *slot = new Window(owner);
            return *slot;
        };
        return target;
    }

    // A data window kept in Platform::SingleInstance (a new one each time when the menu asks
    // for it) that takes the Tag the menu writes into its "Tag" property:
    //   MenuWindows::add("TAcmastForm", MenuWindow::formWindow<TAcmastForm>());
    template<class Window>
    static MenuWindow formWindow()
    {
        MenuWindow target;
        target.instance = [](QWidget *owner, bool newEachTime) -> QWidget * {
            if (newEachTime) {
                auto *window = new Window(owner);
                window->setAttribute(Qt::WA_DeleteOnClose);
                return window;
            }
            return Platform::SingleInstance<Window>::open(owner);
        };
        target.prepare = [](QWidget *window, const MenuEntry &) {
            if (auto *form = qobject_cast<Platform::FormWindow *>(window))
                form->setTag(window->property("Tag").toInt());
        };
        return target;
    }
};

// The registered windows, by window class name.
namespace MenuWindows {

void add(const QString &windowClass, MenuWindow window);
void remove(const QString &windowClass);
bool contains(const QString &windowClass);
const MenuWindow *find(const QString &windowClass);

} // namespace MenuWindows

// Runs an entry whose action opens a window (Action::OpenWindow), in the order of the menu's
// common steps: the entry's table checks (a check that finds its table empty shows its message
// and stops there), DocType and DocSide (after creating the window when the row says so), the
// window instance, then the Tag (window property "Tag"), the caption, the hand-over values
// (DataModule1 variables, or window properties such as "CodeTable"), the control settings by
// component name, the window's own prepare step, and showing it modally (the call returns
// when the window has closed) or modeless. Returns false when nothing was shown. Throws what
// the window or a table throws (DatabaseError).
bool openMenuEntry(const MenuEntry &entry, QWidget *owner, const QString &companyName,
                   TDataModule1 &dataModule);

// Shows a window: modeless at once, otherwise modally, returning once the window has been
// hidden or destroyed, the window that was active before it (a main window) given the keyboard
// back (Platform::KeyboardHolder). Works for dialogs and for plain windows.
void showMenuWindow(QWidget *window, bool modeless);

// Opens the registered window of `windowClass` from another window (the entry index, the
// account card) on what the caller has handed over in DataModule1: its single instance (created
// when empty, owned by `owner`) takes `tag` (window property "Tag" and FormWindow::setTag) and,
// when given, `caption`, and is shown modally; the call returns when it has closed. A window
// class nobody has registered (a window not built into this program) opens nothing and says
// nothing. Returns whether a window was shown.
bool openRegisteredWindow(const QString &windowClass, QWidget *owner, int tag,
                          const QString &caption = QString());
// The same, with values handed to the window as its properties before it is shown (the
// code-table window's "CodeTable" and "CodeSource").
bool openRegisteredWindow(const QString &windowClass, QWidget *owner, int tag,
                          const QString &caption, const QVariantMap &properties);

} // namespace Admin

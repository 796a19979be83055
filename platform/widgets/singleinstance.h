#pragma once

#include <QDialog>
#include <QPointer>

#include <utility>

namespace Platform {

// Keeps at most one window of a class, as the program's windows are kept: open() creates the
// window when there is none and returns the existing one otherwise. The window is deleted when
// it is closed, and the instance is forgotten as soon as it closes, so the next open() starts
// afresh.
//
//     AccountCard *card = SingleInstance<AccountCard>::open();
//     card->setTag(2);
//     card->showModal();
template <class Window>
class SingleInstance
{
public:
    // The open window; nullptr when there is none.
    static Window *instance() { return pointer().data(); }

    template <class... Args>
    static Window *open(Args &&...args)
    {
        if (!pointer()) {
            auto *window = new Window(std::forward<Args>(args)...);
            window->setAttribute(Qt::WA_DeleteOnClose);
            pointer() = window;
            QObject::connect(window, &QDialog::finished, window, [window] {
                if (pointer() == window)
                    pointer() = nullptr;
            });
        }
        return pointer().data();
    }

    // For pickers that may be asked for again while they are showing further down a chain of
    // windows: the instance as open() gives it, or, while it is visible, a window of its own
    // that is deleted when it closes (the instance stays as it is).
    template <class... Args>
    static Window *openOrNew(Args &&...args)
    {
        if (pointer() && pointer()->isVisible()) {
            auto *window = new Window(std::forward<Args>(args)...);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        }
        return open(std::forward<Args>(args)...);
    }

private:
    static QPointer<Window> &pointer()
    {
        static QPointer<Window> current;
        return current;
    }
};

} // namespace Platform

#include "menubarkeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcut>

namespace Platform {

void giveMenuBarKeys(QMainWindow &window)
{
    auto *key = new QShortcut(QKeySequence(Qt::Key_F10), &window);
    key->setObjectName(QStringLiteral("MenuBarKey"));
    QObject::connect(key, &QShortcut::activated, &window,
                     [&window] { activateMenuBar(window.menuBar()); });
}

void activateMenuBar(QMenuBar *bar)
{
    if (!bar || !bar->isVisible())
        return;
    // The menu bar watches its window for Alt pressed alone (the shortcut check comes first)
    // and takes the keyboard when Alt is released with no other key between: F10 takes that
    // same way, so that the bar behaves as after Alt in every respect (Esc, the arrows, the
    // control given the keyboard back).
    // The events are made as the window system makes them: a modifier key's event carries the
    // modifiers held before it, and reports its own as held while it goes down (QKeyEvent).
    QWidget *window = bar->window();
    QKeyEvent altPressed(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    altPressed.ignore();
    QCoreApplication::sendEvent(window, &altPressed);
    QKeyEvent altReleased(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(window, &altReleased);
}

} // namespace Platform

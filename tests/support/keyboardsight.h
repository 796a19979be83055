#pragma once

// A window the person opens takes the keyboard itself: opened from its menu or key while the
// window it is opened from has the keyboard, it becomes the active window with one of its
// controls focused, without anything but the program activating it. Under X11 without a window
// manager nothing else gives a window the keyboard: a window that does not take it leaves the
// keys to the window behind it. The offscreen display has no real activation (every window shown
// is active at once), so the look is made on X11 only.

#include "tests/support/walksights.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace TestSupport::WalkSights {

// Whether windows are activated as on a desktop (X11), so that the keyboard sight can be made.
inline bool displayActivatesWindows()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Whether `window` has a control that takes the keyboard by Tab: one that should have it once
// the window is open.
inline bool hasKeyboardControl(const QWidget &window)
{
    const auto widgets = window.findChildren<QWidget *>();
    return std::any_of(widgets.cbegin(), widgets.cend(), [&window](const QWidget *widget) {
        return widget->window() == &window && widget->isVisible() && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
    });
}

// Looks, just after `window` has been opened, whether it has taken the keyboard: active, with
// the focus on one of its controls where it has any. Waits as long as a person would before
// typing; what it finds goes into `seen`. Nothing is looked at where the display does not
// activate windows.
inline void lookAtOwnKeyboard(QWidget &window, Seen &seen)
{
    if (!displayActivatesWindows())
        return;
    const QPointer<QWidget> opened(&window);
    const auto focusInWindow = [&opened] {
        const QWidget *focus = QApplication::focusWidget();
        return opened && focus && focus->window() == opened;
    };
    const bool needsFocus = hasKeyboardControl(window);
    for (QDeadlineTimer deadline(2000);
         opened && opened->isVisible() && !deadline.hasExpired()
         && (QApplication::activeWindow() != opened || (needsFocus && !focusInWindow()));)
        QTest::qWait(10);
    if (!opened || !opened->isVisible())
        return;
    const QWidget *active = QApplication::activeWindow();
    if (active != opened)
        seen.found.append({Sight::OwnKeyboard, QString(),
                           QStringLiteral("the window opened is not active: the keyboard is with %1")
                               .arg(active ? QString::fromLatin1(active->metaObject()->className())
                                           : QStringLiteral("no window"))});
    else if (needsFocus && !focusInWindow())
        seen.found.append({Sight::OwnKeyboard, QString(),
                           QStringLiteral("the window opened is active with none of its controls "
                                          "focused")});
}

} // namespace TestSupport::WalkSights

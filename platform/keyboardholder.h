#pragma once

#include <QAbstractItemView>
#include <QPointer>
#include <QWidget>

namespace Platform {

// The window and control that have the keyboard when a message opens, given the keyboard back
// when it closes: the display does not always activate that window again (X11 without a window
// manager, or one that activates another window), and the keys typed after the message must
// reach the control that had them. A window opened meanwhile in front of it (a modal window
// being shown when the message came up) keeps the keyboard. A grid's cell editor gone or hidden
// meanwhile (closed with the line the message refused) leaves the keyboard to its grid, never to
// the window's first box. A message service makes one just before it shows a box and calls
// giveBack() once the box has closed; KeyboardReturn makes one for a main window when a window
// opened over it closes.
class KeyboardHolder
{
public:
    // The keyboard of the active window.
    KeyboardHolder();
    // The keyboard of `window`, whether it has it now or is to have it (the control within it
    // that has the focus, if any).
    explicit KeyboardHolder(QWidget *window);

    // Activates the window again with its control focused; does nothing when the window has
    // gone, or another window is active or stands modal in front of it. `message` is the
    // closed message's own window, not counted as one of those.
    void giveBack(const QWidget *message = nullptr) const;

    // Whether a modal window other than `except` stands in front of `window`: a modal window
    // blocks every window but itself and those opened over it.
    static bool isBehindModalWindow(const QWidget *window, const QWidget *except = nullptr);

private:
    KeyboardHolder(QWidget *window, QWidget *focus);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
    // The grid whose cell editor had the keyboard, if it was one.
    QPointer<QAbstractItemView> m_grid;
};

} // namespace Platform

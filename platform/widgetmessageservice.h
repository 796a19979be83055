#pragma once

#include "messageservice.h"

#include <QPointer>
#include <QWidget>

namespace Platform {

// The window and control that have the keyboard when a message opens, given the keyboard back
// when it closes: the display does not always activate that window again (X11 without a window
// manager, or one that activates another window), and the keys typed after the message must
// reach the control that had them. A window opened meanwhile in front of it (a modal window
// being shown when the message came up) keeps the keyboard.
class KeyboardHolder
{
public:
    KeyboardHolder();

    // Activates the window again with its control focused; does nothing when the window has
    // gone, or another window is active or stands modal in front of it. `message` is the
    // closed message's own window, not counted as one of those.
    void giveBack(const QWidget *message = nullptr) const;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

// Shows messages in real boxes: the plain box with the program's title and OK, the system box
// laid out right to left with the given icon, buttons and default button. Every box is wide
// enough for its title and its buttons for their Arabic captions. After every box the window
// and control that had the keyboard have it again (KeyboardHolder).
class WidgetMessageService : public MessageService
{
public:
    void showMessage(const QString &text) override;
    Answer ask(const Message &message) override;
};

} // namespace Platform

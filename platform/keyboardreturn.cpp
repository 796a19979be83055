/*
 * An application-wide event filter sorts window Show and Hide events into shown() and hidden().
 * The first records in m_openedOver the windows that appear while the keyboard is at m_window; the
 * second gives the keyboard back only for windows recorded there.
 */
#include "keyboardreturn.h"

#include "keyboardholder.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace Platform {

KeyboardReturn::KeyboardReturn(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    qApp->installEventFilter(this);
}

bool KeyboardReturn::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto *other = static_cast<QWidget *>(watched);
        if (other->isWindow() && other != m_window && other->windowType() != Qt::Popup
            && other->windowType() != Qt::ToolTip) {
            if (type == QEvent::Show)
                shown(other);
            else
                hidden(other);
        }
    }
    // The event is only observed: true would stop it from reaching its widget.
    return false;
}

void KeyboardReturn::shown(QWidget *other)
{
    if (!m_window->isVisible() || m_openedOver.contains(other))
        return;
    QWidget *active = QApplication::activeWindow();
    const bool keyboardHere = active == m_window
        || (!active && !KeyboardHolder::isBehindModalWindow(m_window, other));
    if (!keyboardHere)
        return;
    // Recorded before the attribute test, so a window shown without activating still triggers the
    // return when it hides.
    m_openedOver.append(other);
    if (other->testAttribute(Qt::WA_ShowWithoutActivating))
        return;
    // After the show: the Show event comes before the window is on the screen.
    QTimer::singleShot(0, other, [other] {
        // Checked again because the window may have been hidden, or covered by a modal one, before
        // the timer ran.
        if (other->isVisible() && QApplication::activeWindow() != other
            && !KeyboardHolder::isBehindModalWindow(other))
            other->activateWindow();
    });
}

void KeyboardReturn::hidden(QWidget *other)
{
    // Windows destroyed since then have left null pointers.
    m_openedOver.removeAll(nullptr);
    if (m_openedOver.removeOne(other))
        KeyboardHolder(m_window).giveBack(other);
}

} // namespace Platform

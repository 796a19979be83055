#include "keyboardreturn.h"

#include "keyboardholder.h"

#include <QApplication>
#include <QEvent>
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
    return false;
}

void KeyboardReturn::shown(QWidget *other)
{
    if (!m_window->isVisible() || m_openedOver.contains(other))
        return;
    QWidget *active = QApplication::activeWindow();
    const bool keyboardHere = active == m_window
        || (!active && !KeyboardHolder::isBehindModalWindow(m_window, other));
    if (keyboardHere)
        m_openedOver.append(other);
}

void KeyboardReturn::hidden(QWidget *other)
{
    m_openedOver.removeAll(nullptr);
    if (m_openedOver.removeOne(other))
        KeyboardHolder(m_window).giveBack(other);
}

} // namespace Platform

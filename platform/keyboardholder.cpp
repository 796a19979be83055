#include "keyboardholder.h"

#include <QApplication>

namespace Platform {

namespace {

// Whether a modal window other than `message` stands in front of `window`: a modal window
// blocks every window but itself and those opened over it.
bool isBehindModalWindow(const QWidget *window, const QWidget *message)
{
    const auto widgets = QApplication::topLevelWidgets();
    for (const QWidget *other : widgets) {
        if (other == window || other == message || !other->isVisible() || !other->isModal())
            continue;
        bool openedOverIt = false;
        for (const QWidget *parent = window; parent && !openedOverIt;
             parent = parent->parentWidget())
            openedOverIt = parent == other;
        if (!openedOverIt)
            return true;
    }
    return false;
}

} // namespace

KeyboardHolder::KeyboardHolder()
    : m_window(QApplication::activeWindow())
    , m_focus(QApplication::focusWidget())
{
    if (m_focus && m_focus->window() != m_window)
        m_focus = nullptr;
}

void KeyboardHolder::giveBack(const QWidget *message) const
{
    if (!m_window || !m_window->isVisible())
        return;
    QWidget *active = QApplication::activeWindow();
    if ((active && active != m_window && active != message)
        || isBehindModalWindow(m_window, message))
        return;
    if (m_focus && m_focus->isVisible() && m_focus->isEnabled() && !m_focus->hasFocus())
        m_focus->setFocus(Qt::ActiveWindowFocusReason);
    if (active != m_window)
        m_window->activateWindow();
}

} // namespace Platform

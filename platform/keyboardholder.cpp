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

// The window whose keyboard a message holds: the active one or, while none is (a window opened
// over a modal one has just closed and the display has not activated the modal one again), the
// modal window on top.
QWidget *keyboardWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return QApplication::activeModalWidget();
}

} // namespace

KeyboardHolder::KeyboardHolder()
    : m_window(keyboardWindow())
    , m_focus(QApplication::activeWindow() ? QApplication::focusWidget()
                                           : m_window ? m_window->focusWidget() : nullptr)
{
    if (m_focus && m_focus->window() != m_window)
        m_focus = nullptr;
    for (QWidget *parent = m_focus ? m_focus->parentWidget() : nullptr; parent && !m_grid;
         parent = parent->parentWidget())
        m_grid = qobject_cast<QAbstractItemView *>(parent);
}

void KeyboardHolder::giveBack(const QWidget *message) const
{
    if (!m_window || !m_window->isVisible())
        return;
    QWidget *active = QApplication::activeWindow();
    if ((active && active != m_window && active != message)
        || isBehindModalWindow(m_window, message))
        return;
    QWidget *control = m_focus;
    if ((!control || !control->isVisible()) && m_grid && m_grid->isVisible())
        control = m_grid;
    if (control && control->isVisible() && control->isEnabled() && !control->hasFocus()
        && !control->isAncestorOf(QApplication::focusWidget()))
        control->setFocus(Qt::ActiveWindowFocusReason);
    if (active != m_window)
        m_window->activateWindow();
}

} // namespace Platform

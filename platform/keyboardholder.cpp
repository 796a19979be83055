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
    // Between two windows (a search just closed, its window asked to take the keyboard back
    // and not yet given it by the display) no window is active: the keyboard belongs to the
    // modal window in front, with the control it last had.
    if (!m_window || !m_window->isVisible()) {
        m_window = QApplication::activeModalWidget();
        m_focus = m_window ? m_window->focusWidget() : nullptr;
    }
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

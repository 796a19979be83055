#include "keyboardholder.h"

#include <QApplication>

namespace Platform {

bool KeyboardHolder::isBehindModalWindow(const QWidget *window, const QWidget *except)
{
    const auto widgets = QApplication::topLevelWidgets();
    for (const QWidget *other : widgets) {
        if (other == window || other == except || !other->isVisible() || !other->isModal())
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

KeyboardHolder::KeyboardHolder()
    : KeyboardHolder(QApplication::activeWindow(), QApplication::focusWidget())
{
    // Between two windows (a search just closed, its window asked to take the keyboard back
    // and not yet given it by the display) no window is active: the keyboard belongs to the
    // modal window in front, with the control it last had.
    if (!m_window || !m_window->isVisible()) {
        QWidget *modal = QApplication::activeModalWidget();
        *this = KeyboardHolder(modal, modal ? modal->focusWidget() : nullptr);
    }
}

KeyboardHolder::KeyboardHolder(QWidget *window)
    : KeyboardHolder(window, window ? window->focusWidget() : nullptr)
{
}

KeyboardHolder::KeyboardHolder(QWidget *window, QWidget *focus)
    : m_window(window)
    , m_focus(focus)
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

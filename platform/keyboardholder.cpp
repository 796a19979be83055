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
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != m_window)
        return;
    for (QWidget *control = focus; control && control != m_window;
         control = control->parentWidget())
        m_focus.append(control);
}

void KeyboardHolder::giveBack(const QWidget *message) const
{
    if (!m_window || !m_window->isVisible())
        return;
    QWidget *active = QApplication::activeWindow();
    if ((active && active != m_window && active != message)
        || isBehindModalWindow(m_window, message))
        return;
    for (int i = 0; i < m_focus.size(); ++i) {
        QWidget *control = m_focus.at(i);
        // An enclosing control that never takes the keyboard (a grid's viewport) is passed.
        if (!control || !control->isVisible() || !control->isEnabled()
            || (i > 0 && control->focusPolicy() == Qt::NoFocus))
            continue;
        if (!control->hasFocus() && !control->isAncestorOf(QApplication::focusWidget()))
            control->setFocus(Qt::ActiveWindowFocusReason);
        break;
    }
    if (active != m_window)
        m_window->activateWindow();
}

} // namespace Platform

/*
 * Follows the application's focus changes and switches the keyboard layout when the focus crosses
 * the edge of the watched widget. Each watcher is a child of its widget, which is how install,
 * remove and of find it again.
 */
#include "latininput.h"

#include "platform/keyboard.h"

#include <QApplication>
#include <QWidget>

namespace Platform {

LatinInput::LatinInput(QWidget *widget)
    : QObject(widget)
    , m_widget(widget)
{
    setObjectName(QStringLiteral("LatinInput"));
    connect(qApp, &QApplication::focusChanged, this, &LatinInput::focusMoved);
}

void LatinInput::install(QWidget *widget, bool capsLock)
{
    if (!widget)
        return;
    LatinInput *watcher = of(widget);
    if (!watcher)
        watcher = new LatinInput(widget);
    watcher->setCapsLock(capsLock);
}

void LatinInput::remove(QWidget *widget)
{
    delete of(widget);
}

LatinInput *LatinInput::of(const QWidget *widget)
{
    return widget ? widget->findChild<LatinInput *>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void LatinInput::focusMoved(QWidget *from, QWidget *to)
{
    // Children count as inside, so moving from a grid to its cell editor crosses no edge and
    // changes nothing.
    auto inside = [this](const QWidget *widget) {
        return widget && (widget == m_widget || m_widget->isAncestorOf(widget));
    };
    const bool wasInside = inside(from);
    const bool isInside = inside(to);
    if (wasInside == isInside)
        return;
    // The focus going to or coming back from another window (a message box, a popup, another
    // program) is no entry or exit.
    const QWidget *window = m_widget->window();
    // Qt reports a null widget when the focus comes from or goes to nowhere in the application;
    // the layout then stays as it was.
    if (!from || !to || from->window() != window || to->window() != window)
        return;
    keyboard().activateLayout(isInside ? Keyboard::Layout::Latin : Keyboard::Layout::Arabic);
    if (m_capsLock)
        keyboard().setCapsLock(isInside);
}

} // namespace Platform

#include "latininput.h"

#include "platform/keyboard.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace Platform {

namespace {

bool movesFocusWithinWindow(const QFocusEvent *event)
{
    return event->reason() != Qt::ActiveWindowFocusReason
        && event->reason() != Qt::PopupFocusReason;
}

} // namespace

LatinInput::LatinInput(QWidget *widget)
    : QObject(widget)
{
    setObjectName(QStringLiteral("LatinInput"));
    widget->installEventFilter(this);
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
    if (LatinInput *watcher = of(widget)) {
        widget->removeEventFilter(watcher);
        delete watcher;
    }
}

LatinInput *LatinInput::of(const QWidget *widget)
{
    return widget ? widget->findChild<LatinInput *>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

bool LatinInput::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn
        && movesFocusWithinWindow(static_cast<QFocusEvent *>(event))) {
        keyboard().activateLayout(Keyboard::Layout::Latin);
        if (m_capsLock)
            keyboard().setCapsLock(true);
    } else if (event->type() == QEvent::FocusOut
               && movesFocusWithinWindow(static_cast<QFocusEvent *>(event))) {
        keyboard().activateLayout(Keyboard::Layout::Arabic);
        if (m_capsLock)
            keyboard().setCapsLock(false);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Platform

/*
 * Turns a press of F1 into a help topic: the event filter finds the widget the key belongs to,
 * anchorFor climbs its parents to a section, and the help window shows it. Returning true consumes
 * the key.
 */
#include "helpkey.h"

#include "helptopics.h"
#include "helpwindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace Help {

HelpKey::HelpKey(QObject *parent)
    : QObject(parent)
{
}

QString HelpKey::anchorFor(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const QString anchor = anchorOf(widget->metaObject());
        if (!anchor.isEmpty())
            return anchor;
    }
    return {};
}

bool HelpKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    // Repeats of a held key are consumed too, so one press asks for help once.
    if (key->isAutoRepeat())
        return true;
    QWidget *pressedIn = qobject_cast<QWidget *>(watched);
    // The watched object may be no widget, such as a QWindow.
    if (!pressedIn)
        pressedIn = QApplication::focusWidget();
    if (!pressedIn)
        pressedIn = QApplication::activeWindow();
    HelpWindow *help = HelpWindow::current();
    if (help && pressedIn && (pressedIn == help || help->isAncestorOf(pressedIn)))
        return true;   // F1 in the help window itself
    HelpWindow::showTopic(anchorFor(pressedIn), QApplication::activeModalWidget());
    return true;
}

} // namespace Help

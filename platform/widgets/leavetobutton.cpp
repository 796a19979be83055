#include "leavetobutton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QScopedValueRollback>

namespace Platform {

namespace {

bool passingOver = false;

} // namespace

bool leaveToButton(QWidget *box, Qt::FocusReason reason, QAbstractButton *button)
{
    if (reason != Qt::TabFocusReason || !box || !button || !button->isEnabled()
        || !button->isVisible() || passingOver)
        return false;
    // The application's focus widget is already the one the key sent the focus to; the box's
    // exit rule may have moved it on (or back) itself.
    QWidget *next = QApplication::focusWidget();
    if (!next || next == box || next->window() != box->window()
        || button->window() != box->window())
        return false;
    // Another window or a popup taking the keyboard is no leaving by the person; the window's
    // Cancel or Exit reached by the key is passed over like any other control.
    if (!box->window()->isVisible() || QApplication::activeWindow() != box->window()
        || QApplication::activePopupWidget())
        return false;
    if (next != button) {
        // Taken on within the change under way: the control passed over hears it lost the
        // focus it never got, and only the button is entered.
        const QScopedValueRollback<bool> passing(passingOver, true);
        button->setFocus(reason);
    }
    return QApplication::focusWidget() == button;
}

bool isKeyboardFocusMove(const QEvent *event)
{
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
}

void focusOnward(QWidget *next, Qt::FocusReason reason)
{
    if (next && reason != Qt::BacktabFocusReason)
        next->setFocus();
}

void focusGridAfterRerun(QWidget *grid)
{
    if (!grid || !grid->window()->isVisible() || !grid->isVisible())
        return;
    const QWidget *focus = QApplication::focusWidget();
    if (focus && focus != grid && grid->window()->isAncestorOf(focus))
        return;
    grid->setFocus();
}

bool isPassingOverToButton()
{
    return passingOver;
}

} // namespace Platform

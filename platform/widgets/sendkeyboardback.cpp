/*
 * Raises a flag while a refused box gets the keyboard back.
 */
#include "sendkeyboardback.h"

#include "formwindow.h"

#include <QScopedValueRollback>

namespace Platform {

namespace {

bool sendingBack = false;

} // namespace

void sendKeyboardBack(QWidget *box)
{
    // Restores the previous value, so nested calls keep it raised.
    const QScopedValueRollback<bool> back(sendingBack, true);
    FormWindow::keepKeyboardAfterRefusal(box);
}

bool isSendingKeyboardBack()
{
    return sendingBack;
}

} // namespace Platform

#pragma once

#include <Qt>

class QAbstractButton;
class QEvent;
class QWidget;

namespace Platform {

// The box that closes the typing of a record (its notes, the last box of its payment) hands the
// keyboard on to the window's Save. Called from the box's focus-out, after its exit rule, with
// the focus-out's `reason`: left forwards by the keyboard (Tab, or Enter, which moves as Tab
// does), the focus goes on to `button` when it is enabled and shown. The control the key was
// taking the focus to is passed over: it is not entered, and it hears it lost the focus while
// isPassingOverToButton() is true (FormWindow::isFocusGoingToAbandon() with it), so that its
// exit rules do not run; so is the window's Cancel or Exit when the key reaches it. Shift+Tab
// goes back to the control before the box, as everywhere, so that the boxes before it can be
// reached backwards. A click elsewhere, another window or a message box taking the focus, or
// the box's exit rule having moved the focus itself keep the focus where it went. True when
// the focus went to `button`.
bool leaveToButton(QWidget *box, Qt::FocusReason reason, QAbstractButton *button);

// True when `event` is a focus change made by Tab or Shift+Tab (or Enter, which moves as Tab
// does).
bool isKeyboardFocusMove(const QEvent *event);

// A box's exit rule, the box having been left by `reason`, sends the keyboard on to `next` (the
// control its value leads to), except when the person left it by Shift+Tab, which keeps its way
// back to the control before the box.
void focusOnward(QWidget *next, Qt::FocusReason reason);

// After a list is run again: `grid` takes the keyboard unless another control of its window has
// it, the one the person is on (a list turned by its arrows, the control Tab went on to from a
// box whose leaving reruns the list), which keeps it: every filter stays in Tab's way.
void focusGridAfterRerun(QWidget *grid);

// True while leaveToButton takes the focus past a control.
bool isPassingOverToButton();

} // namespace Platform

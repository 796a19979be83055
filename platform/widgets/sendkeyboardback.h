#pragma once

class QWidget;

namespace Platform {

// Gives the keyboard back to `box` after what it holds was refused and the refusal shown, as a
// box's exit rule does, its text selected to be typed again (FormWindow::keepKeyboardAfterRefusal).
// The control the keyboard leaves on the way back (the one the person was going to) hears it lost
// the focus while isSendingKeyboardBack() is true: the person did not leave it, and its own exit
// rule does not run. Two boxes that refuse what they hold thus never take the keyboard from each
// other, each with its message, without end.
void sendKeyboardBack(QWidget *box);

// True while sendKeyboardBack moves the keyboard: for the focus-out handlers of the exit rules.
bool isSendingKeyboardBack();

} // namespace Platform

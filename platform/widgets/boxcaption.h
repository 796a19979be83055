#pragma once

#include <QString>

class QWidget;

namespace Platform {

// The caption a person reads beside a box, for messages about what was typed into it: the
// label whose buddy the box is, else the label laid out just before it (in a form's row, a
// grid's row or a row of boxes, also before the row or panel that holds the box with its
// neighbours), else the title of the group box around it. Mnemonic marks, blanks and a final
// colon are left out. Empty when the box has no caption.
QString boxCaption(const QWidget *box);

} // namespace Platform

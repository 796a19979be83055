#pragma once

#include <QColor>

class QComboBox;
class QStyleOptionComboBox;
class QWidget;

namespace Platform {

// The colour of a control that may not be edited: the system colour of tooltip backgrounds.
QColor readOnlyColor();
// The colour of an editable control.
QColor editableColor();

// Paints a control for browsing (read-only colour, text in the normal colour even when the
// control is disabled, so that it stays readable) or for editing (white). Only the colours
// change; making the control read-only is the caller's part. Works for line and text edits,
// combo boxes, spin and date boxes, check boxes and item views.
void applyReadOnlyLook(QWidget *widget, bool readOnly);

// Paints a drop-down list as a text field with a drop-down button, in the field colour (Base)
// rather than as a push button, so that its read-only colour shows as in the other fields.
// For the paint event of a combo box; `option` comes from its initStyleOption().
void paintComboAsField(QComboBox *combo, QStyleOptionComboBox option);

} // namespace Platform

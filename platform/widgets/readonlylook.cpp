#include "readonlylook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPalette>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWidget>

namespace Platform {

QColor readOnlyColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::ToolTipBase);
}

QColor editableColor()
{
    return QColor(Qt::white);
}

void applyReadOnlyLook(QWidget *widget, bool readOnly)
{
    if (!widget)
        return;
    const QColor color = readOnly ? readOnlyColor() : editableColor();
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, color);
    // A field shown for browsing is read, not greyed out: its text keeps the normal colour
    // even while the control is disabled.
    const QPalette standard = QApplication::palette(widget);
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText,
                                           QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role,
                         standard.color(readOnly ? QPalette::Active : QPalette::Disabled, role));
    }
    if (qobject_cast<QComboBox *>(widget))
        palette.setColor(QPalette::Button, color);
    if (qobject_cast<QAbstractButton *>(widget)) {
        // A check box shows the colour behind its caption too.
        palette.setColor(QPalette::Window, color);
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

void paintComboAsField(QComboBox *combo, QStyleOptionComboBox option)
{
    QStylePainter painter(combo);
    option.editable = true;   // the frame and colour of a text field
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.editable = false;  // the label drawn by the style, as for a list
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace Platform

#include "datalabel.h"

#include "figuresdirection.h"

#include "platform/field.h"

#include <QEvent>

namespace Platform {

DataLabel::DataLabel(QWidget *parent)
    : QLabel(parent)
    , DataControl(this)
{
    setTextFormat(Qt::PlainText);
    updateReadOnly();
}

void DataLabel::showField(const Field *field)
{
    if (isNumberField(field))
        showFiguresLeftToRight(this);
    setText(field ? field->displayText() : QString());
}

void DataLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A label made before its window turned right to left gets its figures' direction now.
    if (event->type() == QEvent::LayoutDirectionChange && isNumberField(field()))
        showFiguresLeftToRight(this);
}

} // namespace Platform

#include "datalabel.h"

#include "figuresdirection.h"

#include "platform/displayformat.h"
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
    const QString shown = field ? field->displayText() : QString();
    // A figure looked up from another table (an account's balance) stands as the row's own do.
    if (isNumberField(field) || readsAsFigure(shown))
        showFiguresLeftToRight(this);
    setText(shown);
}

void DataLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A label made before its window turned right to left gets its figures' direction now.
    if (event->type() == QEvent::LayoutDirectionChange && isNumberField(field()))
        showFiguresLeftToRight(this);
}

} // namespace Platform

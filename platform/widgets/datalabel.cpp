#include "datalabel.h"

#include "figuresdirection.h"

#include "platform/field.h"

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
    if (field && (field->type() == FieldType::Integer || field->type() == FieldType::Float))
        showFiguresLeftToRight(this);
    setText(field ? field->displayText() : QString());
}

} // namespace Platform

#include "datalabel.h"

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
    setText(field ? field->displayText() : QString());
}

} // namespace Platform

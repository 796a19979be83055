#include "figuresdirection.h"

#include "platform/field.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace Platform {

namespace {

template <typename Widget>
void figuresLeftToRight(Widget *widget)
{
    if (!widget || !widget->isRightToLeft())
        return;
    // The edge the text keeps, in absolute terms before the direction turns.
    const Qt::Alignment shown = QStyle::visualAlignment(Qt::RightToLeft, widget->alignment());
    widget->setLayoutDirection(Qt::LeftToRight);
    widget->setAlignment(shown);
    // What was drawn right to left is drawn again.
    widget->update();
}

} // namespace

bool isNumberField(const Field *field)
{
    return field && (field->type() == FieldType::Integer || field->type() == FieldType::Float);
}

void showFiguresLeftToRight(QLineEdit *box)
{
    figuresLeftToRight(box);
}

void showFiguresLeftToRight(QLabel *label)
{
    figuresLeftToRight(label);
}

} // namespace Platform

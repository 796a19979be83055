#include "figuresdirection.h"

#include "platform/displayformat.h"
#include "platform/field.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>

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

// Lays out the cells that hold figures left to right.
class FiguresDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!readsAsFigure(option->text))
            return;
        option->displayAlignment =
            QStyle::visualAlignment(option->direction, option->displayAlignment);
        option->direction = Qt::LeftToRight;
    }
};

} // namespace

void showFiguresLeftToRight(QAbstractItemView *view)
{
    view->setItemDelegate(new FiguresDelegate(view));
}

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

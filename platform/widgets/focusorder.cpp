#include "focusorder.h"

#include <QWidget>

namespace Platform {

void placeAfterInFocusOrder(QWidget *container, const QList<QWidget *> &widgets)
{
    // The last control of the container in the window's order that takes the focus (the order
    // is only set between such controls); the widgets moved follow it.
    QWidget *last = container;
    for (QWidget *widget = container->nextInFocusChain();
         widget != container && container->isAncestorOf(widget);
         widget = widget->nextInFocusChain())
        if (widget->focusPolicy() != Qt::NoFocus)
            last = widget;
    for (QWidget *widget : widgets) {
        if (widget->focusPolicy() == Qt::NoFocus)
            continue;
        QWidget::setTabOrder(last, widget);
        last = widget;
    }
}

} // namespace Platform
